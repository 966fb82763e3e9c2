/*
 * Checks how text too wide for its control is scrolled, from the motion arithmetic up to the
 * controls that take turns or choose a marquee. GXMarqueeMotion turns a natural size into offsets,
 * key times and a mask removal time; the marquee plays them as a keyframe animation on its inner
 * plane, where scrollOf finds it. Most tests build marquees, push them in one screen and advance
 * the harness by 1.6 s, just past the 1.5 s wait before a scroll. A stack passes that turn between
 * marquees, and the auto-scrolling control swaps a plain label for a marquee at layout.
 */
#include "ui/controls/GXMarqueeTextControl.h"

#include "platform/foundation/KeyValueObserving.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/GraphicsClock.h"
#include "platform/graphics/KeyframeAnimation.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/TimingFunction.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXViewController.h"
#include "ui/controls/GXAutoScrollingTextControl.h"
#include "ui/controls/GXFadeMaskLayer.h"
#include "ui/controls/GXMarqueeStack.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/text/AttributedStringDrawing.h"
#include "ui/core/theme/GXTextAttributes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using GXMarqueeScreen = vtest::UIHarnessTest;
// Taking a screen off fades its texts out; the harness must still be there to run those fades to
// their end, or the layers they hold count as animating into every later test of the process.
class GXAutoScrollingScreen : public vtest::UIHarnessTest {
protected:
    void TearDown() override {
        // Taking the controllers off is what starts the fades, so settle has to follow it, and the
        // base TearDown has to come last.
        ui().stack()._removeAllControllersForTesting();
        ui().settle();
        vtest::UIHarnessTest::TearDown();
    }
};

// Alignment 0 is left and 2 is centred. naturalWidth measures with this same font and size, so a
// marquee given another style would no longer match the width it returns.
pf::Value style(int64_t alignment = 0) {
    return pf::Value::dictionary({{GXFontNameKey, "HelveticaNeue"},
                                  {GXFontPointSizeKey, 24.0},
                                  {GXTextAlignmentKey, alignment},
                                  {PFForegroundColorKey, pf::Value(PFColor::colorWithRGBA(1, 1, 1, 1))}});
}

// Has to stay wider than 220, the widest control in which a test expects it to scroll.
const char* kLongText = "A title far too long to stand in the little room it is given here";

double naturalWidth(const std::string& text) {
    // Measured from the string alone, so a test can size a control to its text before the control
    // exists.
    return typographicBounds(*pf::AttributedString::withString(text, style())).width;
}

// The controls go into one full-screen view in list order. Callers keep their own references,
// because they go on asking the controls after the push.
pf::Ref<GXViewController> screenWith(std::vector<pf::Ref<GXControl>> controls) {
    auto view = GXControl::control();
    view->setFrame({0, 0, 1280, 720});
    for (auto& c : controls) view->addSubview(c);
    auto screen = pf::make<GXViewController>();
    screen->setView(view);
    return screen;
}

// The width decides whether the text overflows. Auto-scrolling is switched on here, so the test
// that sets the scroll position by hand builds its control directly instead.
pf::Ref<GXMarqueeTextControl> marquee(const std::string& text, double width) {
    auto m = pf::make<GXMarqueeTextControl>();
    m->setFrame({0, 0, width, 40});
    m->setTextWithAttributes(text, style());
    m->setAutoScrolls(true);
    return m;
}

// The animation sits on the plane, not on the marquee itself. Null means that no scroll is
// attached at this moment. The pointer owns nothing, so ask again after each advance instead of
// keeping it.
pf::KeyframeAnimation* scrollOf(const GXMarqueeTextControl& m) {
    return dynamic_cast<pf::KeyframeAnimation*>(
        m.plane()->animationForKey(GXMarqueeTextControl::kAnimationKey));
}

}  // namespace

