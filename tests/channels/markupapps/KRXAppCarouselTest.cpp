/*
 * Checks the three carousel controllers made from markup: the plain one, coverflow and one-up.
 * Most movement tests follow one path: build a context for a step, ask the controller for the
 * items config, store that config on the context, then ask for an item to be placed and inspect
 * its layer and the returned animation. The fixture's document holds the elements that items point
 * back to, and its art server answers, counts or holds back picture requests. Lengths are points
 * on a 1920 x 1080 screen.
 */
#include "channels/markupapps/KRXAppControlConfigurationFactory.h"
#include "channels/markupapps/KRXAppEventDelegate.h"
#include "channels/markupapps/KRXCarouselControllers.h"
#include "channels/markupapps/KRXLockupConfiguration.h"
#include "media/images/GXImageProxy.h"
#include "channels/screens/KRXFeedShowcaseCarouselViewUIDelegate.h"
#include "media/images/GXImageManager.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/markupkit/LKElementClasses.h"
#include "platform/services/KRXNormalization.h"
#include "tests/channels/markupapps/KRXAppTemplateTestSupport.h"
#include "tests/support/ArtServer.h"
#include "tests/support/TestImages.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/widgets/KRXCarouselView.h"
#include "ui/widgets/KRXCarouselViewUIOpContext.h"
#include "ui/widgets/KRXCarouselViewUIOpTypeEventInfo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace {

using vtest::findElement;
using vtest::markupDocument;

constexpr int32_t kEvent = KRXCarouselViewUIOpTypeEvent;
constexpr int32_t kForward = KRXCarouselViewUIOpDirectionForward;
constexpr int32_t kBackward = KRXCarouselViewUIOpDirectionBackward;
constexpr int32_t kNone = KRXCarouselViewUIOpDirectionNone;

// A change of a carousel, chained behind one that moved for `previous` seconds when given.
pf::Ref<KRXCarouselViewUIOpContext> context(int32_t type, int32_t direction, double previous = -1,
                                            std::optional<uint32_t> skipCount = std::nullopt) {
    auto made = pf::make<KRXCarouselViewUIOpContext>();
    made->setType(type);
    made->setDirection(direction);
    // Leaving the count out is not the same as 0: without it the context has no type info at all,
    // and the config test has a case for each.
    if (skipCount) {
        auto info = pf::make<KRXCarouselViewUIOpTypeEventInfo>();
        info->setSkipCount(*skipCount);
        made->setTypeInfo(info);
    }
    // The default of -1 means that no change came before. A value of 0 would still chain the
    // context, behind a change that took no time.
    if (previous >= 0) {
        auto before = pf::make<KRXCarouselViewUIOpContext>();
        KRXCarouselViewItemsConfig config;
        config.animationDuration = previous;
        before->setItemsConfig(config);
        made->setPrecedingContext(before.get());
    }
    return made;
}

// Gives null for a missing animation as well as for one of another kind, so callers assert the
// result before reading it.
PFBasicAnimation* basic(const pf::Ref<pf::Animation>& animation) { return dynamic_cast<PFBasicAnimation*>(animation.get()); }

// m41 is the horizontal shift of the matrix; a value that holds no transform is read as the
// default transform instead of failing.
double translationX(const pf::Value& value) { return transformFromValue(value).value_or(pf::Transform3D()).m41; }

