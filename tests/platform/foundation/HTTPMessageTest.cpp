#include "platform/foundation/HTTPMessage.h"

#include <gtest/gtest.h>

#include <string>

namespace {
bool feed(pf::HTTPMessage* message, std::string_view text) {
    return message->appendBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}
std::string text(const pf::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
}  // namespace

TEST(HTTPMessage, ParsesAResponseArrivingInPieces) {
    pf::Ref<pf::HTTPMessage> response = pf::HTTPMessage::createEmpty(false);
    const std::string wire =
        "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\nX-Long: a\r\n b\r\nSet-Cookie: x\r\n"
        "set-cookie: y\r\n\r\nbody";
    for (char c : wire) ASSERT_TRUE(feed(response.get(), std::string_view(&c, 1)));
    ASSERT_TRUE(response->isHeaderComplete());
    EXPECT_EQ(response->responseStatusCode(), 404);
    EXPECT_EQ(response->responseStatusDescription(), "Not Found");
    EXPECT_EQ(response->headerFieldValue("content-type"), "text/plain");
    EXPECT_EQ(response->headerFieldValue("X-Long"), "a b");
    EXPECT_EQ(response->headerFieldValue("Set-Cookie"), "x, y");
    EXPECT_EQ(text(response->body()), "body");
}

TEST(HTTPMessage, RefusesMalformedHeaders) {
    const char* bad[] = {
        "HTTP/1.1 2000 OK\r\n\r\n", "HTP/1.1 200 OK\r\n\r\n", "HTTP/1.1 200 OK\r\nNo colon here\r\n\r\n",
        "HTTP/1.1 200 OK\r\nBad Name: x\r\n\r\n", "HTTP/1.1 200 OK\r\n folded-first\r\n\r\n",
        "HTTP/1.1 200 OK\r\nA: b\n\r\nC: d\r\n\r\n",
    };
    for (const char* wire : bad) {
        pf::Ref<pf::HTTPMessage> response = pf::HTTPMessage::createEmpty(false);
        EXPECT_FALSE(feed(response.get(), wire)) << wire;
        EXPECT_FALSE(feed(response.get(), "more")) << wire;  // no more bytes once failed
    }
    pf::Ref<pf::HTTPMessage> huge = pf::HTTPMessage::createEmpty(true);
    std::string header = "GET / HTTP/1.1\r\nX: " + std::string(pf::HTTPMessage::kMaximumHeaderLength, 'a');
    EXPECT_FALSE(feed(huge.get(), header));
}

TEST(HTTPMessage, RequestsSerializeAndParseBack) {
    pf::Ref<pf::HTTPMessage> request = pf::HTTPMessage::createRequest("POST", "http://example.com/a?b=c");
    request->setHeaderFieldValue("Content-Type", "text/xml");
    request->setHeaderFieldValue("X-Gone", "1");
    request->setHeaderFieldValue("x-gone", std::nullopt);
    request->setBody(pf::Bytes{'<', 'a', '/', '>'});
    std::string wire = text(request->serializedMessage());
    EXPECT_EQ(wire, "POST http://example.com/a?b=c HTTP/1.1\r\nContent-Type: text/xml\r\n\r\n<a/>");

    pf::Ref<pf::HTTPMessage> parsed = pf::HTTPMessage::createEmpty(true);
    ASSERT_TRUE(feed(parsed.get(), wire));
    EXPECT_EQ(parsed->requestMethod(), "POST");
    EXPECT_EQ(parsed->requestURL(), "http://example.com/a?b=c");
    EXPECT_EQ(parsed->allHeaderFields()["Content-Type"].stringValue(), "text/xml");
    EXPECT_EQ(text(parsed->body()), "<a/>");
}

// Thousands of distinct fields, and one field repeated thousands of times, in a header near the
// size limit: each lookup must find its own field and repeated values must join in order.
TEST(HTTPMessage, HeadersOfThousandsOfFieldsParseWhole) {
    std::string wire = "HTTP/1.1 200 OK\r\n";
    const int kFields = 6610;
    for (int i = 0; i < kFields; ++i) wire += "F" + std::to_string(i) + ": v\r\n";
    ASSERT_LT(wire.size(), pf::HTTPMessage::kMaximumHeaderLength);
    wire += "\r\n";
    pf::Ref<pf::HTTPMessage> response = pf::HTTPMessage::createEmpty(false);
    ASSERT_TRUE(feed(response.get(), wire));
    EXPECT_EQ(response->allHeaderFields().count(), size_t(kFields));
    EXPECT_EQ(response->headerFieldValue("f6609"), "v");
    EXPECT_EQ(response->headerFieldValue("F0"), "v");
    EXPECT_FALSE(response->headerFieldValue("F6610"));

    std::string repeated = "HTTP/1.1 200 OK\r\n";
    std::string expected;
    for (int i = 0; i < 5000; ++i) {
        repeated += (i % 2 ? "x-a: " : "X-A: ") + std::to_string(i % 10) + "\r\n";
        expected += (i ? ", " : "") + std::to_string(i % 10);
    }
    repeated += "\r\n";
    pf::Ref<pf::HTTPMessage> joined = pf::HTTPMessage::createEmpty(false);
    ASSERT_TRUE(feed(joined.get(), repeated));
    EXPECT_EQ(joined->headerFieldValue("x-A"), expected);
    joined->setHeaderFieldValue("X-a", std::nullopt);
    joined->setHeaderFieldValue("Y", "1");
    EXPECT_FALSE(joined->headerFieldValue("x-a"));
    EXPECT_EQ(joined->headerFieldValue("y"), "1");
}
