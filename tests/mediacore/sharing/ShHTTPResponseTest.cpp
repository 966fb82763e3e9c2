/*
 * Checks the answers of the sharing server as they would go out: status line, header lines in
 * order, and body bytes. Each response is set up first and then prepared once, after which its
 * header text and body can be read; a second prepare is refused. Bodies are compared byte for byte
 * or decoded by Perl's Net::DAAP::DMAP. The fixture tests go through an adapter tied to a live
 * server, so state set on the server, such as a session or a revision, shows up in the answers.
 * The last tests cover the text helpers for header lines and percent escapes.
 */
#include "mediacore/sharing/ShHTTPResponse.h"

#include "mediacore/net/LMGzip.h"
#include "mediacore/sharing/ShAppAdapter.h"
#include "mediacore/sharing/ShAuthentication.h"
#include "mediacore/sharing/ShContentBuffer.h"
#include "mediacore/sharing/ShParsedRequest.h"
#include "mediacore/sharing/ShServer.h"
#include "platform/base/Date.h"
#include "tests/mediacore/sharing/ShellCommand.h"
#include "tests/mediacore/support/ManualUpTimeClock.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace {

// Splits the header at each CRLF and stops at the blank line, where the next CRLF is found at the
// start position itself. For A, CRLF, B, CRLF, CRLF it finds ends at 1 and 4, then 6 with start at
// 6, and returns A and B. The blank line is not in the result, so the sizes tested below count the
// status line and the real header lines only.
std::vector<std::string> lines(const ShHTTPResponse& answer) {
    std::vector<std::string> result;
    const std::string& text = answer.headerText();
    // The size test keeps a text shorter than four characters from wrapping the unsigned
    // subtraction, which would make substr throw.
    EXPECT_EQ(text.substr(text.size() >= 4 ? text.size() - 4 : 0), "\r\n\r\n");
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos && end != start; start = end + 2)
        result.push_back(text.substr(start, end - start));
    return result;
}

// Built from pointer and length because the bodies contain zero bytes, at which a C string would
// end.
std::string body(const ShHTTPResponse& answer) {
    return std::string(reinterpret_cast<const char*>(answer.bodyBytes()), answer.bodyLength());
}

