/*
 * Runs the station directory client against a loopback https peer and compares what its handler
 * receives with exact expected text. Control goes from a request into the client, which calls the
 * handler for waits and for records; the handler writes them into a shared log and returns the
 * status a test has chosen, so a test can cancel, advance a clock or copy the request text from
 * inside a call. Records pile up in that log across requests, so tests clear it before comparing
 * again. The last test needs no server and feeds XML bodies straight to the reply reader.
 */
#include "mediacore/radiotuner/RadioDirectoryClient.h"

#include "mediacore/library/LMLibraryServices.h"
#include "tests/mediacore/radiotuner/RadioDirectoryPeer.h"
#include "tests/mediacore/support/ManualUpTimeClock.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// What the handler saw: each record as one line, and the waits by type.
struct Seen {
    std::vector<std::string> records;
    // Holds the type code of each call that carried neither a menu nor a station record, in call
    // order. It stays empty when a request is refused before any waiting.
    std::vector<int> waits;
    std::string requestText;  // the client's buffer during the first send wait
    // Runs on record calls as well as waits, and its result goes back to the client as the
    // handler's status. When it is empty the handler answers kLMNoErr.
    std::function<OSStatus(int type)> onCall;
};

// The context must point to a live Seen, since it is used without a check. The log entry is made
// before onCall runs, so a record whose answer stops the request still appears in the log.
OSStatus record(int type, const void* record, void* context) {
    auto* seen = static_cast<Seen*>(context);
    if (type == kRadioDirectoryMenuRecord) {
        auto* menu = static_cast<const RadioDirectoryMenuRecord*>(record);
        seen->records.push_back(std::to_string(menu->menuID) + " " + std::to_string(menu->stationCount) + " " +
                                menu->name);
    } else if (type == kRadioDirectoryStationRecord) {
        auto* station = static_cast<const RadioDirectoryStationRecord*>(record);
        // A station with several URLs arrives once per URL, with currentURL naming the one meant.
        // Three URLs therefore give lines starting 0, 1 and 2 with the same station texts.
        const RadioDirectoryURLRecord& url = station->urls[station->currentURL];
        seen->records.push_back(std::to_string(station->currentURL) + " " + station->station + " | " + station->esid +
                                " | " + station->description + " | " + station->longDescription + " | " + url.url +
                                " " + std::to_string(url.bandwidthKbps) + (url.tooLong ? " (too long)" : ""));
    } else {
        seen->waits.push_back(type);
    }
    OSStatus answer = seen->onCall ? seen->onCall(type) : kLMNoErr;
    std::this_thread::yield();  // the owner's yield: nothing else to let run here
    return answer;
}

class RadioDirectoryClientTest : public testing::Test {
protected:
    // The bag and the trust file are already in place here, because the peer member was
    // constructed before SetUp. A fatal failure skips the test body but TearDown still runs, so
    // client must start as nullptr.
    void SetUp() override {
        ASSERT_TRUE(peer.store.isRunning());
        ASSERT_EQ(LMHTTPInitialize(), 0);
        ASSERT_EQ(RadioDirectoryClientCreate(record, &seen, &client), 0);
    }
    void TearDown() override { RadioDirectoryClientFree(client); }

    OSStatus stations(uint32_t id) { return RadioDirectoryRequestStations(client, id); }

    // Declaration order matters: the peer writes its key and certificate into this folder while it
    // is constructed, so the folder must come first and be destroyed last.
    vtest::TestRoot root;
    mctest::RadioDirectoryPeer peer{root.path()};
    Seen seen;
    RadioDirectoryClient* client = nullptr;
};

