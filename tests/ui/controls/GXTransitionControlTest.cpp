#include "ui/controls/GXCrossfadeTransitionControl.h"
#include "ui/controls/GXFadeThroughBlackTransitionControl.h"
#include "ui/controls/GXZoomTransitionControl.h"

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/GraphicsClock.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/KeyframeAnimation.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/TimingFunction.h"
#include "tests/support/ui/UIHarnessTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// A content of a fixed size, as dialogs are.
class Box final : public GXControl {
public:
    Box() { setBackgroundColor(PFColor::colorWithRGBA(1, 0, 0, 1)); }
    pf::Size sizeThatFits(pf::Size) const override { return {205, 101}; }

private:
    ~Box() override = default;
};

// Counts the completion notifications one wrapper posts.
struct Completions {
    explicit Completions(GXControl* wrapper) {
        auto center = pf::NotificationCenter::defaultCenter();
        for (const char* name : {kGXTransitionInCompleted, kGXTransitionOutCompleted})
            tokens.push_back(center->addObserverForNameObjectQueueUsingBlock(
                name, wrapper, nullptr, [this](pf::Notification* n) { posted.push_back(n->name()); }));
    }
    ~Completions() {
        for (auto& token : tokens) pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    }
    std::vector<std::string> posted;
    std::vector<pf::Ref<pf::Object>> tokens;
};

template <typename T> pf::Ref<T> liveWrapper(pf::Ref<GXControl> content) {
    auto wrapper = T::control();
    wrapper->setFrame({0, 0, 1280, 720});
    wrapper->controlWasActivated();
    wrapper->setContent(content);
    wrapper->layoutSubcontrols();
    return wrapper;
}

double presentedOpacity(const GXControl& control) {
    return control.layer()->presentationState(pf::graphicsNow()).opacity;
}

bool hasChild(const GXControl& parent, const GXControl* child) {
    for (const auto& c : parent.subviews())
        if (c.get() == child) return true;
    return false;
}

class TransitionTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override { ui(); }
};

}  // namespace

TEST_F(TransitionTest, TheCrossFadeRunsShroudKeyframesAndDropsTheContentWhenOut) {
    auto content = pf::make<Box>();
    auto fade = liveWrapper<GXCrossfadeTransitionControl>(content);
    Completions done(fade.get());
    fade->setTransitionedIn(true);
    auto* in = dynamic_cast<pf::KeyframeAnimation*>(content->animationForKey(kGXShroudTransitionKey));
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->keyPath(), "opacity");
    EXPECT_EQ(in->values(), pf::Value::array({0.0, 1.0}));
    EXPECT_DOUBLE_EQ(in->duration(), 0.4);
    EXPECT_TRUE(in->timingFunction()->isEqual(*pf::TimingFunction::easeIn()));
    EXPECT_TRUE(hasChild(*fade, content.get()));
    ui().advance(0.5);
    EXPECT_EQ(done.posted, std::vector<std::string>{kGXTransitionInCompleted});

    fade->setTransitionedIn(false);
    auto* out = dynamic_cast<pf::KeyframeAnimation*>(content->animationForKey(kGXShroudTransitionKey));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->values(), pf::Value::array({1.0, 0.0}));
    EXPECT_TRUE(out->timingFunction()->isEqual(*pf::TimingFunction::easeOut()));
    EXPECT_TRUE(hasChild(*fade, content.get()));
    ui().advance(0.5);
    EXPECT_FALSE(hasChild(*fade, content.get()));
    EXPECT_EQ(done.posted.back(), kGXTransitionOutCompleted);
}

TEST_F(TransitionTest, FadeThroughBlackSwapsTheContentWhileTheScreenIsBlack) {
    auto content = pf::make<Box>();
    auto fade = liveWrapper<GXFadeThroughBlackTransitionControl>(content);
    Completions done(fade.get());
    fade->setTransitionedIn(true);
    ASSERT_NE(fade->shroud(), nullptr);
    auto* shroud = dynamic_cast<pf::KeyframeAnimation*>(fade->shroud()->animationForKey(kGXShroudTransitionKey));
    ASSERT_NE(shroud, nullptr);
    EXPECT_EQ(shroud->values(), pf::Value::array({0.0, 1.0, 0.0}));
    EXPECT_EQ(shroud->calculationMode(), pf::KeyframeAnimation::kCalculationLinear);
    EXPECT_DOUBLE_EQ(shroud->duration(), 0.4);
    auto* swap = dynamic_cast<pf::KeyframeAnimation*>(content->animationForKey(kGXShroudTransitionKey));
    ASSERT_NE(swap, nullptr);
    EXPECT_EQ(swap->values(), pf::Value::array({0.0, 0.0, 1.0, 1.0}));
    EXPECT_EQ(swap->calculationMode(), pf::KeyframeAnimation::kCalculationDiscrete);
    // The shroud is above the content.
    ASSERT_EQ(fade->subviews().size(), 2u);
    EXPECT_EQ(fade->subviews()[0].get(), content.get());

    ui().advance(0.19);
    EXPECT_DOUBLE_EQ(presentedOpacity(*content), 0);
    EXPECT_NEAR(presentedOpacity(*fade->shroud()), 0.95, 1e-6);
    ui().advance(0.02);
    EXPECT_DOUBLE_EQ(presentedOpacity(*content), 1);
    ui().advance(0.3);
    EXPECT_EQ(fade->shroud(), nullptr);
    EXPECT_EQ(done.posted, std::vector<std::string>{kGXTransitionInCompleted});

    fade->setTransitionedIn(false);
    ui().advance(0.5);
    EXPECT_FALSE(hasChild(*fade, content.get()));
    EXPECT_EQ(fade->shroud(), nullptr);
    EXPECT_EQ(done.posted.back(), kGXTransitionOutCompleted);
}

