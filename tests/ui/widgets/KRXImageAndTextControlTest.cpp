/*
 * Checks the layout of an image beside a text and the size limits of an image preview, by showing
 * controls on a screen and comparing frames. Expected positions are worked out from the text's
 * rendered size, since font metrics decide its height. Order matters in both controls: tint and
 * alpha have to be set before the first image arrives, and the preview gives its picture no size
 * until an image proxy has supplied a scale.
 */
#include "ui/widgets/KRXImageAndTextControl.h"

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/ui/controls/ArtworkTestSupport.h"
#include "ui/controllers/GXViewController.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXReflectionControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/text/AttributedStringDrawing.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/widgets/KRXImagePreviewView.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using vtest::asProxy;
using vtest::solidImage;
using vtest::TestProxy;

using KRXImageAndTextScreen = vtest::ArtworkScreen;
using KRXImagePreviewScreen = KRXImageAndTextScreen;

// A one-line text whose typographic height is near the wanted one.
pf::Ref<pf::AttributedString> textOfHeight(double height) {
    // Returns the first size, in half-point steps, that reaches the wanted height, so the text is
    // at least that tall. If no size below 200 points does, the result is null.
    for (double points = 4; points < 200; points += 0.5) {
        auto text = pf::AttributedString::withString(
            "Privacy", pf::Value::dictionary({{GXFontNameKey, "HelveticaNeue"}, {GXFontPointSizeKey, points}}));
        if (typographicBounds(*text).height >= height) return text;
    }
    return nullptr;
}

}  // namespace

TEST_F(KRXImageAndTextScreen, TextAloneAndTheTallerPartCentresTheOther) {
    (void)ui();
    auto textOnly = pf::make<KRXImageAndTextControl>(nullptr, textOfHeight(20));
    textOnly->setImageOnLeft(false);
    textOnly->setFrame({0, 0, 400, 100});
    show(textOnly);
    pf::Size T = textOnly->textControl()->renderedSize();
    EXPECT_EQ(textOnly->textControl()->frame().origin.x, 0);
    // Without an image neither an image width nor a gap is added, and the side chosen for the
    // image does not move the text from 0.
    EXPECT_EQ(textOnly->sizeThatFits({400, 100}).width, textOnly->textControl()->renderedSizeWithMaxSize({400, 100}).width);
    EXPECT_EQ(textOnly->imageControl(), nullptr);

    struct Case {
        double textHeight;
    } cases[] = {{20}, {60}};
    // The two heights lie on either side of the image's 40, so each branch below is taken once.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.textHeight);
        auto control = pf::make<KRXImageAndTextControl>(solidImage(80, 40), textOfHeight(c.textHeight));
        control->setFrame({0, 0, 600, 100});
        show(control);
        T = control->textControl()->renderedSize();
        pf::Rect image = control->imageControl()->frame(), text = control->textControl()->frame();
        EXPECT_EQ(image.size, pf::Size(80, 40));
        if (T.height < 40) {
            EXPECT_EQ(image.origin.y, 0);
            // The shorter part is centred and rounded down to a whole point: a text 23 high would
            // start at floor(17 / 2) = 8.
            EXPECT_EQ(text.origin.y, std::floor((40 - T.height) / 2));
        } else {
            EXPECT_EQ(text.origin.y, 0);
            EXPECT_EQ(image.origin.y, std::floor((T.height - 40) / 2));
        }
        double gap = control->gapBetweenImageAndText();
        EXPECT_EQ(gap, std::floor(10.0));
        // The text starts after the image and the gap, at 80 + 10 = 90.
        EXPECT_EQ(text.origin.x, gap + 80);
        // On the right, the image follows the text.
        control->setImageOnLeft(false);
        // The frames are read directly afterwards, so the change of side needs a layout pass
        // first.
        control->layoutIfNeeded();
        EXPECT_EQ(control->imageControl()->frame().origin.x, gap + T.width);
        EXPECT_EQ(control->textControl()->frame().origin.x, 0);
    }
}