// The expected numbers follow from a speed of 45 per second reached in a 2.5 s ramp: t seconds
// into it the text has moved 9 * t * t, which is 56.25 for the whole ramp. For {300, 20}, S is 300
// + 50 = 350. Two ramps cover 112.5 in 5 s and the glide covers the other 237.5 in 5.2778 s,
// 10.2778 s in all.
TEST(GXMarqueeMotion, KeyframesDurationAndMaskRemovalFollowTheNaturalSize) {
    struct Case {
        // A zero in values or duration leaves that check out; a zero in removal asks for the glide
        // formula below.
        double tw, th;
        size_t values;
        double duration, removal;
    } cases[] = {
        {300, 20, 32, 10.2778, 7.9208},  // glide; the end of the text leaves while slowing down
        {36, 40, 0, 0, 2.05},            // S = 136: a text shorter than a ramp is timed on the glide's line
        {150, 80, 0, 0, 0},              // text leaves in the glide: (150 - 56.25) / 45 + 2.5
        {42, 12, 0, 4.0, 2.1743},        // S = 72: no glide, two 2 s ramps
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tw);
        auto motion = GXMarqueeMotion::forNaturalSize({c.tw, c.th});
        double S = c.tw + std::ceil(c.th * 2.5);
        EXPECT_EQ(motion.distance, S);
        if (c.values) {
            EXPECT_EQ(motion.xValues.size(), c.values);
        }
        if (c.duration) {
            EXPECT_NEAR(motion.duration, c.duration, 1e-4);
        }
        // The mask goes when the text has moved by its own width. In the first case slowing down
        // begins at 7.7778 s with 293.75 covered, and the last 6.25 takes 0.143 s more, giving
        // 7.9208. For {150, 80} the end passes in mid-glide: 93.75 / 45 + 2.5 = 4.5833.
        double removal = c.removal ? c.removal : (c.tw - 56.25) / 45 + 2.5;
        EXPECT_NEAR(motion.maskRemovalTime, removal, 1e-4);
        ASSERT_EQ(motion.xValues.size(), motion.keyTimes.size());
        // The values are offsets from the place where the scroll ends, so they fall from S to 0
        // instead of rising.
        EXPECT_EQ(motion.xValues.front(), S);
        EXPECT_EQ(motion.xValues.back(), 0);
        EXPECT_EQ(motion.keyTimes.front(), 0);
        EXPECT_EQ(motion.keyTimes.back(), 1);
        // Strict on both sides: a sample repeated where a ramp meets the glide would fail here.
        for (size_t i = 1; i < motion.keyTimes.size(); ++i) {
            EXPECT_GT(motion.keyTimes[i], motion.keyTimes[i - 1]) << i;
            EXPECT_LT(motion.xValues[i], motion.xValues[i - 1]) << i;
        }
    }
    // The short scroll is half done at half time; the glide's samples are the ramp formula.
    auto shortScroll = GXMarqueeMotion::forNaturalSize({42, 12});
    // Each ramp covers 36 = 9 * 2 * 2, so the middle key time is exactly 0.5. The flag makes the
    // test fail if no key time equals 0.5, when the loop would otherwise check nothing.
    bool sawMiddle = false;
    for (size_t i = 0; i < shortScroll.keyTimes.size(); ++i)
        if (shortScroll.keyTimes[i] == 0.5) {
            EXPECT_EQ(shortScroll.xValues[i], 36);
            sawMiddle = true;
        }
    EXPECT_TRUE(sawMiddle);
    auto glide = GXMarqueeMotion::forNaturalSize({300, 20});
    // Samples in the ramp are a sixth of a second apart, so number 6 stands at 1.0 s and number 15
    // at 2.5 s, the end of the ramp. The glide is linear and needs no samples of its own: number
    // 16 is already where slowing down begins.
    EXPECT_NEAR(glide.xValues[6], 350 - 9 * 1.0, 1e-9);
    // Key times are fractions of the whole duration, here 1 / 10.2778, about 0.0973.
    EXPECT_NEAR(glide.keyTimes[6], 1.0 / 10.277777, 1e-5);
    EXPECT_EQ(glide.xValues[15], 350 - 56.25);
    EXPECT_EQ(glide.xValues[16], 56.25);
}