class KRXAppCarouselTest : public vtest::KRXAppTemplateTest {
protected:
    void SetUp() override {
        KRXAppTemplateTest::SetUp();
        art.serve("/wide.png", vtest::markedPNG(400, 225));
    }
    // A showcase of `count` items with pictures of 400 x 225 (and full-screen ones when asked).
    std::string showcase(int count, const std::string& mode = "showcase", bool fullscreen = true,
                         const std::string& attributes = "") {
        std::string items;
        for (int i = 0; i < count; ++i) {
            // The index runs through paths, labels and texts, so item 1 has /p1.png, /full1.png,
            // "Picture 1", "Title 1", T1 and D1, and a test can tell from any of them which item
            // it got.
            const std::string n = std::to_string(i);
            items += "<lockup><img src=\"" + art.url("/p" + n + ".png") + "\" width=\"400\" height=\"225\" accessibilityText=\"Picture " + n + "\"/>";
            if (fullscreen) items += "<fullscreenImg src=\"" + art.url("/full" + n + ".png") + "\"/>";
            items += "<title accessibilityText=\"Title " + n + "\">T" + n + "</title><description>D" + n + "</description></lockup>";
        }
        // The extra attributes are put straight behind the mode's closing quote, so the string has
        // to begin with a space, as in the transition cases.
        return "<showcaseTemplate mode=\"" + mode + "\"" + attributes + "><carousel>" + items + "</carousel></showcaseTemplate>";
    }
    template <typename T> pf::Ref<T> carouselFor(const std::string& body) { return controllerFor<T>(body, "carousel"); }
    // Starts a fetch through the same shared manager and address that an item's picture has,
    // without needing a carousel view to ask for it.
    void load(const std::string& path) {
        GXImageManager::generalPurposeManager()->loadImageFromURLImageIDHeaderFieldsWriteToCache(
            pf::URL::URLWithString(art.url(path)), std::nullopt, pf::Value(), true);
    }

    vtest::ArtServer art;
};

// The mode lists the allowed layouts in order. The first one is used when there is no controller
// to keep, but a controller of any listed layout stays, even if it is not the first.
TEST_F(KRXAppCarouselTest, FactoryKeepsAnAllowedLayoutAndReusesItsController) {
    document = markupDocument(showcase(2, "showcase oneup"));
    auto carousel = findElement(document, "carousel");
    auto first = control(carousel);
    ASSERT_TRUE(pf::dynamicCast<KRXCoverflowViewController>(first));  // the first allowed layout
    EXPECT_EQ(control(carousel, first), first);
    auto oneup = pf::make<KRXOneupViewController>();
    EXPECT_EQ(control(carousel, oneup), oneup);  // one-up is allowed here: it stays

    // Only coverflow allowed: the one-up controller gives way to a new coverflow one.
    document = markupDocument(showcase(2, "showcase"));
    EXPECT_TRUE(pf::dynamicCast<KRXCoverflowViewController>(control(findElement(document, "carousel"), oneup)));

    // Stack templates have plain carousels; elsewhere a carousel makes nothing.
    document = markupDocument("<stackTemplate><collectionList><carousel><lockup><title>A</title></lockup></carousel>"
                              "</collectionList></stackTemplate>");
    EXPECT_TRUE(pf::dynamicCast<KRXCarouselViewController>(control(findElement(document, "carousel"), first)));
    document = markupDocument("<listTemplate><list><section><carousel><lockup/></carousel></section></list></listTemplate>");
    EXPECT_FALSE(control(findElement(document, "carousel")));
}

TEST_F(KRXAppCarouselTest, ControllersStartAtTheirSizes) {
    auto plain = pf::make<KRXCarouselViewController>();
    auto coverflow = pf::make<KRXCoverflowViewController>();
    auto oneup = pf::make<KRXOneupViewController>();
    struct Case {
        const char* name;
        KRXCarouselView* carousel;
        double width, height;
    } cases[] = {{"coverflow", coverflow->carouselView().get(), 824, 557}, {"one-up", oneup->carouselView().get(), 1920, 1080}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(KRXNormToWidth(c.carousel->preferredWidth()), c.width, 1e-3);
        EXPECT_NEAR(KRXNormToHeight(c.carousel->preferredHeight()), c.height, 1e-3);
        // The controller is its own carousel's data source. One branch is cast to pf::Object
        // because the two controller types need a common type in the conditional; the dynamic cast
        // then crosses over to the data source interface.
        EXPECT_EQ(c.carousel->dataSource(), dynamic_cast<KRXCarouselViewDataSource*>(c.carousel == coverflow->carouselView().get()
                                                                                         ? static_cast<pf::Object*>(coverflow.get())
                                                                                         : oneup.get()));
        // A controller's view is the carousel view itself. For the coverflow case the first
        // comparison already settles it, otherwise the one-up controller's view has to match.
        EXPECT_EQ(c.carousel, coverflow->view().get() == c.carousel ? c.carousel : oneup->view().get());
    }
    // One-up starts in mode 2, the dissolve, before any markup is read.
    EXPECT_EQ(oneup->transitionMode(), 2u);
    // Unlike the data source above, the UI delegate of the plain carousel is an object that the
    // controller hands out.
    EXPECT_EQ(plain->carouselView()->uiDelegate(), plain->carouselUIDelegate());
    EXPECT_TRUE(plain->carouselView()->cyclesItems());
    EXPECT_TRUE(plain->carouselView()->autoAnimates());
}

