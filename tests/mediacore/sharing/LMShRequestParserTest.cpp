/*
 * Builds raw HTTP requests by hand, runs them through LMShRequestParser and compares the fields it
 * fills: status, table row, ids, ranges, arguments, compiled search criteria and client kind. The
 * fixture's parse() makes the message and runs the parser against a test adapter, so a test mostly
 * reads fields of the request it gets back. The later tests hand such requests on to the adapter,
 * which answers control commands, decides login kinds and verifies group proofs. Expected values
 * sit in small case tables, and a failing row prints its own target or query.
 */
#include "mediacore/library/SearchCriteriaList.h"
#include "mediacore/runtime/LMHTTPMessageWrappers.h"
#include "mediacore/runtime/LMString.h"
#include "mediacore/sharing/LMShRequestParser.h"
#include "mediacore/sharing/ShRequestTable.h"
#include "mediacore/sharing/ShServer.h"
#include "platform/foundation/HTTPMessage.h"
#include "tests/mediacore/sharing/SharingServerHarness.h"
#include "tests/mediacore/sharing/ShellCommand.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using mctest::TestSharingAdapter;

class LMShRequestParserTest : public ::testing::Test {
protected:
    void SetUp() override {
        adapter = std::make_unique<TestSharingAdapter>(nullptr);
        // The lnsgid argument is compared with this group: "group-7" makes a client a lanshare
        // member, while "group-8" leaves it a library.
        adapter->lanshareGroup = "group-7";
        // Tests that never touch `server` still depend on it, because creating it adds rows to the
        // request table, such as the one with id 301.
        server = std::make_unique<ShServer>(adapter.get(), ShServerSettings());
    }

    // Each header passed in must end with its own CRLF, since the blank line that ends the header
    // block is appended straight after them. The request is returned whatever its status, so
    // refused requests can be inspected too.
    std::unique_ptr<LMShRequestParser> parse(const std::string& target, const std::string& headers = std::string(),
                                             const std::string& method = "GET", const std::string& body = "") {
        std::string bytes = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers;
        if (!body.empty()) bytes += "Content-Length: " + std::to_string(body.size()) + "\r\n";
        bytes += "\r\n";
        pf::Ref<pf::HTTPMessage> message = LMPFHTTPMessageCreateEmpty(true);
        // A fatal ASSERT cannot be used here, because gtest's ASSERT macros return nothing and
        // this helper returns a value.
        EXPECT_TRUE(LMPFHTTPMessageAppendBytes(message.get(), reinterpret_cast<const uint8_t*>(bytes.data()),
                                               int64_t(bytes.size())));
        // The bytes appended above end at the blank line. The body is attached separately, and
        // Content-Length has already announced its size.
        if (!body.empty()) LMPFHTTPMessageSetBody(message.get(), pf::Value::data(body.data(), body.size()));
        auto request = std::make_unique<LMShRequestParser>(adapter.get());
        // The dt:3 in this agent text is where the deviceType of 3 expected further down comes
        // from.
        request->parse(message.get(), pf::Value("Remote/2.0 (dt:3; x)"), 0, 0, "127.0.0.1");
        return request;
    }

    // The criteria of a list as text: "any(...)" / "all(...)", "P op value" for each criterion.
    static std::string describe(SearchCriteriaList* list) {
        // A query that does not compile leaves no list, so "none" is the expected text for such
        // queries.
        if (!list) return "none";
        uint32_t flags = 0;
        (void)SearchCriteriaListGetFlags(list, &flags);
        std::string text = (flags & kSearchCriteriaMatchAny) ? "any(" : "all(";
        (void)SearchCriteriaListBeginAccess(list);
        // The criteria are read between BeginAccess and EndAccess. Nothing in the loop returns
        // early, so the two calls stay paired, and a nested list opens and closes its own access
        // inside that of its parent.
        for (uint32_t i = 0; i < SearchCriteriaListGetCount(list); ++i) {
            CriterionInfo info{};
            (void)SearchCriteriaListGetCriterion(list, i, &info);
            if (i) text += ",";
            if (info.isSubList) {
                // Sublists recurse, which gives nested text such as "all(any(7 1 1999),any(8
                // 1000001 Jazz))".
                text += describe(info.subList);
                continue;
            }
            char op[16];
            // The operator is printed in hex so that its high digits stay readable: 1000001 and
            // 3000001 differ in one digit. A 32-bit word needs at most eight digits, well within
            // the buffer.
            std::snprintf(op, sizeof(op), "%x", info.operatorWord);
            text += std::to_string(info.property) + " " + op + " ";
            // The length field tells the two kinds of value apart: the integer length marks a
            // number, and other lengths are read as text.
            if (info.value.length == kSearchCriteriaIntegerLength) {
                text += std::to_string(CriterionInfoGetInteger64Value(&info));
            } else {
                LMString value;
                CriterionInfoCopyStringValue(&value, &info);
                text += value.copyPFString().stringValue();
            }
        }
        (void)SearchCriteriaListEndAccess(list);
        return text + ")";
    }

