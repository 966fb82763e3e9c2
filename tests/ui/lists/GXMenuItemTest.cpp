/*
 * Drives a menu row through its public calls and reads back frames, attributes, layer filters,
 * animations, accessibility strings and a few screenshots. Nearly all tests work on a 600-wide
 * row, and the expected frames come from the same few metrics: left margin 28, right margin 25,
 * image inset 5 and text padding 12 at 720 lines. Accessories depend on pictures, so a test writes
 * its pictures first and adds the accessories afterwards. Tests that need focus or drawing put the
 * row on screen with show(), and unfocus() then takes the focus away again.
 */
#include "ui/lists/GXMenuItem.h"

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/LayerFilter.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/TransitionAnimation.h"
#include "platform/services/KRXNormalization.h"
#include "tests/ui/controls/ArtworkTestSupport.h"
#include "tests/ui/lists/MenuTestSupport.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/controls/GXMarqueeTextControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/controls/KRXProgressBarView.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/lists/GXDisplayInfoLoader.h"
#include "ui/widgets/KRXRoundProgressView.h"

#include <gtest/gtest.h>

namespace {

// Has to stay wider than the text room of a 600-wide row, at most 547 here. The scrolling tests
// rest on it not fitting: a shorter text would give them no scrolling control to measure.
const std::string kLong =
    "A title far too long for any row of a menu, so that it has to scroll while the row is focused";

class GXMenuItemScreen : public vtest::MenuScreen {
protected:
    // gtest builds a new fixture object for each test, so every test starts with an untouched row
    // and no texts or accessories carry over.
    pf::Ref<GXMenuItem> row = GXMenuItem::control();
};

// Reads the point size out of an attribute dictionary as a double, so that two sets of attributes
// can be compared by size alone, without their other entries.
double fontSize(const pf::Value& attributes) { return attributes[GXFontPointSizeKey].doubleValue(); }

}  // namespace

// The parameter is the number of screen lines, not an index into the cases; the test maps it to
// its case itself.
class GXMenuItemMetrics : public vtest::MenuScreen, public testing::WithParamInterface<int> {};

TEST_P(GXMenuItemMetrics, MarginsAndHeightsFollowTheScreen) {
    struct Case {
        int lines;
        float left, right, inset, padding;
        double one, two, forced;
    };
    // The 1080 figures are the 720 ones times 1.5 with halves going up: 25 gives 37.5 and so 38, 5
    // gives 7.5 and so 8, 75 gives 112.5 and so 113. The forced height is the exception: it is
    // given in screen units and stays 90 in both cases.
    const Case cases[] = {{720, 28, 25, 5, 12, 52, 75, 90}, {1080, 42, 38, 8, 18, 78, 113, 90}};
    // Any parameter other than 720 lands on the second case, so a further line count needs a
    // change here as well as a new entry.
    const Case& c = cases[GetParam() == 720 ? 0 : 1];
    // The line count is chosen before ui() and before the row is made, so that the metrics read
    // below belong to that count.
    useLines(c.lines);
    ui();
    auto row = GXMenuItem::control();
    EXPECT_EQ(row->leftMargin(), c.left);
    EXPECT_EQ(row->rightMargin(), c.right);
    EXPECT_EQ(row->imageInset(), c.inset);
    EXPECT_EQ(row->textPadding(), c.padding);
    row->setText("Title");
    // The height offered is 0, yet the row answers its own height; the width comes back as it was
    // offered.
    EXPECT_EQ(row->sizeThatFits({600, 0}), pf::Size(600, c.one));
    row->setDetailedText("Detail");
    EXPECT_EQ(row->sizeThatFits({600, 0}), pf::Size(600, c.two));
    // A forced height replaces the natural one instead of acting as a minimum. At 1080 lines it
    // takes the two-line row from 113 down to 90, at 720 it lifts it from 75 to 90.
    row->setForcedHeight(90);
    EXPECT_EQ(row->sizeThatFits({600, 0}).height, c.forced);
}

INSTANTIATE_TEST_SUITE_P(Lines, GXMenuItemMetrics, testing::Values(720, 1080));

