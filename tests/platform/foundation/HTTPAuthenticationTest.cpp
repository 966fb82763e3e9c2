#include "platform/foundation/HTTPAuthentication.h"

#include "platform/foundation/HTTPMessage.h"

#include <gtest/gtest.h>

#include <string>

namespace {
pf::Ref<pf::HTTPMessage> response(int status, const char* field, const char* challenge) {
    pf::Ref<pf::HTTPMessage> message = pf::HTTPMessage::createResponse(status, "Unauthorized");
    message->setHeaderFieldValue(field, std::string(challenge));
    return message;
}
}  // namespace

TEST(HTTPAuthentication, DigestAnswersFollowTheStandardExample) {
    EXPECT_EQ(pf::HTTPAuthentication::digestResponse("Mufasa", "testrealm@host.com", "Circle Of Life", "GET",
                                                     "/dir/index.html", "dcd98b7102dd2f0e8b11d0f600bfb0c093", "auth",
                                                     "00000001", "0a4f113b"),
              "6629fae49393a05397450978507c4ef1");

    auto challenge = response(401, "WWW-Authenticate",
                              "Basic realm=\"old\", Digest realm=\"testrealm@host.com\", qop=\"auth,auth-int\", "
                              "nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", opaque=\"5ccc069c403ebaf9f0171e9517f40e41\"");
    pf::Ref<pf::HTTPAuthentication> authentication = pf::HTTPAuthentication::createFromResponse(*challenge);
    ASSERT_TRUE(authentication);
    EXPECT_EQ(authentication->scheme(), pf::HTTPAuthentication::Scheme::Digest);
    EXPECT_EQ(authentication->realm(), "testrealm@host.com");

    pf::Ref<pf::HTTPMessage> request = pf::HTTPMessage::createRequest("GET", "http://host.com/dir/index.html");
    ASSERT_TRUE(authentication->applyCredentials(*request, "Mufasa", "Circle Of Life"));
    std::string header = request->headerFieldValue("Authorization").value_or("");
    EXPECT_EQ(header.rfind("Digest username=\"Mufasa\"", 0), 0u);
    EXPECT_NE(header.find("uri=\"/dir/index.html\""), std::string::npos);
    EXPECT_NE(header.find("nc=00000001"), std::string::npos);
    EXPECT_NE(header.find("opaque=\"5ccc069c403ebaf9f0171e9517f40e41\""), std::string::npos);
}

TEST(HTTPAuthentication, BasicAndProxyChallenges) {
    pf::Ref<pf::HTTPAuthentication> basic =
        pf::HTTPAuthentication::createFromResponse(*response(407, "Proxy-Authenticate", "Basic realm=\"proxy\""));
    ASSERT_TRUE(basic);
    EXPECT_TRUE(basic->isForProxy());
    pf::Ref<pf::HTTPMessage> request = pf::HTTPMessage::createRequest("GET", "http://example.com/");
    ASSERT_TRUE(basic->applyCredentials(*request, "Aladdin", "open sesame"));
    EXPECT_EQ(request->headerFieldValue("Proxy-Authorization"), "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
    basic->invalidate();
    EXPECT_FALSE(basic->applyCredentials(*request, "a", "b"));
}

TEST(HTTPAuthentication, ChallengesThisLayerCannotAnswerMakeNothing) {
    struct Case { int status; const char* challenge; } cases[] = {
        {401, "Negotiate abc"},
        {401, "Digest realm=\"r\""},                            // no nonce
        {401, "Digest realm=\"r\", nonce=\"n\", algorithm=SHA-512"},
        {401, "realm=\"r\""},                                   // no scheme
        {401, "Basic realm=\"unterminated"},
        {200, "Basic realm=\"r\""},                             // not a challenge
    };
    for (const Case& c : cases)
        EXPECT_FALSE(pf::HTTPAuthentication::createFromResponse(*response(c.status, "WWW-Authenticate", c.challenge)))
            << c.challenge;
}
