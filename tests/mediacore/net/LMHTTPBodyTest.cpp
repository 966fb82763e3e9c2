/*
 * Tests how request bodies are built from dictionaries and raw data, and how response bodies are
 * decoded. The body kind selects the encoding and the Content-Type, and a separate option
 * compresses the data when that saves space. On the response side, Content-Encoding is undone in
 * place and Content-Length is parsed strictly. Each case works on message objects alone, without a
 * server.
 */
#include "mediacore/net/LMHTTPBody.h"

#include "mediacore/net/LMGzip.h"
#include "platform/foundation/HTTPMessage.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

pf::Ref<pf::HTTPMessage> request() { return pf::HTTPMessage::createRequest("POST", "http://127.0.0.1/x"); }
std::string bodyText(const pf::HTTPMessage& m) { return std::string(m.body().begin(), m.body().end()); }
pf::Value dataOf(const std::string& text) { return pf::Value(pf::Bytes(text.begin(), text.end())); }

}  // namespace

TEST(LMHTTPBody, MultipartAndFormBodiesOfADictionary) {
    auto multipart = request();
    ASSERT_EQ(LMHTTPRequestSetBody(multipart.get(), pf::Value::dictionary({{"a", "b"}}), kLMHTTPBodyMultipart, 0), 0);
    std::smatch match;
    std::string type = multipart->headerFieldValue("Content-Type").value_or("");
    // The boundary is not known in advance, so it is taken from the header and then used to build
    // the expected body. Header and body must agree on it for the comparison to hold.
    ASSERT_TRUE(std::regex_match(type, match, std::regex("multipart/form-data; boundary=([0-9A-F]{32})"))) << type;
    std::string boundary = match[1];
    EXPECT_EQ(bodyText(*multipart),
              "--" + boundary + "\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nb\r\n--" + boundary + "--\r\n");
    EXPECT_EQ(multipart->headerFieldValue("Content-Length"), std::to_string(multipart->body().size()));

    auto form = request();
    std::string longValue(3000, '&');
    ASSERT_EQ(LMHTTPRequestSetBody(form.get(), pf::Value::dictionary({{"a", "b c"}, {"d", "e"}}), kLMHTTPBodyForm, 0), 0);
    EXPECT_EQ(bodyText(*form), "a=b%20c&d=e");
    EXPECT_EQ(form->headerFieldValue("Content-Type"), "application/x-www-form-urlencoded");
    // Long fields are escaped whole rather than cut or dropped.
    ASSERT_EQ(LMHTTPRequestSetBody(form.get(), pf::Value::dictionary({{"k\"~", longValue}}), kLMHTTPBodyForm, 0), 0);
    // Each ampersand becomes three characters, so the 3000 in the value grow to 9000. The tilde in
    // the key is escaped as well, and this second call replaces the body set by the first.
    std::string escapedValue;
    for (int i = 0; i < 3000; ++i) escapedValue += "%26";
    EXPECT_EQ(bodyText(*form), "k%22%7E=" + escapedValue);

    auto empty = request();
    // A dictionary with no entries succeeds but attaches no body, so there is no Content-Length
    // either.
    EXPECT_EQ(LMHTTPRequestSetBody(empty.get(), pf::Value::dictionary(), kLMHTTPBodyForm, 0), 0);
    EXPECT_FALSE(empty->headerFieldValue("Content-Length"));
}

TEST(LMHTTPBody, PlistPreformattedAndBadKinds) {
    auto plist = request();
    ASSERT_EQ(LMHTTPRequestSetBody(plist.get(), pf::Value::dictionary({{"k", 1}}), kLMHTTPBodyXMLPlist, 0), 0);
    std::string text = bodyText(*plist);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // check.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist", 0), 0u) << text;
    EXPECT_EQ(text.find("DOCTYPE"), std::string::npos);
    // The closing tag is 8 characters long and must end the body, with not even a newline after
    // it.
    EXPECT_EQ(text.substr(text.size() - 8), "</plist>");

    // Bytes under this key go out as they stand, and the kind then decides only the Content-Type:
    // JSON sets application/json and raw sets none.
    pf::Value pre = pf::Value::dictionary({{"preformatted-data", dataOf("{\"x\":1}")}});
    auto json = request();
    ASSERT_EQ(LMHTTPRequestSetBody(json.get(), pre, kLMHTTPBodyJSON, 0), 0);
    EXPECT_EQ(json->headerFieldValue("Content-Type"), "application/json");
    EXPECT_EQ(bodyText(*json), "{\"x\":1}");
    auto raw = request();
    ASSERT_EQ(LMHTTPRequestSetBody(raw.get(), pre, kLMHTTPBodyRaw, 0), 0);
    EXPECT_FALSE(raw->headerFieldValue("Content-Type"));

    auto bad = request();
    // The JSON kind does not serialize a dictionary; without the preformatted entry it is refused.
    // An unknown kind is refused even when that entry is there, and neither failure leaves a
    // partial body behind.
    EXPECT_EQ(LMHTTPRequestSetBody(bad.get(), pf::Value::dictionary({{"a", 1}}), kLMHTTPBodyJSON, 0), kLMParamErr);
    EXPECT_EQ(LMHTTPRequestSetBody(bad.get(), pre, 9, 0), kLMParamErr);
    EXPECT_EQ(LMHTTPRequestSetBody(nullptr, pre, kLMHTTPBodyRaw, 0), kLMParamErr);
    EXPECT_TRUE(bad->body().empty());
}

