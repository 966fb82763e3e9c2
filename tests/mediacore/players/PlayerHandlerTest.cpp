/*
 * Exercises the handler that turns calls into messages for its plug-in, along with the base
 * handler behind it. SetUp registers a row with a byte reader, opens an HTTP location through the
 * normal path and empties the log, so a test sees just the messages it causes. Some operations
 * send one message; others, such as the fingerprint and digests, send 'play' first and 'stop' last
 * around their own. The instance that 'play' yields is shared state: it goes into later messages
 * and is zero again after 'stop'.
 */
#include "mediacore/library/LMDatabase.h"
#include "mediacore/library/LMMediaInfo.h"
#include "mediacore/library/LMTrack.h"
#include "mediacore/library/LMTrackLocation.h"
#include "mediacore/players/LMPlayPluginMessages.h"
#include "mediacore/players/LMPlayRequest.h"
#include "mediacore/players/PlayerHandler.h"
#include "mediacore/runtime/LMDigest.h"
#include "mediacore/runtime/LMFileRef.h"

#include "tests/mediacore/support/ContextFixture.h"
#include "tests/mediacore/support/FakePlayPlugin.h"
#include "tests/mediacore/support/UStr.h"

#include <memory>
#include <gtest/gtest.h>

#include <fstream>

using mctest::FakePlayPlugin;
using mctest::FakePlayRow;
using mctest::MemoryByteReader;

namespace {

// Two and a half chunks of 2 MiB, so a full digest needs two whole reads and a shorter one.
constexpr size_t kFiveMiB = 5 * 1024 * 1024;

// Overrides the busy answer and nothing else, so a refusal in the digest test can be put down to
// it.
class BusyHandler final : public PlayerPluginHandler {
public:
    uint32_t isBusy() override { return 1; }
};

class PlayerHandlerTest : public mctest::ContextFixture {
protected:
    void SetUp() override {
        create();
        fake = std::make_unique<FakePlayPlugin>(context);
        FakePlayRow row{"Player", 7};
        row.passBits = 0xF;
        std::vector<uint8_t> bytes(kFiveMiB);
        // Neighbouring bytes differ, so a range that is off by one gives another digest. Byte 0 is
        // 0, byte 1 is 7 and byte 10 is 70; the shift adds 1 for every 2048 bytes, so byte 2048 is
        // 1.
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7 + (i >> 11));
        row.reader = std::make_shared<MemoryByteReader>(std::move(bytes));
        ASSERT_EQ(fake->add(row), 0);
        ASSERT_EQ(LMDatabaseCreate(context, LMFourCC("lib "), &database), 0);
        LMTrack* track = LMTrackCreate(database, kLMLocationHTTP, nullptr, nullptr, 0, 0);
        location = track->locations;
        ASSERT_EQ(LMTrackLocationSetLocationString(location, "http://127.0.0.1/song.mp3"), 0);
        // The opening also leaves index 7 remembered in the location, which the probing test
        // relies on.
        handler = std::dynamic_pointer_cast<PlayerPluginHandler>(LMTrackLocationOpenPlayerSimple(location, 0));
        ASSERT_NE(handler, nullptr);
        fake->log.clear();
    }
    // The handler refers to a plug-in record, so it is released before cleanup() closes the
    // plug-ins, and the fake goes last because it still receives their messages.
    void TearDown() override {
        handler.reset();
        cleanup();
        fake.reset();
    }
    // Dereferences the row's reader, so a test must not call this after it has reset that pointer.
    MemoryByteReader& reader() { return *fake->row(7).reader; }
    // A range from start up to but not including end. The two 1s mark the bounds as given; the
    // digest test puts 0 there to provoke a refusal.
    static LMDigestRange bytesRange(uint64_t start, uint64_t end) {
        return LMDigestRange{kLMDigestSHA256, LMRangeForm::bytes, 1, start, LMRangeForm::bytes, 1, end};
    }
    // Digests the source bytes in one call, without the handler, so that it can serve as an
    // independent answer.
    LMDigest expected(size_t start, size_t end) {
        LMDigest digest{};
        EXPECT_EQ(LMDigestBytes(kLMDigestSHA256, reader().bytes.data() + start, end - start, &digest), 0);
        return digest;
    }

    std::unique_ptr<FakePlayPlugin> fake;
    LMDatabase* database = nullptr;
    LMTrackLocation* location = nullptr;
    std::shared_ptr<PlayerPluginHandler> handler;
};