TEST_F(GXMenuItemScreen, AccessoriesAreASetAndOnlyThoseWithPicturesCount) {
    // The two pictures differ in width, 20 against 16, so that the size of the returned icon tells
    // which accessory won.
    writePicture("Arrow_OFF", 20, 20);
    writePicture("LockMenuItemIcon_OFF", 16, 20);
    row->addAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
    row->addAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
    row->addAccessoryOfType(kGXMenuItemAccessoryReserved);
    // The arrow was added twice and is held once. The reserved accessory is held too, but having
    // no picture it is not reported by hasAccessoryOfType(), so the two calls answer different
    // questions.
    EXPECT_EQ(row->accessories(), (std::set<int32_t>{1, 11}));
    EXPECT_TRUE(row->hasAccessoryOfType(kGXMenuItemAccessoryMenuArrow));
    EXPECT_FALSE(row->hasAccessoryOfType(kGXMenuItemAccessoryReserved));

    // The arrow wins the one right icon slot over the lock.
    row->addAccessoryOfType(kGXMenuItemAccessoryLock);
    float offset = -1;
    auto icon = row->_rightJustifiedIconWithRightOffset(&offset);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->pixelBounds().size, pf::Size(20, 20));
    EXPECT_EQ(offset, 8);

    // With an ordinal column the video badge is the ordinal picture, not the right icon.
    writePicture("Video_MenuIcon_OFF", 24, 16);
    auto video = GXMenuItem::control();
    video->addAccessoryOfType(kGXMenuItemAccessoryVideo);
    // The offset is an optional out parameter; null is passed when only the icon matters.
    EXPECT_TRUE(video->_rightJustifiedIconWithRightOffset(nullptr));
    // Turns the ordinal column on with no ordinal for this row and 12 as the largest in the list.
    // That frees the column of this row for the badge.
    video->setForceOrdinalLayoutOrdinalLargestOrdinal(true, std::nullopt, 12);
    EXPECT_FALSE(video->_rightJustifiedIconWithRightOffset(nullptr));
    EXPECT_TRUE(video->_ordinalImage());
}

TEST_F(GXMenuItemScreen, DimmingAddsOneTintFilterAndBrightensTheDetail) {
    ui();
    row->setText("Title");
    row->setDetailedText("Detail");
    auto theme = GXThemeInfo::sharedTheme();
    // The dimmed state has two effects, checked in turn: a colour filter on the row's whole layer,
    // and a different set of attributes for the detailed text.
    row->setDimmed(true);
    pf::Value filters = row->layer()->filters();
    ASSERT_EQ(filters.count(), 1u);
    auto filter = filters[0].objectValueAs<pf::LayerFilter>();
    ASSERT_TRUE(filter);
    EXPECT_EQ(filter->type(), pf::LayerFilter::kMultiplyColor);
    auto colour = filter->valueForKey("inputColor").objectValueAs<PFColor>();
    ASSERT_TRUE(colour);
    EXPECT_TRUE(colour->isEqual(*PFColor::colorWithRGBA(0.45f, 0.45f, 0.45f, 1)));
    EXPECT_EQ(row->detailedAttributedText()->attributesAtIndex(0), theme->menuItemBrightDetailedTextAttributes());

    row->setDimmed(true);
    EXPECT_EQ(row->layer()->filters().count(), 1u) << "the same value changes nothing";
    row->setDimmed(false);
    // Undimming has to take the filter off again and also restore the normal detail attributes; a
    // row that is reused would otherwise keep either of them.
    EXPECT_EQ(row->layer()->filters().count(), 0u);
    EXPECT_EQ(row->detailedAttributedText()->attributesAtIndex(0), theme->menuItemDetailedTextAttributes());

    // A row without detailed text still gets the filter, and restyling the detail must not create
    // a text that was never set.
    auto plain = GXMenuItem::control();
    plain->setDimmed(true);
    EXPECT_EQ(plain->layer()->filters().count(), 1u);
    EXPECT_FALSE(plain->detailedAttributedText());
}