// The label comes from the header's title unless the carousel has an accessibility text of its
// own, which then wins.
TEST_F(KRXAppCarouselTest, PlainCarouselTakesTheLockupHeightAndTheHeaderLabel) {
    struct Case {
        const char* carouselAttributes;
        std::string label;
    } cases[] = {{"", "Featured"}, {" accessibilityText=\"Own\"", "Own"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto plain = carouselFor<KRXCarouselViewController>(
            std::string("<stackTemplate><collectionList><carousel") + c.carouselAttributes +
            "><header><title>Featured</title></header><lockup><title>A</title></lockup><lockup><title>B</title></lockup>"
            "</carousel></collectionList></stackTemplate>");
        ASSERT_TRUE(plain);
        EXPECT_EQ(plain->items().size(), 2u);
        EXPECT_NEAR(KRXNormToWidth(plain->carouselView()->preferredWidth()), 770, 1e-3);
        // The expected height is not a fixed number but the bounding box height of the lockup
        // configuration for this carousel element, so the test follows changes to the lockup's
        // measures.
        auto lockup = KRXAppControlConfigurationFactory::sharedInstance()->lockupConfigurationForViewElement(
            findElement(document, "carousel"));
        ASSERT_TRUE(lockup);
        EXPECT_NEAR(KRXNormToHeight(plain->carouselView()->preferredHeight()), lockup->boundingBoxHeight(), 1e-2);
        EXPECT_EQ(plain->carouselView()->accessibilityLabel(), c.label);
        EXPECT_EQ(plain->numberOfItemsForCarouselView(*plain->carouselView()), 2u);
        auto item = plain->carouselViewItemAtIndex(*plain->carouselView(), 1);
        ASSERT_TRUE(item);
        // Item indices follow the order of the lockups from zero, so item 1 belongs to the second
        // lockup.
        EXPECT_EQ(item->object().objectValueAs<LKViewElement>(), findElement(document, "lockup", 1));
    }
}

TEST_F(KRXAppCarouselTest, CoverflowItemsConfigByDirectionAndChain) {
    auto coverflow = pf::make<KRXCoverflowViewController>();
    struct Case {
        const char* name;
        pf::Ref<KRXCarouselViewUIOpContext> context;
        // A step in either direction needs a fourth position; at rest there are three. The
        // location is the one focusable position, which is 2 going forward and 1 going backward or
        // at rest.
        uint32_t positions, location;
        // A plain event step takes 0.37 seconds. A chained one scales the duration before it: by
        // 0.85 when events were skipped, 0.37 * 0.85 = 0.3145, and by 1.15 otherwise, 0.3 * 1.15 =
        // 0.345. The result is kept between 0.25 and 0.37, so 0.37 * 1.15 = 0.4255 becomes 0.37
        // and 0.25 * 0.85 = 0.2125 becomes 0.25. The cases that are not events take no time.
        double duration;
    } cases[] = {
        {"forward", context(kEvent, kForward), 4, 2, 0.37},
        {"backward", context(kEvent, kBackward), 4, 1, 0.37},
        {"none", context(6, kNone), 3, 1, 0},
        {"automatic step", context(3, kForward), 4, 2, 0},
        {"chained with skips", context(kEvent, kForward, 0.37, 2), 4, 2, 0.3145},
        {"chained without skips", context(kEvent, kForward, 0.37, 0), 4, 2, 0.37},  // 1.15 x, clamped
        {"chained without event info", context(kEvent, kForward, 0.3), 4, 2, 0.345},
        {"short chain", context(kEvent, kBackward, 0.25, 1), 4, 1, 0.25},          // never below 0.25
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto config = coverflow->carouselViewItemsConfigForContext(*coverflow->carouselView(), *c.context);
        EXPECT_EQ(config.numberOfPositions, c.positions);
        EXPECT_EQ(config.rangeOfFocusablePositions, (KRXCarouselViewRange{c.location, 1}));
        EXPECT_NEAR(config.animationDuration, c.duration, 1e-9);
    }
}

TEST_F(KRXAppCarouselTest, CoverflowMatricesPlaceNeighboursAtThreeQuarters) {
    // The odd translation shows whether the argument is used: a known index must replace it
    // completely, an unknown one must hand it back untouched.
    const pf::Transform3D passed = pf::Transform3D::makeTranslation(5, 6, 7);
    struct Case {
        int64_t index;
        // Index 2 is the centre and its neighbours are 818 apart. A centre item 824 wide reaches
        // 412 to the side and a neighbour at three quarters reaches 309, which leaves 97 between
        // them.
        double scale, x;
    } cases[] = {{0, 0.75, -1636}, {1, 0.75, -818}, {2, 1, 0}, {3, 0.75, 818}, {4, 0.75, 1636}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        const pf::Transform3D m = KRXCoverflowViewController::_positionMatrixAtIndexTransform(c.index, passed);
        EXPECT_DOUBLE_EQ(m.m11, c.scale);
        EXPECT_DOUBLE_EQ(m.m22, c.scale);
        EXPECT_DOUBLE_EQ(m.m33, 1);
        EXPECT_NEAR(m.m41, c.x, 1e-9);
        EXPECT_EQ(m.m42, 0);
    }
    // Only indices 0 to 4 have a matrix, so 5 and -1 are the first values outside on either end.
    EXPECT_EQ(KRXCoverflowViewController::_positionMatrixAtIndexTransform(5, passed), passed);
    EXPECT_EQ(KRXCoverflowViewController::_positionMatrixAtIndexTransform(-1, passed), passed);
}

TEST_F(KRXAppCarouselTest, CoverflowItemsCarryTheirElementAndLabel) {
    auto coverflow = carouselFor<KRXCoverflowViewController>(showcase(3));
    ASSERT_TRUE(coverflow);
    EXPECT_EQ(coverflow->numberOfItemsForCarouselView(*coverflow->carouselView()), 3u);
    auto item = pf::dynamicCast<GXAsyncImageControl>(coverflow->carouselViewItemAtIndex(*coverflow->carouselView(), 1));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->object().objectValueAs<LKViewElement>(), findElement(document, "lockup", 1));
    EXPECT_TRUE(item->acceptsFocus());
    // The item's own event delegate has to lead back to the shared one, which is found through the
    // lookup and not compared directly.
    EXPECT_EQ(KRXAppEventDelegate::appEventDelegateWithEventDelegate(item->eventDelegate()), KRXAppEventDelegate::sharedInstance());
    const std::string label = item->accessibilityLabel();
    EXPECT_NE(label.find("Picture 1"), std::string::npos);
    EXPECT_NE(label.find("Title 1"), std::string::npos);
    // The label names the picture before the title, with a pause mark in it. The literal below is
    // escaped: the label holds single backslashes.
    EXPECT_LT(label.find("Picture 1"), label.find("Title 1"));
    EXPECT_NE(label.find("\\pause=100\\"), std::string::npos);
    // An index equal to the number of items gives null.
    EXPECT_FALSE(coverflow->carouselViewItemAtIndex(*coverflow->carouselView(), 3));
}

