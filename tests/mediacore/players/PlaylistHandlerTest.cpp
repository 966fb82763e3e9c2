/*
 * Exercises the playlist plug-in by sending it the library's four-character messages and checking
 * what it answers, what it downloads and whom it asks next. Each playlist address points at a
 * loopback HTTP server, which picks its reply by file name. The plug-in downloads the text, finds
 * the first web entry and passes the question on to a fake stream plug-in, which records the
 * address it was given. Progress messages come back through a receiver on the context's sender.
 * The last group of tests needs neither server nor context: it feeds XML text straight to the RMP
 * parser and collects the entries it reports.
 */
#include "mediacore/library/AppContext.h"
#include "mediacore/library/LMMediaInfo.h"
#include "mediacore/net/LMHTTPClient.h"
#include "mediacore/players/LMPlaySpec.h"
#include "mediacore/players/LMPlayerPlugins.h"
#include "mediacore/players/LMPlaylistHandler.h"
#include "mediacore/players/LMPlaylistRMP.h"
#include "mediacore/players/PlayerHandler.h"
#include "mediacore/runtime/LMMessageBroadcast.h"

#include "tests/mediacore/support/ContextFixture.h"
#include "tests/mediacore/support/FakePlayPlugin.h"
#include "tests/mediacore/support/ManualUpTimeClock.h"
#include "tests/support/LoopbackHTTPServer.h"

#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using mctest::FakePlayPlugin;
using mctest::FakePlayRow;