TEST_F(GXMenuItemScreen, ProgressFlipsBackToTheThumbnailOrFadesOutAndLeaves) {
    // The progress view takes its size from this picture, which is where the 30 x 30 below comes
    // from.
    writePicture("RoundProgressSolid", 30, 30);
    row->setText("Title");
    // The thumbnail decides which of two ways the progress view comes and goes: with one it flips
    // inside the flip container, without one it is a direct subview of the row and fades.
    row->setImage(vtest::solidImage(40, 40));
    show(row, {0, 100, 600, 52});
    row->addAccessoryOfType(kGXMenuItemAccessoryProgress);
    ASSERT_TRUE(row->progressAccessory());
    EXPECT_EQ(row->progressAccessory()->superview(), row->flipContainer());
    EXPECT_FALSE(row->imageControl()->superview()) << "the progress view stands in the thumbnail's place";
    // animationForKey() answers a general object, so the cast also checks the kind of animation; a
    // different kind would give null and stop the test at the assertion.
    auto flip = pf::dynamicCast<pf::TransitionAnimation>(
        pf::Ref<pf::Object>(row->flipContainer()->animationForKey("transition")));
    ASSERT_TRUE(flip);
    EXPECT_EQ(flip->type(), kPFTransitionFlip);
    EXPECT_EQ(flip->subtype(), kPFTransitionFromLeft);
    EXPECT_EQ(flip->duration(), 0.5);
    EXPECT_EQ(row->progressAccessory()->bounds().size, pf::Size(30, 30));

    // Full progress alone does not remove the view; the flag given with it decides.
    row->setProgressRemoveOnCompletion(1.0f, false);
    EXPECT_TRUE(row->progressAccessory()) << "kept without removal on completion";
    // setProgress() counts as removal on completion. The value is already 1.0 here, so an early
    // return for an unchanged value would leave the view in place and fail the next check.
    row->setProgress(1.0f);
    EXPECT_FALSE(row->progressAccessory()) << "flipped back at once";
    EXPECT_EQ(row->imageControl()->superview(), row->flipContainer());
    // The accessory leaves the set along with its view, so adding it again later starts from
    // nothing.
    EXPECT_FALSE(row->accessories().count(kGXMenuItemAccessoryProgress));

    // Without a thumbnail the view fades out over a quarter second, then leaves.
    auto bare = GXMenuItem::control();
    bare->setText("Bare");
    show(bare, {0, 200, 600, 52});
    bare->addAccessoryOfType(kGXMenuItemAccessoryProgress);
    // A reference of the test's own keeps the view alive after the row has let go of it, so that
    // its superview can still be read at the end.
    pf::Ref<KRXRoundProgressView> view(bare->progressAccessory());
    ASSERT_EQ(view->superview(), bare.get());
    bare->setProgress(1.0f);
    auto fade = pf::dynamicCast<PFBasicAnimation>(pf::Ref<pf::Object>(view->animationForKey("fadeOut")));
    ASSERT_TRUE(fade);
    EXPECT_EQ(fade->fromValue().doubleValue(), 1.0);
    EXPECT_EQ(fade->toValue().doubleValue(), 0.0);
    EXPECT_EQ(fade->duration(), 0.25);
    EXPECT_TRUE(fade->timingFunction()->isEqual(*pf::TimingFunction::easeOut()));
    // The view's own alpha is 0 from the start while the animation runs from 1 to 0 over it. When
    // the animation ends, the view therefore stays invisible instead of flashing back.
    EXPECT_EQ(view->alpha(), 0);
    EXPECT_TRUE(bare->progressAccessory()) << "still there while it fades";
    // 0.3 seconds goes just past the 0.25 of the fade, so the removal that follows it has happened
    // by now.
    ui().advance(0.3);
    EXPECT_FALSE(bare->progressAccessory());
    EXPECT_FALSE(view->superview());

    bare->addAccessoryOfType(kGXMenuItemAccessoryProgressBar);
    pf::Ref<KRXProgressBarView> bar(bare->progressBar());
    ASSERT_EQ(bar->superview(), bare.get());
    // The fraction becomes a percentage: 0.5 shows as 50. The same call serves the round view and
    // the bar.
    bare->setProgressRemoveOnCompletion(0.5f, true);
    EXPECT_EQ(bar->percentage(), 50);
    // Taking all accessories off works at once, with no fade to wait for.
    bare->removeAllAccessories();
    EXPECT_FALSE(bare->progressBar());
    EXPECT_FALSE(bar->superview());
    EXPECT_TRUE(bare->accessories().empty());
}

