// The cloud account screens' header: its pieces, their gaps at 1080 lines, and the height counted
// with and without the lower instruction.
#include "ui/controls/KRXParvelSignInHeaderView.h"

#include "platform/graphics/Image.h"
#include "platform/services/KRXImage.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/theme/GXScaling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

pf::Ref<KRXImage> picture(int width, int height) {
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), 0xff3060c0u);
    return KRXImage::imageWithCGImageRefPreserveAlpha(pf::Image::imageWithPixels(width, height, pixels.data()), true);
}

class KRXParvelSignInHeaderViewTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        useSize(1920, 1080);
        ui();
        header = KRXParvelSignInHeaderView::control();
        header->setTitle("Fotorill");
        header->setInstructionText("See the photos of your personal stream and your shared albums on your TV.");
        header->setMainImage(picture(180, 180));
    }
    static float height(const GXControl* piece) { return piece ? float(piece->frame().size.height) : 0; }
    pf::Ref<KRXParvelSignInHeaderView> header;
};

TEST_F(KRXParvelSignInHeaderViewTest, GapsAreCountedAlsoWithoutTheLowerInstruction) {
    EXPECT_DOUBLE_EQ(41, KRXParvelSignInHeaderView::gapA());
    EXPECT_DOUBLE_EQ(68, KRXParvelSignInHeaderView::gapB());
    for (bool lower : {false, true}) {
        header->setLowerInstructionText(lower ? std::optional<std::string>("Or sign in later in Settings.") : std::nullopt);
        const pf::Size size = header->sizeThatFits(pf::Size{});
        header->setFrame(pf::Rect{{0, 0}, size});
        header->layoutSubcontrols();
        EXPECT_EQ(lower, bool(header->lowerInstructionControl()));
        EXPECT_FLOAT_EQ(1920, float(size.width));
        const float pieces = height(header->titleControl()) + height(header->instructionControl()) +
                             height(header->mainImageControl()) + height(header->lowerInstructionControl());
        EXPECT_FLOAT_EQ(std::ceil(GXScaleHeightToScreen(12) + pieces + 41 + 68 + 68 + 41), float(size.height)) << lower;

        // From the top: the margin, the title, A, the instruction, B, the picture (B, the lower one).
        const pf::Rect title = header->titleControl()->frame();
        const pf::Rect instruction = header->instructionControl()->frame();
        const pf::Rect image = header->mainImageControl()->frame();
        EXPECT_NEAR(size.height - GXScaleHeightToScreen(12), title.origin.y + title.size.height, 1.0);
        EXPECT_NEAR(title.origin.y - 41, instruction.origin.y + instruction.size.height, 1.0);
        EXPECT_NEAR(instruction.origin.y - 68, image.origin.y + image.size.height, 1.0);
        if (lower) {
            const pf::Rect below = header->lowerInstructionControl()->frame();
            EXPECT_NEAR(image.origin.y - 68, below.origin.y + below.size.height, 1.0);
            EXPECT_NEAR(below.origin.y, 41, 1.5);
        } else {
            EXPECT_NEAR(image.origin.y, 68 + 41, 1.5);
        }
        // Centred, the texts no wider than two thirds of the screen.
        for (const pf::Rect& frame : {title, instruction, image})
            EXPECT_NEAR(frame.origin.x, std::floor((1920 - frame.size.width) / 2), 0.01);
        EXPECT_LE(instruction.size.width, std::ceil(0.66 * 1920));
    }
}

TEST_F(KRXParvelSignInHeaderViewTest, PiecesComeWithTheirContentAndGoWithout) {
    EXPECT_EQ("Fotorill", header->title());
    ASSERT_TRUE(header->mainImage());
    header->setMainImage(nullptr);
    header->setTitle(std::nullopt);
    header->setInstructionText("");
    EXPECT_FALSE(header->mainImageControl());
    EXPECT_FALSE(header->titleControl());
    EXPECT_FALSE(header->instructionControl());
    EXPECT_TRUE(header->subviews().empty());
    // Only the margin and the gaps remain.
    EXPECT_FLOAT_EQ(std::ceil(GXScaleHeightToScreen(12) + 41 + 68 + 68 + 41), float(header->sizeThatFits(pf::Size{}).height));
}

}  // namespace