    // Members are destroyed in reverse order, so the server goes before the adapter whose raw
    // pointer it was given. Keep this order of declaration.
    std::unique_ptr<TestSharingAdapter> adapter;
    std::unique_ptr<ShServer> server;
};

TEST_F(LMShRequestParserTest, PathsGiveTheirRowsIdsAndNumbers) {
    // A requestId of 0 means that no row was chosen, and an empty format means that the item had
    // no extension.
    struct Case {
        const char* target;
        int32_t status;
        uint32_t requestId;
        uint64_t itemId, containerId;
        uint32_t browseType;
        const char* format;
    };
    // Requests that need a session are refused later (no session here): the row and the
    // numbers are what is checked, so the status is that of the access check.
    const Case cases[] = {
        {"/databases", kShParseForbidden, 151, 0, 0, 0, ""},
        {"/databases/5", kShParseBadRequest, 0, 0, 0, 0, ""},
        {"/databases/0/items", kShParseBadRequest, 0, 0, 0, 0, ""},
        {"/databases/1/items/77.mp3", kShParseForbidden, 158, 77, 0, 0, "mp3"},
        {"/databases/1/groups/77", kShParseForbidden, 158, 77, 0, 0, ""},
        {"/databases/1/containers/9/items", kShParseForbidden, 156, 0, 9, 0, ""},
        {"/databases/1/containers/9", kShParseBadRequest, 0, 0, 9, 0, ""},
        {"/databases/1/browse/genres", kShParseForbidden, 152, 0, 0, 4, ""},
        {"/databases/1/browse/decades", kShParseBadRequest, 0, 0, 0, 0, ""},
        {"/databases/1/browse", kShParseForbidden, 152, 0, 0, 0, ""},
        {"/databases/1/items/5/download", kShParseForbidden, 153, 5, 0, 0, ""},
        {"/databases/1/extra_data/videodetails", kShParseForbidden, 253, 0, 0, 0, ""},
        {"/databases/1/groups/5/extra_data/videodetails", kShParseBadRequest, 0, 0, 0, 0, ""},
        {"/databases/1/items/9/extra_data/artwork", kShParseForbidden, 250, 9, 0, 0, ""},
        {"/ctrl-int", kShParseAccepted, 400, 0, 0, 0, ""},
        {"/ctrl-int/0/playpause", kShParseBadRequest, 0, 0, 0, 0, ""},
        {"/ctrl-int/1", kShParseBadRequest, 0, 0, 0, 0, ""},
        {"/get-asset.mov", kShParseBadRequest, 0, 0, 0, 0, ""},
        {"/activity", kShParseForbidden, 54, 0, 0, 0, ""},
        {"/server-info?a=b=c", kShParseAccepted, 50, 0, 0, 0, ""},
    };
    // Ids are stored while the path is walked, so a refused path can still leave some behind:
    // "/databases/1/containers/9" is a bad request with row 0, yet its containerId is 9. In
    // "/databases/1/items/77.mp3" the last part splits into item 77 and format "mp3".
    for (const Case& c : cases) {
        auto request = parse(c.target);
        EXPECT_EQ(request->status, c.status) << c.target;
        EXPECT_EQ(request->requestId, c.requestId) << c.target;
        EXPECT_EQ(request->itemId, c.itemId) << c.target;
        EXPECT_EQ(request->containerId, c.containerId) << c.target;
        EXPECT_EQ(request->browseType, c.browseType) << c.target;
        EXPECT_EQ(request->itemFormat.stringValue(), c.format) << c.target;
    }
    // An argument's value ends at a second '=', so "a=b=c" yields "b" and the rest is dropped.
    EXPECT_EQ(parse("/server-info?a=b=c")->firstArgument("a"), pf::Value("b"));
}