TEST_F(KRXImageAndTextScreen, ATintSetAfterTheFirstImageChangesNothing) {
    (void)ui();
    auto tinted = pf::make<KRXImageAndTextControl>();
    tinted->setImageTintColor(PFColor::colorWithRGBA(1, 0, 0, 1));
    tinted->setImageAlpha(0.5f);
    tinted->setPreferredImageHeight(20);
    // The first image brings the image control into being, and that is when the tint and alpha set
    // above are applied to it.
    tinted->setImage(solidImage(20, 20));
    ASSERT_NE(tinted->imageControl(), nullptr);
    EXPECT_EQ(tinted->imageControl()->layer()->filters().count(), 1u);
    EXPECT_DOUBLE_EQ(tinted->imageControl()->alpha(), 0.5);

    // The constructor's image has already created the image control, so the tint that follows adds
    // no filter, not even when another image is set.
    auto late = pf::make<KRXImageAndTextControl>(solidImage(20, 20), nullptr);
    late->setImageTintColor(PFColor::colorWithRGBA(1, 0, 0, 1));
    late->setImage(solidImage(30, 30));
    EXPECT_EQ(late->imageControl()->layer()->filters().count(), 0u);
    // The width of 30 shows that the second image did arrive, so the absent filter is not due to
    // an ignored image.
    EXPECT_EQ(late->imageControl()->image()->pixelBounds().size.width, 30);
}

TEST_F(KRXImagePreviewScreen, ThePictureIsCappedAndWaitsForItsScale) {
    for (bool at1080 : {false, true}) {
        SCOPED_TRACE(at1080);
        if (at1080) {
            // The second pass needs a new screen, so the first is torn down and its view released
            // before the size changes. The test framework calls TearDown once more at the end, for
            // the second screen.
            TearDown();
            view = nullptr;
            useSize(1920, 1080);
        }
        (void)ui();
        auto preview = pf::make<KRXImagePreviewView>();
        preview->setFrame(at1080 ? pf::Rect(0, 0, 1200, 1000) : pf::Rect(0, 0, 800, 700));
        show(preview);
        preview->image()->setImage(solidImage(1200, 600));
        preview->layoutIfNeeded();
        // No scale yet: an empty frame.
        EXPECT_EQ(preview->image()->frame().size, pf::Size(0, 0));

        auto proxy = pf::make<TestProxy>();
        proxy->ids = {{8, "big"}};
        proxy->images["big"] = solidImage(1200, 600);
        preview->setImageProxy(asProxy(proxy));
        EXPECT_EQ(preview->imageScale(), pf::Size(1, 1));
        // The same picture as before is set again, now that a scale is known, and this time the
        // layout gives it a size.
        preview->image()->setImage(solidImage(1200, 600));
        preview->layoutIfNeeded();
        // The picture is 1200 wide and is cut down to 400 in the 800-wide preview and to 600 in
        // the 1200-wide one.
        EXPECT_EQ(preview->image()->frame().size.width, at1080 ? 600 : 400);

        preview->image()->setImage(solidImage(300, 150));
        preview->layoutIfNeeded();
        // A width of 300 is below both limits and is kept, so the cap only shrinks a picture and
        // never enlarges it.
        EXPECT_EQ(preview->image()->frame().size.width, 300);
        EXPECT_EQ(preview->reflectionAmount(), 0);
        // The preview accepts this call but keeps its reflection at 0.
        preview->setReflectionAmount(0.5f);
        EXPECT_EQ(preview->reflectionAmount(), 0);
        // A proposal wider but not taller answers the bounds.
        pf::Size bounds = preview->bounds().size;
        // In the first pass a proposal of 810 by 700 answers 800 by 700, while 810 by 710, larger
        // in both directions, is returned as it is.
        EXPECT_EQ(preview->sizeThatFits({bounds.width + 10, bounds.height}), bounds);
        EXPECT_EQ(preview->sizeThatFits({bounds.width + 10, bounds.height + 10}),
                  pf::Size(bounds.width + 10, bounds.height + 10));
    }
}