TEST_F(GXMenuItemScreen, ThumbnailAndItsContainerComeAndGoTogether) {
    ui();
    auto proxy = pf::make<vtest::TestProxy>();
    row->setImageProxy(vtest::asProxy(proxy));
    ASSERT_TRUE(row->imageControl());
    ASSERT_TRUE(row->flipContainer());
    EXPECT_EQ(row->imageControl()->superview(), row->flipContainer());
    EXPECT_EQ(row->flipContainer()->superview(), row.get());
    // Clearing the proxy has to drop the container as well as the image control. An empty
    // container left behind would show up in the subviews.
    row->setImageProxy(nullptr);
    EXPECT_FALSE(row->imageControl());
    EXPECT_FALSE(row->flipContainer());
    EXPECT_TRUE(row->subviews().empty());
    // The same proxy is given again after the clearing, so both views have to be built anew and
    // the container attached to the row once more.
    row->setImageProxy(vtest::asProxy(proxy));
    EXPECT_TRUE(row->imageControl());
    EXPECT_EQ(row->flipContainer()->superview(), row.get());
}

TEST_F(GXMenuItemScreen, TextsKeepTheirStylesAsTheRowChanges) {
    ui();
    auto theme = GXThemeInfo::sharedTheme();
    row->setText("Title");
    EXPECT_TRUE(row->usingDefaultTextAttributes());
    // The point size depends on the number of lines as long as the text uses the default
    // attributes: 27 for a title alone, 24 with a detailed text under it.
    EXPECT_EQ(fontSize(row->textAttributes()), 27);
    row->setDetailedText("Detail");
    EXPECT_EQ(fontSize(row->textAttributes()), 24) << "two lines take the row's smaller face";
    // Removing the detail does not bring 27 back. The getters for the detailed texts answer an
    // empty string, not an absent value, once the text is gone.
    row->setDetailedText(std::nullopt);
    EXPECT_EQ(fontSize(row->textAttributes()), 24) << "the text counts as styled from then on";
    EXPECT_EQ(row->detailedText(), "");

    row->setExtraDetailedText("Extra");
    EXPECT_EQ(row->extraDetailedText(), "Extra");
    row->setExtraDetailedText(std::nullopt);
    EXPECT_EQ(row->extraDetailedText(), "");

    // Without a spoken text of its own the row answers its title; one that was set takes
    // precedence.
    EXPECT_EQ(row->accessibilityText(), "Title");
    row->setAccessibilityText("Spoken");
    EXPECT_EQ(row->accessibilityText(), "Spoken");
    EXPECT_EQ(row->centeredTextAttributes()[GXTextAlignmentKey].intValue(), kGXStoredTextAlignmentCenter);
    // Centring changes the alignment and leaves the point size at that of the theme's normal
    // title.
    EXPECT_EQ(fontSize(row->centeredTextAttributes()), fontSize(theme->menuItemTextAttributes()));
}

TEST_F(GXMenuItemScreen, LabelsJoinOrdinalTextBadgesPlayedStateAndDetail) {
    writePicture("HDBadge_OFF", 30, 18);
    writePicture("HDBadge_ON", 30, 18);
    writePicture("Unplayed", 12, 12);
    row->setText("Title");
    row->addAccessoryOfType(kGXMenuItemAccessoryHD);
    row->setForceOrdinalLayoutOrdinalLargestOrdinal(true, 3, 12);
    // The order is fixed: ordinal with its full stop, then title, then badges. The parts are
    // joined by a comma and a space.
    EXPECT_EQ(row->accessibilityLabel(), "3., Title, hdContent");

    auto played = GXMenuItem::control();
    played->setText("Song");
    played->addAccessoryOfType(kGXMenuItemAccessoryUnplayedDot);
    played->setDetailedText("Sub");
    played->setRightJustifiedText("4:05");
    // State comes first, then the detailed text, then the text at the right end. The accessibility
    // value repeats this string, while the title is in neither.
    EXPECT_EQ(played->accessibilitySecondaryLabel(), "unplayed, Sub, 4:05");
    EXPECT_EQ(played->accessibilityValue(), "unplayed, Sub, 4:05");
    EXPECT_EQ(played->accessibilityTraitsList(), (std::vector<std::string>{"Button"}));

    writePicture("SelectedSetting", 16, 16);
    auto checked = GXMenuItem::control();
    checked->setText("Checked");
    checked->setDimmed(true);
    checked->addAccessoryOfType(kGXMenuItemAccessoryCheckMark);
    // The check mark counts as present only when its picture is found, so this stops the test
    // early if the name written above no longer matches; the traits below could not include
    // "Selected" then.
    ASSERT_TRUE(checked->hasAccessoryOfType(kGXMenuItemAccessoryCheckMark)) << "theme picture name";
    // The vector is compared in order, so a change in the sequence of traits fails here even when
    // the set stays the same.
    EXPECT_EQ(checked->accessibilityTraitsList(), (std::vector<std::string>{"Dimmed", "Selected", "Button"}));
    // An own label replaces the assembled one whole; nothing of the title or the badges is added
    // to it.
    checked->setAccessibilityLabel("Own");
    EXPECT_EQ(checked->accessibilityLabel(), "Own");
}