TEST_F(PlayerHandlerTest, PlayKeepsTheInstanceAndTheNextPlayReleasesTheStopResult) {
    EXPECT_EQ(handler->stop(), 0);  // nothing playing: nothing sent
    EXPECT_EQ(handler->requestStop(), 0);
    EXPECT_TRUE(fake->log.empty());

    LMPlaySettings settings{0x1, nullptr, {}};
    ASSERT_EQ(handler->play(&settings), 0);
    // The fake numbers its instances upwards, so the one just handed out is one below the next.
    const uintptr_t instance = fake->nextInstance - 1;
    EXPECT_EQ(fake->heard("play")[0]->params.play.settings, &settings);
    EXPECT_EQ(handler->messageInstance(), instance);
    ASSERT_EQ(handler->pause(), 0);
    EXPECT_EQ(fake->log.back().params.instance, instance);
    ASSERT_EQ(handler->stop(), 0);
    EXPECT_EQ(fake->log.back().params.instance, instance);
    // With the instance back at zero, a further stop would count as nothing playing.
    EXPECT_EQ(handler->messageInstance(), 0u);
    ASSERT_EQ(fake->stopResults.size(), 1u);
    EXPECT_FALSE(fake->stopResults[0].expired());  // the handler holds it
    // The copy is a temporary that ends with this statement, so it does not keep the result alive
    // for the check after the next play.
    EXPECT_NE(handler->copyStopResult(), nullptr);
    ASSERT_EQ(handler->play(&settings), 0);
    // The test holds a weak reference; its expiry shows that the handler let go of the result when
    // it played again.
    EXPECT_TRUE(fake->stopResults[0].expired());
    EXPECT_EQ(handler->copyStopResult(), nullptr);
    ASSERT_EQ(handler->stop(), 0);
}