TEST_F(GXMarqueeScreen, OnlyATextWiderThanTheControlScrolls) {
    const std::string text = "Exactly as wide";
    // The boundary case: a width equal to the text's counts as fitting.
    auto exact = marquee(text, naturalWidth(text));
    auto wide = marquee(kLongText, 200);
    // Any text is wider than zero, yet a control without width must not even start its timer.
    auto empty = marquee(kLongText, 0);
    ui().pushController(screenWith({exact, wide, empty}));
    // 1.4 s and then 1.6 s bracket the 1.5 s wait from both sides.
    ui().advance(1.4);
    EXPECT_EQ(scrollOf(*wide), nullptr);
    ui().advance(0.2);

    EXPECT_EQ(scrollOf(*exact), nullptr);
    EXPECT_EQ(exact->fadeMask(), nullptr);
    EXPECT_EQ(scrollOf(*empty), nullptr);
    EXPECT_FALSE(empty->hasScrollTimer());
    auto* scroll = scrollOf(*wide);
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->keyPath(), "position");
    EXPECT_TRUE(scroll->isAdditive());
    pf::Size natural = wide->pixelBounds();
    auto motion = GXMarqueeMotion::forNaturalSize(natural);
    EXPECT_EQ(scroll->duration(), motion.duration);
    EXPECT_EQ(scroll->keyTimes(), motion.keyTimes);
    EXPECT_EQ(pf::pointFromValue(scroll->values()[0])->x, motion.distance);
    // The plane already stands at its final position while the additive offset starts at S and
    // cancels it, so the text seems to begin at rest. If only one of the two were changed, the
    // text would jump at the start or the end.
    EXPECT_EQ(wide->scrollPosition(), float(motion.distance));
    // The plane carries the text twice with the pursuit gap between.
    EXPECT_EQ(wide->plane()->pursuitGap(), std::ceil(natural.height * 2.5));
    // S is one text width plus the gap, so at the end the second copy stands exactly where the
    // first one began.
    EXPECT_EQ(wide->plane()->frame().size.width, wide->plane()->pursuitGap() + 2 * natural.width);
    ASSERT_NE(wide->fadeMask(), nullptr);
    EXPECT_FLOAT_EQ(wide->fadeMask()->rightFadeWidth(), 0.06f);
    EXPECT_TRUE(wide->clipsToBounds());
}

TEST_F(GXMarqueeScreen, TextChangesLayoutAndBindings) {
    auto wide = marquee(kLongText, 200);
    wide->setAttributedString(pf::AttributedString::withString(kLongText, style(2)));
    ui().pushController(screenWith({wide}));
    ui().advance(0.1);
    // A centred text that must scroll is turned left-aligned.
    EXPECT_EQ(wide->attributedString()->attributesAtIndex(0).objectForKey(GXTextAlignmentKey).intValue(), 0);

    // An equal text does not restart the cycle.
    ui().advance(1.0);
    wide->setAttributedString(wide->attributedString()->copy());
    // 1.6 s have now passed since the push but only 0.5 s since the equal text was set, so a
    // restarted wait would leave no scroll to find.
    ui().advance(0.5);
    EXPECT_NE(scrollOf(*wide), nullptr);

    // A text that fits keeps its centring and drops the mask.
    auto fits = marquee("Short", 400);
    fits->setAttributedString(pf::AttributedString::withString("Short", style(2)));
    fits->setCrossfadeEnabled(true);
    wide->superview()->addSubview(fits);
    // Added after the push, so its layout is run by hand before the alignment and the mask are
    // read.
    fits->layoutIfNeeded();
    EXPECT_EQ(fits->attributedString()->attributesAtIndex(0).objectForKey(GXTextAlignmentKey).intValue(), 2);
    EXPECT_EQ(fits->fadeMask(), nullptr);
    auto action = fits->preferredActionForKey("sublayers");  // held: the control keeps none
    auto* fade = dynamic_cast<pf::TransitionAnimation*>(action.get());
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->duration(), 0.5);
    EXPECT_EQ(fade->type(), "fade");

    // By hand: a position past the text is clamped to the text.
    auto manual = pf::make<GXMarqueeTextControl>();
    manual->setFrame({0, 0, 100, 40});
    manual->setTextWithAttributes(kLongText, style());
    wide->superview()->addSubview(manual);
    manual->setScrollPosition(10000);
    manual->layoutIfNeeded();
    // The position is kept as a float, hence the cast; the plane's origin on the next line is
    // compared with the full width.
    EXPECT_EQ(manual->scrollPosition(), float(manual->pixelBounds().width));
    EXPECT_EQ(manual->plane()->frame().origin.x, -manual->pixelBounds().width);
    // The fades are now the reverse of a scroll's start: text is hidden on the left and none is
    // left on the right.
    EXPECT_FLOAT_EQ(manual->fadeMask()->leftFadeWidth(), 0.06f);
    EXPECT_FLOAT_EQ(manual->fadeMask()->rightFadeWidth(), 0);
    EXPECT_EQ(manual->accessibilityLabel(), kLongText);
}