// Feeds a body to the reply reader in pieces of `piece` bytes and gives the result.
OSStatus parse(RadioDirectoryClient* client, int kind, const std::string& body, size_t piece = 0,
               const char* encoding = nullptr) {
    // An EXPECT is needed here because the ASSERT macros return without a value, which does not
    // compile in a function returning a status.
    EXPECT_EQ(RadioDirectoryParseBegin(client, kind, encoding), 0);
    // Adding 1 keeps the step above zero even for an empty body, and a longer body then goes in as
    // one piece.
    if (piece == 0) piece = body.size() + 1;
    // The last piece may be shorter: 10 bytes in pieces of 7 are fed as 7 and 3. A failing feed
    // ends the parse, and its own status is returned in place of the one from ParseEnd.
    for (size_t at = 0; at < body.size(); at += piece) {
        if (OSStatus status = RadioDirectoryParseFeed(client, body.data() + at, std::min(piece, body.size() - at), false)) {
            (void)RadioDirectoryParseEnd(client);
            return status;
        }
    }
    // The closing feed carries no data, only the flag that the body is complete. An empty body
    // reaches the reader through this call alone.
    if (OSStatus status = RadioDirectoryParseFeed(client, nullptr, 0, true)) {
        (void)RadioDirectoryParseEnd(client);
        return status;
    }
    return RadioDirectoryParseEnd(client);
}

}  // namespace

TEST(RadioDirectoryClientCreation, NeedsAHandlerAndRefusesTuningIDZeroWithoutAConnection) {
    RadioDirectoryClient* client = nullptr;
    EXPECT_EQ(RadioDirectoryClientCreate(nullptr, nullptr, &client), kLMParamErr);
    EXPECT_EQ(RadioDirectoryClientCreate(record, nullptr, nullptr), kLMParamErr);
    Seen seen;
    ASSERT_EQ(RadioDirectoryClientCreate(record, &seen, &client), 0);
    EXPECT_EQ(client->buffer.capacity, kRadioDirectoryBufferSize);
    EXPECT_EQ(RadioDirectoryRequestStations(client, 0), kLMParamErr);
    EXPECT_TRUE(seen.waits.empty());
    RadioDirectoryClientFree(client);
    RadioDirectoryClientFree(nullptr);
}

TEST_F(RadioDirectoryClientTest, TheRequestTextJoinsTheQueryToTheBagURLAndThePeerGetsItOnce) {
    struct Case {
        const char* path;
        const char* target;
    };
    const std::string agent = LMUserAgentCopy();
    // The three paths cover the three ways to join: "&" after an existing query, nothing after a
    // bare "?", and "?" where there is no query.
    for (const Case& c : {Case{"/dir?x=1", "/dir?x=1&tuning_id=1"}, Case{"/dir?", "/dir?tuning_id=1"},
                          Case{"/dir", "/dir?tuning_id=1"}}) {
        SCOPED_TRACE(c.path);
        peer.setBagURL(peer.url(c.path));
        size_t before = peer.server->requestCount();
        // Assigning in place keeps the address the client was given as its context. It also
        // empties requestText, which the next capture depends on.
        seen = Seen{};
        seen.onCall = [&](int type) {
            if (type == kRadioDirectoryWaitingToSend && seen.requestText.empty())
                seen.requestText.assign(reinterpret_cast<const char*>(client->buffer.data), client->buffer.length);
            return kLMNoErr;
        };
        ASSERT_EQ(RadioDirectoryRequestRoot(client), 0);
        // The request line carries the full URL, while the target the server records below is only
        // the path and query.
        EXPECT_EQ(seen.requestText, "GET " + peer.url(c.target) + " HTTP/1.0\r\nHost: 127.0.0.1\r\nAccept: */*\r\n" +
                                        "User-Agent: " + agent + "\r\nAccept-Language: en\r\n\r\n");
        ASSERT_EQ(peer.server->requestCount(), before + 1);
        vtest::HTTPRequestRecord got = peer.server->requests().back();
        EXPECT_EQ(got.method, "GET");
        EXPECT_EQ(got.target, c.target);
        EXPECT_EQ(got.header("Accept"), "*/*");
        EXPECT_EQ(got.header("User-Agent"), agent);
        EXPECT_EQ(got.header("Accept-Language"), "en");
        EXPECT_EQ(seen.records, (std::vector<std::string>{"2 3 Rock", "3 2 Jazz", "40000 1 Pop"}));
    }

    peer.setBagURL(peer.url("/dir"));
    // The HTTP status itself comes back as the result. The request still reached the peer, so its
    // target can be checked; %5B%5D is an escaped "[]".
    EXPECT_EQ(stations(42), 404);  // no such genre in the fixtures
    EXPECT_EQ(peer.server->requests().back().target,
              "/dir?tuning_id=42&show_field%5B%5D=description&show_field%5B%5D=long_description"
              "&show_field%5B%5D=num_users&show_field%5B%5D=max_users");
}