TEST_F(LMShRequestParserTest, TheTablesFindRowsByIdAndName) {
    EXPECT_EQ(ShRequestTableFind(0), nullptr);
    // This is fatal because the next line dereferences the row.
    ASSERT_NE(ShRequestTableFindByName("Items", 1), nullptr);
    EXPECT_EQ(ShRequestTableFindByName("Items", 1)->requestId, 153);
    ASSERT_NE(ShRequestTableFind(301), nullptr);  // added by the server
    EXPECT_EQ(ShRequestTableFindByName("playqueue-edit", 3)->requestId, 453);
}

TEST_F(LMShRequestParserTest, ArgumentsHeadersAndRanges) {
    auto request = parse("/server-info?meta=dmap.itemid,dmap.itemname&query=x,y&type=photo",
                         "Range: bytes=100-\r\nLMSharing-Version: 3.2\r\n");
    EXPECT_EQ(request->meta.count(), 2u);
    // The comma splits meta into two entries, but query keeps it as part of its text.
    EXPECT_EQ(request->firstArgument("query"), pf::Value("x,y"));
    EXPECT_EQ(request->typeMask, 6);
    EXPECT_EQ(request->rangeFirst, 100);
    // -1 stands for a bound that was not given: "bytes=100-" has a first byte and no last one.
    EXPECT_EQ(request->rangeLast, -1);
    EXPECT_EQ(request->clientSharingVersion, pf::Value("3.2"));
    EXPECT_EQ(request->krxSharingVersion, pf::Value("3.2")) << "the application reads every spelling";
    EXPECT_EQ(request->deviceType, 3u);
    EXPECT_EQ(parse("/server-info", "Client-Lumora-Sharing-Version: 1.2\r\n")->krxSharingVersion, pf::Value("1.2"));
    EXPECT_TRUE(parse("/server-info")->krxSharingVersion.isNull());

    // With all three version headers present, each field takes a different one:
    // clientSharingVersion gets 4 and krxSharingVersion gets 5. The plain LMSharing-Version, which
    // fills both fields when it comes alone, is used for neither. The range counts items and not
    // bytes, so both bounds stay -1.
    auto items = parse("/server-info", "Range: items=0-5\r\nClient-Lumora-Sharing-Version: 4\r\nLMSharing-Version: 3\r\n"
                                       "Client-KRX-Sharing-Version: 5\r\n");
    EXPECT_EQ(items->rangeFirst, -1);
    EXPECT_EQ(items->rangeLast, -1);
    EXPECT_EQ(items->clientSharingVersion, pf::Value("4"));
    EXPECT_EQ(items->krxSharingVersion, pf::Value("5"));
}

// Criteria read as "property operator value". Inside the quotes the sign after the name picks the
// operator, and its meaning depends on the property: '+' gives 10 on songyear, but on songartist
// it gives 1000001, the same as ':' gives for text. Asterisks change the operator and are removed
// from the value. Between quoted terms '+' builds an all-list and ',' an any-list, with '+'
// binding tighter, and each term is wrapped in an any-list of its own.
TEST_F(LMShRequestParserTest, QueriesCompileIntoCriteria) {
    struct Case {
        const char* query;
        const char* criteria;
    };
    const Case cases[] = {
        {"'daap.songartist:*Band*'", "any(4 1000002 Band)"},
        {"'daap.songartist!:Alpha'", "any(4 3000001 Alpha)"},
        {"'daap.songartist+Alpha'", "any(4 1000001 Alpha)"},
        {"'daap.songyear+1999'", "any(7 10 1999)"},
        {"'daap.songtime-60000'", "any(13 40 60000)"},
        {"'dmap.itemkind:2'", "any(9 1 2)"},
        {"'DAAP.SONGALBUM:Blue*'", "any(3 1000004 Blue)"},
        {"('daap.songyear:1999','daap.songyear:2000')+'daap.songgenre:Jazz'",
         "all(any(any(7 1 1999),any(7 1 2000)),any(8 1000001 Jazz))"},
        {"'daap.songyear:1999'+'daap.songgenre:Jazz','daap.songgenre:Blues'",
         "any(all(any(7 1 1999),any(8 1000001 Jazz)),any(8 1000001 Blues))"},
        {"('daap.songyear:1999')+('daap.songgenre:Jazz')", "none"},
        {"'daap.nosuchthing:1'", "none"},
    };
    for (const Case& c : cases) {
        // The query goes into the target unescaped, so a '+' has to reach the compiler as a plus
        // sign. Were it turned into a space, the all-lists expected above could not come out.
        std::string target = "/server-info?query=" + std::string(c.query);
        auto request = parse(target);
        EXPECT_EQ(describe(request->query.get()), c.criteria) << c.query;
    }
    // The term that stopped the compilation is kept with its quotes, so a caller can report
    // exactly what was not understood.
    EXPECT_EQ(parse("/server-info?query='daap.nosuchthing:1'")->failedTerm, pf::Value("'daap.nosuchthing:1'"));
    EXPECT_EQ(parse("/server-info?query='daap.songyear:1999'")->queryText, pf::Value("'daap.songyear:1999'"));
}