TEST_F(GXMenuItemScreen, ContentHeightIsResolvedOnceForTallRows) {
    ui();
    row->setText("Title");
    row->setDetailedText("Detail");
    // A two-line row of 75 loses 4 at each end for its cursor: 100 + 4 = 104 and 75 - 8 = 67.
    row->setFrame({0, 100, 600, 75});
    EXPECT_EQ(row->focusCursorFrame(), pf::Rect(0, 104, 600, 67));
    EXPECT_EQ(row->forcedContentHeight(), 67);
    EXPECT_TRUE(row->colorSet());
    // At 90 a new answer would be 82, so the 67 that stays shows that the height is not worked out
    // again.
    row->setFrame({0, 100, 600, 90});
    EXPECT_EQ(row->forcedContentHeight(), 67) << "later bounds keep the first answer";

    // Empty rows resolve nothing; one-line rows keep their height; forced tall rows inset.
    struct Case {
        pf::Rect frame;
        float forcedHeight;
        float content;
        bool resolved;
    };
    // The first case has a height and a forced height but no width, and stays unresolved. The last
    // gives 90 - 8 = 82.
    const Case cases[] = {{{0, 0, 0, 75}, 90, 0, false},
                          {{0, 0, 600, 52}, 0, 0, false},
                          {{0, 0, 600, 90}, 90, 82, true}};
    for (const auto& c : cases) {
        auto r = GXMenuItem::control();
        r->setText("One line");
        r->setForcedHeight(c.forcedHeight);
        r->setFrame(c.frame);
        (void)r->sizeThatFits({});
        EXPECT_EQ(r->forcedContentHeight(), c.content) << c.frame.size.width << "x" << c.frame.size.height;
        // colorSet() turns true together with the resolved height and stays false for rows that
        // resolved nothing.
        EXPECT_EQ(r->colorSet(), c.resolved);
    }
}

TEST_F(GXMenuItemScreen, ThumbnailFrames) {
    row->setText("Title");
    row->setImage(vtest::solidImage(40, 40));
    show(row, {0, 100, 600, 52});
    // The x is the image inset of 5; a 44-high square leaves 4 above and below in the 52-high row.
    EXPECT_EQ(row->_imageFrame(), pf::Rect(5, 4, 44, 44));
    EXPECT_EQ(row->flipContainer()->frame(), pf::Rect(5, 4, 44, 44));
    // The image control lies inside the flip container, so its frame starts at 0, 0 and fills it.
    EXPECT_EQ(row->imageControl()->frame(), pf::Rect(0, 0, 44, 44));
    row->setText(std::nullopt);
    // Without a title the thumbnail moves to the left margin of 28 and takes half the row's
    // height: 26, with 13 above and below.
    EXPECT_EQ(row->_imageFrame(), pf::Rect(28, 13, 26, 26));
    row->setImageAspectRatio(1.5f);
    // The aspect ratio is width to height and widens the frame at an unchanged height: 26 * 1.5 =
    // 39.
    EXPECT_EQ(row->_imageFrame(), pf::Rect(28, 13, 39, 26));
}