TEST_F(KRXAppCarouselTest, CoverflowMovesEachItemOneStep) {
    auto coverflow = carouselFor<KRXCoverflowViewController>(showcase(3));
    ASSERT_TRUE(coverflow);
    auto& carousel = *coverflow->carouselView();
    // The carousel is not part of a screen here, so it gets its bounds by hand; items are centred
    // in them, at 1920 / 2 = 960.
    carousel.setBounds(pf::Rect(0, 0, 1920, 557));
    auto item = coverflow->carouselViewItemAtIndex(carousel, 0);
    struct Case {
        const char* name;
        pf::Ref<KRXCarouselViewUIOpContext> context;
        // Positions are counted from the config's focusable location, which always maps to the
        // centre matrix 2. Forward, position 3 is 3 - 2 + 2 = matrix 3, or 818; backward, position
        // 1 is 1 - 1 + 2 = matrix 2, or 0; at rest, position 0 is 0 - 1 + 2 = matrix 1, or -818.
        uint32_t position;
        // An item starts one matrix further along in the direction it comes from: the right
        // neighbour of a forward step starts at 1636, and the centre item of a backward step at
        // -818.
        double toX, fromX;  // NAN: no animation
        bool linear;
    } cases[] = {
        {"forward to the right neighbour", context(kEvent, kForward), 3, 818, 1636, false},
        {"forward to the centre", context(kEvent, kForward), 2, 0, 818, false},
        {"backward to the centre", context(kEvent, kBackward), 1, 0, -818, false},
        {"chained", context(kEvent, kForward, 0.37, 1), 1, -818, 0, true},
        {"at rest", context(6, kNone), 0, -818, NAN, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The placing call is given no config of its own, so the context has to carry it first.
        c.context->setItemsConfig(coverflow->carouselViewItemsConfigForContext(carousel, *c.context));
        auto animation = coverflow->carouselViewSetPositionOfItemToPositionAtIndexContext(carousel, *item, c.position, *c.context);
        // The layer already has its final transform when the call returns; the animation only
        // shows the way there. One item can therefore serve all cases, as each sets the transform
        // afresh.
        EXPECT_NEAR(item->layer()->transform().m41, c.toX, 1e-3);
        // 400 x 225 fitted into 824 x 557, centred in the carousel.
        EXPECT_NEAR(item->bounds().size.width, 824, 1e-3);
        // 824 * 225 / 400 is 463.5, and the half point is dropped.
        EXPECT_NEAR(item->bounds().size.height, 463, 1e-3);
        EXPECT_NEAR(item->layer()->position().x, 960, 1);
        // NAN is unequal even to itself, so the marker has to be tested with isnan.
        if (std::isnan(c.fromX)) {
            EXPECT_FALSE(animation);
            continue;
        }
        auto* move = basic(animation);
        ASSERT_TRUE(move);
        EXPECT_EQ(move->keyPath(), "transform");
        EXPECT_NEAR(translationX(move->fromValue()), c.fromX, 1e-9);
        EXPECT_NEAR(translationX(move->toValue()), c.toX, 1e-9);
        // A chained step runs at an even speed, while single steps use another curve.
        EXPECT_EQ(move->timingFunction()->isEqual(*pf::TimingFunction::linear()), c.linear);
    }
}

TEST_F(KRXAppCarouselTest, OneupTransitionModes) {
    struct Case {
        const char* attributes;
        uint32_t mode;
        double duration;
        const char* keyPath;  // of the current item's animation, none when placed at once
        double from, to;
    } cases[] = {
        {"", 2, 0.5, "opacity", 0, 1},                        // mode 0 stands for dissolve
        {" transition=\"2\"", 2, 0.5, "opacity", 0, 1},
        {" transition=\"1\"", 1, 0, nullptr, 0, 0},
        {" transition=\"3\"", 3, 0.5, "transform", 1920, 0},  // pushed by a screen width
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        auto oneup = carouselFor<KRXOneupViewController>(showcase(3, "oneup", true, c.attributes));
        ASSERT_TRUE(oneup);
        // A showcase without a transition attribute reports 2 and not 0, so the default is already
        // resolved when the mode is read.
        EXPECT_EQ(oneup->transitionMode(), c.mode);
        auto& carousel = *oneup->carouselView();
        carousel.setBounds(pf::Rect(0, 0, 1920, 1080));
        auto move = context(kEvent, kForward);
        move->setItemsConfig(oneup->carouselViewItemsConfigForContext(carousel, *move));
        // One-up has three positions even while moving, with the shown item at 1; coverflow adds a
        // fourth for a step.
        EXPECT_EQ(move->itemsConfig().numberOfPositions, 3u);
        EXPECT_EQ(move->itemsConfig().rangeOfFocusablePositions, (KRXCarouselViewRange{1, 1}));
        // Mode 1 places the item at once: its duration is 0 and no animation comes back, which the
        // check on the missing key path relies on.
        EXPECT_DOUBLE_EQ(move->itemsConfig().animationDuration, c.duration);
        auto item = oneup->carouselViewItemAtIndex(carousel, 1);
        auto animation = oneup->carouselViewSetPositionOfItemToPositionAtIndexContext(carousel, *item, 1, *move);
        EXPECT_FALSE(item->isHidden());
        EXPECT_EQ(item->layer()->transform(), pf::Transform3D());
        // Only the dissolve is held to an opacity of 1; in the other modes the expected value is
        // the layer's own.
        EXPECT_DOUBLE_EQ(item->layer()->opacity(), c.mode == 2 ? 1 : item->layer()->opacity());
        if (!c.keyPath) {
            EXPECT_FALSE(animation);
            continue;
        }
        auto* basicMove = basic(animation);
        ASSERT_TRUE(basicMove);
        EXPECT_EQ(basicMove->keyPath(), c.keyPath);
        // The end values of an opacity animation are plain numbers, those of a push are whole
        // transforms, from which only the horizontal shift is compared.
        if (std::string(c.keyPath) == "opacity") {
            EXPECT_DOUBLE_EQ(basicMove->fromValue().doubleValue(), c.from);
            EXPECT_DOUBLE_EQ(basicMove->toValue().doubleValue(), c.to);
        } else {
            EXPECT_NEAR(translationX(basicMove->fromValue()), c.from, 1e-9);
            EXPECT_NEAR(translationX(basicMove->toValue()), c.to, 1e-9);
        }
        EXPECT_TRUE(basicMove->timingFunction()->isEqual(*pf::TimingFunction::easeOut()));
    }
}

TEST_F(KRXAppCarouselTest, OneupMatricesAndTheEnteringEdge) {
    // The scale here and the opacity of 0.5 below are values that no known index produces, so
    // getting them back proves that an index outside 0 to 2 returns its argument.
    const pf::Transform3D passed = pf::Transform3D::makeScale(2, 2, 1);
    struct Case {
        int64_t index;
        double opacity, x;
    } cases[] = {{0, 0, -1920}, {1, 1, 0}, {2, 0, 1920}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(KRXOneupViewController::_dissolvePositionMatrixAtIndexOpacity(c.index, 0.5), c.opacity);
        EXPECT_EQ(KRXOneupViewController::_pushPositionMatrixAtIndexTransform(c.index, passed).m41, c.x);
    }
    EXPECT_EQ(KRXOneupViewController::_dissolvePositionMatrixAtIndexOpacity(3, 0.5), 0.5);
    EXPECT_EQ(KRXOneupViewController::_pushPositionMatrixAtIndexTransform(-1, passed), passed);

    auto oneup = carouselFor<KRXOneupViewController>(showcase(3, "oneup"));
    ASSERT_TRUE(oneup);
    auto& carousel = *oneup->carouselView();
    carousel.setBounds(pf::Rect(0, 0, 1920, 1080));
    // Places an item away from the centre, in the default dissolve. It must be hidden and stand a
    // full screen width to the side, position 0 at -1920 and position 2 at 1920, as in the push
    // matrices.
    struct Edge {
        int32_t direction;
        uint32_t position;
    } edges[] = {{kForward, 2}, {kBackward, 0}, {kNone, 0}};
    for (const auto& e : edges) {
        SCOPED_TRACE(e.direction);
        auto move = context(kEvent, e.direction);
        move->setItemsConfig(oneup->carouselViewItemsConfigForContext(carousel, *move));
        auto item = oneup->carouselViewItemAtIndex(carousel, 0);
        auto animation = oneup->carouselViewSetPositionOfItemToPositionAtIndexContext(carousel, *item, e.position, *move);
        EXPECT_TRUE(item->isHidden());
        EXPECT_EQ(item->layer()->transform().m41, e.position == 0 ? -1920 : 1920);
        auto* hold = basic(animation);
        ASSERT_TRUE(hold);
        // An animation is returned even though the item does not move; its two ends are the same.
        EXPECT_EQ(hold->fromValue(), hold->toValue());  // waits in place
    }
}

TEST_F(KRXAppCarouselTest, OneupItemsShowTheFullScreenPictureOrTheNormalOne) {
    art.serve("/full0.png", vtest::markedPNG(160, 90));
    art.serve("/p0.png", vtest::markedPNG(40, 40));
    struct Case {
        bool fullscreen;
        const char* path;
    } cases[] = {{true, "/full0.png"}, {false, "/p0.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Without the full-screen element the item falls back to the lockup's normal picture, so
        // one item and two paths cover both choices.
        auto oneup = carouselFor<KRXOneupViewController>(showcase(1, "oneup", c.fullscreen));
        ASSERT_TRUE(oneup);
        auto item = pf::dynamicCast<GXAsyncImageControl>(oneup->carouselViewItemAtIndex(*oneup->carouselView(), 0));
        ASSERT_TRUE(item);
        // The label is the normal picture's text even when the full-screen one is shown, since
        // that element has no text in the markup. The title is left out, unlike in coverflow.
        EXPECT_EQ(item->accessibilityLabel(), "Picture 0");
        EXPECT_TRUE(item->acceptsFocus());
        ASSERT_TRUE(item->imageProxy());
        // Asking the proxy for the image is what starts the fetch; the request reaches the server
        // some time later, so the count is waited for.
        item->imageProxy()->imageForImageSize(GXImageSizeLarge);
        ASSERT_TRUE(spinUntil([&] { return art.requestsFor(c.path) == 1; }));
    }
}

TEST_F(KRXAppCarouselTest, OnlyItemsOtherThanTheSelectedDropTheirPendingWrite) {
    // The answers are held back so that both fetches stay pending; a finished one would leave the
    // job count and the test could not tell a dropped job from a completed one.
    art.hold("/full0.png");
    art.hold("/full1.png");
    auto oneup = carouselFor<KRXOneupViewController>(showcase(2, "oneup"));
    ASSERT_TRUE(oneup);
    // The test depends on item 0 being selected, as that is the picture whose fetch has to
    // survive.
    ASSERT_EQ(oneup->carouselView()->selectedIndex(), 0);
    auto manager = GXImageManager::generalPurposeManager();
    load("/full0.png");
    load("/full1.png");
    // Both requests must have arrived before the jobs are counted and removed, or the later
    // request counts could not be compared.
    ASSERT_TRUE(spinUntil([&] { return art.requestsFor("/full0.png") == 1 && art.requestsFor("/full1.png") == 1; }));
    ASSERT_EQ(manager->loadJobCount(), 2u);

    oneup->_disposeImageForItem(findElement(document, "lockup", 0));  // the selected one: kept
    oneup->_disposeImageForItem(findElement(document, "lockup", 1));
    // Removals run in order; once the second picture can be fetched again both have run.
    ASSERT_TRUE(spinUntil([&] {
        // While the old job is pending, another load of the same picture sends no new request. A
        // second request therefore shows that the job was removed, and loading is repeated until
        // that happens.
        load("/full1.png");
        return art.requestsFor("/full1.png") == 2;
    }));
    EXPECT_EQ(manager->loadJobCount(), 2u);  // the selected picture's fetch and the new one
    // A single request for the selected picture shows that its first fetch was neither dropped nor
    // started again.
    EXPECT_EQ(art.requestsFor("/full0.png"), 1u);
}

}  // namespace