TEST_F(RadioDirectoryClientTest, FailuresEndTheRequestWithTheirCodes) {
    vtest::HTTPReply notFound;
    notFound.status = 404;
    notFound.body = "gone";
    peer.answer("77", notFound);

    EXPECT_EQ(stations(77), 404);
    EXPECT_EQ(stations(5), kLMParamErr);  // kb:error_no 5
    EXPECT_EQ(client->errorNumber, 5);
    EXPECT_EQ(stations(6), kLMParamErr);  // a syntax error, on the fixture's fifth line
    EXPECT_EQ(client->errorLine, 5);
    EXPECT_FALSE(client->errorMessage.empty());

    // The handler's cancel while the reply is awaited ends the request at once.
    seen.onCall = [](int type) { return type == kRadioDirectoryWaitingToSend ? -128 : kLMNoErr; };
    EXPECT_EQ(stations(2), -128);
    // Nothing has cleared the log since SetUp, so this covers all four requests above: none handed
    // over a record before it failed.
    EXPECT_TRUE(seen.records.empty());
    seen.onCall = nullptr;

    // Without a directory in the bag, and with one that is not https, nothing is sent.
    size_t sent = peer.server->requestCount();
    peer.setBagURL("");
    EXPECT_EQ(RadioDirectoryRequestRoot(client), kLMUnimplementedErr);
    // Host and port are those of the running peer and only the scheme differs, so an attempted
    // request would have gone to the server whose count is compared.
    peer.setBagURL("http://127.0.0.1:" + std::to_string(peer.server->port()) + "/dir");
    EXPECT_EQ(RadioDirectoryRequestRoot(client), kLMUnimplementedErr);
    EXPECT_EQ(peer.server->requestCount(), sent);
}

TEST_F(RadioDirectoryClientTest, APeerThatNeverAnswersTimesOutAfterAMinuteWithoutProgress) {
    vtest::HTTPReply hang;
    hang.hang = true;
    peer.answer("2", hang);
    mctest::ManualUpTimeClock clock;
    int waits = 0;
    seen.onCall = [&](int) {
        // A second of the manual clock per wait; the request must give up at 60.
        ++waits;
        clock.advanceSeconds(1);
        return kLMNoErr;
    };
    // The handler moves the clock on one second per call, so the minute passes without real
    // waiting and the limit falls on exactly the 60th call.
    EXPECT_EQ(stations(2), kLMTimedOutErr);
    EXPECT_EQ(waits, 60);
}

TEST_F(RadioDirectoryClientTest, EachKeptStreamURLIsOneRecordAndPiecesReadLikeAWhole) {
    ASSERT_EQ(stations(2), 0);
    const std::vector<std::string> rock = {
        "0 Rock Hits###AAC+###s=12 | E-ROCK-1 | Hits | All the rock hits, all day | http://127.0.0.1/rock64 64",
        "1 Rock Hits###AAC+###s=12 | E-ROCK-1 | Hits | All the rock hits, all day | http://127.0.0.1/rock128 128",
        "2 Rock Hits###AAC+###s=12 | E-ROCK-1 | Hits | All the rock hits, all day | https://127.0.0.1/rock256 256",
        "0 Rock#Classics###MP3 | E-ROCK-2 | Classic rock |  | http://127.0.0.1/classics 96"};
    EXPECT_EQ(seen.records, rock);

    // One byte at a time, the header spanning many reads: the same records.
    peer.server->setTrickle(1, 0);
    seen.records.clear();
    ASSERT_EQ(stations(2), 0);
    EXPECT_EQ(seen.records, rock);
    peer.server->setTrickle(0, 0);

    // 21 URL records: the first 20 are kept.
    seen.records.clear();
    ASSERT_EQ(stations(8), 0);
    ASSERT_EQ(seen.records.size(), 20u);
    EXPECT_EQ(seen.records.back(), "19 Many Streams | E-MANY |  |  | http://127.0.0.1/s19 20");
}

