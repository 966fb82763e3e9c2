/*
 * Drives layers through transactions under a test clock and compares what the presentation layer
 * shows with the model values. Tests change a property or add an animation, move time with
 * advance() or by writing now(), then read the shown value, the installed animation or a log of
 * reports. Timing is mostly linear, so expected values follow from the elapsed fraction. Changes
 * made outside begin() and commit() are committed with flush(), and tests that want a plain
 * starting state then remove the implicit animations or disable actions beforehand.
 */
#include "platform/foundation/KeyValueObserving.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/KeyframeAnimation.h"
#include "platform/graphics/LayerDelegate.h"
#include "platform/graphics/LayerFilter.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/PFLayerAdditions.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/graphics/Transaction.h"
#include "tests/platform/graphics/GraphicsClockFixture.h"

#include <cmath>
#include <string>
#include <thread>
#include <vector>

using pf::Ref;
using pf::Value;

namespace {

class LayerAnimation : public GraphicsClockTest {};

// Reads the value shown at the clock's present time, which during an animation differs from
// layer.opacity().
double opacityNow(PFLayer& layer) { return layer.presentationLayer()->opacity(); }

// With linear timing the shown value is from + (to - from) * elapsed / duration, so from 0 to 1
// over 2 s shows 0.5 after 1 s.
Ref<PFBasicAnimation> linearOpacity(double from, double to, double duration) {
    auto a = PFBasicAnimation::animationWithKeyPath("opacity");
    a->setFromValue(from);
    a->setToValue(to);
    a->setDuration(duration);
    a->setTimingFunction(pf::TimingFunction::linear());
    return a;
}

// Answers a fixed action for one key and records what it was asked.
class ActionDelegate final : public pf::Object, public pf::LayerDelegate {
public:
    // Null means the delegate has no answer and the search goes on, whereas a NullAction ends it
    // with no animation.
    Ref<pf::Object> answer;
    std::vector<std::string> asked;
    Ref<pf::Object> actionForLayerForKey(PFLayer&, std::string_view key) override {
        asked.emplace_back(key);
        return answer;
    }
};

class RecordingAnimationDelegate final : public pf::Object, public pf::AnimationDelegate {
public:
    // Borrowed, not owned: the vector must outlive every animation that can still report here. The
    // tests declare it before their layers, so it is destroyed after them.
    std::vector<std::string>* log;
    std::string name;
    RecordingAnimationDelegate(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
    void animationDidStart(pf::Animation&) override { log->push_back(name + " start"); }
    void animationDidStopFinished(pf::Animation&, bool finished) override {
        log->push_back(name + (finished ? " finished" : " cancelled"));
    }
};

}  // namespace

TEST_F(LayerAnimation, ImplicitChangeInstallsBasicAnimationFromShownValueWithTransactionTiming) {
    auto layer = PFLayer::layer();
    pf::Transaction::begin();
    pf::Transaction::setAnimationDuration(2);
    pf::Transaction::setAnimationTimingFunction(pf::TimingFunction::linear());
    // The layer starts at (0, 0), which becomes the animation's start value. Duration and timing
    // are set on the transaction before the change.
    layer->setPosition({100, 50});
    pf::Transaction::commit();

    auto* installed = dynamic_cast<PFBasicAnimation*>(layer->animationForKey("position"));
    ASSERT_NE(installed, nullptr);
    EXPECT_EQ(installed->keyPath(), "position");
    EXPECT_EQ(installed->duration(), 2);
    EXPECT_TRUE(installed->timingFunction()->isEqual(*pf::TimingFunction::linear()));
    EXPECT_EQ(pf::pointFromValue(installed->fromValue()), (pf::Point{0, 0}));
    EXPECT_EQ(layer->position(), (pf::Point{100, 50}));  // the model has the new value at once

    advance(0.5);
    // A quarter of the 2 s has passed, so a quarter of the way to (100, 50) is shown.
    EXPECT_EQ(layer->presentationLayer()->position(), (pf::Point{25, 12.5}));
    // A second change mid-flight starts from what is on screen, not from the old model value.
    pf::Transaction::begin();
    pf::Transaction::setAnimationTimingFunction(pf::TimingFunction::linear());
    pf::Transaction::setAnimationDuration(1);
    layer->setPosition({0, 0});
    pf::Transaction::commit();
    // Looked up again because the second change puts a new animation under the same key. The
    // earlier pointer isn't used past this point, as the layer may have released what it points
    // to.
    auto* second = dynamic_cast<PFBasicAnimation*>(layer->animationForKey("position"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(pf::pointFromValue(second->fromValue()), (pf::Point{25, 12.5}));
    advance(0.5);
    EXPECT_EQ(layer->presentationLayer()->position(), (pf::Point{12.5, 6.25}));
    // Brings the second animation to 1.1 s of its 1 s. It is then gone from the layer, and the
    // model value shows through.
    advance(0.6);
    EXPECT_EQ(layer->animationForKey("position"), nullptr);
    EXPECT_EQ(layer->presentationLayer()->position(), (pf::Point{0, 0}));
}

TEST_F(LayerAnimation, ActionLookupAsksDelegateThenActionsThenClassDefault) {
    auto custom = linearOpacity(0, 1, 3);
    struct Case {
        const char* name;
        // The order tested is delegate, then the actions dictionary, then the class default. An
        // entry whose value is null also ends the search, so hasActionsEntry keeps a null entry
        // apart from a missing one.
        Ref<pf::Object> delegateAnswer;
        bool hasActionsEntry;
        Ref<pf::Object> actionsEntry;  // null with hasActionsEntry: the dictionary's null
        double expectedDuration;       // 0: no animation
    };
    const Case cases[] = {
        {"delegate answers", custom, false, nullptr, 3},
        {"delegate null action ends search", Ref<pf::Object>(pf::NullAction::shared()), true, custom, 0},
        {"delegate none, actions entry", nullptr, true, linearOpacity(1, 0, 5), 5},
        {"delegate none, actions null entry", nullptr, true, nullptr, 0},
        {"delegate none, actions NullAction", nullptr, true, Ref<pf::Object>(pf::NullAction::shared()), 0},
        {"nothing found: class default", nullptr, false, nullptr, 0.25},
    };
    for (const auto& c : cases) {
        auto layer = PFLayer::layer();
        auto delegate = pf::make<ActionDelegate>();
        delegate->answer = c.delegateAnswer;
        layer->setDelegate(delegate);
        if (c.hasActionsEntry) {
            Value actions = Value::dictionary();
            // An empty Value is stored as the dictionary's null, so the key is present without
            // naming an action.
            actions.setObjectForKey(c.actionsEntry ? Value(c.actionsEntry) : Value(), "opacity");
            layer->setActions(actions);
        }
        layer->setOpacity(0.5);
        // The opacity change was made outside begin() and commit(), so its implicit transaction is
        // committed here.
        pf::Transaction::flush();
        pf::Animation* installed = layer->animationForKey("opacity");
        if (c.expectedDuration == 0) {
            EXPECT_EQ(installed, nullptr) << c.name;
        } else {
            ASSERT_NE(installed, nullptr) << c.name;
            EXPECT_EQ(installed->duration(), c.expectedDuration) << c.name;
        }
        // Holds in all cases: the delegate is asked exactly once and first, even where the answer
        // comes from elsewhere.
        EXPECT_EQ(delegate->asked, std::vector<std::string>{"opacity"}) << c.name;
    }
}

TEST_F(LayerAnimation, DisabledActionsAndUnchangedValuesInstallNothing) {
    auto layer = PFLayer::layer();
    pf::Transaction::begin();
    pf::Transaction::setDisableActions(true);
    layer->setOpacity(0.2);
    pf::Transaction::begin();  // nested transactions inherit the setting
    layer->setBounds({0, 0, 10, 10});
    pf::Transaction::commit();
    pf::Transaction::commit();
    // Actions are enabled again here, but the value is already 0.2, so this checks the unchanged
    // case separately from the disabled one.
    layer->setOpacity(0.2);
    pf::Transaction::flush();
    EXPECT_TRUE(layer->animationKeys().empty());
    EXPECT_EQ(opacityNow(*layer), 0.2);
}

TEST_F(LayerAnimation, CompletionBlocksRunWhenEveryAnimationOfTheirTransactionHasFinished) {
    std::vector<std::string> log;
    auto a = PFLayer::layer();
    auto b = PFLayer::layer();
    pf::Transaction::begin();
    pf::Transaction::setCompletionBlock([&] { log.push_back("outer"); });
    pf::Transaction::setAnimationDuration(1);
    a->setOpacity(0);
    pf::Transaction::begin();
    // Applies to the nested transaction only: b runs for 3 s while a keeps the outer 1 s.
    pf::Transaction::setAnimationDuration(3);
    pf::Transaction::setCompletionBlock([&] { log.push_back("inner"); });
    b->setOpacity(0);
    pf::Transaction::commit();
    pf::Transaction::commit();
    pf::Transaction::begin();
    pf::Transaction::setCompletionBlock([&] { log.push_back("empty"); });
    pf::Transaction::commit();
    // A transaction that started no animation has nothing to wait for, so its block has already
    // run when commit() returns.
    EXPECT_EQ(log, std::vector<std::string>{"empty"});

    advance(1.5);  // a has finished; the outer block still waits for b, which is nested in it
    EXPECT_EQ(log, std::vector<std::string>{"empty"});
    // At 3.5 s b has finished as well. The inner block runs before the outer one, which waits for
    // the nested transaction too.
    advance(2);
    EXPECT_EQ(log, (std::vector<std::string>{"empty", "inner", "outer"}));
}

TEST_F(LayerAnimation, RemovingAnAnimationReportsUnfinishedAndCompletesItsTransaction) {
    std::vector<std::string> log;
    auto layer = PFLayer::layer();
    auto first = linearOpacity(0, 1, 1);
    first->setDelegate(pf::make<RecordingAnimationDelegate>(&log, "first"));
    auto second = linearOpacity(0, 1, 1);
    second->setDelegate(pf::make<RecordingAnimationDelegate>(&log, "second"));
    pf::Transaction::begin();
    pf::Transaction::setCompletionBlock([&] { log.push_back("done"); });
    // Both animate opacity but under different keys, so neither replaces the other.
    layer->addAnimationForKey(first, "a");
    layer->addAnimationForKey(second, "b");
    pf::Transaction::commit();
    advance(0.1);
    // The cancelled animation counts as ended for the completion block, yet "done" still waits for
    // the second one, which finishes at 1 s.
    layer->removeAnimationForKey("a");
    advance(1);
    EXPECT_EQ(log, (std::vector<std::string>{"first start", "second start", "first cancelled",
                                             "second finished", "done"}));
}

// A tick left on the loop for an animation already removed would wake the loop at that
// animation's end (and split a stepped clock's step there): once nothing animates, none is left.
TEST_F(LayerAnimation, NoTickIsLeftOnTheLoopOnceNothingAnimates) {
    std::thread([this] {  // a loop of its own, which no other test's timers share
        auto loop = pf::RunLoop::current();
        auto layer = PFLayer::layer();
        pf::Transaction::begin();
        layer->addAnimationForKey(linearOpacity(0, 1, 10), "fade");
        pf::Transaction::commit();
        advance(0.1);
        // Proves that a tick was pending while the fade ran. Without this check the final
        // comparison would also pass if none had ever been scheduled. A failed assertion leaves
        // only this lambda, and the thread is still joined.
        ASSERT_LT(loop->nextFireDateForMode(pf::kRunLoopDefaultMode), pf::Date::distantFuture());
        layer->removeAnimationForKey("fade");
        // Time hasn't moved on, so the fade would have 9.9 s left. One tick after the removal, the
        // loop has to have nothing to wait for.
        pf::AnimationScheduler::shared().tick();
        EXPECT_EQ(loop->nextFireDateForMode(pf::kRunLoopDefaultMode), pf::Date::distantFuture());
    }).join();
}

TEST_F(LayerAnimation, TimingModelGivesExactPresentationValues) {
    struct Case {
        const char* name;
        double repeatCount, speed, timeOffset, beginDelay;
        bool autoreverses, removed;
        pf::FillMode fill;
        double at;        // seconds after adding
        double expected;  // opacity shown; the model value is 1
    };
    using F = pf::FillMode;
    // The animation runs from 0 to 1 over 2 s. Repeating 1.5 times ends at 3 s, half-way through
    // the second cycle, and holds 0.5. At 101 s an endless repeat is 1 s into a cycle. Speed 2
    // turns 0.5 s into 1 s of local time. An offset of 1.5 s starts at 1.5 / 2 = 0.75. A reversing
    // cycle takes 4 s, so at 3 s it is half-way back.
    const Case cases[] = {
        {"plain, middle", 0, 1, 0, 0, false, true, F::Removed, 1, 0.5},
        {"plain, after end shows model", 0, 1, 0, 0, false, true, F::Removed, 2.5, 1},
        {"repeat 2, second cycle", 2, 1, 0, 0, false, true, F::Removed, 3, 0.5},
        {"repeat 1.5 ends half-way, filled", 1.5, 1, 0, 0, false, false, F::Forwards, 9, 0.5},
        {"autoreverse, way back", 0, 1, 0, 0, true, true, F::Removed, 3, 0.5},
        {"autoreverse filled ends at start value", 0, 1, 0, 0, true, false, F::Forwards, 9, 0},
        {"infinite repeat", pf::Animation::kRepeatForever, 1, 0, 0, false, true, F::Removed, 101, 0.5},
        {"speed 2", 0, 2, 0, 0, false, true, F::Removed, 0.5, 0.5},
        {"time offset", 0, 1, 1.5, 0, false, true, F::Removed, 0, 0.75},
        {"delayed, not yet begun", 0, 1, 0, 1, false, true, F::Removed, 0.5, 1},
        {"delayed, backwards fill", 0, 1, 0, 1, false, true, F::Backwards, 0.5, 0},
        {"delayed, running", 0, 1, 0, 1, false, true, F::Removed, 2, 0.5},
        {"filled forwards after end", 0, 1, 0, 0, false, false, F::Forwards, 5, 1.0},
    };
    for (const auto& c : cases) {
        auto layer = PFLayer::layer();
        auto a = linearOpacity(0, 1, 2);
        if (c.fill == F::Forwards) a->setToValue(1.0);
        a->setRepeatCount(c.repeatCount);
        a->setSpeed(c.speed);
        a->setTimeOffset(c.timeOffset);
        a->setAutoreverses(c.autoreverses);
        a->setRemovedOnCompletion(c.removed);
        a->setFillMode(c.fill);
        // A begin time is a point on the clock, not a delay, so the present time is added. Without
        // one the animation starts when it is added.
        if (c.beginDelay > 0) a->setBeginTime(now() + c.beginDelay);
        double start = now();
        layer->addAnimationForKey(a, "fade");
        // Set from start rather than increased, so the elapsed time is exactly c.at. The clock
        // isn't reset between cases; each reads its own start.
        now() = start + c.at;
        EXPECT_DOUBLE_EQ(opacityNow(*layer), c.expected) << c.name;
        pf::AnimationScheduler::shared().tick();
    }
}

TEST_F(LayerAnimation, TimingFunctionsEaseBetweenFixedEnds) {
    auto easeInOut = pf::TimingFunction::easeInEaseOut();
    EXPECT_NEAR(easeInOut->solve(0.5), 0.5, 1e-9);
    // The curve is symmetric about its middle, so values at equal distances from the two ends add
    // up to 1.
    EXPECT_NEAR(easeInOut->solve(0.25) + easeInOut->solve(0.75), 1, 1e-9);
    EXPECT_LT(pf::TimingFunction::easeIn()->solve(0.5), 0.5);
    EXPECT_GT(pf::TimingFunction::easeOut()->solve(0.5), 0.5);
    // A curve whose control points lie on the diagonal is linear.
    auto straight = pf::TimingFunction::withControlPoints(0.25, 0.25, 0.75, 0.75);
    EXPECT_NEAR(straight->solve(0.3), 0.3, 1e-6);
    // A steep custom curve is ahead of linear half-way and still short of the end.
    auto custom = pf::TimingFunction::withControlPoints(0.198, 0.595, 0, 0.9975);
    double eased = custom->solve(0.5);
    EXPECT_GT(eased, 0.5);
    EXPECT_LT(eased, 1.0);
    EXPECT_EQ(pf::TimingFunction::named("easeIn")->x1(), 0.42);
    // An unknown name gives null, not a default curve, so callers that look names up must check
    // the result.
    EXPECT_EQ(pf::TimingFunction::named("bouncy"), nullptr);
}

TEST_F(LayerAnimation, KeyframesInterpolateOrHoldAtTheirKeyTimes) {
    struct Case {
        const char* name;
        std::string_view mode;
        // Fractions of the cycle from 0 to 1. Empty means evenly spaced. Discrete mode takes one
        // more time than there are values, because each value is held from its own time to the
        // next: four times for three values.
        std::vector<double> keyTimes;
        double at;  // of a 4 s cycle
        double expected;
    };
    // The values are 0, 10 and 20. With times 0, 0.75 and 1, 1.5 s is 0.375 of the cycle, half-way
    // to 0.75, so 5 is shown. Discrete without times gives each value a third: 2.6 / 4 = 0.65 lies
    // in the second. With times, 0.375 lies between 0.25 and 0.5, which is also the second value.
    const Case cases[] = {
        {"linear, even", pf::KeyframeAnimation::kCalculationLinear, {}, 1, 5},
        {"linear, even, second segment", pf::KeyframeAnimation::kCalculationLinear, {}, 3, 15},
        {"linear, key times", pf::KeyframeAnimation::kCalculationLinear, {0, 0.75, 1}, 1.5, 5},
        {"discrete, even thirds", pf::KeyframeAnimation::kCalculationDiscrete, {}, 2.6, 10},
        {"discrete, key times", pf::KeyframeAnimation::kCalculationDiscrete, {0, 0.25, 0.5, 1}, 1.5, 10},
    };
    for (const auto& c : cases) {
        auto layer = PFLayer::layer();
        auto a = pf::KeyframeAnimation::animationWithKeyPath("position.x");
        a->setValues(Value::array({0.0, 10.0, 20.0}));
        a->setKeyTimes(c.keyTimes);
        a->setCalculationMode(c.mode);
        a->setDuration(4);
        double start = now();
        layer->addAnimationForKey(a, "x");
        now() = start + c.at;
        EXPECT_DOUBLE_EQ(layer->presentationLayer()->position().x, c.expected) << c.name;
        layer->removeAllAnimations();
    }
}

TEST_F(LayerAnimation, AdditiveRotationAndGroupsCombineWithTheModel) {
    auto layer = PFLayer::layer();
    layer->setPosition({100, 100});
    pf::Transaction::flush();
    // Removes the implicit animation of the move to (100, 100). Otherwise it would still be
    // running and the additive values would be added to a moving position.
    layer->removeAllAnimations();

    auto shake = pf::KeyframeAnimation::animationWithKeyPath("position.x");
    shake->setValues(Value::array({0.0, 10.0}));
    shake->setAdditive(true);
    auto spin = PFBasicAnimation::animationWithKeyPath("transform");
    // The value function turns a plain angle into a rotation matrix, so from and to are numbers
    // although the key path names a transform.
    spin->setValueFunction(pf::ValueFunction::RotateZ);
    spin->setFromValue(0.0);
    spin->setToValue(M_PI);
    spin->setTimingFunction(pf::TimingFunction::linear());
    auto group = pf::AnimationGroup::animation();
    group->setAnimations({shake, spin});
    // Neither child sets a duration of its own, so both run over the group's 2 s.
    group->setDuration(2);
    layer->addAnimationForKey(group, "both");
    now() += 1;
    auto shown = layer->presentationLayer();
    // Half-way through, the additive animation gives 5, which is added to the model's 100. The
    // model itself isn't changed.
    EXPECT_DOUBLE_EQ(shown->position().x, 105);
    pf::Transform3D expected = pf::Transform3D::makeRotation(M_PI / 2, 0, 0, 1);
    // The rotation matrix comes from sines and cosines, so its entries are compared with a
    // tolerance.
    EXPECT_NEAR(shown->transform().m11, expected.m11, 1e-12);
    EXPECT_NEAR(shown->transform().m12, expected.m12, 1e-12);
    EXPECT_EQ(layer->transform(), pf::Transform3D());
}

TEST_F(LayerAnimation, ACumulativeRepeatGoesOnFromWhereTheCycleBeforeEnded) {
    // By 10 along x from the layer's 100, one second a cycle, three cycles.
    struct Case {
        const char* name;
        bool cumulative, autoreverses;
        pf::FillMode fill;
        double at;
        double expected;
    };
    using F = pf::FillMode;
    // Each finished cumulative cycle adds 10. At 2.25 s two cycles are done, so 100 + 20 + 2.5 =
    // 122.5 is shown, and the last cycle holds at 130. A reversing cycle takes 2 s and ends where
    // it began, so at 2.5 s nothing has accumulated and only the 5 of the present cycle is added.
    const Case cases[] = {
        {"first cycle", true, false, F::Removed, 0.5, 105},
        {"second cycle goes on", true, false, F::Removed, 1.5, 115},
        {"third cycle goes on", true, false, F::Removed, 2.25, 122.5},
        {"held at the end of the last cycle", true, false, F::Forwards, 7, 130},
        {"not cumulative starts over", false, false, F::Removed, 1.5, 105},
        {"a reversing cycle ends where it began", true, true, F::Removed, 2.5, 105},
    };
    for (const auto& c : cases) {
        auto layer = PFLayer::layer();
        layer->setPosition({100, 100});
        pf::Transaction::flush();
        layer->removeAllAnimations();
        auto walk = PFBasicAnimation::animationWithKeyPath("position");
        // Only the by value is set, so the animation starts from the layer's own position and y
        // must stay at 100.
        walk->setByValue(pf::valueWithPoint({10, 0}));
        walk->setDuration(1);
        walk->setRepeatCount(3);
        walk->setTimingFunction(pf::TimingFunction::linear());
        walk->setCumulative(c.cumulative);
        walk->setAutoreverses(c.autoreverses);
        walk->setFillMode(c.fill);
        // An animation can hold its end value only while it remains on the layer, so the filled
        // case must not be removed on completion.
        walk->setRemovedOnCompletion(c.fill == F::Removed);
        double start = now();
        layer->addAnimationForKey(walk, "walk");
        now() = start + c.at;
        EXPECT_DOUBLE_EQ(layer->presentationLayer()->position().x, c.expected) << c.name;
        EXPECT_DOUBLE_EQ(layer->presentationLayer()->position().y, 100) << c.name;
        pf::AnimationScheduler::shared().tick();
    }
}

TEST_F(LayerAnimation, FilterInputsAnimateThroughKeyPathsWithoutTouchingSharedFilters) {
    auto dim = pf::LayerFilter::filterWithType(pf::LayerFilter::kMultiplyColor, "dim");
    dim->setValueForKey(Value(PFColor::colorWithRGBA(1, 1, 1, 1)), "inputColor");
    auto layer = PFLayer::layer();
    pf::Transaction::begin();
    pf::Transaction::setDisableActions(true);
    layer->setFilters(Value::array({Value(dim)}));
    pf::Transaction::commit();

    pf::Transaction::begin();
    pf::Transaction::setAnimationDuration(1);
    pf::Transaction::setAnimationTimingFunction(pf::TimingFunction::linear());
    // The middle part of the key path is the name given to the filter above, and the same path
    // serves as the key of the implicit animation.
    layer->setValueForKeyPath(Value(PFColor::colorWithRGBA(0.5, 0.5, 0.5, 1)), "filters.dim.inputColor");
    pf::Transaction::commit();
    ASSERT_NE(layer->animationForKey("filters.dim.inputColor"), nullptr);
    now() += 0.5;
    auto shown = layer->presentationLayer()->valueForKeyPath("filters.dim.inputColor").objectValueAs<PFColor>();
    ASSERT_TRUE(shown);
    // Half-way from 1 to 0.5. The filter object handed to the layer keeps its red of 1, so other
    // layers that use it wouldn't change.
    EXPECT_DOUBLE_EQ(shown->red(), 0.75);
    EXPECT_DOUBLE_EQ(dim->valueForKey("inputColor").objectValueAs<PFColor>()->red(), 1);
}

TEST_F(LayerAnimation, TreeOrderHitTestingAndFlippedCoordinates) {
    auto root = PFLayer::layer();
    root->setBounds({0, 0, 1280, 720});
    // Half the size, which puts the root's top left corner at (0, 0) of the outer coordinates.
    root->setPosition({640, 360});
    root->setGeometryFlipped(true);  // y up below the root
    auto card = PFLayer::layer();
    card->setName("card");
    card->setFrame({100, 100, 200, 100});  // bottom-left at (100, 100), y up
    auto badge = PFLayer::layer();
    badge->setFrame({10, 10, 20, 20});
    card->addSublayer(badge);
    root->addSublayer(card);
    auto back = PFLayer::layer();
    // Inserted below the card although added later, so it comes first: sublayers are ordered from
    // back to front.
    root->insertSublayerBelow(back, card.get());
    pf::Transaction::flush();

    ASSERT_EQ(root->sublayers().size(), 2u);
    EXPECT_EQ(root->sublayers()[0], back);
    EXPECT_EQ(badge->superlayer(), card.get());
    // In the root's own (unflipped) coordinates the card's bottom edge sits 100 above the bottom.
    EXPECT_EQ(card->convertPointToLayer({0, 0}, nullptr), (pf::Point{100, 620}));
    EXPECT_EQ(badge->convertPointToLayer({0, 0}, card.get()), (pf::Point{10, 10}));
    // The badge spans x 110 to 130. Its y of 10 to 30 above the card's bottom edge at 620 becomes
    // 590 to 610 here, so the point is inside. Hits go to the deepest layer.
    EXPECT_EQ(root->hitTest({115, 605}), badge.get());  // window coordinates, y down
    EXPECT_EQ(root->hitTest({250, 560}), card.get());
    EXPECT_EQ(root->hitTest({2000, 10}), nullptr);
    // A hidden layer is left out of hit testing, so the same point now falls through to the root.
    card->setHidden(true);
    EXPECT_EQ(root->hitTest({250, 560}), root.get());

    card->removeFromSuperlayer();
    EXPECT_EQ(card->superlayer(), nullptr);
    EXPECT_EQ(root->sublayers().size(), 1u);
}

TEST_F(LayerAnimation, NamedSublayersAndAnimationsStartingFromWhatIsShown) {
    auto parent = PFLayer::layer();
    auto a = PFLayer::layer();
    a->setName("a");
    auto b = PFLayer::layer();
    b->setName("b");
    parent->setSublayers({a, b});
    EXPECT_EQ(firstLayerNamed(*parent, "b"), b.get());
    EXPECT_EQ(firstLayerNamed(*parent, "c"), nullptr);
    setNeedsLayoutOnAllSublayers(*parent);
    EXPECT_TRUE(a->needsLayout() && b->needsLayout());

    // Never drawn: the given start value is used.
    addBasicAnimationForPropertyFromValueToValueDurationTimingFunctionDelegate(
        *a, "opacity", Value(0.0), Value(1.0), 1, pf::TimingFunction::linear(), nullptr);
    EXPECT_EQ(dynamic_cast<PFBasicAnimation*>(a->animationForKey("opacity"))->fromValue(), Value(0.0));
    now() += 0.5;
    // Drawn: the animation starts from what the layer shows (0.5 half-way), not the given value.
    a->markPresented();
    addBasicAnimationForPropertyFromValueToValueDurationTimingFunctionDelegate(
        *a, "opacity", Value(0.0), Value(1.0), 1, pf::TimingFunction::linear(), nullptr);
    EXPECT_EQ(dynamic_cast<PFBasicAnimation*>(a->animationForKey("opacity"))->fromValue(), Value(0.5));
}

TEST_F(LayerAnimation, ObserversHearOfPropertyAndSublayerChanges) {
    class Observer final : public pf::Object, public pf::KeyValueObserver {
    public:
        std::vector<std::string> heard;
        std::vector<Value> values;
        void observeValueForKeyPathOfObjectChangeContext(const std::string& keyPath, pf::Object*,
                                                         const Value& change, void*) override {
            heard.push_back(keyPath);
            values.push_back(change[pf::kKeyValueChangeNewKey]);
        }
    };
    auto layer = PFLayer::layer();
    auto observer = pf::make<Observer>();
    // Filters are observed but not changed, so the list below also shows that no unrelated key is
    // reported.
    for (const char* key : {"bounds", "position", "sublayers", "filters"})
        layer->addObserverForKeyPathOptionsContext(observer, key, pf::KeyValueObservingOptionNew, nullptr);
    pf::Transaction::begin();
    pf::Transaction::setDisableActions(true);
    layer->setPosition({1, 2});
    layer->setPosition({1, 2});  // unchanged: no report
    layer->setBounds({0, 0, 5, 5});
    layer->addSublayer(PFLayer::layer());
    pf::Transaction::commit();
    EXPECT_EQ(observer->heard, (std::vector<std::string>{"position", "bounds", "sublayers"}));
    EXPECT_EQ(pf::pointFromValue(observer->values[0]), (pf::Point{1, 2}));
    // The new value reported for sublayers is the whole array after the change, here with one
    // layer in it.
    EXPECT_EQ(observer->values[2].count(), 1u);
    layer->removeObserverForKeyPath(observer.get(), "position");
    layer->setPosition({3, 4});
    // Still three, since the observer was removed for "position" before this last change. It stays
    // registered for the other keys.
    EXPECT_EQ(observer->heard.size(), 3u);
}

TEST_F(LayerAnimation, ReportsArriveThroughTheRunLoopWithoutFrames) {
    std::vector<std::string> log;
    auto layer = PFLayer::layer();
    auto fade = linearOpacity(0, 1, 1);
    fade->setDelegate(pf::make<RecordingAnimationDelegate>(&log, "fade"));
    bool completed = false;
    pf::Transaction::begin();
    pf::Transaction::setCompletionBlock([&] { completed = true; });
    layer->addAnimationForKey(fade, "fade");
    pf::Transaction::commit();
    // The start is reported by a pass of the run loop. This test neither calls tick() nor reads a
    // presentation layer, so reports can't depend on something being drawn.
    pf::RunLoop::current()->runOnce(0);
    EXPECT_EQ(log, std::vector<std::string>{"fade start"});
    // Moves the clock past the 1 s duration. The next pass of the loop then delivers both the
    // finish report and the completion block.
    clock->advance(1.5);
    pf::RunLoop::current()->runOnce(0);
    EXPECT_EQ(log, (std::vector<std::string>{"fade start", "fade finished"}));
    EXPECT_TRUE(completed);
}

TEST_F(LayerAnimation, SublayersFollowTheirSuperlayersSizeByTheirAutoresizingMask) {
    pf::Transaction::begin();
    pf::Transaction::setDisableActions(true);
    auto parent = PFLayer::layer();
    parent->setFrame({0, 0, 200, 100});
    struct Case {
        uint32_t mask;
        pf::Rect expected;  // after the parent grows from 200 x 100 to 400 x 300
    };
    // The parent grows by 200 each way. The child's margins are 20 left, 80 right, 10 top and 40
    // bottom, with y down, so a flexible top margin moves it to y = 210 and a flexible bottom one
    // leaves it in place. With both side margins flexible the 200 is shared 20 to 80, so the left
    // one grows by 40 to 60.
    const Case cases[] = {
        {0, {20, 10, 100, 50}},
        {PFLayer::kAutoresizingFlexibleWidth | PFLayer::kAutoresizingFlexibleHeight, {20, 10, 300, 250}},
        {PFLayer::kAutoresizingFlexibleLeftMargin, {220, 10, 100, 50}},
        {PFLayer::kAutoresizingFlexibleLeftMargin | PFLayer::kAutoresizingFlexibleRightMargin, {60, 10, 100, 50}},  // in proportion to the margins
        {PFLayer::kAutoresizingFlexibleBottomMargin, {20, 10, 100, 50}},
        {PFLayer::kAutoresizingFlexibleTopMargin, {20, 210, 100, 50}},
    };
    std::vector<Ref<PFLayer>> children;
    for (const auto& c : cases) {
        auto child = PFLayer::layer();
        child->setFrame({20, 10, 100, 50});
        child->setAutoresizingMask(c.mask);
        parent->addSublayer(child);
        // Kept in the order of the cases, since the loop at the end pairs them by index.
        children.push_back(child);
    }
    // Children are resized in response to this change, so they must already be in the tree with
    // their masks set.
    parent->setBounds({0, 0, 400, 300});
    pf::Transaction::commit();
    for (size_t i = 0; i < children.size(); ++i)
        EXPECT_EQ(children[i]->frame(), cases[i].expected) << "mask " << cases[i].mask;
}

TEST_F(LayerAnimation, TransformKeyPathsTurnScaleAndMoveTheLayer) {
    auto layer = PFLayer::layer();
    pf::Transaction::begin();
    pf::Transaction::setDisableActions(true);
    layer->setValueForKeyPath(Value(2.0), "transform.scale");
    // Each path replaces one part of the transform and keeps the others, so the scale set before
    // can still be read after the rotation and translation.
    layer->setValueForKeyPath(Value(M_PI / 2), "transform.rotation.z");
    layer->setValueForKeyPath(Value(30.0), "transform.translation.x");
    pf::Transaction::commit();
    EXPECT_NEAR(layer->valueForKeyPath("transform.rotation.z").doubleValue(), M_PI / 2, 1e-12);
    EXPECT_NEAR(layer->valueForKeyPath("transform.scale.x").doubleValue(), 2, 1e-12);
    pf::Point p = layer->transform().applyToPoint({1, 0});
    EXPECT_NEAR(p.x, 30, 1e-9);  // turned a quarter to (0, 2), then moved by 30
    EXPECT_NEAR(p.y, 2, 1e-9);

    // A spinner: twelve discrete steps of a turn a second, endlessly.
    auto spinner = PFLayer::layer();
    auto steps = pf::KeyframeAnimation::animationWithKeyPath("transform.rotation.z");
    Value angles = Value::array();
    // Twelve angles from 360 down to 30. Each is held for a twelfth of a second.
    for (int degrees = 360; degrees > 0; degrees -= 30) angles.append(Value(degrees * 0.0174532925));
    steps->setValues(angles);
    steps->setCalculationMode(pf::KeyframeAnimation::kCalculationDiscrete);
    steps->setDuration(1);
    steps->setRepeatCount(pf::Animation::kRepeatForever);
    spinner->addAnimationForKey(steps, "spin");
    now() += 2.25;  // the fourth step of the third turn: 270 degrees
    // An angle read back from a matrix lies between minus and plus half a turn, so 270 degrees
    // comes back as -90. The remainder brings the expected value into the same range, and the
    // tolerance covers the rounded degree factor.
    EXPECT_NEAR(spinner->presentationLayer()->valueForKeyPath("transform.rotation.z").doubleValue(),
                std::remainder(270 * 0.0174532925, 2 * M_PI), 1e-6);
    EXPECT_EQ(spinner->transform(), pf::Transform3D());
}

TEST_F(LayerAnimation, TransformsInterpolateByTheirPartsSoATurnKeepsItsSize) {
    auto layer = PFLayer::layer();
    auto turn = PFBasicAnimation::animationWithKeyPath("transform");
    turn->setFromValue(pf::valueWithTransform(pf::Transform3D()));
    // Rotates first and then moves, so the translation stays 100 along x instead of being turned
    // with the layer.
    turn->setToValue(pf::valueWithTransform(pf::Transform3D::makeRotation(M_PI / 2, 0, 0, 1).concat(
        pf::Transform3D::makeTranslation(100, 0, 0))));
    turn->setDuration(1);
    turn->setTimingFunction(pf::TimingFunction::linear());
    layer->addAnimationForKey(turn, "turn");
    now() += 0.5;
    pf::Transform3D half = layer->presentationLayer()->transform();
    // Blending the matrices entry by entry would give m11 = m12 = 0.5 and a length of about 0.71.
    // Interpolating the angle keeps the length at 1.
    EXPECT_NEAR(std::hypot(half.m11, half.m12), 1, 1e-9);  // not shrunk half-way
    EXPECT_NEAR(std::atan2(half.m12, half.m11), M_PI / 4, 1e-9);
    EXPECT_NEAR(half.m41, 50, 1e-9);
    // With perspective the matrices are blended entry by entry.
    pf::Transform3D deep;
    // A nonzero m34 gives the transform perspective, and half-way from 0 to -0.002 is -0.001.
    deep.m34 = -0.002;
    EXPECT_EQ(pf::transformFromValue(pf::interpolateValues(pf::valueWithTransform(pf::Transform3D()),
                                                          pf::valueWithTransform(deep), 0.5))->m34, -0.001);
}