TEST_F(PlayerHandlerTest, MultiMessageOperationsPlayAroundTheirMessage) {
    uint8_t fingerprint[16];
    ASSERT_EQ(handler->getContentFingerprint(fingerprint), 0);
    EXPECT_EQ(fake->codes(), (std::vector<std::string>{"play", "cdfp", "stop"}));
    EXPECT_EQ(fake->heard("play")[0]->playFlags, kLMPlayFlagsFingerprint);
    // The fake fills the fingerprint with 1 to 16, which shows that all sixteen bytes reach the
    // caller.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(fingerprint[i], i + 1);
    // The same instance in 'cdfp' and 'stop' ties both to the 'play' that opened the sequence.
    EXPECT_EQ(fake->heard("cdfp")[0]->params.instance, fake->heard("stop")[0]->params.instance);

    // A failing 'play' ends it with the output cleared.
    fake->row(7).statuses["play"] = -36;
    EXPECT_EQ(handler->getContentFingerprint(fingerprint), -36);
    // The buffer still held 1 from the successful call, so the 0 shows that it was cleared.
    EXPECT_EQ(fingerprint[0], 0);
    // Without this the failure would carry over into the offset calls below.
    fake->row(7).statuses.erase("play");

    // Offsets: even no times are framed by 'play' and 'stop'.
    fake->log.clear();
    ASSERT_EQ(handler->byteOffsetsForTimes(0, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(fake->codes(), (std::vector<std::string>{"play", "stop"}));
    EXPECT_EQ(fake->heard("play")[0]->playFlags, kLMPlayFlagsOffsets);
    fake->log.clear();
    int64_t times[2] = {100, 250};
    void* pointers[2];
    uint64_t offsets[2];
    ASSERT_EQ(handler->byteOffsetsForTimes(2, times, pointers, offsets), 0);
    // One 'boff' for each time, inside a single 'play' and 'stop' pair. The fake answers with the
    // time itself, so 100 gives offset 100.
    EXPECT_EQ(fake->codes(), (std::vector<std::string>{"play", "boff", "boff", "stop"}));
    EXPECT_EQ(offsets[0], 100u);
    EXPECT_EQ(offsets[1], 250u);
}

TEST_F(PlayerHandlerTest, OneMessageOperationsCarryTheirParameters) {
    // The unique identifier is never removed through the plug-in.
    EXPECT_EQ(handler->removeUniqueFileId(reinterpret_cast<const uint8_t*>("\x01x")), kLMParamErr);
    EXPECT_TRUE(fake->log.empty());

    uint32_t count = 99;
    EXPECT_EQ(handler->getDetailCount(3, &count, 0), 0);
    EXPECT_EQ(count, 0u);  // the plug-in answered none
    // The caller's limit travels as the capacity of the reader block.
    EXPECT_EQ(fake->log.back().params.reader.capacity, 3u);

    pf::Value lyrics;
    ASSERT_EQ(handler->getLyrics(&lyrics), 0);
    EXPECT_EQ(fake->log.back().code, "glyr");
    // The block points at the caller's own value, so the plug-in writes the result there without a
    // copy in between.
    EXPECT_EQ(fake->log.back().params.lyrics.result, &lyrics);
    EXPECT_EQ(fake->log.back().params.lyrics.kind, kLMLocationHTTP);
    ASSERT_EQ(handler->setLyrics(pf::Value("words")), 0);
    EXPECT_EQ(fake->log.back().code, "slyr");
    ASSERT_NE(fake->log.back().params.lyrics.callback, nullptr);

    // A set-operation's mode bit 1 hands over an idle function.
    fake->idleAnswers.clear();
    for (uint32_t mode : {0u, kLMPlayModeWithIdle}) {
        // The text is counted: the leading byte 4 is its length, and the check below rebuilds the
        // string from it.
        ASSERT_EQ(handler->setComment(mode, reinterpret_cast<const uint8_t*>("\x04note"), nullptr, 0), 0);
        const LMPlayPluginTextParams& sent = fake->log.back().params.text;
        EXPECT_EQ(sent.mode, mode);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent.text + 1), sent.text[0]), "note");
    }
    EXPECT_EQ(fake->idleAnswers, (std::vector<int32_t>{0}));  // only the second had one

    // Track information: a given record is reset before the plug-in fills it.
    LMMediaInfoBasic info{};
    // Stale values in the record and the capabilities must not pass for the plug-in's answer. The
    // fake fills in neither, so both read 0 afterwards, while the size is set by the reset.
    info.playCount = 9;
    uint32_t capabilities = 1;
    ASSERT_EQ(handler->getTrackInfo(4, 0x20, &info, nullptr, nullptr, &capabilities), 0);
    EXPECT_EQ(info.playCount, 0u);
    EXPECT_EQ(info.size, 5728u);
    EXPECT_EQ(capabilities, 0u);
    const LMPlayPluginTrackInfoParams& asked = fake->log.back().params.trackInfo;
    EXPECT_EQ(asked.mode, 4u);
    EXPECT_EQ(asked.flags, 0x20u);
    EXPECT_EQ(asked.info, &info);
    // The media facts of an extended record that asks for it outlive the reset; nothing else does.
    auto extended = std::make_unique<LMMediaInfoExtended>();
    for (uint32_t keep : {0u, kLMMediaInfoKeepFacts}) {
        *extended = LMMediaInfoExtended{};
        // Bit 0x1 is set next to the keep flag to show that the mask itself is reset down to that
        // flag: keep | 1 goes in and keep comes out.
        extended->maskE0 = keep | 0x1;
        extended->normalization = 7;
        extended->factsFlags = 3;
        extended->mediaFacts[5] = 11;
        ASSERT_EQ(handler->getTrackInfo(0, 0, &info, extended.get(), nullptr, nullptr), 0);
        EXPECT_EQ(extended->maskE0, keep);
        EXPECT_EQ(extended->normalization, 0u);
        EXPECT_EQ(extended->factsFlags, keep ? 3u : 0u);
        EXPECT_EQ(extended->mediaFacts[5], keep ? 11u : 0u);
    }
    // The size is spoiled on purpose. The block points at this same record, so the 5728 seen below
    // was written into the caller's record.
    info.size = 0;
    ASSERT_EQ(handler->setTrackInfo(1, &info, nullptr, 6), 0);
    EXPECT_EQ(fake->log.back().params.setTrackInfo.info->size, 5728u);  // the size word goes with it
    EXPECT_NE(fake->log.back().params.setTrackInfo.extended, nullptr);  // a fresh one when none is given
    const LMPlayPluginSetTrackInfoParams& written = fake->log.back().params.setTrackInfo;
    EXPECT_EQ(fake->log.back().code, "stin");
    EXPECT_EQ(written.mode, 1u);
    EXPECT_EQ(written.info, &info);
    EXPECT_EQ(written.value, 6u);
    EXPECT_EQ(handler->setTrackInfo(1, nullptr, nullptr, 6), kLMParamErr);

    // A non-null start value, so the null below must have been written by the call.
    void* extra = reinterpret_cast<void*>(1);
    ASSERT_EQ(LMPlayPluginGetExtraInfo(handler->record(), 0, &extra), 0);
    EXPECT_EQ(extra, nullptr);  // the row declares no types
    EXPECT_EQ(LMPlayPluginGetExtraInfo(nullptr, 0, &extra), kLMParamErr);

    // The text is copied even when the plug-in has no replacement.
    UniChar out[256]{};
    EXPECT_EQ(handler->rewriteText(mctest::UStr(u"abc"), out), 0);
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(out[3], 'c');
    EXPECT_EQ(fake->log.back().code, "sext");

    // A load time is known only when the reply says so; a failed question knows none.
    struct LoadTime {
        uint32_t flag;
        OSStatus status;
        OSStatus answer;
        double time;
    };
    // The third row sets the flag but fails with -36, so the status outranks the flag. The answer
    // is 1 for a known time and 0 otherwise, not an error code.
    for (LoadTime c : {LoadTime{1, 0, 1, 2.5}, LoadTime{0, 0, 0, -1}, LoadTime{1, -36, 0, -1}}) {
        // Labels the rows 100, 0 and 64 in a failure report.
        SCOPED_TRACE(c.flag * 100 + c.status);
        fake->row(7).loadTimeFlag = c.flag;
        fake->row(7).loadTime = 2.5;
        fake->row(7).statuses["ldtm"] = c.status;
        double time = -1;
        EXPECT_EQ(handler->getLoadTime(&time), c.answer);
        EXPECT_EQ(fake->log.back().code, "ldtm");
        EXPECT_EQ(time, c.time);
    }
}

