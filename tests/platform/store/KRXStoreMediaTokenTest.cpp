#include "platform/services/KRXStoreMediaToken.h"
#include "platform/services/KRXStoreMediaTokenService.h"
#include "tests/support/JumpingClock.h"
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

TEST(KRXStoreMediaTokenTest, WhatIsLeftIsCountedOnTheBootTimeClockNotTheWallDate) {
    SystemClockBack back;
    auto clock = std::make_shared<JumpingClock>();
    pf::Clock::setCurrent(clock);
    auto token = pf::make<KRXStoreMediaToken>("t", pf::Date::now().dateByAddingTimeInterval(600), 600);
    for (double jump : {3600.0, -7200.0}) {  // the box's date set from the network, either way
        clock->jumpWallDate(jump);
        EXPECT_FALSE(token->isExpired()) << jump;
        EXPECT_FALSE(token->willExpireWithin(60)) << jump;
        EXPECT_DOUBLE_EQ(token->percentageOfLifetimeRemaining(), 100) << jump;
    }
    clock->advance(300);
    EXPECT_DOUBLE_EQ(token->percentageOfLifetimeRemaining(), 50);
    EXPECT_DOUBLE_EQ(token->invalidCopy()->percentageOfLifetimeRemaining(), 50);
    clock->advance(250);
    EXPECT_TRUE(token->willExpireWithin(60));
    EXPECT_FALSE(token->isExpired());
    clock->suspend(50);  // a sleeping box's time counts
    EXPECT_TRUE(token->isExpired());
}

TEST_F(FakeStoreTest, MediaTokensAreKeptUntilTheyAreAboutToExpire) {
    auto service = pf::make<KRXStoreMediaTokenService>("com.example.client", "1.0");
    auto first = requestToken(service);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->stringValue(), "MT-1");
    EXPECT_EQ(requestToken(service), first);
    {
        // A step of the box's date leaves the kept token as it was.
        SystemClockBack back;
        std::shared_ptr<JumpingClock> clock = JumpingClock::continuingCurrent();
        clock->jumpWallDate(7200);
        EXPECT_EQ(requestToken(service), first);
    }
    service->invalidateMediaToken();
    EXPECT_EQ(requestToken(service)->stringValue(), "MT-2");

    store.setScript(pf::Value::dictionary({{"tokenLifetime", 30}}));
    service->invalidateMediaToken();
    EXPECT_EQ(requestToken(service)->stringValue(), "MT-3");
    EXPECT_EQ(requestToken(service)->stringValue(), "MT-4");  // thirty seconds are too few to hand out
    EXPECT_EQ(store.requestsTo("/mediaToken").size(), 4u);
}

}  // namespace
