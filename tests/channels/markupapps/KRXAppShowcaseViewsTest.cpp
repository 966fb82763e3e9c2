#include "channels/markupapps/KRXCarouselControllers.h"
#include "channels/markupapps/KRXShowcaseTemplateViews.h"
#include "channels/markupapps/KRXShowcaseViews.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/KeyframeAnimation.h"
#include "platform/graphics/PFLayer.h"
#include "platform/services/KRXNormalization.h"
#include "tests/channels/markupapps/KRXAppTemplateTestSupport.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/widgets/KRXCarouselView.h"

#include <gtest/gtest.h>

namespace {

using vtest::findElement;
using vtest::markupDocument;

pf::Ref<pf::AttributedString> text(const std::string& string, const pf::Value& attributes) {
    return string.empty() ? nullptr : pf::AttributedString::withString(string, attributes);
}

pf::Ref<KRXShowcaseDescriptionView> description(const std::string& title, const std::string& body, int32_t lines = 0) {
    auto view = pf::make<KRXShowcaseDescriptionView>();
    view->setTitle(text(title, KRXShowcaseDescriptionView::defaultTitleAttributes()));
    view->setDescriptionStr(text(body, KRXShowcaseDescriptionView::defaultDescriptionAttributes()));
    view->setMaxDescriptionLines(lines);
    return view;
}

void expectFrame(const GXControl* control, double x, double y, double w, double h) {
    ASSERT_TRUE(control);
    const pf::Rect frame = control->frame();
    EXPECT_NEAR(frame.origin.x, x, 0.01);
    EXPECT_NEAR(frame.origin.y, y, 0.01);
    EXPECT_NEAR(frame.size.width, w, 0.01);
    EXPECT_NEAR(frame.size.height, h, 0.01);
}

std::vector<double> numbers(const pf::Value& values) {
    std::vector<double> list;
    for (size_t i = 0; i < values.count(); ++i) list.push_back(values[i].doubleValue());
    return list;
}

pf::KeyframeAnimation* keyframes(GXControl* control, const char* key) {
    return control ? dynamic_cast<pf::KeyframeAnimation*>(control->animationForKey(key)) : nullptr;
}

const std::string kLongText(600, 'w');

class KRXAppShowcaseViewsTest : public vtest::KRXAppTemplateTest {
protected:
    std::string showcase(int count) {
        std::string items;
        for (int i = 0; i < count; ++i)
            items += "<lockup><img src=\"resource://none\" width=\"400\" height=\"225\"/><title>T</title></lockup>";
        return "<showcaseTemplate mode=\"showcase oneup\"><carousel>" + items + "</carousel></showcaseTemplate>";
    }
};

TEST_F(KRXAppShowcaseViewsTest, CoverflowLaysOutCarouselBannerAndDescription) {
    auto coverflow = pf::make<KRXCoverflowViewController>();
    auto view = pf::make<KRXShowcaseTemplateCoverflowView>();
    view->setCarouselView(coverflow->carouselView());
    auto background = GXImageControl::imageControl();
    view->setBackgroundImageView(background);
    auto header = description("Banner", kLongText);  // taller than the room left above the carousel
    view->setHeaderView(header);
    view->setDescriptionView(description("Title", "Text"));
    view->setFrame(pf::Rect(0, 0, 1920, 1080));
    view->layoutSubcontrols();
    expectFrame(view->carouselView(), 0, 336, 1920, 557);
    expectFrame(background.get(), 0, 0, 1920, 1080);
    EXPECT_EQ(view->subviews().front().get(), background.get());  // always the rearmost
    const pf::Rect banner = header->frame();
    EXPECT_NEAR(banner.origin.x, 96, 0.01);
    EXPECT_NEAR(banner.origin.y, 921, 0.01);
    EXPECT_NEAR(banner.size.width, 1728, 0.01);
    EXPECT_LE(banner.size.height, 105.01);
    expectFrame(view->descriptionView(), 548, 54, 824, 257);
    // The carousel leaves cycling, advancing and swiping to the modes.
    EXPECT_FALSE(view->carouselView()->cyclesItems());
    EXPECT_FALSE(view->carouselView()->autoAnimates());
    EXPECT_FALSE(view->carouselView()->swipeControlsCursor());
}

TEST_F(KRXAppShowcaseViewsTest, OneupOverlayIsCentredAtItsOwnWidth) {
    auto oneup = pf::make<KRXOneupViewController>();
    auto view = pf::make<KRXShowcaseTemplateOneupView>();
    view->setCarouselView(oneup->carouselView());
    auto overlay = description("Title", "Text");
    overlay->setPreferredWidth(float(KRXNormFromWidth(1000, kKRXReferenceResolution1080)));
    overlay->setPreferredMinHeight(float(KRXNormFromHeight(186, kKRXReferenceResolution1080)));
    view->setDescriptionOverlayViewWithDuration(overlay, 8);
    view->setFrame(pf::Rect(0, 0, 1920, 1080));
    view->layoutSubcontrols();
    expectFrame(view->carouselView(), 0, 0, 1920, 1080);
    expectFrame(overlay.get(), 460, 0, 1000, 186);
}

TEST_F(KRXAppShowcaseViewsTest, DescriptionGapAndLineBound) {
    const double line = description("", "x")->descriptionView()->sizeThatFits(pf::Size()).height;
    const double titleLine = description("x", "")->titleView()->sizeThatFits(pf::Size()).height;
    ASSERT_GT(line, 0);
    struct Case {
        const char* name;
        std::string title, body;
        int32_t lines;
        double gap;
        bool bounded;  // to `lines` description lines
    } cases[] = {
        {"title and text", "Title", "Text", 0, 26, false},
        {"title only", "Title", "", 0, 0, false},
        {"text only", "", "Text", 0, 0, false},
        {"three lines", "Title", kLongText, 3, 26, true},
        {"no bound", "Title", kLongText, 0, 26, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = description(c.title, c.body, c.lines);
        const pf::Size fitted = view->sizeThatFits(pf::Size(400, 0));
        view->setFrame(pf::Rect(0, 0, 400, fitted.height));
        view->layoutSubcontrols();
        const pf::Rect title = view->titleView()->frame();
        const pf::Rect body = view->descriptionView()->frame();
        EXPECT_NEAR(title.origin.y + title.size.height, fitted.height, 0.01);  // at the top
        EXPECT_NEAR(title.origin.y - (body.origin.y + body.size.height), c.gap, 0.01);
        EXPECT_EQ(view->dividerView()->isHidden(), c.gap == 0);
        if (c.bounded) {
            EXPECT_LE(body.size.height, 3 * line + 0.01);
            EXPECT_NEAR(body.size.height, view->descriptionView()->sizeThatFits(pf::Size(400, 3 * line)).height, 0.01);
        } else if (c.body == kLongText) {
            EXPECT_GT(body.size.height, 3 * line);
        }
        if (c.title.empty()) {
            EXPECT_NEAR(fitted.height, body.size.height, 0.01);
        }
        (void)titleLine;
    }
    // An offered height below what it needs caps it; the preferred width narrows it.
    auto capped = description("Title", kLongText);
    capped->setPreferredWidth(float(KRXNormFromWidth(300, kKRXReferenceResolutionScreen)));
    const pf::Size small = capped->sizeThatFits(pf::Size(800, 50));
    EXPECT_NEAR(small.height, 50, 0.01);
    EXPECT_NEAR(small.width, 300, 0.01);
}

TEST_F(KRXAppShowcaseViewsTest, LockupScalesItsPictureDownAndHangsTheDescriptionBelow) {
    auto lockup = pf::make<KRXShowcaseView>();
    auto image = pf::make<GXAsyncImageControl>();
    image->setPreferredImageSize(KRXNormFromSize(pf::Size(400, 225), kKRXReferenceResolutionScreen));
    lockup->setImageView(image);
    auto text = description("Title", "Text");
    lockup->setDescriptionView(text);
    const double dh = text->sizeThatFits(pf::Size(300, 0)).height;
    const pf::Size fitted = lockup->sizeThatFits(pf::Size(300, 1000));
    EXPECT_NEAR(fitted.width, 300, 0.01);
    EXPECT_NEAR(fitted.height, 168 + dh + 24, 0.01);
    lockup->setFrame(pf::Rect(0, 0, 300, fitted.height));
    lockup->layoutSubcontrols();
    expectFrame(image.get(), 0, fitted.height - 168, 300, 168);
    EXPECT_NEAR(text->frame().origin.y + text->frame().size.height + 24, fitted.height - 168, 0.01);
    // Wide enough: the picture keeps its size.
    EXPECT_NEAR(lockup->sizeThatFits(pf::Size(800, 1000)).width, 400, 0.01);
}

TEST_F(KRXAppShowcaseViewsTest, OverlaysShowForAWhileAndFade) {
    auto view = pf::make<KRXShowcaseTemplateOneupView>();
    view->setCarouselView(pf::make<KRXOneupViewController>()->carouselView());
    auto caption = description("Title", "Text");
    // Off screen: added without animation, played already faded in once shown.
    view->setDescriptionOverlayViewWithDuration(caption, 0);
    EXPECT_FLOAT_EQ(view->descriptionOverlayDuration(), 15);
    EXPECT_EQ(caption->superview(), view.get());
    EXPECT_FALSE(keyframes(caption.get(), "FadeAnimation"));
    show(view);
    auto* fade = keyframes(caption.get(), "FadeAnimation");
    ASSERT_TRUE(fade);
    EXPECT_DOUBLE_EQ(fade->duration(), 15.25);
    EXPECT_EQ(fade->keyTimes(), (std::vector<double>{0, 0, 15 / 15.25, 1}));
    EXPECT_EQ(numbers(fade->values()), (std::vector<double>{0, 1, 1, 0}));

    // The same overlay again changes nothing; a new one fades in and the old one out.
    view->setDescriptionOverlayViewWithDuration(caption, 8);
    EXPECT_FLOAT_EQ(view->descriptionOverlayDuration(), 15);
    auto hint = description("Hint", "");
    view->setDescriptionOverlayViewWithDuration(hint, 8);
    auto* out = keyframes(caption.get(), "FadeAnimation");
    ASSERT_TRUE(out);
    EXPECT_DOUBLE_EQ(out->duration(), 0.25);
    auto* in = keyframes(hint.get(), "FadeAnimation");
    ASSERT_TRUE(in);
    EXPECT_DOUBLE_EQ(in->duration(), 8.5);
    EXPECT_EQ(view->descriptionOverlayView(), hint.get());
    ui().advance(1);
    EXPECT_FALSE(caption->superview());  // removed once faded out
    ui().advance(8);
    EXPECT_FALSE(hint->superview());
}

TEST_F(KRXAppShowcaseViewsTest, TransitionWithoutItemsOrDurationOnlyDissolves) {
    struct Case {
        int items;
        double duration;
    } cases[] = {{0, 0.5}, {3, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.items);
        document = markupDocument(showcase(c.items));
        auto controller = pf::make<KRXShowcaseTransitioningController>(c.duration);
        controller->updateWithViewElement(findElement(document, "carousel"));
        auto from = pf::make<KRXShowcaseTemplateCoverflowView>();
        from->setCarouselView(pf::make<KRXCoverflowViewController>()->carouselView());
        auto to = pf::make<KRXShowcaseTemplateOneupView>();
        to->setCarouselView(pf::make<KRXOneupViewController>()->carouselView());
        auto parent = pf::make<GXControl>();
        parent->addSubview(from);
        int done = 0;
        controller->transitionFromViewToViewCompletion(*from, *to, [&] { ++done; });
        EXPECT_TRUE(controller->isInTransition());
        EXPECT_EQ(to->superview(), parent.get());
        EXPECT_FALSE(from->superview());
        auto* dissolve = parent->animationForKey("transition");
        ASSERT_TRUE(dissolve);
        EXPECT_DOUBLE_EQ(dissolve->duration(), 0.25);
        show(parent);
        EXPECT_EQ(done, 1);
        EXPECT_FALSE(controller->isInTransition());
        ui().stack()._removeAllControllersForTesting();
    }
}

TEST_F(KRXAppShowcaseViewsTest, CoverflowToOneupMovesItemsAndFadesTheCoverflowParts) {
    EXPECT_EQ(KRXShowcaseTransitioningController::_carouselSublayerTransformForView(
                  pf::make<KRXShowcaseTemplateCoverflowView>().get()),
              pf::Transform3D::makeTranslation(0, 74.5, 0));
    EXPECT_TRUE(KRXShowcaseTransitioningController::_carouselSublayerTransformForView(
                    pf::make<KRXShowcaseTemplateOneupView>().get()).isIdentity());

    document = markupDocument(showcase(3));
    auto carousel = findElement(document, "carousel");
    auto coverflowController = pf::make<KRXCoverflowViewController>();
    coverflowController->updateWithViewElement(carousel);
    auto oneupController = pf::make<KRXOneupViewController>();
    oneupController->updateWithViewElementTransitionMode(carousel, 0);
    auto from = pf::make<KRXShowcaseTemplateCoverflowView>();
    from->setCarouselView(coverflowController->carouselView());
    from->setBackgroundImageView(GXImageControl::imageControl());
    from->setHeaderView(description("Banner", ""));
    from->setDescriptionView(description("Title", "Text"));
    auto to = pf::make<KRXShowcaseTemplateOneupView>();
    to->setCarouselView(oneupController->carouselView());
    auto parent = pf::make<GXControl>();
    from->setFrame(pf::Rect(0, 0, 1920, 1080));
    parent->addSubview(from);
    show(parent);
    coverflowController->carouselView()->setSelectedIndex(1);
    ui().runUntilIdle();

    auto controller = pf::make<KRXShowcaseTransitioningController>();
    controller->updateWithViewElement(carousel);
    int done = 0;
    controller->transitionFromViewToViewCompletion(*from, *to, [&] { ++done; });
    EXPECT_EQ(to->carouselView()->selectedIndex(), 1);
    auto* moving = controller->transitioningView();
    ASSERT_TRUE(moving);
    EXPECT_EQ(moving->coverflowView(), from.get());
    EXPECT_TRUE(from->carouselView()->isHidden());
    ui().runUntilIdle();

    struct Fade {
        GXControl* control;
        std::vector<double> times, values;
    } fades[] = {
        {from->headerView(), {0, 0.5, 1}, {1, 0, 0}},
        {from->descriptionView(), {0, 0.5, 1}, {1, 0, 0}},
        {from->backgroundImageView(), {0, 0.5, 1}, {1, 1, 0}},
    };
    for (const auto& f : fades) {
        auto* fade = keyframes(f.control, "CarouselDisplacement");
        ASSERT_TRUE(fade);
        EXPECT_DOUBLE_EQ(fade->duration(), 0.5);
        EXPECT_EQ(fade->keyTimes(), f.times);
        EXPECT_EQ(numbers(fade->values()), f.values);
        EXPECT_EQ(f.control->alpha(), 0);
    }
    EXPECT_TRUE(moving->carouselView()->animationForKey("CarouselDisplacement"));
    EXPECT_TRUE(moving->carouselView()->layer()->sublayerTransform().isIdentity());

    const auto& items = moving->carouselView()->_presentedItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_NEAR(items[0]->layer()->transform().m41, -1366, 0.01);  // 818 + (1920 - 824) / 2
    EXPECT_NEAR(items[2]->layer()->transform().m41, 1366, 0.01);
    const double t = items[1]->bounds().size.width;
    EXPECT_NEAR(t, 824, 0.01);
    EXPECT_NEAR(items[1]->layer()->transform().m11, 1920 / t, 1e-6);

    ui().settle();
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(controller->isInTransition());
    EXPECT_EQ(to->superview(), parent.get());
    EXPECT_FALSE(controller->transitioningView());
    EXPECT_FALSE(from->carouselView()->isHidden());
}

}  // namespace