TEST_F(LMShRequestParserTest, TheBoxsOwnArguments) {
    auto request = parse("/ctrl-int?preferredVideoQuality=2,3,1,0,1&span=-10+10&properties=dacp.playerstate,dmcp.volume,"
                         "DACP.PLAYERSTATE&command=startmerrow&photoSortOrder=2&dmcp.volume=-5");
    // Of the list 2,3,1,0,1 the parser keeps 2, 1 and 0: the 3 is dropped, the second 1 is a
    // duplicate, and the order of the rest is preserved. The check is fatal because the lines
    // below index by this count.
    ASSERT_EQ(request->preferredVideoQualityCount, 3u);
    EXPECT_EQ(request->preferredVideoQualities[0], 2u);
    EXPECT_EQ(request->preferredVideoQualities[1], 1u);
    EXPECT_EQ(request->preferredVideoQualities[2], 0u);
    EXPECT_TRUE(request->spanHasPlus && request->spanHasMinus);
    EXPECT_EQ(request->spanPlus, 10);
    EXPECT_EQ(request->spanMinus, 10);
    // Two distinct properties give two bits. The third name repeats the first in capitals, so
    // names are matched without regard to case and a duplicate adds nothing.
    EXPECT_EQ(request->propertyMask(), 0x3u);
    EXPECT_EQ(request->cueCommand, 7);
    EXPECT_EQ(request->imageSort, 2);
    // The volume arrives as an argument named after the property, and it may be negative.
    EXPECT_EQ(request->volume, -5);

    struct Span {
        const char* text;
        bool plus, minus;
        int32_t plusCount, minusCount;
    };
    // A bare number counts as plus. The counts hold magnitudes and the flags hold the signs, so
    // "-3" gives minus with 3. Both "0" and "07" set neither flag, which means that a zero or a
    // leading zero gives no span.
    for (const Span& s : {Span{"5", true, false, 5, 0}, Span{"-3", false, true, 0, 3}, Span{"+5-3", true, true, 5, 3},
                          Span{"0", false, false, 0, 0}, Span{"07", false, false, 0, 0}}) {
        auto spanned = parse(std::string("/ctrl-int?span=") + s.text);
        EXPECT_EQ(spanned->spanHasPlus, s.plus) << s.text;
        EXPECT_EQ(spanned->spanHasMinus, s.minus) << s.text;
        EXPECT_EQ(spanned->spanPlus, s.plusCount) << s.text;
        EXPECT_EQ(spanned->spanMinus, s.minusCount) << s.text;
    }
    // A word that is not a cue command leaves 0 and does not fail.
    EXPECT_EQ(parse("/ctrl-int?command=shuffle")->cueCommand, 0);
    // This is the same field that photoSortOrder=2 filled above: two argument names lead to it,
    // and the value may be a number or a word.
    EXPECT_EQ(parse("/ctrl-int?imageSort=exposureDate")->imageSort, 1);
}

TEST_F(LMShRequestParserTest, ClientKindsNeedMoreThanWhatTheClientSaysOfItself) {
    // Announcing vimmera, by header or by argument, gives the same kind as a login that names the
    // wrong group.
    EXPECT_EQ(parse("/login", "Vimmera: 1\r\n")->clientKind, kShClientLibrary);
    EXPECT_EQ(parse("/login?vimmera=1")->clientKind, kShClientLibrary);
    EXPECT_EQ(parse("/login", "Viewer-Only-Client: true\r\n")->clientKind, kShClientRemote);
    EXPECT_EQ(parse("/login", "Special-Client: 1\r\n")->clientKind, kShClientRemote);
    EXPECT_EQ(parse("/login", "LNS-Mobile-Device-Client: 1\r\n")->clientKind, kShClientMobileDevice);
    EXPECT_EQ(parse("/login?lnsgid=group-7")->clientKind, kShClientLanshareMember);
    EXPECT_EQ(parse("/login?lnsgid=group-8")->clientKind, kShClientLibrary);
}

