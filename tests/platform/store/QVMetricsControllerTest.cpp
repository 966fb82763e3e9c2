#include "platform/foundation/JSON.h"
#include "platform/services/KRXStoreURLBag.h"
#include "platform/store/QVMetricsConfiguration.h"
#include "platform/store/QVMetricsController.h"
#include "platform/store/QVMetricsEvent.h"
#include "tests/support/fakestore/FakeStoreTest.h"

namespace {

class Station final : public QVMetricsEventFieldProvider {
public:
    pf::Value valueForMetricsField(const std::string& field) override { return field == "id" ? pf::Value("st-9") : pf::Value(); }
};

bool flushed(const pf::Ref<QVMetricsController>& controller, pf::Ref<pf::Error>* error = nullptr) {
    bool done = false;
    controller->flush([&](pf::Ref<pf::Error> e) {
        if (error) *error = e;
        done = true;
    });
    return spinMainUntil([&] { return done; });
}

TEST_F(FakeStoreTest, MetricsWaitForTheBagsConfigurationAndAreSentInBatches) {
    auto controller = pf::make<QVMetricsController>();
    auto click = pf::make<QVMetricsEvent>("click");
    click->setTargetType(QVMetricsTargetTypeButton);
    click->setActionType(QVMetricsActionTypeDismiss);
    Station station;
    controller->insertEventWithCompletionHandler(click, nullptr);
    controller->insertEventWithCompletionHandler(pf::make<QVMetricsEvent>("page"), nullptr);
    ASSERT_TRUE(flushed(controller));
    EXPECT_EQ(controller->pendingEventCount(), 2u);  // no configuration yet: nothing sent
    EXPECT_TRUE(store.requestsTo("/metrics").empty());

    ASSERT_TRUE(QVURLBag::URLBagForContext()->loadSynchronously());
    controller->setGlobalConfiguration(pf::make<QVMetricsConfiguration>(KRXStoreURLBag::sharedInstance()->valueForKey(QVMetricsURLBagKey)));
    pf::Value location = controller->locationWithPositionTypeFieldData(3, "listItem", &station);
    EXPECT_EQ(location, pf::Value::dictionary({{"locationPosition", 3}, {"locationType", "listItem"}, {"id", "st-9"}}));

    store.setScript(pf::Value::dictionary({{"metricsStatus", 503}}));
    pf::Ref<pf::Error> error;
    ASSERT_TRUE(flushed(controller, &error));
    EXPECT_TRUE(error);
    EXPECT_EQ(controller->pendingEventCount(), 2u);  // kept for the next try

    store.setScript(pf::Value::dictionary());
    ASSERT_TRUE(flushed(controller, &error));
    EXPECT_FALSE(error);
    EXPECT_EQ(controller->pendingEventCount(), 0u);
    auto posts = store.requestsTo("/metrics");
    ASSERT_EQ(posts.size(), 2u);
    auto body = pf::JSONObjectWithData(posts.back().body);
    ASSERT_TRUE(body);
    ASSERT_EQ((*body)["events"].count(), 2u);
    EXPECT_EQ((*body)["events"][0]["eventType"].stringValue(), "click");
    EXPECT_EQ((*body)["events"][0]["actionType"].stringValue(), "dismiss");
}

}  // namespace
