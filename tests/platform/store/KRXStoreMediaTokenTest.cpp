#include "platform/services/KRXStoreMediaToken.h"
#include "platform/services/KRXStoreMediaTokenService.h"
#include "tests/support/fakestore/FakeStoreTest.h"

namespace {

pf::Ref<KRXStoreMediaToken> requestToken(const pf::Ref<KRXStoreMediaTokenService>& service) {
    bool done = false;
    pf::Ref<KRXStoreMediaToken> result;
    service->requestMediaTokenWithCompletion([&](pf::Ref<KRXStoreMediaToken> token, pf::Ref<pf::Error>) {
        result = token;
        done = true;
    });
    EXPECT_TRUE(spinMainUntil([&] { return done; }));
    return result;
}

TEST(KRXStoreMediaTokenTest, ExpiryAndInvalidCopies) {
    auto token = pf::make<KRXStoreMediaToken>("secret-token", pf::Date::now().dateByAddingTimeInterval(600), 600);
    EXPECT_FALSE(token->willExpireWithin(60));
    EXPECT_TRUE(token->willExpireWithin(3600));
    auto invalid = token->invalidCopy();
    EXPECT_TRUE(token->isValid());
    EXPECT_FALSE(invalid->isValid());
    EXPECT_TRUE(invalid->willExpireWithin(0));
    EXPECT_EQ(invalid->stringValue(), "secret-token");
    EXPECT_EQ(token->description().find("secret-token"), std::string::npos);
}

TEST_F(FakeStoreTest, MediaTokensAreKeptUntilTheyAreAboutToExpire) {
    auto service = pf::make<KRXStoreMediaTokenService>("com.example.client", "1.0");
    auto first = requestToken(service);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->stringValue(), "MT-1");
    EXPECT_EQ(requestToken(service), first);
    service->invalidateMediaToken();
    EXPECT_EQ(requestToken(service)->stringValue(), "MT-2");

    store.setScript(pf::Value::dictionary({{"tokenLifetime", 30}}));
    service->invalidateMediaToken();
    EXPECT_EQ(requestToken(service)->stringValue(), "MT-3");
    EXPECT_EQ(requestToken(service)->stringValue(), "MT-4");  // thirty seconds are too few to hand out
    EXPECT_EQ(store.requestsTo("/mediaToken").size(), 4u);
}

}  // namespace