namespace {

// Packs the first four bytes with the first one highest, so "play" gives 0x706C6179. The loops
// below need it because they pick their messages at run time. The uint8_t casts keep a byte above
// 0x7F from being sign-extended over its neighbours. The text must hold at least four bytes.
LMFourCharCode code(const char* text) {
    return LMFourCharCode(uint8_t(text[0])) << 24 | LMFourCharCode(uint8_t(text[1])) << 16 |
           LMFourCharCode(uint8_t(text[2])) << 8 | LMFourCharCode(uint8_t(text[3]));
}

// A file that cannot be opened gives an empty string and no error here; answer() turns that into a
// 404.
std::string fixture(const std::string& name) {
    std::ifstream file(std::string(VIMMERA_PLAYLIST_FIXTURES) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// An M3U of 5000 bytes of comment lines with its one web entry starting at byte `at`.
std::string longPlaylist(size_t at) {
    // `at` must be at least 1, since the text is resized to at - 1 bytes below.
    std::string text;
    while (text.size() + 12 < at) text += "# padding..\n";
    // Fills up to the byte before the newline. For at = 100 the loop stops at 96 bytes, three '#'
    // make it 99, the newline is byte 99 and the entry starts at byte 100. The filler is itself a
    // line starting with '#', so it stays a comment.
    text.resize(at - 1, '#');
    text += "\nhttp://radio.example/far.mp3\n";
    while (text.size() < 5000) text += "# padding..\n";
    // Padding is added in whole lines of 12 bytes, so the text can end slightly past 5000: with
    // the entry at 4100 it is 5005 bytes long.
    return text;
}

// Joins the plug-in under test, the server and the fake stream plug-in. The tests read `asked`,
// `progress` and the server's request count to learn what happened behind an answer.
class PlaylistHandlerTest : public mctest::ContextFixture {
protected:
    void SetUp() override {
        LMSetPlayerPluginServices(nullptr);  // the real plug-in, not the fixture's double
        create();
        fake = std::make_unique<FakePlayPlugin>(context);
        // The 9 is the number a later test uses to reach this row again through fake->row(9).
        FakePlayRow stream{"Stream", 9};
        stream.kinds = {LMFourCC("HTTP")};
        stream.passBits = 0xF;
        stream.capabilities = 0x5;
        // Runs when the stream's plug-in is asked for track information, so an empty `asked` means
        // that no question got that far.
        stream.fill = [this](LMPlayPluginTrackInfoParams& block) {
            asked.push_back(block.data->url);
            askedValueB.push_back(block.valueB);
        };
        ASSERT_EQ(fake->add(stream), 0);
        record = LMPlayerPluginFindByIndex(kLMPlaylistHandlerPluginIndex, nullptr);
        ASSERT_NE(record, nullptr);
        ASSERT_EQ(LMMessageReceiverInit(&receiver, &PlaylistHandlerTest::heard, this), 0);
        ASSERT_EQ(LMMessageSenderAddReceiver(&context->sender, &receiver), 0);
    }
    void TearDown() override {
        // The receiver hangs on a sender inside the context, so it has to go before cleanup()
        // takes the context down.
        LMMessageReceiverDispose(&receiver);
        cleanup();
        fake.reset();
    }

    // Takes part in 'prog' messages and ignores the others. The counter is raised after the vector
    // has grown, and another thread may poll the counter but must not touch the vector.
    static void heard(LMFourCharCode code, uintptr_t argument, uintptr_t, uintptr_t, void* refcon) {
        if (code != LMFourCC("prog")) return;
        auto* report = reinterpret_cast<const LMPlaylistProgressReport*>(argument);
        EXPECT_EQ(report->tag, LMFourCC("mtsr"));
        auto* test = static_cast<PlaylistHandlerTest*>(refcon);
        test->progress.push_back(report->message);
        ++test->progressCount;
    }

    // Answers each playlist by the last part of its path; every path stands for one test's own
    // playlist, so that the process-wide answer of one test is never another's.
    vtest::HTTPReply answer(const vtest::HTTPRequestRecord& request) {
        // Cuts off the query, then the directories: "/self/query-list.m3u?x=1" becomes
        // "query-list.m3u". Without a '?' find() gives npos and the whole target is kept.
        std::string path = request.target.substr(0, request.target.find('?'));
        std::string name = path.substr(path.rfind('/') + 1);
        vtest::HTTPReply reply;
        // Must come before the next branch, which serves the same name once `holding` is false.
        if (name == "held.pls" && holding) reply.hang = true;
        else if (name == "held.pls" || name == "radio.pls") reply.body = fixture("radio.pls");
        else if (name == "late.m3u") reply.body = longPlaylist(4100);
        else if (name == "early.m3u") reply.body = longPlaylist(100);
        else if (name == "moved.pls") reply.status = 302, reply.headers = {{"Location", server.url("/stream.mp3")}};
        else if (name == "ftp.pls") reply.status = 302, reply.headers = {{"Location", "ftp://h/x"}};
        else if (name == "stream.mp3") reply.body = std::string(8192, 'A');
        else if (name.rfind("query-", 0) == 0) reply.body = fixture("list.m3u");
        else reply.body = fixture(name);
        // Turns a missing fixture into a 404 so that it cannot pass for an empty playlist. Hanging
        // and redirecting replies have no body by design and are left alone.
        if (!reply.hang && reply.status == 200 && reply.body.empty()) reply.status = 404;
        return reply;
    }

    // Goes through the registered record, as opposed to the tests that call the plug-in's entry
    // points directly.
    OSStatus send(LMFourCharCode message, LMPlayPluginParams* params) {
        return LMPlayerPluginSend(record, message, params);
    }
    OSStatus can(LMFourCharCode kind, const std::string& url) {
        LMPlaySpec spec = specFor(url, kind);
        LMPlayPluginParams params{};
        params.can.kind = kind;
        params.can.spec = &spec;
        params.can.passBit = 1;
        return send(LMFourCC("can "), &params);
    }
    // 'gtin' as the library sends it; `capabilities` gets what was answered.
    OSStatus trackInfo(const std::string& url, uint32_t mode = 0, uint32_t valueB = 0) {
        LMPlaySpec spec = specFor(url, LMFourCC("HTTP"));
        LMMediaInfo* info = LMMediaInfoBlockCreate();
        LMPlayPluginParams params{};
        params.trackInfo.kind = LMFourCC("HTTP");
        params.trackInfo.data = &spec;
        params.trackInfo.mode = mode;
        params.trackInfo.valueB = valueB;
        // The three pointers lead into one block, which must live until send() has returned.
        params.trackInfo.info = &info->basic;
        params.trackInfo.extended = &info->extended;
        params.trackInfo.strings = &info->texts;
        OSStatus status = send(LMFourCC("gtin"), &params);
        // Copied out because `params` ends with this call. It starts at zero, so a value here was
        // put there by whoever answered.
        capabilities = params.trackInfo.capabilities;
        LMMediaInfoBlockDispose(info);
        return status;
    }
    static LMPlaySpec specFor(const std::string& url, LMFourCharCode kind) {
        LMPlaySpec spec{};
        spec.kind = kind;
        // Copies at most one byte less than the field holds. The spec was zeroed, so the address
        // stays terminated, and a longer one is cut without notice.
        std::memcpy(spec.url, url.data(), std::min(url.size(), sizeof spec.url - 1));
        return spec;
    }

    std::atomic<bool> holding{true};
    // Declared after `holding`, which its handler reads, so it is built later and destroyed
    // sooner.
    vtest::LoopbackHTTPServer server{[this](const vtest::HTTPRequestRecord& r) { return answer(r); }};
    std::unique_ptr<FakePlayPlugin> fake;
    LMPlayPluginRecord* record = nullptr;
    LMMessageReceiverRecord receiver{};
    std::vector<LMFourCharCode> progress;
    // Kept beside the vector so that the deadline test's second thread can watch for progress
    // without reading the vector while it grows.
    std::atomic<int> progressCount{0};
    std::vector<std::string> asked;  // the addresses the stream's plug-in was asked about
    std::vector<uint32_t> askedValueB;  // and the request's second value it was given with each
    uint32_t capabilities = 0;
};

TEST_F(PlaylistHandlerTest, RegistersAsTheLibrarysPlugInAtIndexSix) {
    // The name is a Pascal string: its length is in byte 0 and its text starts at byte 1.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record->name + 1), record->name[0]), "Playlist Handler");
    ASSERT_NE(record->owner, nullptr);
    EXPECT_EQ(record->owner->mainEntry, &LMPlaylistHandlerPluginMain);
    LMPluginMessageBlock block{};
    for (const char* message : {"clr ", "prqt", "AppR"})
        EXPECT_EQ(LMPlaylistHandlerPluginMain(code(message), &block, context), 0) << message;
    EXPECT_EQ(LMPlaylistHandlerPluginMain(LMFourCC("idle"), &block, context), kLMParamErr);
}

// The extension is compared without regard to case and before any query. It must match in full, so
// "m3ux" fails although it starts with "m3u", and it must end the path, so "list.pls/" fails too.
// A FILE address is refused whatever its extension.
TEST_F(PlaylistHandlerTest, TakesWebAddressesOfPlaylistFilesOnly) {
    struct Case {
        LMFourCharCode kind;
        const char* url;
        OSStatus status;
    };
    const Case cases[] = {
        {LMFourCC("HTTP"), "http://h/list.M3U", 0},       {LMFourCC("HTTP"), "http://h/list.m3u?x=1", 0},
        {LMFourCC("SHRD"), "http://h/a.Pls", 0},          {LMFourCC("HTTP"), "http://h/a.m3u8", 0},
        {LMFourCC("HTTP"), "http://h/package.rmp", 0},    {LMFourCC("HTTP"), "http://h/a.mp3", kLMParamErr},
        {LMFourCC("HTTP"), "http://h/list.pls/", kLMParamErr}, {LMFourCC("FILE"), "http://h/list.m3u", kLMParamErr},
        {LMFourCC("HTTP"), "http://h/list.m3ux", kLMParamErr},
    };
    for (const Case& c : cases) EXPECT_EQ(can(c.kind, c.url), c.status) << c.url;
    LMPlayPluginParams params{};
    EXPECT_EQ(LMPlaylistHandlerCallback(LMFourCC("can "), &params, nullptr), kLMParamErr);  // not the instance
}

// Two different refusals are told apart: kLMParamErr for messages the plug-in does not take, or
// that lack a play instance, and kLMUnimplementedErr for those it knows but does not carry out.
TEST_F(PlaylistHandlerTest, MessagesItDoesNotPlayAreRefused) {
    for (const char* message : {"play", "stop", "zzzz"}) {
        LMPlayPluginParams params{};
        EXPECT_EQ(send(code(message), &params), kLMParamErr) << message;
    }
    for (const char* message : {"astp", "gart", "glyr", "gdhr"}) {
        LMPlayPluginParams params{};
        EXPECT_EQ(send(code(message), &params), kLMUnimplementedErr) << message;
    }
    // A play instance's messages go to the handler that plays it.
    struct Pausing : PlayerHandler {
        // The 5 is no error the plug-in gives elsewhere in this test, so seeing it means that this
        // override was called. 'upau' falls to the base class, whose answer is
        // kLMUnimplementedErr.
        OSStatus pause() override { return 5; }
    } handler;
    LMPlaylistPlayInstance instance{{0, 0}, &handler};
    LMPlayPluginParams params{};
    EXPECT_EQ(send(LMFourCC("paus"), &params), kLMParamErr);
    // The instance travels as an integer and is turned back into a pointer on the other side, so
    // the object must outlive both sends. While the field was still zero, the same message was
    // refused.
    params.instance = reinterpret_cast<uintptr_t>(&instance);
    EXPECT_EQ(send(LMFourCC("paus"), &params), 5);
    EXPECT_EQ(send(LMFourCC("upau"), &params), kLMUnimplementedErr);
}

TEST_F(PlaylistHandlerTest, AQuestionOnlyAnswersWithoutDownloading) {
    // Mode 0x1 asks whether the address could be answered. Success must come from the address
    // alone, as the request count shows.
    EXPECT_EQ(trackInfo(server.url("/quick/radio.pls"), 0x1), 0);
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(PlaylistHandlerTest, TheFirstWebEntryAnswersAndAPlaylistIsFetchedOnce) {
    EXPECT_EQ(trackInfo(server.url("/twice/radio.pls"), 0, 7), 0);
    EXPECT_EQ(capabilities, 0x5u);  // the stream's plug-in answered
    EXPECT_EQ(trackInfo(server.url("/twice/radio.pls"), 0, 9), 0);
    EXPECT_EQ(server.requestCount(), 1u);
    // The stream's plug-in is asked for each call although the playlist was downloaded once: what
    // is kept is the resolved address, not the answer to the question.
    EXPECT_EQ(asked, (std::vector<std::string>{"http://radio.example/live.mp3", "http://radio.example/live.mp3"}));
    EXPECT_EQ(askedValueB, (std::vector<uint32_t>{7, 9}));  // each question's own, not the opened handler's 0
    // The download's progress went out, its end last.
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), LMFourCC("dprm"));
}

TEST_F(PlaylistHandlerTest, AnEntryNoPlugInTakesHasNoHandler) {
    // Without pass bits the stream's row is offered for no pass, so the resolved entry finds no
    // plug-in and the fill callback does not run.
    fake->row(9).passBits = 0;
    EXPECT_EQ(trackInfo(server.url("/untaken/radio.pls")), kLMPlaylistNoHandlerErr);
    EXPECT_TRUE(asked.empty());
}

TEST_F(PlaylistHandlerTest, EachFormatGivesItsFirstWebEntry) {
    struct Case {
        const char* path;
        const char* stream;
    };
    const Case cases[] = {
        {"/formats/list.m3u", "http://radio.example/m3u.mp3"},  // the path before it is passed over
        {"/formats/list.m3u8", "http://radio.example/\xc3\xa9t\xc3\xa9.mp3"},
        {"/formats/package.rmp", "http://media.example/get?l=7&f=42&d=x&n=a.mp3&p=P1"},
        {"/formats/early.m3u", "http://radio.example/far.mp3"},
    };
    for (const Case& c : cases) {
        // `asked` grows over the whole test, so each case has to start with it empty.
        asked.clear();
        EXPECT_EQ(trackInfo(server.url(c.path)), 0) << c.path;
        EXPECT_EQ(asked, std::vector<std::string>{c.stream}) << c.path;
    }
}

TEST_F(PlaylistHandlerTest, APlaylistWithoutAWebEntryInReachResolvesToItself) {
    // Files only; a web entry past the first 4095 bytes; an address that no longer ends in a
    // playlist extension once downloaded.
    for (const char* path : {"/self/files-only.m3u", "/self/late.m3u", "/self/query-list.m3u?x=1"}) {
        // The count also runs on through the loop, so each path is measured from its own start:
        // one download, then the refusal.
        const size_t before = server.requestCount();
        EXPECT_EQ(trackInfo(server.url(path)), kLMParamErr) << path;
        EXPECT_EQ(server.requestCount(), before + 1) << path;
    }
    EXPECT_TRUE(asked.empty());
}

TEST_F(PlaylistHandlerTest, ARedirectToAStreamIsTheStream) {
    // The reply points to "/stream.mp3", which has no playlist extension, so the address reached
    // is taken as the stream and its 8192 bytes are not read as a playlist.
    EXPECT_EQ(trackInfo(server.url("/moved/moved.pls")), 0);
    EXPECT_EQ(asked, std::vector<std::string>{server.url("/stream.mp3")});
}

TEST_F(PlaylistHandlerTest, ARedirectTheStreamRefusesLeavesTheSpecAsItWas) {
    const std::string url = server.url("/refused/ftp.pls");
    LMPlaySpec spec = specFor(url, LMFourCC("HTTP"));
    // Called directly because trackInfo() works on a spec of its own, where a changed address
    // could not be seen from here.
    EXPECT_EQ(LMPlaylistHandlerResolve(context, &spec), kLMIOErr);
    EXPECT_EQ(std::string(spec.url), url);
    EXPECT_EQ(trackInfo(url), kLMIOErr);
    EXPECT_EQ(server.requestCount(), 2u);  // a failure is not kept
}

TEST_F(PlaylistHandlerTest, AHeldReplyIsGivenUpAtTheDeadlineAndNotKept) {
    mctest::ManualUpTimeClock clock;
    // The clock has to move from a second thread, since trackInfo() below blocks this one until
    // the deadline passes.
    std::thread later([&] {
        // Once the playlist was asked for, a second before the deadline it still waits (the step
        // after it reports); then the deadline passes.
        EXPECT_TRUE(mctest::eventually([&] { return server.requestCount() == 1; }));
        // Read before the clock moves. Taken afterwards, it could already include the report being
        // waited for, and the wait would then hang on one more.
        const int before = progressCount;
        clock.advanceSeconds(kLMPlaylistFetchDeadlineSeconds - 1);
        EXPECT_TRUE(mctest::eventually([&] { return progressCount > before; }));
        clock.advanceSeconds(1);
    });
    const std::string url = server.url("/slow/held.pls");
    EXPECT_EQ(trackInfo(url), kLMCancelledErr);
    later.join();
    // The server now serves the same address. A second request and a success show that the
    // cancelled fetch left no answer behind.
    holding = false;
    EXPECT_EQ(trackInfo(url), 0);
    EXPECT_EQ(server.requestCount(), 2u);
}

// ---- RMP packages ----

struct RMPEntry {
    // Copied by length out of the parser's entry, so the checks after parsing do not depend on how
    // long its buffers last.
    std::string url;
    LMMediaInfoBasic info;
};
struct RMPEntries {
    std::vector<RMPEntry> entries;
    // With -1 the count can never match, so parsing runs to the end.
    int stopAfter = -1;
};

// Receives one entry at a time. The entry is stored before the count is checked, so stopAfter = 1
// keeps one entry and then stops the parser with kLMCancelledErr.
OSStatus keep(LMFourCharCode kind, const LMPlaylistFileEntry* entry, const LMMediaInfoBasic* info, void* user) {
    auto* kept = static_cast<RMPEntries*>(user);
    EXPECT_EQ(kind, kLMPlaylistEntryWeb);
    kept->entries.push_back({std::string(entry->url, entry->urlLength), *info});
    return int(kept->entries.size()) == kept->stopAfter ? kLMCancelledErr : 0;
}

// Element 0 holds the length. Each unit is narrowed to a char, which is right for the ASCII texts
// used here.
std::string text(const UStr255 ustr) { return std::string(ustr + 1, ustr + 1 + ustr[0]); }

// The location is a template: %lid, %fid, %d, %f and %pid stand for the list ID, track ID,
// directory, file name and package ID. Ampersands are written as &amp; because the text sits
// inside XML. As %f also begins %fid, the longer name has to be recognised first, or f=42 could
// not come out.
std::string package(const std::string& tracks, const std::string& listID = "7",
                    const std::string& location = "/get?l=%lid&amp;f=%fid&amp;d=%d&amp;n=%f&amp;p=%pid") {
    return "<PACKAGE><packageId>P1</packageId><server><netName>media.example</netName><location>" + location +
           "</location></server><trackList><listId>" + listID + "</listId>" + tracks + "</trackList></PACKAGE>";
}

OSStatus parseRMP(const std::string& xml, RMPEntries* kept) {
    return LMPlaylistParseRMP(xml.data(), xml.size(), keep, kept);
}

TEST(PlaylistHandlerRMPTest, AnMP3TrackBecomesAWebEntryWithItsInformation) {
    RMPEntries kept;
    ASSERT_EQ(parseRMP(fixture("package.rmp"), &kept), 0);
    ASSERT_EQ(kept.entries.size(), 1u);  // the aac track gives none
    const RMPEntry& entry = kept.entries[0];
    EXPECT_EQ(entry.url, "http://media.example/get?l=7&f=42&d=x&n=a.mp3&p=P1");
    EXPECT_EQ(entry.info.bitRate, 128u);
    EXPECT_EQ(entry.info.duration, 245000u);
    // The mask is the 0xC800 that a bare track gets in the next test, plus 0x5 for what this track
    // adds.
    EXPECT_EQ(entry.info.maskA, 0xC805u);
    EXPECT_EQ(text(entry.info.name), "Song");
    EXPECT_EQ(text(entry.info.artist), "Band");
}

TEST(PlaylistHandlerRMPTest, EachTrackStartsAfreshWhileThePackageStays) {
    RMPEntries kept;
    const std::string tracks =
        "<track><trackId>1</trackId><dir>d1</dir><fileName>one.mp3</fileName><format>mp3</format><album>A</album>"
        "<genre>G</genre><size>4096</size></track>"
        "<track><trackId>2</trackId><fileName>two.mp3</fileName><format>MPEG mp3</format></track>";
    ASSERT_EQ(parseRMP(package(tracks), &kept), 0);
    ASSERT_EQ(kept.entries.size(), 2u);
    EXPECT_EQ(kept.entries[0].url, "http://media.example/get?l=7&f=1&d=d1&n=one.mp3&p=P1");
    EXPECT_EQ(kept.entries[0].info.maskA, 0xC800u | 0x8 | 0x10);
    EXPECT_EQ(kept.entries[0].info.size64, 4096u);
    // The first track's directory must not leak into the second: d= stays empty, while the list ID
    // 7 and package ID P1 come from the package and remain. The format "MPEG mp3" counts as MP3
    // too.
    EXPECT_EQ(kept.entries[1].url, "http://media.example/get?l=7&f=2&d=&n=two.mp3&p=P1");
    // The 0x8 and 0x10 of the first track are gone again, as this one has no album, genre or size.
    EXPECT_EQ(kept.entries[1].info.maskA, 0xC800u);
}

TEST(PlaylistHandlerRMPTest, PlaceholdersAreFilledOnceAndWithinTheLimit) {
    const std::string track = "<track><trackId>42</trackId><format>MP3</format></track>";
    RMPEntries kept;
    // The list ID is itself the text "%lid". Scanning a filled-in value again would replace it
    // without end, so the result keeps both as plain text.
    ASSERT_EQ(parseRMP(package(track, "%lid", "/%lid/%lid"), &kept), 0);
    ASSERT_EQ(kept.entries.size(), 1u);
    EXPECT_EQ(kept.entries[0].url, "http://media.example/%lid/%lid");
    // A value that would pass 255 bytes leaves its placeholder out.
    RMPEntries tooLong;
    ASSERT_EQ(parseRMP(package(track, std::string(250, 'L'), "/l=%lid&amp;f=%fid"), &tooLong), 0);
    ASSERT_EQ(tooLong.entries.size(), 1u);
    EXPECT_EQ(tooLong.entries[0].url, "http://media.example/l=&f=42");
}

TEST(PlaylistHandlerRMPTest, BadXMLAndAStopAreTheAnswer) {
    RMPEntries kept;
    EXPECT_EQ(parseRMP("<package><server></package>", &kept), kLMParamErr);
    EXPECT_EQ(parseRMP("", &kept), kLMParamErr);
    const std::string two = "<track><format>mp3</format></track><track><format>mp3</format></track>";
    kept.stopAfter = 1;
    // The unclosed tag would make the text bad XML, but the stop comes first and its code is the
    // one returned. One entry in `kept` also shows that the two bad texts before delivered none.
    EXPECT_EQ(parseRMP(package(two) + "<unclosed>", &kept), kLMCancelledErr);
    EXPECT_EQ(kept.entries.size(), 1u);
}

}  // namespace