TEST_F(PlayerHandlerTest, FileKindsMatchOneAnother) {
    LMPlayRequest request{};
    request.context = context;
    request.kind = kLMLocationDWNL;
    request.specReady = 1;
    // Bound by hand to the record of the fixture's handler, since nothing here opens a download
    // location.
    PlayerPluginHandler download;
    ASSERT_EQ(download.bind(&request, handler->record()), 0);
    EXPECT_TRUE(download.matchesKind(kLMLocationMFIL));
    EXPECT_TRUE(download.matchesKind(kLMLocationFILE));
    EXPECT_FALSE(download.matchesKind(kLMLocationHTTP));
    // Kinds match across the file group, where a download also counts as a file. HTTP stands
    // outside it and matches just itself here.
    EXPECT_TRUE(handler->matchesKind(kLMLocationHTTP));
    EXPECT_FALSE(handler->matchesKind(kLMLocationFILE));
    // Binding needs a record, a kind and a ready play spec.
    EXPECT_EQ(download.bind(&request, nullptr), kLMParamErr);
    request.specReady = 0;
    EXPECT_EQ(download.bind(&request, handler->record()), kLMParamErr);
    // The factory binds too, and answers null where bind would return an error.
    EXPECT_EQ(PlayerPluginHandlerCreate(&request, handler->record()), nullptr);
}

TEST_F(PlayerHandlerTest, DigestRangeReadsTheRangeInChunksOfTwoMiB) {
    // The largest 64-bit value as the end stands for the rest of the data. The result reports the
    // real end, 5 MiB.
    LMDigestRange all = bytesRange(0, ~uint64_t(0));
    LMDigestRangeResult result{};
    ASSERT_EQ(handler->digestRange(nullptr, &all, &result), 0);
    // Reads of 2, 2 and 1 MiB. The counter runs on for the reader's lifetime, so it is checked
    // before the other digests add to it.
    EXPECT_EQ(reader().reads, 3);
    EXPECT_EQ(result.endOffset, kFiveMiB);
    EXPECT_EQ(result.digestLength, 32u);
    EXPECT_EQ(std::memcmp(result.digest, expected(0, kFiveMiB).bytes, 32), 0);
    EXPECT_EQ(fake->heard("play")[0]->playFlags, kLMPlayFlagsDigest);
    EXPECT_EQ(fake->codes().front(), "play");
    EXPECT_EQ(fake->codes().back(), "stop");

    LMDigestRange inner = bytesRange(10, 20);
    ASSERT_EQ(handler->digestRange(nullptr, &inner, &result), 0);
    EXPECT_EQ(result.startOffset, 10u);
    EXPECT_EQ(result.endOffset, 20u);
    EXPECT_EQ(std::memcmp(result.digest, expected(10, 20).bytes, 32), 0);
    // A length after the start.
    LMDigestRange length{kLMDigestSHA256, LMRangeForm::bytes, 1, 10, LMRangeForm::length, 1, 10};
    ASSERT_EQ(handler->digestRange(nullptr, &length, &result), 0);
    EXPECT_EQ(std::memcmp(result.digest, expected(10, 20).bytes, 32), 0);

    struct Bad {
        LMDigestRange range;
        OSStatus status;
    };
    // The three cases are an end before the start, a start not marked as given, and a length not
    // marked as given.
    for (const Bad& bad : {Bad{bytesRange(10, 5), kLMParamErr},
                           Bad{{kLMDigestSHA256, LMRangeForm::bytes, 0, 10, LMRangeForm::bytes, 1, 20}, kLMParamErr},
                           Bad{{kLMDigestSHA256, LMRangeForm::bytes, 1, 10, LMRangeForm::length, 0, 5}, kLMParamErr}}) {
        EXPECT_EQ(handler->digestRange(nullptr, &bad.range, &result), bad.status);
        // The status is stored in the result as well as returned, and the two must agree.
        EXPECT_EQ(result.status, bad.status);
    }
    // A reader that makes no more progress has to end the loop with an error, as the requested
    // range can never be filled.
    reader().stuck = true;
    EXPECT_EQ(handler->digestRange(nullptr, &all, &result), kLMEOFErr);
    EXPECT_EQ(fake->codes().back(), "stop");  // stopped after a failure too

    // No reader from the plug-in.
    fake->row(7).reader.reset();
    EXPECT_EQ(handler->digestRange(nullptr, &all, &result), kLMNotOpenErr);
}

