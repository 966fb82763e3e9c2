#include "ui/lists/GXMetadataTitleControl.h"

#include "tests/support/ui/UIHarnessTest.h"
#include "tests/ui/controls/ArtworkTestSupport.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Input = GXMetadataTitleControl::LayoutInput;

// An 800 x 100 line with a 30-high title and a 20-high subtext.
Input line() {
    Input in;
    in.bounds = {800, 100};
    in.title = {200, 30};
    in.subtext = {100, 20};
    in.subtextIsEmpty = false;
    return in;
}

class GXMetadataTitleTest : public vtest::UIHarnessTest {};

}  // namespace

TEST_F(GXMetadataTitleTest, TheTextBlockIsCentredInTheTopRowAndTheBadgeStandsRight) {
    ui();
    Input in = line();
    auto frames = GXMetadataTitleControl::layoutFramesForInput(in);
    EXPECT_EQ(frames.title, pf::Rect(0, 74, 200, 30));
    EXPECT_EQ(frames.subtext, pf::Rect(0, 58, 100, 20));
    EXPECT_EQ(100 - frames.lowest + 1, 43);

    in.badgeAspectRatio = 2;
    frames = GXMetadataTitleControl::layoutFramesForInput(in);
    EXPECT_EQ(frames.badge.origin, pf::Point(758, 72));
    in.ratingSnapsToTitle = true;
    frames = GXMetadataTitleControl::layoutFramesForInput(in);
    EXPECT_EQ(frames.badge.origin.x, 200 + 13);

    // No subtext: the badge is centred on the title.
    in.ratingSnapsToTitle = false;
    in.subtext = {0, 0};
    in.subtextIsEmpty = true;
    frames = GXMetadataTitleControl::layoutFramesForInput(in);
    EXPECT_EQ(frames.badge.midY(), frames.title.midY());

    // Right images: from the right edge, the second, a gap, the badge, a gap, the first.
    in = line();
    in.badgeAspectRatio = 2;
    in.rightImage = {40, 20};
    in.rightImage2 = {30, 20};
    frames = GXMetadataTitleControl::layoutFramesForInput(in);
    EXPECT_EQ(frames.rightImage2.origin.x, 770);
    EXPECT_EQ(frames.badge.origin.x, 770 - 13 - 42);
    EXPECT_EQ(frames.rightImage.origin.x, 770 - 13 - 40 - 13 - 42);
    EXPECT_EQ(frames.badge.origin.y, frames.rightImage2.origin.y);

    // A fixed right-image height taller than the text raises the row; the text is centred in it.
    in = line();
    in.fixedRightImageHeight = 80;
    frames = GXMetadataTitleControl::layoutFramesForInput(in);
    EXPECT_EQ(frames.subtext.origin.y, std::floor(4 + 20 + (80 - 46) / 2.0));

    // An empty title keeps the row of a 50-line (1080 design) title.
    in = line();
    in.title = {0, 0};
    EXPECT_EQ(GXMetadataTitleControl::layoutFramesForInput(in).title.size.height, std::floor(50 * 720 / 1080.0));
}

TEST_F(GXMetadataTitleTest, SnappingGapFollowsTheScreenAt1080) {
    useSize(1920, 1080);
    ui();
    Input in = line();
    in.bounds = {1200, 150};
    in.badgeAspectRatio = 2;
    in.ratingSnapsToTitle = true;
    EXPECT_EQ(GXMetadataTitleControl::layoutFramesForInput(in).badge.origin.x, 200 + 19);
}

TEST_F(GXMetadataTitleTest, TheControlMeasuresWithoutLeavingItsBoundsLayout) {
    ui();
    auto title = pf::make<GXMetadataTitleControl>();
    title->setTitle("Night Ferry");
    title->setTitleSubtext("2009");
    title->setRightImage(vtest::solidImage(40, 20));
    title->setFrame({0, 0, 800, 100});
    title->layoutSubcontrols();
    const pf::Rect before = title->titleLayer()->frame();
    pf::Size fits = title->sizeThatFits({400, 300});
    EXPECT_EQ(fits.width, 400);
    EXPECT_EQ(title->titleLayer()->frame(), before);
    EXPECT_EQ(title->renderedSize().height, fits.height);
    EXPECT_EQ(title->firstControlNamed("MetadataRightImage"), title->rightImageLayer());
    EXPECT_EQ(title->rightImageLayer()->frame().size, pf::Size(40, 20));
    EXPECT_EQ(title->accessibilityLabel(), "Night Ferry, 2009");
}
