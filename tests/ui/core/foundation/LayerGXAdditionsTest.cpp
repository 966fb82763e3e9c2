#include "platform/graphics/PFLayerAdditions.h"

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/AnimationDelegate.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/graphics/Transaction.h"
#include "tests/ui/doubles/ManualClockScope.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

class StopRecorder final : public pf::Object, public pf::AnimationDelegate {
public:
    std::vector<std::string> heard;
    void animationDidStart(pf::Animation&) override { heard.push_back("start"); }
    void animationDidStopFinished(pf::Animation&, bool finished) override {
        heard.push_back(finished ? "finished" : "cancelled");
    }
};

class LayerGXAdditions : public testing::Test {
protected:
    void TearDown() override { pf::Transaction::flush(); }
    void runFor(double seconds) {
        clock.advance(seconds);
        pf::RunLoop::current()->runOnce(0);
    }
    ManualClockScope clock;
};

}  // namespace

TEST_F(LayerGXAdditions, TheFirstDirectSublayerOfANameIsFound) {
    auto parent = PFLayer::layer();
    auto first = PFLayer::layer(), twin = PFLayer::layer(), other = PFLayer::layer();
    first->setName("row");
    twin->setName("row");
    other->setName("other");
    auto nested = PFLayer::layer();
    nested->setName("nested");
    other->addSublayer(nested);
    parent->setSublayers({other, first, twin});
    EXPECT_EQ(firstLayerNamed(*parent, "row"), first.get());
    EXPECT_EQ(firstLayerNamed(*parent, "nested"), nullptr);  // a grandchild is not looked at
    EXPECT_EQ(firstLayerNamed(*parent, "Row"), nullptr);
    EXPECT_EQ(firstLayerNamed(*nested, "row"), nullptr);
}

TEST_F(LayerGXAdditions, ABasicAnimationRunsUnderItsKeyPathAndTellsItsDelegate) {
    auto layer = PFLayer::layer();
    auto recorder = pf::make<StopRecorder>();
    pf::Transaction::begin();
    addBasicAnimationForPropertyFromValueToValueDurationTimingFunctionDelegate(
        *layer, "position", pf::valueWithPoint({0, 0}), pf::valueWithPoint({100, 0}), 2,
        pf::TimingFunction::linear(), recorder);
    pf::Transaction::commit();
    auto* animation = dynamic_cast<PFBasicAnimation*>(layer->animationForKey("position"));
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->keyPath(), "position");
    EXPECT_DOUBLE_EQ(animation->duration(), 2);
    EXPECT_EQ(pf::pointFromValue(animation->toValue()), std::optional<pf::Point>(pf::Point{100, 0}));

    runFor(0);
    runFor(1);
    EXPECT_DOUBLE_EQ(layer->presentationLayer()->position().x, 50);  // linear, half-way
    runFor(1.5);
    EXPECT_EQ(recorder->heard, (std::vector<std::string>{"start", "finished"}));
}

TEST_F(LayerGXAdditions, AnAnimationOfAShownLayerStartsFromWhatItShows) {
    auto layer = PFLayer::layer();
    pf::Transaction::begin();
    addBasicAnimationForPropertyFromValueToValueDurationTimingFunctionDelegate(
        *layer, "opacity", pf::Value(1.0), pf::Value(0.0), 1, pf::TimingFunction::linear(), nullptr);
    pf::Transaction::commit();
    runFor(0);
    layer->markPresented();
    runFor(0.25);
    // Turned back a quarter of the way through: it starts at 0.75, not at the given 0.
    addBasicAnimationForPropertyFromValueToValueDurationTimingFunctionDelegate(
        *layer, "opacity", pf::Value(0.0), pf::Value(1.0), 1, pf::TimingFunction::linear(), nullptr);
    auto* back = dynamic_cast<PFBasicAnimation*>(layer->animationForKey("opacity"));
    ASSERT_NE(back, nullptr);
    EXPECT_DOUBLE_EQ(back->fromValue().doubleValue(), 0.75);
    EXPECT_DOUBLE_EQ(back->toValue().doubleValue(), 1.0);
}