TEST_F(PlayerHandlerTest, ExportingSamplesPlaysOnAQueueOfItsOwn) {
    ASSERT_EQ(handler->exportSamples(3, 11, 12), 0);
    ASSERT_EQ(fake->codes(), (std::vector<std::string>{"play", "esmp", "stop"}));
    EXPECT_EQ(fake->heard("play")[0]->playFlags, kLMPlayFlagsExport);
    // The block holds the mode and the two words in the order of the call's arguments, plus the
    // handler's kind.
    const LMPlayPluginWordsParams& sent = fake->heard("esmp")[0]->params.words;
    EXPECT_EQ(sent.mode, 3u);
    EXPECT_EQ(sent.words[0], 11u);
    EXPECT_EQ(sent.words[1], 12u);
    EXPECT_EQ(sent.kind, kLMLocationHTTP);
    fake->log.clear();
    fake->row(7).statuses["play"] = -36;
    EXPECT_EQ(handler->exportSamples(3, 11, 12), -36);
    // Neither 'esmp' nor 'stop' follows a failed 'play': with nothing started there is nothing to
    // stop.
    EXPECT_EQ(fake->codes(), (std::vector<std::string>{"play"}));
}

TEST_F(PlayerHandlerTest, ADownloadHandlerFollowsItsLocation) {
    LMTrack* track = LMTrackCreate(database, kLMLocationDWNL, nullptr, nullptr, 0, 0);
    LMTrackLocation* download = track->locations;
    // The identifier is what ties a handler to its download; it is set before the play spec is
    // taken, so both sides hold 42.
    download->payload.download.downloadID = 42;
    std::string path = root.pathFor("song.mp3");
    std::ofstream(path) << "x";
    ASSERT_EQ(LMFileRefFromPath(path.c_str(), &download->payload.download.file), 0);
    ASSERT_EQ(LMTrackLocationPrepare(download, 0), 0);
    LMPlayRequest request{};
    request.context = context;
    request.location = download;
    request.kind = kLMLocationDWNL;
    // The handler works from the play spec copied here, not from the location, so later changes
    // reach it through updateDownloadLocation.
    ASSERT_EQ(LMTrackLocationGetPlaySpec(download, &request.playSpec), 0);
    request.specReady = 1;
    PlayerPluginHandler follower;
    ASSERT_EQ(follower.bind(&request, handler->record()), 0);
    // Answers 1 when the location is the handler's own download, even if nothing has changed yet.
    EXPECT_EQ(follower.updateDownloadLocation(download), 1u);
    // The download's file moved and its codec became known: the handler takes them.
    std::string moved = root.pathFor("moved.mp3");
    std::ofstream(moved) << "x";
    ASSERT_EQ(LMFileRefFromPath(moved.c_str(), &download->payload.download.file), 0);
    download->payload.download.codec = LMFourCC("mp3 ");
    EXPECT_EQ(follower.updateDownloadLocation(download), 1u);
    EXPECT_TRUE(LMFileRefEqual(&follower.playSpec()->download.file, &download->payload.download.file));
    EXPECT_EQ(follower.playSpec()->download.codec, LMFourCC("mp3 "));
    download->payload.download.downloadID = 43;  // another download
    EXPECT_EQ(follower.updateDownloadLocation(download), 0u);
    // Without an identifier no two downloads are the same.
    download->payload.download.downloadID = 0;
    // A second handler is needed because the follower was bound with identifier 42. This one has
    // 0, the same as the location, and still must not match.
    PlayerPluginHandler unnamed;
    ASSERT_EQ(LMTrackLocationGetPlaySpec(download, &request.playSpec), 0);
    ASSERT_EQ(unnamed.bind(&request, handler->record()), 0);
    EXPECT_EQ(unnamed.updateDownloadLocation(download), 0u);
    EXPECT_EQ(handler->updateDownloadLocation(download), 0u);  // not a download handler
    // The database is still found although the location's identifier has been changed to 0 since
    // the binding.
    EXPECT_EQ(follower.locationDatabase(), database);
}