namespace {
// A minimal observable object with the single key "on"; reading another key gives an empty value
// and writing one does nothing.
class Flag final : public pf::Object, public pf::KeyValueObserving {
public:
    pf::Value valueForKey(const std::string& key) const override {
        return key == "on" ? pf::Value(_on) : pf::Value();
    }
    void setValueForKey(const pf::Value& value, const std::string& key) override {
        if (key != "on") return;
        // The assignment has to stand between the two calls, since they are what tells a bound
        // control of the change.
        willChangeValueForKey("on");
        _on = value.boolValue();
        didChangeValueForKey("on");
    }

private:
    bool _on = false;
};
}  // namespace

TEST_F(GXMarqueeScreen, DimmedAndHiddenBindingsFade) {
    auto m = marquee("Bound", 300);
    ui().pushController(screenWith({m}));
    auto flag = pf::make<Flag>();
    EXPECT_EQ(GXMarqueeTextControl::DimmedBinding(), "DimmedBinding");
    EXPECT_EQ(GXMarqueeTextControl::HiddenBinding(), "HiddenBinding");
    m->bindDimmedBindingToObjectWithKeyPath(*flag, "on");
    flag->setValueForKey(pf::Value(true), "on");
    EXPECT_DOUBLE_EQ(m->alpha(), 0.8);
    auto* dim = dynamic_cast<PFBasicAnimation*>(m->animationForKey("opacity"));
    ASSERT_NE(dim, nullptr);
    EXPECT_EQ(dim->duration(), 0.25);
    EXPECT_TRUE(dim->timingFunction()->isEqual(*pf::TimingFunction::easeInEaseOut()));
    flag->setValueForKey(pf::Value(false), "on");
    EXPECT_DOUBLE_EQ(m->alpha(), 1.0);

    auto shown = pf::make<Flag>();
    // Set before the binding, so no change is announced afterwards; updateBoundHidden brings the
    // control in line before isHidden is read.
    shown->setValueForKey(pf::Value(true), "on");
    m->bindHiddenBindingToObjectWithKeyPath(*shown, "on");
    m->updateBoundHidden();
    EXPECT_TRUE(m->isHidden());
    shown->setValueForKey(pf::Value(false), "on");
    EXPECT_FALSE(m->isHidden());
    ASSERT_NE(m->animationForKey("hidden"), nullptr);
}

TEST_F(GXMarqueeScreen, AStackGivesTheTurnToTheMarqueeInNeed) {
    auto first = marquee("Fits", 400), second = marquee(kLongText, 200), third = marquee("Fits too", 400);
    auto stack = pf::make<GXMarqueeStack>();
    // Each control added goes to the front of the stack, so they are added last to first to make
    // `first` index 0.
    stack->addControlToStack(third);
    stack->addControlToStack(second);
    stack->addControlToStack(first);
    ASSERT_EQ(stack->stack().size(), 3u);
    EXPECT_EQ(stack->stack()[0], first);
    ui().pushController(screenWith({first, second, third}));
    ui().advance(1.6);
    auto* scroll = scrollOf(*second);
    ASSERT_NE(scroll, nullptr);
    // Copied out, because the animation is gone by the time the scroll has ended.
    double duration = scroll->duration();
    EXPECT_EQ(scrollOf(*first), nullptr);

    // It runs to its end, waits 1.5 s and scrolls again.
    ui().advance(duration + 0.1);
    EXPECT_EQ(scrollOf(*second), nullptr);
    // This makes 1.4 s since the scroll ended, and the next step 1.7 s, on either side of the
    // wait.
    ui().advance(1.3);
    EXPECT_EQ(scrollOf(*second), nullptr);
    ui().advance(0.3);
    EXPECT_NE(scrollOf(*second), nullptr);
}