TEST_F(GXMenuItemScreen, AFocusedTooLongTitleScrollsInTheTextRoom) {
    struct Case {
        const char* what;
        bool thumbnail;
        bool arrow;
        double x, width;
    };
    // The text room ends at 600 - 25 = 575. With a thumbnail it begins at 5 + 44 + 12 = 61, which
    // leaves 514; without one it begins at 28, which leaves 547. An arrow brings the end to 563,
    // and 563 - 28 = 535.
    const Case cases[] = {
        {"with a thumbnail", true, false, 61, 514},
        {"without one", false, false, 28, 547},
        {"before an arrow at 563", false, true, 28, 535},
    };
    // Both states of the arrow are written because the row is looked at focused and then
    // unfocused.
    writePicture("Arrow_ON", 20, 20);
    writePicture("Arrow_OFF", 20, 20);
    double y = 0;
    for (const auto& c : cases) {
        auto r = GXMenuItem::control();
        r->setText(kLong);
        if (c.thumbnail) r->setImage(vtest::solidImage(40, 40));
        if (c.arrow) r->addAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
        // The rows stand 60 apart at a height of 52, so that those of earlier cases, which stay on
        // the screen, do not overlap the new one.
        show(r, {0, y += 60, 600, 52});
        ASSERT_TRUE(r->scrollingTextControl()) << c.what;
        pf::Rect f = r->scrollingTextControl()->frame();
        EXPECT_EQ(f.origin.x, c.x) << c.what;
        EXPECT_EQ(f.size.width, c.width) << c.what;
        EXPECT_TRUE(r->scrollingTextControl()->autoScrolls());
        unfocus();
        EXPECT_FALSE(r->scrollingTextControl()) << c.what << ": gone with the focus";
    }
}

TEST_F(GXMenuItemScreen, TheRightTextGivesWayToKeepAThirdForTheTitle) {
    row->setText(kLong);
    row->setRightJustifiedText(kLong);
    show(row, {0, 100, 600, 52});
    ASSERT_TRUE(row->scrollingTextControl());
    // The third is taken from the row's full width, 600 / 3 = 200, not from the 547 between the
    // margins, which would give about 182.
    EXPECT_EQ(row->scrollingTextControl()->frame().size.width, 200);
    // The title itself is cut in the middle, whatever the scrolling control shows on top of it.
    EXPECT_EQ(row->attributedText()->attributesAtIndex(0)[GXLineBreakModeKey].intValue(),
              kGXStoredLineBreakTruncateMiddle);
}

TEST_F(GXMenuItemScreen, DotsAndFormsMoveTheTextOrNot) {
    writePicture("Unplayed", 14, 14);
    writePicture("Arrow_OFF", 20, 20);
    struct Case {
        const char* what;
        bool dot, trails, forceArrow, blueDot;
        double x, width;
    };
    // The room ends at 575 in the first three cases, so a moved start shortens it by as much. A
    // trailing dot takes its picture's 14: 28 + 14 = 42 and 575 - 42 = 533. Room kept for a dot
    // begins at 54, leaving 521. The last case ends at 563, as with a real arrow, although the row
    // has no such accessory.
    const Case cases[] = {
        {"dot in the margin", true, false, false, false, 28, 547},
        {"dot before the text", true, true, false, false, 42, 533},
        {"room kept for a dot", false, true, false, true, 54, 521},
        {"room kept for an arrow", false, false, true, false, 28, 535},
    };
    double y = 0;
    for (const auto& c : cases) {
        auto r = GXMenuItem::control();
        r->setText(kLong);
        if (c.dot) r->addAccessoryOfType(kGXMenuItemAccessoryUnplayedDot);
        r->setDotsTrailImage(c.trails);
        r->setForceBlueDotLayout(c.blueDot);
        r->setForceMenuArrowLayout(c.forceArrow);
        show(r, {0, y += 60, 600, 52});
        ASSERT_TRUE(r->scrollingTextControl()) << c.what;
        EXPECT_EQ(r->scrollingTextControl()->frame().origin.x, c.x) << c.what;
        EXPECT_EQ(r->scrollingTextControl()->frame().size.width, c.width) << c.what;
        unfocus();
    }
}

TEST_F(GXMenuItemScreen, CentredBadgesWithoutRightTextStayOnTheRow) {
    // The row is focused when the screenshot is taken, so the picture for that state is needed as
    // well as the other.
    writePicture("HDBadge_OFF", 30, 18);
    writePicture("HDBadge_ON", 30, 18);
    row->setText("Short");
    row->addAccessoryOfType(kGXMenuItemAccessoryHD);
    row->setForceCenteredIconLayout(true);
    show(row, {0, 300, 600, 52});
    // The badge ends at the end of the main line (600 - 25), vertically centred.
    auto shot = ui().screenshot();
    pf::Rect f = ui().pixelFrame(*row);
    int y = int(f.origin.y + 26);
    // The two samples bracket the badge's right edge at 575: 8 inside it lands within the 30-wide
    // picture, 4 beyond it must be plain row.
    EXPECT_TRUE(vtest::pixelNear(shot->pixelAt(int(f.origin.x) + 575 - 8, y), vtest::kTestImageBody))
        << std::hex << shot->pixelAt(int(f.origin.x) + 575 - 8, y);
    EXPECT_FALSE(vtest::pixelNear(shot->pixelAt(int(f.origin.x) + 575 + 4, y), vtest::kTestImageBody));
}