TEST(LMHTTPBody, GzipOnlyWhenSmaller) {
    auto small = request();
    // The gzip header and trailer alone take 18 bytes, so two bytes can only grow and are sent as
    // they are.
    ASSERT_EQ(LMHTTPRequestSetBodyData(small.get(), dataOf("ab"), kLMHTTPBodyGzipWhenSmaller), 0);
    EXPECT_FALSE(small->headerFieldValue("Content-Encoding"));
    EXPECT_EQ(bodyText(*small), "ab");

    std::string repetitive(4000, 'z');
    auto big = request();
    ASSERT_EQ(LMHTTPRequestSetBodyData(big.get(), dataOf(repetitive), kLMHTTPBodyGzipWhenSmaller), 0);
    EXPECT_EQ(big->headerFieldValue("Content-Encoding"), "gzip");
    // The length must be that of the compressed body, not of the 4000 bytes that went in.
    EXPECT_EQ(big->headerFieldValue("Content-Length"), std::to_string(big->body().size()));
    EXPECT_EQ(LMGunzipData(nullptr, pf::Value(big->body())).dataValue(), dataOf(repetitive).dataValue());
}

TEST(LMHTTPBody, ResponseCodingsAreUndoneFromTheLast) {
    pf::Value plain = dataOf("the body");
    pf::Value once = LMGzipCompressData(nullptr, plain);
    pf::Value twice = LMGzipCompressData(nullptr, once);
    pf::Value empty = dataOf("");
    // A failure leaves the body as it was.
    struct Case { const char* coding; pf::Value body; OSStatus status; pf::Value decoded; } cases[] = {
        {"gzip", once, 0, plain}, {"x-gzip, GZIP ", twice, 0, plain}, {"identity", plain, 0, plain},
        {"gzip, identity", once, 0, plain}, {"br", plain, kLMParamErr, plain}, {"gzip", plain, kLMParamErr, plain},
        {"gzip", empty, 0, empty}, {"br", empty, 0, empty},
    };
    for (const Case& c : cases) {
        auto response = pf::HTTPMessage::createResponse(200, "OK");
        response->setHeaderFieldValue("Content-Encoding", c.coding);
        // Decoding writes its result through this pointer. The later comparison thus sees either
        // the decoded bytes or, after a failure, the bytes that went in.
        pf::Value body = c.body;
        EXPECT_EQ(LMHTTPResponseDecodeBody(response.get(), &body), c.status) << c.coding;
        EXPECT_EQ(body, c.decoded) << c.coding;
    }
    auto uncoded = pf::HTTPMessage::createResponse(200, "OK");
    pf::Value body = plain;
    // Without a Content-Encoding header there is nothing to undo, and the call still succeeds.
    EXPECT_EQ(LMHTTPResponseDecodeBody(uncoded.get(), &body), 0);
    EXPECT_EQ(body, plain);
}

TEST(LMHTTPBody, ContentLengthValues) {
    // Surrounding blanks are allowed, but the rest has to be a whole number that is not negative:
    // "12x" is not read as 12. A result of -1 means the length is unknown, as it does when the
    // header is missing.
    struct Case { const char* value; int64_t expected; } cases[] = {
        {"10", 10}, {" 104857600 ", 104857600}, {"-1", -1}, {"12x", -1}, {"", -1},
    };
    for (const Case& c : cases) {
        auto m = pf::HTTPMessage::createResponse(200, "OK");
        m->setHeaderFieldValue("Content-Length", c.value);
        EXPECT_EQ(LMHTTPMessageGetContentLength(m.get()), c.expected) << c.value;
    }
    EXPECT_EQ(LMHTTPMessageGetContentLength(pf::HTTPMessage::createResponse(200, "OK").get()), -1);
}