TEST_F(GXMarqueeScreen, AStackThatAnimatesOnceStopsAfterTheLastTurn) {
    auto first = marquee(kLongText, 200), second = marquee(kLongText, 150);
    auto stack = pf::make<GXMarqueeStack>();
    stack->setShouldAnimateOnce(true);
    stack->addControlToStack(second);
    stack->addControlToStack(first);
    ui().pushController(screenWith({first, second}));
    ui().advance(1.6);
    ASSERT_NE(scrollOf(*first), nullptr);
    EXPECT_EQ(scrollOf(*second), nullptr);
    // The duration is read before advance runs and takes the animation away. The extra 1.7 s
    // covers the pause before the second marquee's turn.
    ui().advance(scrollOf(*first)->duration() + 1.7);
    ASSERT_NE(scrollOf(*second), nullptr);
    EXPECT_EQ(scrollOf(*first), nullptr);
    // 5 s past the end is well beyond the 1.5 s pause, so a further round would have had time to
    // begin.
    ui().advance(scrollOf(*second)->duration() + 5);
    EXPECT_EQ(scrollOf(*first), nullptr);
    EXPECT_EQ(scrollOf(*second), nullptr);
}

TEST_F(GXMarqueeScreen, ABackwardStackTakesTurnsFromTheEnd) {
    std::vector<pf::Ref<GXMarqueeTextControl>> m = {marquee(kLongText, 200), marquee(kLongText, 210),
                                                    marquee(kLongText, 220)};
    auto stack = pf::make<GXMarqueeStack>();
    stack->setTransitionDirection(-1);
    for (int i = 2; i >= 0; --i) stack->addControlToStack(m[size_t(i)]);
    ui().pushController(screenWith({m[0], m[1], m[2]}));
    ui().advance(1.6);
    std::vector<int> turns;
    // Four rounds for three marquees, so that the wrap shows at both ends: from 0 back to 2, and
    // after 1 to 0 again.
    for (int round = 0; round < 4; ++round) {
        int scrolling = -1;
        for (int i = 0; i < 3; ++i)
            if (scrollOf(*m[size_t(i)])) {
                EXPECT_EQ(scrolling, -1) << "two at once";
                scrolling = i;
            }
        ASSERT_NE(scrolling, -1) << round;
        turns.push_back(scrolling);
        // Lands shortly after the next turn has begun, far from its end, so each round meets one
        // running scroll.
        ui().advance(scrollOf(*m[size_t(scrolling)])->duration() + 1.6);
    }
    EXPECT_EQ(turns, (std::vector<int>{0, 2, 1, 0}));
    // A freed stack lets its marquees go.
    stack = nullptr;
    // The marquees outlive the stack here, so the delegate has to read null and must not keep the
    // stack alive.
    EXPECT_EQ(m[0]->scrollingDelegate().get(), nullptr);
}