TEST_F(GXMenuItemScreen, AProgressViewBesideACentredTitleSitsAtTheLeft) {
    writePicture("RoundProgressSolid", 30, 30);
    row->setTextWithAttributes("Centred", row->centeredTextAttributes());
    row->addAccessoryOfType(kGXMenuItemAccessoryProgress);
    show(row, {0, 100, 600, 52});
    // Going to the normalised value and back repeats the rounding of the conversion, so that the
    // frames can be compared exactly; a bare 18 might differ in the last digits.
    double n18 = KRXNormToWidth(KRXNormFromWidth(18, 2));
    // The y centres the 30-high view in the row: (52 - 30) / 2 = 11.
    EXPECT_EQ(row->progressAccessory()->frame(), pf::Rect(n18, 11, 30, 30));
    auto left = GXMenuItem::control();
    left->setText("Left");
    left->addAccessoryOfType(kGXMenuItemAccessoryProgress);
    show(left, {0, 200, 600, 52});
    // With a title that is not centred the view goes to the other end, with the same distance kept
    // from the right edge.
    EXPECT_EQ(left->progressAccessory()->frame(), pf::Rect(600 - 30 - n18, 11, 30, 30));
}

TEST_F(GXMenuItemScreen, AFocusedRowLooksDifferentFromAnUnfocusedOne) {
    writePicture("Arrow_OFF", 20, 20);
    writePicture("Arrow_ON", 20, 20);
    row->setText("Title");
    row->addAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
    show(row, {0, 300, 600, 52});
    auto focused = ui().screenshot();
    unfocus();
    auto unfocused = ui().screenshot();
    pf::Rect f = ui().pixelFrame(*row);
    int differing = 0;
    // The samples run from the text margin to 92 further on, so the arrow at the far end, which
    // has a picture for each state, cannot account for the difference. Taking every second line is
    // enough for a count.
    for (int x = int(f.origin.x) + 28; x < int(f.origin.x) + 120; ++x)
        for (int y = int(f.origin.y); y < int(f.origin.y + f.size.height); y += 2)
            differing += focused->pixelAt(x, y) != unfocused->pixelAt(x, y);
    EXPECT_GT(differing, 20) << "the title is drawn dimmed when the row is not focused";
}

namespace {

// Notes the calls in the order they arrive and loads nothing, so a test can check both how often
// and in which sequence the row asks.
class RecordingLoader final : public pf::Object, public GXDisplayInfoLoader {
public:
    void loadDisplayInfo() override { calls.push_back("load"); }
    void cancelLoadDisplayInfo() override { calls.push_back("cancel"); }
    // No default image, so the row has no picture at any time in the test; the load after
    // scrolling at the end depends on that.
    pf::Ref<KRXImage> defaultImage() override { return nullptr; }
    std::vector<std::string> calls;
};

}  // namespace

TEST_F(GXMenuItemScreen, OnScreenRowsLoadTheirDisplayInfoAndCancelWhenTheyLeave) {
    auto loader = pf::make<RecordingLoader>();
    row->setText("Album");
    // The loader is set before the row is shown, and the check after show() expects exactly one
    // load: setting the loader and coming on screen must not ask twice.
    row->setDisplayInfoLoader(pf::IRef<GXDisplayInfoLoader>(loader));
    ASSERT_TRUE(row->imageControl()) << "a loader brings its image control";
    show(row, {0, 100, 600, 52});
    EXPECT_EQ(loader->calls, std::vector<std::string>{"load"});
    EXPECT_EQ(row->imageControl()->bounds().size, pf::Size(44, 44));
    row->removeFromSuperview();
    // The cancel is looked for only once the interface has settled, as leaving the screen may take
    // until then to reach the row.
    ui().settle();
    EXPECT_EQ(loader->calls, (std::vector<std::string>{"load", "cancel"}));
    // The row is off the screen by now and its load was cancelled, so the end of scrolling has to
    // ask afresh.
    row->scrollingCompleted();
    EXPECT_EQ(loader->calls.back(), "load") << "a held scroll's end loads what has no picture yet";
}