// What Net::DAAP::DMAP makes of a body, as Perl's Data::Dumper writes it.
std::string decoded(const std::string& bytes) {
    mctest::TempBytesFile file(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    return mctest::runCommand(
        "perl -MNet::DAAP::DMAP=dmap_unpack -MData::Dumper -e '$Data::Dumper::Indent=0; $Data::Dumper::Terse=1;"
        " local $/; open(my $f, \"<\", $ARGV[0]) or die; binmode $f; print Dumper(dmap_unpack(<$f>))' " +
        file.path());
}

TEST(ShHTTPResponse, EmptyAnswerGoesOutAs204WithTheServerAndDateLines) {
    // No status and no body are set, and prepare settles on 204 while still writing a
    // Content-Length of 0.
    ShHTTPResponse answer(1, nullptr, 0, 0);
    ASSERT_EQ(answer.prepare(), 0);
    std::vector<std::string> header = lines(answer);
    ASSERT_EQ(header.size(), 5u);
    EXPECT_EQ(header[0], "HTTP/1.1 204 No Content");
    EXPECT_TRUE(std::regex_match(header[1], std::regex("Date: (Sun|Mon|Tue|Wed|Thu|Fri|Sat), [0-9]{2} "
                                                       "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                                                       "[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2} GMT")))
        << header[1];
    EXPECT_EQ(header[2], "DAAP-Server: Lumora/11.1b37 (Quindar)");
    EXPECT_EQ(header[3], "Content-Type: application/x-dmap-tagged");
    EXPECT_EQ(header[4], "Content-Length: 0");
    EXPECT_EQ(answer.bodyLength(), 0u);
    EXPECT_EQ(answer.prepare(), kShErrSocketOrState);
}

TEST(ShHTTPResponse, OptionalLinesComeInTheirPlaces) {
    // With 527 as the first argument the type is application/octet-stream and an Accept-Ranges
    // line appears; with 1, as in the test before, neither happens.
    ShHTTPResponse answer(527, nullptr, 0, 0);
    answer.setBodyData(pf::Value(pf::Bytes{'a', 'b', 'c'}));
    answer.setExtraHeader(pf::Value("X-Extra"), pf::Value("1"));
    answer.setEcho(pf::Value("echoed"));
    ASSERT_EQ(answer.prepare(), 0);
    std::vector<std::string> header = lines(answer);
    ASSERT_EQ(header.size(), 8u);
    EXPECT_EQ(header[0], "HTTP/1.1 200 OK");
    EXPECT_EQ(header[3], "Content-Type: application/octet-stream");
    EXPECT_EQ(header[4], "Content-Length: 3");
    EXPECT_EQ(header[5], "Accept-Ranges: bytes");
    EXPECT_EQ(header[6], "X-Extra: 1");
    EXPECT_EQ(header[7], "DMAP-Echo: echoed");
    EXPECT_EQ(body(answer), "abc");

    ShHTTPResponse odd(1, nullptr, 0, 0);
    // A status without a known reason phrase keeps the space after the number. Set explicitly, it
    // also stays 299 although the body is empty.
    odd.setStatus(299);
    ASSERT_EQ(odd.prepare(), 0);
    EXPECT_EQ(lines(odd)[0], "HTTP/1.1 299 ");
}

TEST(ShHTTPResponse, CompressedBodyCarriesItsEncodingAndLength) {
    ShHTTPResponse answer(1, nullptr, 0, 0);
    answer.setBodyData(pf::Value(pf::Bytes{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'}));
    answer.setCompress(true);
    ASSERT_EQ(answer.prepare(), 0);
    std::vector<std::string> header = lines(answer);
    ASSERT_EQ(header.size(), 6u);
    // The length must be that of the compressed body. Gzip's header and trailer alone take 18
    // bytes, so these ten bytes grow, and they are still sent compressed.
    EXPECT_EQ(header[4], "Content-Length: " + std::to_string(answer.bodyLength()));
    EXPECT_EQ(header[5], "Content-Encoding: gzip");
    pf::Value gunzipped = LMGunzipData(nullptr, pf::Value::data(answer.bodyBytes(), answer.bodyLength()));
    EXPECT_EQ(gunzipped, pf::Value(pf::Bytes{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'}));
}

TEST(ShHTTPResponse, ChallengeCarriesOneSelfCheckingNonce) {
    for (bool stale : {false, true}) {
        std::unique_ptr<ShHTTPResponse> answer(ShHTMLErrorResponseCreate(nullptr, 401, nullptr));
        answer->setStaleNonce(stale);
        ASSERT_EQ(answer->prepare(), 0);
        std::vector<std::string> header = lines(*answer);
        EXPECT_EQ(header[0], "HTTP/1.1 401 Authorization Required");
        // The header is scanned in full instead of stopping at the first match, so a duplicate
        // challenge would be counted and fail the test.
        int challenges = 0;
        for (const std::string& line : header) {
            std::smatch match;
            if (!std::regex_match(line, match,
                                  std::regex("WWW-Authenticate: Digest realm=\"daap\", nonce=\"([0-9A-F]{40})\", "
                                             "qop=\"auth\"(, stale=true)?")))
                continue;
            ++challenges;
            // Group 2 is the optional stale part; it must be present exactly when it was asked
            // for.
            EXPECT_EQ(match[2].matched, stale);
            EXPECT_TRUE(ShDigestCheckNonce(pf::Value(match[1].str()), false));
        }
        EXPECT_EQ(challenges, 1);
        EXPECT_EQ(answer->prepare(), kShErrSocketOrState);
    }
}

TEST(ShHTTPResponse, DMAPErrorAnswerCarriesItsRecord) {
    // The empty message leaves out its msts element, so the body holds only the status and the
    // code: 403 is 0x193 and 918 is 0x396.
    ShErrorRecord record{403, "", 918};
    std::unique_ptr<ShHTTPResponse> answer(ShDMAPErrorResponseCreate(nullptr, &record, nullptr));
    ASSERT_EQ(answer->prepare(), 0);
    EXPECT_EQ(lines(*answer)[0], "HTTP/1.1 403 Forbidden");
    const std::string bytes = body(*answer);
    // The explicit 32 is needed because the literal contains zero bytes. The container's length is
    // 0x18, or 24, for two elements of 12 bytes each.
    const std::string expected("merr\0\0\0\x18mstt\0\0\0\x04\0\0\x01\x93mers\0\0\0\x04\0\0\x03\x96", 32);
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(ShDMAPErrorResponseCreate(nullptr, nullptr, nullptr), nullptr);

    // The reverse case: a message but a zero code, which leaves out mers. The container then holds
    // 12 + 14 = 26 bytes, 0x1A.
    ShErrorRecord withMessage{500, "broken", 0};
    std::unique_ptr<ShHTTPResponse> message(ShDMAPErrorResponseCreate(nullptr, &withMessage, nullptr));
    ASSERT_EQ(message->prepare(), 0);
    // The literal is split before broken because b is a hex digit and would otherwise be read as
    // part of the escape \x06.
    EXPECT_EQ(body(*message), std::string("merr\0\0\0\x1Amstt\0\0\0\x04\0\0\x01\xF4msts\0\0\0\x06" "broken", 34));
}

class ShServerAnswers : public ::testing::Test {
protected:
    ShServerAnswers() {
        ShServerSettings settings;
        // With room for one library client, a second login is refused without further setup.
        settings.libraryClientLimit = 1;
        server = std::make_unique<ShServer>(&adapter, settings);
        request.clientKind = kShClientLibrary;
    }
    // Declared before the server, which is given its address, so that it is destroyed after it.
    ShAppAdapter adapter;
    std::unique_ptr<ShServer> server;
    ShParsedRequest request;
};

TEST_F(ShServerAnswers, LoginAnswersASessionThenRefusesWithItsCodeAsText) {
    uint32_t sessionId = 0;
    std::unique_ptr<ShHTTPResponse> first(ShLoginResponseCreate(&request, &adapter, &sessionId));
    ASSERT_EQ(first->prepare(), 0);
    EXPECT_NE(sessionId, 0u);
    EXPECT_EQ(decoded(body(*first)),
              "[['dmap.loginresponse',[['dmap.status',200],['dmap.sessionid'," + std::to_string(sessionId) + "]]]]");

    std::unique_ptr<ShHTTPResponse> refused(ShLoginResponseCreate(&request, &adapter, &sessionId));
    ASSERT_EQ(refused->prepare(), 0);
    // The refusal overwrites the id left by the first login with 0, so a caller cannot mistake the
    // old session for a new one.
    EXPECT_EQ(sessionId, 0u);
    std::vector<std::string> header = lines(*refused);
    EXPECT_EQ(header[0], "HTTP/1.1 503 Service Unavailable");
    EXPECT_EQ(header[3], "Content-Type: text/html");
    EXPECT_EQ(header[4], "Content-Length: 3");
    EXPECT_EQ(body(*refused), "100");
}

TEST_F(ShServerAnswers, UpdateAndControlPromptCarryTheRevisions) {
    server->setDatabaseRevision(false, 7);
    std::unique_ptr<ShHTTPResponse> update(ShUpdateResponseCreate(&request, &adapter));
    ASSERT_EQ(update->prepare(), 0);
    EXPECT_EQ(decoded(body(*update)), "[['dmap.updateresponse',[['dmap.status',200],['dmap.serverrevision',7]]]]");

    // Until a control prompt has been set there is no answer to give, and the result is null.
    EXPECT_EQ(ShControlPromptUpdateResponseCreate(&request, &adapter), nullptr);
    // Entry 2 is not a dictionary and is passed over. From entry 1 only Name and value reach the
    // body, as cmce and cmcv; the other two keys leave no trace.
    server->setControlPrompt(pf::Value::dictionary(
        {{"1", pf::Value::dictionary({{"Name", "a"}, {"value", "b"}, {"other", "c"}, {"attributes", 5}})},
         {"2", "not a dictionary"}}));
    std::unique_ptr<ShHTTPResponse> prompt(ShControlPromptUpdateResponseCreate(&request, &adapter));
    ASSERT_NE(prompt, nullptr);
    ASSERT_EQ(prompt->prepare(), 0);
    // The inner lengths add up outwards: two elements of 9 bytes give mdcl 0x12, and 12 + 12 + 8 +
    // 18 = 50 gives cmcp 0x32. With the outer header that makes 58. The letters a and b stand in
    // literals of their own because both are hex digits.
    const std::string expected(
        "cmcp\0\0\0\x32"
        "mstt\0\0\0\x04\0\0\0\xC8"
        "miid\0\0\0\x04\0\0\0\x03"
        "mdcl\0\0\0\x12"
        "cmce\0\0\0\x01"
        "a"
        "cmcv\0\0\0\x01"
        "b",
        58);
    EXPECT_EQ(body(*prompt), expected);
}

TEST_F(ShServerAnswers, ResolveWithoutInformationStillClosesItsContainer) {
    ShResolveResponse answer(&adapter, kShClientRemote, 0);
    // A null value and a value of the wrong type fail with different codes. After both failures
    // the body is still well formed: the container's length is 12, just the status element.
    EXPECT_EQ(answer.writeResolveBody(pf::Value()), -50);
    EXPECT_EQ(answer.writeResolveBody(pf::Value("item")), -43);
    ASSERT_EQ(answer.prepare(), 0);
    EXPECT_EQ(body(answer), std::string("arsv\0\0\0\x0Cmstt\0\0\0\x04\0\0\0\xC8", 20));
}

// A listing of two items with one section header, as the application's answers write them.
class TwoItemListing : public ShHTTPResponse {
public:
    TwoItemListing() : ShHTTPResponse(151, nullptr, 0, 0) {
        _outerContainerCode = LMFourCC("avdb");
        // One section for the letter A, starting at item 0 and covering 2 items; the three values
        // return as mshc, mshi and mshn in the expected bytes.
        setSectionHeaders({{u'A', 0, 2}});
    }
    bool isListing() const override { return true; }
    // The total goes out through the pointer and the returned count is the result. They differ
    // here, 3 and 2, so swapping them would show in the decoded listing.
    uint32_t itemCount(const ShParsedRequest*, uint32_t* total) override {
        *total = 3;
        return 2;
    }
    void writeItems(const ShParsedRequest*) override {
        for (uint32_t id : {7u, 8u}) {
            // openContainer hands back the value that closeContainer needs to fill in the length,
            // so each item is closed before the next one opens.
            uint64_t item = openContainer(LMFourCC("mlit"));
            content()->addInt(LMFourCC("miid"), id);
            closeContainer(item);
        }
    }
};

TEST(ShHTTPResponseListing, PatchesBothContainersAroundTheItems) {
    ShParsedRequest request;
    // Makes this a delta request, for which the test expects an update type of 1.
    request.delta = true;
    TwoItemListing listing;
    // The listing has to be built before prepare, which fixes the header and its Content-Length.
    ASSERT_EQ(listing.buildListing(&request), 0);
    ASSERT_EQ(listing.prepare(), 0);
    EXPECT_EQ(listing.updateType(), 1);
    EXPECT_EQ(decoded(body(listing)),
              "[['daap.serverdatabases',[['dmap.status',200],['dmap.updatetype',1],['dmap.specifiedtotalcount',3],"
              "['dmap.returnedcount',2],['dmap.listing',[['dmap.listingitem',[['dmap.itemid',7]]],"
              "['dmap.listingitem',[['dmap.itemid',8]]]]]]]]");
    // The decoder skips the section headers it has no name for; the outer length covers them.
    const std::string sections("mshl\0\0\0\x2Amlit\0\0\0\x22mshc\0\0\0\x02\0Amshi\0\0\0\x04\0\0\0\0"
                               "mshn\0\0\0\x04\0\0\0\x02",
                               50);
    const std::string bytes = body(listing);
    // Guards the subtraction below, which would wrap if the body were shorter than the section
    // headers.
    ASSERT_GT(bytes.size(), sections.size());
    EXPECT_EQ(bytes.substr(bytes.size() - sections.size()), sections);

    // Counts only: no items and no section headers, the lengths still right.
    request.noObjects = true;
    TwoItemListing counts;
    ASSERT_EQ(counts.buildListing(&request), 0);
    ASSERT_EQ(counts.prepare(), 0);
    EXPECT_EQ(decoded(body(counts)),
              "[['daap.serverdatabases',[['dmap.status',200],['dmap.updatetype',1],['dmap.specifiedtotalcount',3],"
              "['dmap.returnedcount',2],['dmap.listing',[]]]]]");
}

TEST(ShHTTPTextLines, FormatsAndRefusesSmallBuffers) {
    char line[64];
    // The result is the number of characters written, without the closing zero.
    EXPECT_EQ(ShHTTPContentRangeLine(line, 0, 99, 1000, sizeof(line)), 30u);
    EXPECT_STREQ(line, "Content-Range: bytes 0-99/1000");
    // The date line has 35 characters and needs a 36th byte for the closing zero, so a size of 35
    // is refused with 0 instead of being cut short.
    EXPECT_EQ(ShHTTPDateLine(line, 35), 0u);
    EXPECT_EQ(ShHTTPStatusLine(line, 404, 10), 0u);
    std::string text;
    ShHTTPAppendLine(&text, "a");
    // An empty line adds neither text nor a separator. CRLF goes between lines, not after the last
    // one, so the text ends in b.
    ShHTTPAppendLine(&text, "");
    ShHTTPAppendLineCF(&text, pf::Value("b"));
    EXPECT_EQ(text, "a\r\nb");
}

TEST(ShHTTPTextLines, TheDateLineReadsTheClockPastThe32BitSecondsSince1904) {
    // ShHTTPDateLine takes no time, so the clock has to be in place before the call. An unsigned
    // 32-bit count of seconds since 1904 runs out in February 2040; wrapped, this date would come
    // out as 25 January 1904.
    mctest::ManualUpTimeClock clock(*pf::Date::fromISO8601("2040-03-01T12:00:00Z"));
    char line[64];
    ASSERT_EQ(ShHTTPDateLine(line, sizeof(line)), 35u);
    EXPECT_STREQ(line, "Date: Thu, 01 Mar 2040 12:00:00 GMT");
}

TEST(ShPercentEscape, EscapesAllButTheSafeCharactersAndComesBack) {
    pf::Value original("a b/é~!*-._'\"");
    pf::Value escaped = ShPercentEscape(original);
    // Escapes work on UTF-8 bytes, so é becomes the two escapes %C3%A9. Of the punctuation here
    // only * - . _ stay as they are.
    EXPECT_EQ(escaped, pf::Value("a%20b%2F%C3%A9%7E%21*-._%27%22"));
    EXPECT_EQ(ShPercentUnescape(escaped), original);
    // A percent sign without two hex digits after it is kept as text.
    EXPECT_EQ(ShPercentUnescape(pf::Value("100%")), pf::Value("100%"));
    // The escape itself is well formed, but the byte FF is not valid UTF-8, so no string can be
    // made and the result is null.
    EXPECT_TRUE(ShPercentUnescape(pf::Value("%FF")).isNull());
}

}  // namespace
