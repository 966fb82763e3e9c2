#include "platform/store/QVLookupItem.h"
#include "platform/store/QVLookupResponse.h"
#include "platform/store/QVURLConnectionRequest.h"
#include "platform/store/QVURLRequestProperties.h"
#include "tests/support/fakestore/FakeStoreTest.h"

namespace {

TEST_F(FakeStoreTest, LookupsAnswerTheItemsAsked) {
    store.setScript(pf::Value::dictionary({{"lookup", pf::Value::dictionary(
        {{"11", pf::Value::dictionary({{"id", "11"}, {"kind", "podcast"},
                                       {"artwork", pf::Value::array({pf::Value::dictionary({{"height", 450}, {"url", "https://img/11.jpg"}}),
                                                                     pf::Value::dictionary({{"height", 100}})})}})},
         {"12", pf::Value::dictionary({{"id", 12}})}})}}));
    auto properties = pf::make<QVMutableURLRequestProperties>();
    properties->setURLBagKey("lookup");
    properties->setRequestParameters(pf::Value::dictionary({{"id", "11,12,13"}, {"p", QVLookupKeyProfileProduct}}));
    std::atomic<bool> done{false};
    pf::Value answer;
    pf::make<QVURLConnectionRequest>(properties)->startWithPropertyListResponseBlock([&](pf::Value plist, pf::Ref<pf::Error>) {
        answer = plist;
        done = true;
    });
    ASSERT_TRUE(spinMainUntil([&] { return done.load(); }));
    auto response = pf::make<QVLookupResponse>(answer);
    ASSERT_EQ(response->allItems().size(), 2u);
    auto podcast = response->itemForIdentifier("11");
    ASSERT_TRUE(podcast);
    EXPECT_EQ(podcast->LumoraStoreIdentifier(), 11);
    EXPECT_EQ(podcast->artwork().count(), 1u);
    EXPECT_EQ(response->itemForIdentifier("12")->LumoraStoreIdentifier(), 12);
    EXPECT_FALSE(response->itemForIdentifier("13"));
    EXPECT_EQ(pf::make<QVLookupItem>(pf::Value::dictionary({{"id", "12x"}}))->LumoraStoreIdentifier(), 0);
}

}  // namespace