TEST_F(LMShRequestParserTest, ControlPromptEntryKeepsItsBody) {
    auto request = parse("/ctrl-int/1/controlpromptentry?prompt-id=4", "", "POST", "abc");
    EXPECT_EQ(request->requestId, 353);
    // parse() announces and attaches the three bytes of "abc", and the parser has to hand on all
    // of them.
    EXPECT_EQ(request->body.dataValue().size(), 3u);
    EXPECT_EQ(request->promptId, 4u);
}

}  // namespace

namespace {

TEST_F(LMShRequestParserTest, TheBoxAnswersControlCommandsAndLoginKinds) {
    struct Command {
        const char* path;
        int32_t status;
    };
    // None of these requests carries arguments, so the statuses show how the adapter answers the
    // bare commands. Each parsed request is a temporary that lives until the end of its statement,
    // long enough for the call that borrows the pointer.
    for (const Command& c : {Command{"/ctrl-int/1/playpause", 501}, Command{"/ctrl-int/1/shufflesongs", 500},
                             Command{"/ctrl-int/1/getproperty", 400}, Command{"/ctrl-int/1/setproperty", 501}})
        EXPECT_EQ(adapter->performControlCommand(parse(c.path, "Viewer-Only-Client: 1\r\n").get()), c.status) << c.path;

    adapter->pairedRemotes = {0x42};
    // The start value is one that neither login below produces, so a result of 1 or 0 shows that
    // the call wrote it.
    int32_t value = -1;
    EXPECT_FALSE(adapter->loginKind(parse("/login?pairing-guid=0x43", "Viewer-Only-Client: 1\r\n").get(), &value));
    EXPECT_TRUE(adapter->loginKind(parse("/login?pairing-guid=0x42", "Viewer-Only-Client: 1\r\n").get(), &value));
    EXPECT_EQ(value, 1);
    // value still holds 1 from the paired remote, so the 0 checked next shows that the output is
    // written even when the login is turned down.
    EXPECT_FALSE(adapter->loginKind(parse("/login").get(), &value));
    EXPECT_EQ(value, 0);
    EXPECT_EQ(adapter->loginPairingGUID(parse("/login?pairing-guid=0x42", "Viewer-Only-Client: 1\r\n").get()), 0x42u);
    EXPECT_EQ(adapter->loginPairingGUID(parse("/login?pairing-guid=0x42").get()), 0u);  // not a remote
}

// The expected hash comes from the openssl tool, which must be on the path. The group text and
// session 0 form the message "what do ya want for nothing?:0". With -r the hash is printed first,
// cut keeps that field and tr removes the newline.
TEST_F(LMShRequestParserTest, TheProofIsTheKeyedHashOfGroupAndSession) {
    // The proof hashes "<group>:<session>", so the message is split at its last ':'.
    EXPECT_EQ(ShLanshareProof("Jefe", "what do ya want for nothing?", 0),
              mctest::runCommand("printf '%s' 'what do ya want for nothing?:0' | openssl dgst -sha256 -hmac Jefe -r"
                                 " | cut -d' ' -f1 | tr -d '\\n'"));
    // Changing just the session, or just the key, has to change the proof.
    EXPECT_NE(ShLanshareProof("key", "group-7", 5), ShLanshareProof("key", "group-7", 6));
    EXPECT_NE(ShLanshareProof("key", "group-7", 5), ShLanshareProof("other", "group-7", 5));
    auto request = parse("/lanshare-verify?lnsgid=group-7&session-id=5&lns-proof=" + ShLanshareProof("k", "group-7", 5));
    // The same request object is refused here and accepted once the key is set, so the key is
    // looked up at verification time and not while parsing.
    EXPECT_FALSE(adapter->verifyLanshareProof(request.get()));  // no key yet
    adapter->setLanshareProofKey("k");
    EXPECT_TRUE(adapter->verifyLanshareProof(request.get()));
    std::string upper = ShLanshareProof("k", "group-7", 5);
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    // Proofs are compared case-sensitively: the right digits in capitals are refused.
    EXPECT_FALSE(adapter->verifyLanshareProof(parse("/lanshare-verify?lnsgid=group-7&session-id=5&lns-proof=" + upper).get()));
}

}  // namespace