TEST_F(RadioDirectoryClientTest, ABodyBeyondTheBufferIsReadToItsEndAndAHeaderMustFitIt) {
    // 900 genres: several buffers of body, every record handed over.
    vtest::HTTPReply big = mctest::RadioDirectoryPeer::fixtureReply("root.xml");
    std::string records;
    for (int i = 1; i <= 900; ++i)
        records += "<kb:menu_record><kb:menu_id>" + std::to_string(i) + "</kb:menu_id><kb:name>Genre " +
                   std::to_string(i) + "</kb:name></kb:menu_record>\n";
    // Inserting before the closing tag puts the new records after the fixture's three, which gives
    // 903 in total with number 900 last.
    big.body.insert(big.body.find("</kb:menu>"), records);
    // Guards the premise of the test: the generated records alone come to 80784 bytes, and a
    // larger buffer constant must not quietly turn this into a small reply.
    ASSERT_GT(big.body.size(), 2 * kRadioDirectoryBufferSize);
    peer.answer("1", big);
    ASSERT_EQ(RadioDirectoryRequestRoot(client), 0);
    ASSERT_EQ(seen.records.size(), 903u);
    // The generated records have no count element, so the 0 shows that no count carries over from
    // the fixture's records.
    EXPECT_EQ(seen.records.back(), "900 0 Genre 900");

    // A header that does not end within the buffer is refused.
    vtest::HTTPReply padded = mctest::RadioDirectoryPeer::fixtureReply("root.xml");
    // The padding value alone is as long as the whole buffer, so the status line and the field
    // name push the header past it.
    padded.headers.push_back({"X-Padding", std::string(kRadioDirectoryBufferSize, 'p')});
    peer.answer("1", padded);
    seen.records.clear();
    EXPECT_EQ(RadioDirectoryRequestRoot(client), kLMParamErr);
    EXPECT_TRUE(seen.records.empty());
}

TEST_F(RadioDirectoryClientTest, LatinOneByItsHeaderAndUTF8ByItsDeclarationBothReadAsUTF8) {
    ASSERT_EQ(stations(3), 0);  // ISO-8859-1, said by the Content-Type
    ASSERT_FALSE(seen.records.empty());
    // The Latin-1 accent is a single byte in the reply and must arrive as the two bytes C3 A9. The
    // 20 compared are therefore bytes, not characters.
    EXPECT_EQ(seen.records[0].substr(0, 20), "0 Caf\xC3\xA9 Jazz###s=3 |");
    seen.records.clear();
    ASSERT_EQ(stations(7), 0);  // UTF-8, said by the XML declaration only
    ASSERT_EQ(seen.records.size(), 1u);
    EXPECT_EQ(seen.records[0].substr(0, 14), "0 Caf\xC3\xA9 Ol\xC3\xA9 |");
}