TEST_F(TransitionTest, ZoomingInComesFromBehindTheViewerOverADarkeningBackground) {
    auto content = pf::make<Box>();
    auto zoom = liveWrapper<GXZoomTransitionControl>(content);
    Completions done(zoom.get());
    EXPECT_EQ(content->frame(), (pf::Rect{538, 310, 205, 101}));
    zoom->setTransitionedIn(true);
    auto* transform = dynamic_cast<PFBasicAnimation*>(zoom->layer()->animationForKey("sublayerTransform"));
    ASSERT_NE(transform, nullptr);
    EXPECT_DOUBLE_EQ(transform->duration(), 0.33);
    EXPECT_TRUE(transform->timingFunction()->isEqual(*pf::TimingFunction::easeIn()));
    auto far = pf::transformFromValue(transform->fromValue());
    ASSERT_TRUE(far);
    EXPECT_NEAR(far->m34, -1.0 / 1000, 1e-9);
    EXPECT_NEAR(far->m43, 600, 1e-9);
    EXPECT_EQ(pf::transformFromValue(transform->toValue()), pf::Transform3D::identity());
    auto* background = dynamic_cast<PFBasicAnimation*>(zoom->layer()->animationForKey("backgroundColor"));
    ASSERT_NE(background, nullptr);
    EXPECT_DOUBLE_EQ(background->fromValue().objectValueAs<PFColor>()->alpha(), 0);
    EXPECT_DOUBLE_EQ(background->toValue().objectValueAs<PFColor>()->alpha(), 0.8);
    EXPECT_DOUBLE_EQ(zoom->layer()->backgroundColor()->alpha(), 0.8);
    EXPECT_NE(content->animationForKey("opacity"), nullptr);

    ui().advance(0.4);
    EXPECT_EQ(done.posted, std::vector<std::string>{kGXTransitionInCompleted});
    EXPECT_TRUE(zoom->layer()->sublayerTransform().isIdentity());
}

TEST_F(TransitionTest, APrerenderedZoomAnimatesASnapshotTenPercentLarger) {
    auto content = pf::make<Box>();
    auto zoom = GXZoomTransitionControl::control();
    zoom->setFrame({0, 0, 1280, 720});
    zoom->setPrerenderAnimation(true);
    zoom->controlWasActivated();
    zoom->setContent(content);
    zoom->layoutSubcontrols();
    Completions done(zoom.get());
    zoom->setTransitionedIn(true);
    GXControl* snapshot = zoom->prerender();
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(snapshot->bounds().size, (pf::Size{226, 112}));
    EXPECT_EQ(snapshot->center(), content->center());
    ASSERT_NE(snapshot->layer()->contents(), nullptr);
    EXPECT_EQ(snapshot->layer()->contents()->width(), 226);
    // Only the snapshot moves: the content waits outside the tree.
    EXPECT_FALSE(hasChild(*zoom, content.get()));
    EXPECT_NE(snapshot->animationForKey("opacity"), nullptr);
    ui().advance(0.4);
    EXPECT_EQ(zoom->prerender(), nullptr);
    EXPECT_TRUE(hasChild(*zoom, content.get()));
    EXPECT_EQ(done.posted, std::vector<std::string>{kGXTransitionInCompleted});

    // Zooming out puts the content back once the snapshot has gone, unlike the cross-fade.
    zoom->setTransitionedIn(false);
    EXPECT_FALSE(hasChild(*zoom, content.get()));
    ui().advance(0.4);
    EXPECT_TRUE(hasChild(*zoom, content.get()));
    EXPECT_DOUBLE_EQ(content->alpha(), 0);
    EXPECT_EQ(done.posted.back(), kGXTransitionOutCompleted);
}