TEST_F(GXAutoScrollingScreen, ShowsALabelOrAMarqueeOnceToldToDisplay) {
    auto control = pf::make<GXAutoScrollingTextControl>();
    control->setFrame({0, 0, 200, 60});
    control->setTextWithAttributes(kLongText, style());
    ui().pushController(screenWith({control}));
    control->layoutIfNeeded();
    // Setting a text alone builds nothing; the child control appears at the first layout after
    // setDisplaysText(true).
    EXPECT_TRUE(control->subviews().empty());

    control->setDisplaysText(true);
    control->layoutIfNeeded();
    // Scrolling is off: a plain label, however long the text, faded in as the first one.
    ASSERT_NE(control->textControl(), nullptr);
    EXPECT_EQ(control->scrollingTextControl(), nullptr);
    auto* fadeIn = dynamic_cast<PFBasicAnimation*>(control->textControl()->animationForKey("opacity"));
    ASSERT_NE(fadeIn, nullptr);
    EXPECT_EQ(fadeIn->duration(), 0.25);
    EXPECT_NEAR(fadeIn->beginTime(), pf::graphicsNow(), 1e-6);
    // Backwards fill applies the fade's first value before its begin time as well. Without it a
    // delayed label would show at full opacity and then vanish to fade in.
    EXPECT_EQ(fadeIn->fillMode(), pf::FillMode::Backwards);

    // The switch to a marquee does not fade without cross-fading.
    control->setAutoScrollEnabled(true);
    control->layoutIfNeeded();
    ASSERT_NE(control->scrollingTextControl(), nullptr);
    EXPECT_EQ(control->textControl(), nullptr);
    EXPECT_TRUE(control->scrollingTextControl()->autoScrolls());
    EXPECT_EQ(control->scrollingTextControl()->animationForKey("opacity"), nullptr);
    double natural = control->scrollingTextControl()->pixelBounds().height;
    // The spare height is rounded down before it is halved, so half units are possible: a natural
    // height of 28.7 leaves 31.3, then 31, then an offset of 15.5. The frame keeps the full 60 and
    // is only shifted.
    EXPECT_EQ(control->scrollingTextControl()->frame(),
              pf::Rect(0, std::floor(60 - natural) * 0.5, 200, 60));

    // With cross-fading the switch back fades the new label in.
    control->setCrossfadeEnabled(true);
    // "Short" fits in 200, so the layout goes back to a label although auto-scrolling is still on.
    control->setTextWithAttributes("Short", style());
    control->layoutIfNeeded();
    ASSERT_NE(control->textControl(), nullptr);
    EXPECT_NE(control->textControl()->animationForKey("opacity"), nullptr);

    control->setDisplaysText(false);
    // No layout is run in between: turning the text off removes the child at once.
    EXPECT_TRUE(control->subviews().empty());
}

TEST_F(GXAutoScrollingScreen, ADelayedFadeBeginsLaterAndASkippedOneNotAtAll) {
    auto delayed = pf::make<GXAutoScrollingTextControl>();
    delayed->setFrame({0, 0, 200, 60});
    delayed->setAnimationUsesDelay(true);
    delayed->setTextWithAttributes("Short", style());
    delayed->setDisplaysText(true);
    auto quiet = pf::make<GXAutoScrollingTextControl>();
    quiet->setFrame({0, 0, 200, 60});
    quiet->setTextWithAttributes("Short", style());
    quiet->setDisplaysText(true);
    quiet->setNeedsLayoutWithoutAnimations();
    ui().pushController(screenWith({delayed, quiet}));
    ui().advance(0.5);
    // The push lays out `delayed` at a moment the test does not control. `fresh` is laid out by
    // hand right after the clock is read, so its begin time can be held to now + 0.3.
    double now = pf::graphicsNow();
    auto fresh = pf::make<GXAutoScrollingTextControl>();
    fresh->setFrame({0, 0, 200, 60});
    fresh->setAnimationUsesDelay(true);
    fresh->setTextWithAttributes("Short", style());
    fresh->setDisplaysText(true);
    delayed->superview()->addSubview(fresh);
    fresh->layoutIfNeeded();
    auto* fadeIn = dynamic_cast<PFBasicAnimation*>(fresh->textControl()->animationForKey("opacity"));
    ASSERT_NE(fadeIn, nullptr);
    EXPECT_NEAR(fadeIn->beginTime(), now + 0.3, 1e-6);

    ASSERT_NE(quiet->textControl(), nullptr);
    EXPECT_EQ(quiet->textControl()->animationForKey("opacity"), nullptr);
    // The request to skip covers one layout and is used up by it, so later changes may fade again.
    EXPECT_FALSE(quiet->skipsNextAnimations());
}
