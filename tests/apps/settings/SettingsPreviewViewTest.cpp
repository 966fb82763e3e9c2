/*
 * Pins down the layout of a pane that shows a picture, an optional overlay, instructions and a
 * progress bar with its label. Tests build a pane, give it images or text, let the harness settle
 * and compare frames with worked-out numbers. Vertical positions grow upwards, so a top edge is
 * the origin plus the height. One test waits for pictures that are read on a worker, and the last
 * fixture repeats the picture check on a larger screen.
 */
#include "apps/settings/SettingsPreviewView.h"

#include "tests/apps/settings/SettingsAppTestSupport.h"
#include "tests/support/net/MainLoopWait.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXProgressBarWidget.h"
#include "ui/controls/GXTextControl.h"
#include "ui/widgets/KRXResourceImageProxy.h"
#include "media/images/GXImageProxy.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/theme/GXTextAttributes.h"

#include <gtest/gtest.h>

namespace {

using SettingsPreviewViewTest = vtest::SettingsViewTest;

pf::Value instructionAttributes() { return GXTextAttributesForFontStyle(20, 0, nullptr, 2, 1); }

TEST_F(SettingsPreviewViewTest, PicturesStandInTheirSquareBoxWhateverTheirRatioOrReflection) {
    // A square picture, one whose ratio reads 0 (no pixels), and a square one with reflections.
    struct Case {
        const char* name;
        pf::Ref<KRXImage> image;
        bool reflections;
    } cases[] = {{"square", solidImage(200, 200), false},
                 {"ratio 0", solidImage(0, 0), false},
                 {"reflections", solidImage(50, 50), true}};
    for (auto& c : cases) {
        ASSERT_TRUE(c.image) << c.name;
        auto preview = pf::make<SettingsPreviewView>();
        if (c.reflections) {
            preview->setImageReflectionAmount(0.8f);
            preview->setOverlayReflectionAmount(0.5f);
        }
        show(preview, {640, 720});
        preview->setImageWithOffsetScale(c.image, {0, 0}, {1, 1});
        ui().settle();
        // The box is centred on the height, 143 + 434 / 2 = 360, half of 720, and its left edge is
        // at 308. An image without pixels has no usable ratio and still gets the full square.
        EXPECT_EQ(preview->image()->frame(), pf::Rect(308, 143, 434, 434)) << c.name;
    }
}

TEST_F(SettingsPreviewViewTest, TheInstructionsTopEdgeStandsAtThirtyPercentOfTheHeight) {
    auto preview = pf::make<SettingsPreviewView>();
    show(preview, {640, 720});
    preview->setImageWithOffsetScale(solidImage(300, 150), {0, 0}, {1, 1});
    preview->setInstructionTextWithAttributes("Press Select to choose a setting.", instructionAttributes());
    ui().settle();
    pf::Rect label = preview->instructionsLabel()->frame();
    // 216 is 0.3 times the pane's height of 720.
    EXPECT_DOUBLE_EQ(label.origin.y + label.size.height, 216);
    // A wide picture keeps the box's width and its height follows the ratio.
    EXPECT_EQ(preview->image()->frame(), pf::Rect(308, 360 - 217 / 2.0, 434, 217).integral());
    EXPECT_EQ(preview->accessibilityLabel(), "Press Select to choose a setting.");

    // No text leaves the label without a string, rather than with an empty one.
    preview->setInstructionTextWithAttributes(std::nullopt, {});
    EXPECT_EQ(preview->instructionsLabel()->attributedString(), nullptr);
}

TEST_F(SettingsPreviewViewTest, AnOverlaySetWhileInactiveIsLaidOutOnlyOnceActive) {
    auto preview = pf::make<SettingsPreviewView>();
    preview->setFrame({0, 0, 640, 720});
    preview->setImageWithOffsetScale(solidImage(100, 100), {0, 0}, {1, 1});
    preview->setOverlayImageWithOffsetScale(solidImage(100, 50), {0.1, 0.2}, {1, 1});
    ui().settle();
    // Setting a frame does not make the pane active, so the overlay keeps an empty frame even
    // though its image and offset are known.
    EXPECT_EQ(preview->overlayControl()->frame(), pf::Rect());

    show(preview, {640, 720});
    // 0.65 of the width by the height, at the offset's fractions of the pane.
    EXPECT_EQ(preview->overlayControl()->frame(), pf::Rect(64, 144, 416, 208));

    // Taking the overlay away must also empty its frame, or the old area would stay laid out.
    preview->setOverlayImageWithOffsetScale(nullptr, {0, 0}, {1, 1});
    ui().settle();
    EXPECT_EQ(preview->overlayControl()->image(), nullptr);
    EXPECT_EQ(preview->overlayControl()->frame(), pf::Rect());
}

TEST_F(SettingsPreviewViewTest, ProgressShowsUnderThePictureAndIsReadAfterTheInstructions) {
    auto preview = pf::make<SettingsPreviewView>();
    EXPECT_TRUE(preview->isProgressHidden());
    EXPECT_TRUE(preview->progress()->isHidden());
    show(preview, {640, 720});
    preview->setImageWithOffsetScale(solidImage(100, 100), {0, 0}, {1, 1});
    preview->setInstructionTextWithAttributes("Updating", instructionAttributes());
    preview->setProgressLabelWithAttributes("Half way", instructionAttributes());
    preview->setProgressPercentage(50);
    preview->setProgressHidden(false);
    ui().settle();
    EXPECT_FALSE(preview->progress()->isHidden());
    EXPECT_FLOAT_EQ(preview->progress()->percentage(), 50);
    pf::Rect label = preview->progressLabel()->frame();
    // 143 is the lower edge of the square picture box, so the label hangs directly from it and the
    // bar comes below the label.
    EXPECT_DOUBLE_EQ(label.origin.y + label.size.height, 143);
    pf::Rect bar = preview->progress()->frame();
    EXPECT_EQ(bar.origin.x, 308);
    EXPECT_EQ(bar.size.width, 434);
    EXPECT_LT(bar.origin.y + bar.size.height, label.origin.y);
    EXPECT_EQ(preview->accessibilityLabel(), GXAXJoinLabels("Updating", "Half way"));
}

TEST_F(SettingsPreviewViewTest, FitsARequestedSizeOnlyWhenItIsLargerBothWays) {
    auto preview = pf::make<SettingsPreviewView>();
    preview->setFrame({0, 0, 640, 720});
    EXPECT_EQ(preview->sizeThatFits({800, 800}), pf::Size(800, 800));
    // 700 is less than the pane's 720, so the extra width does not help and the present size is
    // returned; in the next line the width of 600 falls short.
    EXPECT_EQ(preview->sizeThatFits({800, 700}), pf::Size(640, 720));
    EXPECT_EQ(preview->sizeThatFits({600, 900}), pf::Size(640, 720));
}

TEST_F(SettingsPreviewViewTest, StartsOnTheProductPictureLaidOutOnceItArrives) {
    useImageManager();
    auto preview = pf::make<SettingsPreviewView>();
    ASSERT_TRUE(SettingsPreviewView::defaultProductImageProxy());
    EXPECT_TRUE(preview->image()->imageProxy());
    // Every change of either picture cross-fades.
    EXPECT_TRUE(preview->image()->actions()["contents"].objectValue());
    EXPECT_TRUE(preview->overlayControl()->actions()["contents"].objectValue());

    show(preview, {640, 720});
    // The picture is read on a worker; its arrival lays the pane out.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] {
        // Harness time is moved on at each poll, so that timed work goes on while the worker reads
        // the picture.
        ui().advance(0.1);
        return preview->image()->image() != nullptr;
    }, 20));
    ui().settle();
    EXPECT_EQ(preview->image()->frame(), pf::Rect(308, 143, 434, 434));

    // A screen's own picture replaces it while the pane is up, in a box of its ratio (3 : 1).
    KRXImage* product = preview->image()->image();
    preview->setImageProxy(pf::IRef<GXImageProxy>(KRXResourceImageProxy::imageProxyWithImageNameImageType("VimmeraTopShelfLogo", "png")));
    ASSERT_TRUE(vtest::runMainLoopUntil([&] {
        ui().advance(0.1);
        return preview->image()->image() && preview->image()->image() != product;
    }, 20));
    ui().settle();
    pf::Rect frame = preview->image()->frame();
    EXPECT_EQ(frame.size.width, 434);
    // 434 / 3 is about 144.7, and the tolerance of 1 leaves room for rounding to whole units.
    EXPECT_NEAR(frame.size.height, 434 / 3.0, 1);
    EXPECT_NEAR(frame.origin.y + frame.size.height / 2, 360, 1);
}

class SettingsPreviewView1080Test : public vtest::SettingsViewTest {
protected:
    // The constructor runs before SetUp, so the size is in place when the base fixture starts
    // setting up.
    SettingsPreviewView1080Test() { screenSize = {1920, 1080}; }
};

TEST_F(SettingsPreviewView1080Test, LengthsFollowTheDesignSpaceAt1080) {
    auto preview = pf::make<SettingsPreviewView>();
    show(preview, {960, 1080});
    preview->setImageWithOffsetScale(solidImage(100, 100), {0, 0}, {1, 1});
    ui().settle();
    // Each length is 1080 / 720 = 1.5 times the one at 720: 308 becomes 462, 143 becomes 214.5 and
    // 434 becomes 651.
    EXPECT_EQ(preview->image()->frame(), pf::Rect(462, 214.5, 651, 651).integral());
}

}  // namespace