TEST_F(TransitionTest, ALiveZoomKeepsItsContentFadedOut) {
    auto content = pf::make<Box>();
    auto zoom = liveWrapper<GXZoomTransitionControl>(content);
    Completions done(zoom.get());
    zoom->setTransitionedIn(true);
    ui().advance(0.4);
    zoom->setTransitionedIn(false);
    EXPECT_EQ(zoom->prerender(), nullptr);
    // Setting the end state does not cut the animation short.
    ui().advance(0.3);
    EXPECT_EQ(done.posted, std::vector<std::string>{kGXTransitionInCompleted});
    EXPECT_GT(presentedOpacity(*content), 0);
    auto* fade = dynamic_cast<PFBasicAnimation*>(content->animationForKey("opacity"));
    ASSERT_NE(fade, nullptr);
    EXPECT_DOUBLE_EQ(fade->duration(), 0.33);
    ui().advance(0.1);
    EXPECT_TRUE(hasChild(*zoom, content.get()));
    EXPECT_DOUBLE_EQ(content->alpha(), 0);
    EXPECT_FALSE(zoom->layer()->sublayerTransform().isIdentity());
}

TEST_F(TransitionTest, TurningBackMidwayPostsOnlyTheLaterCompletion) {
    using Make = std::function<pf::Ref<GXTransitionControl>(pf::Ref<GXControl>)>;
    const std::pair<const char*, Make> cases[] = {
        {"crossfade", [](pf::Ref<GXControl> c) { return pf::Ref<GXTransitionControl>(liveWrapper<GXCrossfadeTransitionControl>(c)); }},
        {"black", [](pf::Ref<GXControl> c) { return pf::Ref<GXTransitionControl>(liveWrapper<GXFadeThroughBlackTransitionControl>(c)); }},
        {"zoom", [](pf::Ref<GXControl> c) { return pf::Ref<GXTransitionControl>(liveWrapper<GXZoomTransitionControl>(c)); }},
    };
    for (const auto& [name, make] : cases) {
        auto wrapper = make(pf::make<Box>());
        Completions done(wrapper.get());
        wrapper->setTransitionedIn(true);
        ui().advance(0.1);
        wrapper->setTransitionedIn(false);
        ui().advance(1);
        EXPECT_EQ(done.posted, std::vector<std::string>{kGXTransitionOutCompleted}) << name;
    }
}

TEST_F(TransitionTest, AnInactiveWrapperEndsAtOnce) {
    // Setting the content of an inactive zoom or fade through black runs the out-path at once;
    // a cross-fade waits for the first change.
    using Make = std::function<pf::Ref<GXTransitionControl>()>;
    const std::tuple<const char*, Make, bool> cases[] = {
        {"crossfade", [] { return pf::Ref<GXTransitionControl>(GXCrossfadeTransitionControl::control()); }, false},
        {"black", [] { return pf::Ref<GXTransitionControl>(GXFadeThroughBlackTransitionControl::control()); }, true},
        {"zoom", [] { return pf::Ref<GXTransitionControl>(GXZoomTransitionControl::control()); }, true},
    };
    for (const auto& [name, make, outOnContent] : cases) {
        auto wrapper = make();
        auto content = pf::make<Box>();
        Completions done(wrapper.get());
        wrapper->setContent(content);
        EXPECT_EQ(done.posted.size(), outOnContent ? 1u : 0u) << name;
        if (outOnContent) {
            EXPECT_DOUBLE_EQ(content->alpha(), 0) << name;
        }
        wrapper->setTransitionedIn(true);
        EXPECT_EQ(done.posted.back(), kGXTransitionInCompleted) << name;
        EXPECT_DOUBLE_EQ(content->alpha(), 1) << name;
        wrapper->setTransitionedIn(false);
        EXPECT_EQ(done.posted.back(), kGXTransitionOutCompleted) << name;
        EXPECT_EQ(content->animationForKey(kGXShroudTransitionKey), nullptr) << name;
    }
}

class TransitionTest1080 : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        useSize(1920, 1080);
        ui();
    }
};

TEST_F(TransitionTest1080, TheFarTransformFollowsTheScreenWidth) {
    auto zoom = liveWrapper<GXZoomTransitionControl>(pf::make<Box>());
    zoom->setTransitionedIn(true);
    auto* transform = dynamic_cast<PFBasicAnimation*>(zoom->layer()->animationForKey("sublayerTransform"));
    ASSERT_NE(transform, nullptr);
    EXPECT_NEAR(pf::transformFromValue(transform->fromValue())->m34, -1.0 / 1500, 1e-9);
}