TEST(RadioDirectoryReplyReader, FieldsFollowTheirRulesOfAppendingLimitsAndCase) {
    Seen seen;
    RadioDirectoryClient* client = nullptr;
    ASSERT_EQ(RadioDirectoryClientCreate(record, &seen, &client), 0);
    const std::string longName(300, 'n');
    // Each accent takes two bytes, so this is 300 characters in 600 bytes. It tells a limit in
    // characters from one in bytes: 255 characters are 510 bytes.
    const std::string longAccents = [] {
        std::string text;
        for (int i = 0; i < 300; ++i) text += "\xC3\xA9";
        return text;
    }();
    // The 40 names alone add up to 270 characters (10 of 6 and 30 of 7), more than the path holds,
    // so the record inside is not reported. The ends must leave the path at "r", or the shallow
    // record that follows would be missed.
    const std::string deep = [] {
        std::string open, close;
        for (int i = 0; i < 40; ++i) open += "<level" + std::to_string(i) + ">";
        for (int i = 39; i >= 0; --i) close += "</level" + std::to_string(i) + ">";
        return open + "<kb:menu_record><kb:menu_id>9</kb:menu_id><kb:name>Deep</kb:name></kb:menu_record>" + close;
    }();
    struct Case {
        const char* name;
        std::string body;
        size_t piece;
        std::vector<std::string> records;
    };
    // In the second case "&#51;" is the digit 3 and splits the number into 12, 3 and 4; the last
    // piece replaces the others, giving 4, while the split name is joined. 4294967296 is 2 to the
    // power 32, one more than 32 bits hold, so it reads as 0. The accents go in 7 bytes at a time,
    // an odd size that makes some pieces end in the middle of a two-byte character.
    const Case cases[] = {
        {"record elements in any case, fields only exact",
         "<r><KB:Menu_Record><kb:menu_id>4</kb:menu_id><KB:NAME>x</KB:NAME><kb:name>Soul</kb:name></KB:Menu_Record></r>", 0,
         {"4 0 Soul"}},
        {"texts in pieces append, numbers in pieces replace",
         "<r><kb:menu_record><kb:menu_id>12&#51;4</kb:menu_id><kb:name>Drum &amp; Bass</kb:name></kb:menu_record></r>",
         0, {"4 0 Drum & Bass"}},
        {"the later count wins; numbers beyond 32 bits are 0",
         "<r><kb:menu_record><kb:menu_id>4294967296</kb:menu_id><kb:shoutcast_count>8</kb:shoutcast_count>"
         "<kb:pass_count>5</kb:pass_count><kb:name>Big</kb:name></kb:menu_record></r>", 0,
         {"0 5 Big"}},
        {"a name stops at 255 characters",
         "<r><kb:menu_record><kb:menu_id>7</kb:menu_id><kb:name>" + longName + "</kb:name></kb:menu_record></r>", 0,
         {"7 0 " + longName.substr(0, 255)}},
        {"and cuts between characters, never inside one",
         "<r><kb:menu_record><kb:menu_id>7</kb:menu_id><kb:name>" + longAccents + "</kb:name></kb:menu_record></r>", 7,
         {"7 0 " + longAccents.substr(0, 510)}},
        {"elements beyond the path's 255 characters are not recorded and their ends remove nothing",
         "<r>" + deep + "<kb:menu_record><kb:menu_id>8</kb:menu_id><kb:name>Shallow</kb:name></kb:menu_record></r>", 0,
         {"8 0 Shallow"}},
    };
    // One client serves all the cases, so every parse must start without a path or fields left
    // over from the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seen.records.clear();
        EXPECT_EQ(parse(client, kRadioDirectoryMenuList, c.body, c.piece), 0);
        EXPECT_EQ(seen.records, c.records);
    }

    // The handler's answer stops the records that follow.
    seen.records.clear();
    seen.onCall = [](int) { return -108; };
    EXPECT_EQ(parse(client, kRadioDirectoryMenuList,
                    "<r><kb:menu_record><kb:name>A</kb:name></kb:menu_record>"
                    "<kb:menu_record><kb:name>B</kb:name></kb:menu_record></r>"),
              -108);
    // A is logged before its answer of -108 takes effect, and B is never handed over. The missing
    // ID and count read as 0.
    EXPECT_EQ(seen.records, std::vector<std::string>{"0 0 A"});
    seen.onCall = nullptr;

    // A stream URL over 255 characters is reported as too long, not cut to another URL.
    seen.records.clear();
    EXPECT_EQ(parse(client, kRadioDirectoryStationList,
                    "<r><kb:station_record><kb:station>S</kb:station><kb:station_url_record><kb:url>http://h/" +
                        longName + "</kb:url></kb:station_url_record></kb:station_record></r>"),
              0);
    ASSERT_EQ(seen.records.size(), 1u);
    EXPECT_NE(seen.records[0].find("(too long)"), std::string::npos);
    RadioDirectoryClientFree(client);
}
