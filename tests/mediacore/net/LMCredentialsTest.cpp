/*
 * Tests how realms and credentials from HTTP authentication are remembered and then used for later
 * requests. A challenge ties a URL's directory to a realm, the realm and server form a protection
 * space, and the credential stored for that space answers requests below the directory. The first
 * tests call these steps directly, and the last runs them through the HTTP client against a local
 * server. The credential manager is shared by the process, so the fixture makes a new one for each
 * test.
 */
#include "mediacore/net/LMCredentials.h"

#include "mediacore/net/LMHTTPClient.h"
#include "platform/base/Strings.h"
#include "platform/foundation/HTTPMessage.h"
#include "platform/foundation/URL.h"
#include "platform/prefs/URLCredentialStorage.h"
#include "tests/support/LoopbackHTTPServer.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <future>
#include <string>

namespace {

pf::URL url(const std::string& text) { return pf::URL::URLWithString(text); }

pf::Ref<pf::HTTPMessage> challenge(const char* field) {
    auto response = pf::HTTPMessage::createResponse(401, "Unauthorized");
    response->setHeaderFieldValue("WWW-Authenticate", field);
    return response;
}

class LMCredentialsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Drops a manager that earlier code in the process may have left, so that no realm
        // remembered there can answer here.
        LMCredentialManagerDispose();
        ASSERT_EQ(LMCredentialManagerCreate(), 0);
    }
    // The manager goes before _root does, because members are destroyed only after TearDown has
    // run.
    void TearDown() override { LMCredentialManagerDispose(); }
    vtest::TestRoot _root;
};

}  // namespace

TEST_F(LMCredentialsTest, RealmsCoverTheirDirectoryAndBelow) {
    // The last path component is dropped, so /a/b/x stands for the directory /a/b/. /a/b/c/d lies
    // below it, /a lies above it, and another host never matches.
    LMCredentialRememberRealm("r", url("http://h/a/b/x"));
    EXPECT_EQ(LMCredentialCopyRealmForURL(url("http://h/a/b/c/d")), "r");
    EXPECT_EQ(LMCredentialCopyRealmForURL(url("http://h/a/b/")), "r");
    EXPECT_EQ(LMCredentialCopyRealmForURL(url("http://h/a")), "");
    EXPECT_EQ(LMCredentialCopyRealmForURL(url("http://other/a/b/c")), "");
}

TEST_F(LMCredentialsTest, ChallengesAreRecordedOncePerRealm) {
    EXPECT_TRUE(LMCredentialRecordChallenge(challenge("Basic").get(), url("http://h:81/deep/path"), {}));
    // A challenge that names no realm is still recorded, under a one-byte name, and covers the
    // whole host and port: /elsewhere/x is not below /deep/ but matches.
    EXPECT_EQ(LMCredentialCopyRealmForURL(url("http://h:81/elsewhere/x")), "\x01");

    pf::URL secret = url("http://u:pw@h/secret/page");
    EXPECT_TRUE(LMCredentialRecordChallenge(challenge("Basic realm=\"vault\"").get(), secret, {}));
    EXPECT_EQ(LMCredentialCopyRealmForURL(url("http://h/secret/other")), "vault");
    // The user and password in the challenged URL became the default credential of the realm's
    // protection space.
    std::optional<pf::URLCredential> stored =
        LMCredentialStorage()->defaultCredential(LMCredentialServerSpace(secret, "vault"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->user, "u");
    EXPECT_EQ(stored->password, "pw");
    // The same realm again, its authentication still valid: kept as it is.
    EXPECT_TRUE(LMCredentialRecordChallenge(challenge("Basic realm=\"vault\"").get(), secret, {}));
    EXPECT_FALSE(LMCredentialRecordChallenge(pf::HTTPMessage::createResponse(403, "Forbidden").get(), secret, {}));
    EXPECT_FALSE(LMCredentialShouldRetry(nullptr, nullptr, {}, 1, true, true));
}

TEST_F(LMCredentialsTest, StoredCredentialsAnswerTheNextRequest) {
    ASSERT_EQ(LMHTTPInitialize(), 0);
    std::string expected = "Basic " + pf::base64Encode("user:secret");
    // Only the exact Authorization value gets a 200, so the status alone tells whether the client
    // sent the credential.
    vtest::LoopbackHTTPServer server([&](const vtest::HTTPRequestRecord& r) {
        vtest::HTTPReply reply;
        if (r.header("Authorization") == expected) {
            reply.body = "welcome";
        } else {
            reply.status = 401;
            reply.headers = {{"WWW-Authenticate", "Basic realm=\"club\""}};
        }
        return reply;
    });
    auto send = [&](const std::string& path) {
        LMHTTPClient* client = nullptr;
        EXPECT_EQ(LMHTTPClientCreate(&client, 1), 0);
        // The client writes into this local object, so the wait below must finish before the
        // function returns.
        struct Outcome { std::promise<OSStatus> status; pf::Ref<pf::HTTPMessage> response; } outcome;
        EXPECT_EQ(LMHTTPClientEnqueue(client, pf::HTTPMessage::createRequest("GET", server.url(path)).get(), 0, 10,
                                      &outcome.response, nullptr, nullptr, [](OSStatus s, void* refCon) {
                                          static_cast<Outcome*>(refCon)->status.set_value(s);
                                      }, &outcome), 0);
        EXPECT_EQ(outcome.status.get_future().get(), 0);
        LMHTTPClientDispose(client);
        return outcome.response ? outcome.response->responseStatusCode() : 0;
    };
    // This 401 also teaches the manager that /club/ belongs to the realm. That is why /club/bar
    // carries the credential stored next, while /elsewhere, outside that directory, is still
    // refused.
    EXPECT_EQ(send("/club/door"), 401);
    pf::URLProtectionSpace space = LMCredentialServerSpace(url(server.url("/club/door")), "club");
    LMCredentialStorage()->setDefaultCredential({"user", "secret", pf::URLCredential::Persistence::Permanent}, space);
    EXPECT_EQ(send("/club/bar"), 200);
    EXPECT_EQ(send("/elsewhere"), 401);

    // Permanent credentials outlive the manager: they are in the keychain.
    LMCredentialManagerDispose();
    ASSERT_EQ(LMCredentialManagerCreate(), 0);
    std::optional<pf::URLCredential> again = LMCredentialStorage()->defaultCredential(space);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->password, "secret");
}