TEST_F(PlayerHandlerTest, ABusyHandlerDigestsNothing) {
    LMPlayRequest request{};
    request.context = context;
    request.kind = kLMLocationHTTP;
    request.specReady = 1;
    auto busy = std::make_shared<BusyHandler>();
    ASSERT_EQ(busy->bind(&request, handler->record()), 0);
    LMDigestRange all = bytesRange(0, ~uint64_t(0));
    LMDigestRangeResult result{};
    // The busy check comes before 'play', which is why the log stays empty; binding sent nothing
    // either.
    EXPECT_EQ(busy->digestRange(nullptr, &all, &result), kLMHandlerBusyErr);
    EXPECT_EQ(result.status, kLMHandlerBusyErr);
    EXPECT_TRUE(fake->log.empty());
}

TEST_F(PlayerHandlerTest, TheBaseHandlerAnswersForAnUnimplementedPlayer) {
    PlayerHandler base;
    uint8_t bytes[16];
    EXPECT_EQ(base.getContentFingerprint(bytes), kLMUnimplementedErr);
    EXPECT_EQ(base.play(nullptr), kLMUnimplementedErr);
    EXPECT_EQ(base.copyStopResult(), nullptr);
    // Not every default is kLMUnimplementedErr: this one answers 9002, the busy question 0, and
    // the load time 0 for not known.
    EXPECT_EQ(base.reserved34(), 9002);
    EXPECT_EQ(base.isBusy(), 0u);
    uint32_t count = 5;
    EXPECT_EQ(base.getDetailCount(4, &count, 0), kLMUnimplementedErr);
    // The count is cleared even though the call fails, so a caller that ignores the status finds
    // no stale number.
    EXPECT_EQ(count, 0u);
    double time = 1;
    EXPECT_EQ(base.getLoadTime(&time), 0);
    EXPECT_EQ(base.sharedFromThis(), nullptr);  // not held by a shared reference
    base.setRange(3, 4);
    uint32_t a = 0, b = 0;
    base.range(&a, &b);
    EXPECT_EQ(a, 3u);
    EXPECT_EQ(b, 4u);
}

TEST_F(PlayerHandlerTest, ProbingWithoutAHandlerAnswersTheOpeningStatus) {
    LMTrack* track = LMTrackCreate(database, kLMLocationHTTP, nullptr, nullptr, 0, 0);
    ASSERT_EQ(LMTrackLocationSetLocationString(track->locations, "http://127.0.0.1/song.mp3"), 0);
    // The row now declines every pass. The new location has no remembered plug-in, so its opening
    // depends on the passes and finds no handler.
    fake->row(7).passBits = 0;
    EXPECT_EQ(LMTrackLocationLoadMediaInfo(track->locations), kLMPlayNoHandler);
    EXPECT_EQ(LMTrackLocationLoadMediaInfo(nullptr), kLMParamErr);
    // With the handler, 'gtin' gets the mode and the records. (The codec is known, so the kind
    // description the merge makes afterwards does not probe again.)
    location->codecCode = 1;
    fake->log.clear();
    // This works while the row still declines, because SetUp left plug-in 7 remembered in this
    // location and it is asked directly.
    ASSERT_EQ(LMTrackLocationLoadMediaInfo(location, 8), 0);
    ASSERT_EQ(fake->heard("gtin").size(), 1u);
    EXPECT_EQ(fake->heard("gtin")[0]->params.trackInfo.mode, 8u);
    EXPECT_NE(fake->heard("gtin")[0]->params.trackInfo.info, nullptr);
}

}  // namespace
