/*
 * Pins the tiling, activation, selection and captions of a photo batch. The layout tests call the
 * mosaic functions directly with plain numbers. The view tests set up a batch, often on a screen,
 * tell it which rectangle is active, let it lay out and then read back its photo controls. That
 * order matters, because the controls present follow the active rectangle and not the number of
 * items. The caption tests load the shipped strings first, since they compare with localized text.
 * Frames have y growing upward, so a caption at y 0 lies under the photos.
 */
#include "photos/KRXPhotoBatchDescriptionView.h"
#include "photos/KRXPhotoBatchLayout.h"
#include "photos/KRXPhotoBatchView.h"

#include "platform/base/Format.h"
#include "platform/graphics/AttributedString.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/widgets/KRXImageUtilities.h"
#include "tests/photos/PhotoBatchViews.h"
#include "tests/photos/PhotoViewScreen.h"
#include "tests/photos/ShippedStrings.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/DateGXAdditions.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/text/AttributedStringDrawing.h"
#include "ui/core/theme/GXTextAttributes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace L = KRXPhotoBatchLayout;

using namespace photobatch;

namespace {

// Compares with a tolerance because the expected fractions are rounded to seven decimals, so exact
// equality would fail on values such as 1 / 2.0127273.
void expectRect(const pf::Rect& actual, const pf::Rect& expected) {
    EXPECT_NEAR(actual.origin.x, expected.origin.x, kEps);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, kEps);
    EXPECT_NEAR(actual.size.width, expected.size.width, kEps);
    EXPECT_NEAR(actual.size.height, expected.size.height, kEps);
}

}  // namespace

TEST(KRXPhotoBatchLayout, BatchWidthsAndFramesFollowTheMosaics) {
    struct Case {
        const char* name;
        std::vector<bool> portrait;
        double width;
    };
    const std::vector<bool> six(6, false);
    // A full block counts as 1 and the gap between blocks as 0.0127273. Seven photos make two
    // blocks: 1 + 0.0127273 + 1 = 2.0127273. A portrait beside a landscape takes half a block
    // first: 0.4936364 + 0.0127273 + 1, about 1.50636.
    const Case cases[] = {
        {"none", {}, 0},
        {"one", {false}, 1},
        {"two portrait", {true, true}, 1},
        {"portrait then landscape", {true, false}, 1.5063636},
        {"landscape then portrait", {false, true}, 1.5063636},
        {"two landscape", {false, false}, 1},
        {"five", std::vector<bool>(5, false), 2.0127273},
        {"six", six, 1},
        {"seven", std::vector<bool>(7, false), 2.0127273},
        {"eleven", std::vector<bool>(11, false), 3.0254546},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const L::Mosaic mosaic = L::mosaic(c.portrait);
        EXPECT_NEAR(mosaic.width, c.width, kEps);
        ASSERT_EQ(mosaic.frames.size(), c.portrait.size());
        // Frames are fractions of the whole mosaic, not of one block, so the upper bound stays 1
        // even when the mosaic is three blocks wide.
        for (const auto& f : mosaic.frames) {
            EXPECT_GE(f.origin.x, -kEps);
            EXPECT_LE(f.origin.x + f.size.width, 1 + kEps);
            EXPECT_LE(f.origin.y + f.size.height, 1 + kEps);
        }
    }
    // The seventh photo fills the second block, after a gap.
    const L::Mosaic seven = L::mosaic(std::vector<bool>(7, false));
    // In block units the photo starts at 1.0127273 and is 1 wide. Divided by the total 2.0127273
    // that gives x 0.5031617 and width 0.4968383.
    expectRect(seven.frames[6], {0.5031617, 0, 0.4968383, 1});
    // Eleven: the big cell at the top left of the first block, then four quarters and a full block.
    const L::Mosaic eleven = L::mosaic(std::vector<bool>(11, false));
    // Dividing by the total width turns horizontal block units into fractions of the mosaic.
    // Heights are not divided, because the mosaic is one block high.
    const double w = 3.0254546;
    expectRect(eleven.frames[0], {0, 0.3375758, 0.6624242 / w, 0.6624242});
    expectRect(eleven.frames[6], {1.0127273 / w, 0.5063636, 0.4936364 / w, 0.4936364});
    expectRect(eleven.frames[10], {(1.0127273 + 1.0127273) / w, 0, 1 / w, 1});
    // The pattern of six flips with the block: the big cell at the bottom left of odd blocks.
    double width = 0;
    // The third photo has the big cell here, while in the first block above it was the first
    // photo. Code that assumes the big cell is index 0 breaks on odd blocks.
    expectRect(L::blockFrames(six, 1, 0, &width)[2], {0, 0, 0.6624242, 0.6624242});
    // Square photos count as landscape: two are stacked, the first on top; a portrait first
    // photo of three stands alone on the left.
    const L::Mosaic squares = L::mosaic({false, false});
    // Two halves share one gap: (1 - 0.0127273) / 2 = 0.4936364. The upper half starts one gap
    // higher, at about 0.5063636, and with y growing upward it belongs to the first photo.
    expectRect(squares.frames[0], {0, 0.5063636, 1, 0.4936364});
    expectRect(squares.frames[1], {0, 0, 1, 0.4936364});
    expectRect(L::mosaic({true, false, false}).frames[0], {0, 0, 0.4936364, 1});
}

TEST(KRXPhotoBatchLayout, PresentsTheBlocksInsideTheActiveRange) {
    const L::Mosaic eleven = L::mosaic(std::vector<bool>(11, false));
    struct Case {
        double a, b;
        // Holds the first block and a count, not a first and a last block: {1, 1} is the second
        // block alone.
        L::BlockRange range;
    };
    // The first six photos end at 1 / 3.0254546 = 0.3305 and the other five start at 1.0127273 /
    // 3.0254546 = 0.3347. An end of 554 / 1664 = 0.3329 falls in the gap, so only block 0 counts,
    // while a start of 0.34 is already past the first block.
    const Case cases[] = {
        {0, 554.0 / 1664, {0, 1}},  {0, 0.5, {0, 2}},         {0.34, 0.9, {1, 1}},
        {0.2, 1, {0, 2}},           {1.1, 2, {L::kNotFound, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " .. " + std::to_string(c.b));
        EXPECT_EQ(L::presentedBlocks(eleven.frames, c.a, c.b), c.range);
    }
    // An empty mosaic gives the same answer as a range beyond the end: kNotFound with a count of
    // 0.
    EXPECT_EQ(L::presentedBlocks({}, 0, 1), (L::BlockRange{L::kNotFound, 0}));
}

class KRXPhotoBatchViewTest : public vtest::UIHarnessTest {
protected:
    // On a screen of its own at this frame, so that it lays out.
    void show(const pf::Ref<KRXPhotoBatchView>& view, const pf::Rect& frame) {
        // The batch is nested under a plain control so that the caller picks its frame. No block
        // is activated here, so a test still has to call activateBlocksInRect and layoutIfNeeded
        // before it reads photo views.
        auto screen = GXControl::control();
        pushPhotoViewScreen(ui(), screen);
        view->setFrame(frame);
        screen->addSubview(view);
        ui().settle();
    }
};

TEST_F(KRXPhotoBatchViewTest, SizeFitsTheHeightLessTheCaption) {
    ui();
    struct Case {
        const char* name;
        size_t count;
        bool caption;
        pf::Size proposed, size;
    };
    // The caption band takes 30 of the height and the block is at most 550 high. Seven photos in
    // 580: (580 - 30) * 2.0127273 = 1107 wide. One photo in a width of 500 is 500 high plus 30, so
    // 530. A height of 20 leaves nothing after the caption and gives zero in both directions,
    // while a batch without photos keeps its height and loses only its width.
    const Case cases[] = {
        {"seven, wide", 7, true, {1280, 580}, {1107, 580}},
        {"one, narrow", 1, true, {500, 580}, {500, 530}},
        {"no room under the caption", 1, true, {500, 20}, {0, 0}},
        {"no caption, block height caps", 1, false, {1280, 720}, {550, 550}},
        {"no photos", 0, true, {1280, 580}, {0, 580}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(batchView(photos(c.count), c.caption)->sizeThatFits(c.proposed), c.size);
    }
}

TEST_F(KRXPhotoBatchViewTest, EmptyBatchSelectsNothingAndPresentsNothing) {
    ui();
    auto view = batchView({}, true);
    show(view, {0, 0, 550, 580});
    view->activateBlocksInRect({0, 0, 550, 580});
    view->layoutIfNeeded();
    // The empty selection is -1 and not 0, so callers must check it before indexing items.
    EXPECT_EQ(view->selectedIndex(), -1);
    EXPECT_EQ(view->presentedBlocksRange(), (L::BlockRange{L::kNotFound, 0}));
    EXPECT_TRUE(view->photoViews().empty());
    EXPECT_EQ(view->calculatedFocusRect(), pf::Rect::zero);
    // Matches the empty mosaic, whose width is 0; the height fraction stays 1.
    EXPECT_EQ(view->calculatedSizeFraction(), (pf::Size{0, 1}));
}

TEST_F(KRXPhotoBatchViewTest, FocusRectAndFramesStandAboveTheCaption) {
    ui();
    for (bool caption : {true, false}) {
        SCOPED_TRACE(caption ? "caption" : "none");
        auto view = batchView(photos(1), caption);
        show(view, {0, 0, 550, 580});
        view->activateBlocksInRect({0, 0, 550, 580});
        view->layoutIfNeeded();
        // With a caption the photo gets 580 - 30 = 550 and starts at y 30. Without one it fills
        // all 580 of the given frame: the cap of 550 belongs to sizeThatFits and is not applied to
        // a frame set from outside.
        const pf::Rect expected = caption ? pf::Rect{0, 30, 550, 550} : pf::Rect{0, 0, 550, 580};
        EXPECT_EQ(view->calculatedFocusRect(), expected);
        ASSERT_EQ(view->photoViews().size(), 1u);
        EXPECT_EQ(view->photoViews()[0]->frame(), expected);
        EXPECT_EQ(view->descriptionArea(), (caption ? pf::Size{550, 30} : pf::Size{}));
        if (caption) {
            EXPECT_EQ(view->subviews().back().get(), view->descriptionView());
            EXPECT_EQ(view->descriptionView()->frame().origin.y, 0);
        }
    }
}

TEST_F(KRXPhotoBatchViewTest, ScrollingMakesAndDropsControlsOnlyAtTheEdges) {
    ui();
    int made = 0;
    // The counter totals the photo controls created over the whole test, which shows whether a
    // later layout reuses controls or makes new ones.
    auto view = batchView(photos(11), true, &made);
    show(view, {0, 0, 1664, 580});
    EXPECT_EQ(view->activeRect(), pf::Rect::zero) << "a new width forgets the active part";

    // As fractions of the width of 1664, an end at 554 is 0.333, in the gap after the first block,
    // and an end at 832 is 0.5, inside the second.
    view->activateBlocksInRect({0, 0, 554, 580});
    view->layoutIfNeeded();
    EXPECT_EQ(view->presentedBlocksRange(), (L::BlockRange{0, 1}));
    ASSERT_EQ(view->photoViews().size(), 6u);
    // This is a copy of the list, so it still names the first controls after the batch has changed
    // its own list.
    const auto firstSix = view->photoViews();

    view->activateBlocksInRect({0, 0, 832, 580});
    view->layoutIfNeeded();
    EXPECT_EQ(view->presentedBlocksRange(), (L::BlockRange{0, 2}));
    ASSERT_EQ(view->photoViews().size(), 11u);
    EXPECT_EQ(made, 11);
    // The reference keeps the control alive after the batch drops it, so its superview can still
    // be read below.
    const auto eleventh = view->photoViews()[10];

    view->activateBlocksInRect({0, 0, 554, 580});
    view->layoutIfNeeded();
    EXPECT_EQ(view->photoViews(), firstSix) << "the six stay in place";
    EXPECT_EQ(eleventh->superview(), nullptr);
    EXPECT_EQ(made, 11);

    // Only the second block: the first six go from the front, the five are made again.
    view->activateBlocksInRect({1000, 0, 600, 580});
    // The range 1000 to 1600 is 0.60 to 0.96 of the width, past the first block's end at 0.33.
    view->layoutIfNeeded();
    EXPECT_EQ(view->presentedBlocksRange(), (L::BlockRange{1, 1}));
    ASSERT_EQ(view->photoViews().size(), 5u);
    // 11 + 5 = 16: dropped controls are not kept for reuse.
    EXPECT_EQ(made, 16);
    // Positions in photoViews count from the first presented photo, not from the first item, so
    // position 0 is item 6 here.
    EXPECT_EQ(view->photoViews()[0]->object().objectValue(), view->items()[6]);
    // Back to the first: its six are made in front of the kept five.
    view->activateBlocksInRect({0, 0, 1664, 580});
    view->layoutIfNeeded();
    ASSERT_EQ(view->photoViews().size(), 11u);
    // 16 + 6 = 22, so the five controls already present were not made again.
    EXPECT_EQ(made, 22);
    for (size_t i = 0; i < 11; ++i) EXPECT_EQ(view->photoViews()[i]->object().objectValue(), view->items()[i]);
    EXPECT_EQ(view->photoViews()[6]->frame(),
              L::frameInArea(view->photoFramesFraction()[6], {1664, 550}, 30));

    // Screen reader: every photo of the batch counts, presented or not.
    const auto controls = view->accessibilityControls();
    // The collection answers with a count and positions within the batch, but objectAtIndex(0) is
    // null even though photo 0 has a control at this point.
    EXPECT_EQ(controls.count(), 11);
    EXPECT_EQ(controls.indexOfObject(view->photoViews()[9].get()), 9);
    EXPECT_EQ(controls.objectAtIndex(0), nullptr);
    EXPECT_TRUE(view->accessibilityIgnoresControlReload());
}

TEST_F(KRXPhotoBatchViewTest, SetItemsClampsTheSelection) {
    ui();
    auto view = batchView(photos(5), false);
    // No block has been activated, so the index is also held as the initial one. Replacing five
    // items with three must pull both from 4 down to the last index, 3 - 1 = 2.
    view->setSelectedIndex(4);
    view->setItems(photos(3));
    EXPECT_EQ(view->selectedIndex(), 2);
    EXPECT_EQ(view->initialSelectedIndex(), 2);
    view->setSelectedIndex(-5);
    view->setItems(photos(3));
    EXPECT_EQ(view->selectedIndex(), 2) << "a negative index compares as a large one";
    view->setItems({});
    EXPECT_EQ(view->selectedIndex(), -1);
}

TEST_F(KRXPhotoBatchViewTest, SelectionWaitsForItsBlockAndFollowsTheFocus) {
    auto view = batchView(photos(11), false);
    // The batch itself is pushed as the screen, so it takes part in focus, which the rest of the
    // test relies on.
    pushPhotoViewScreen(ui(), view);
    auto score = pf::make<Score>();
    view->bindSelectedIndexBindingToObjectWithKeyPath(*score, "value", {});
    view->activateBlocksInRect({0, 0, 300, 720});
    ui().settle();
    ASSERT_EQ(view->photoViews().size(), 6u);

    // Photo 8 is in the second block (6 to 10) and only 0 to 5 are presented. The selection
    // changes at once, while the focus stays on another photo until a control for 8 exists.
    score->setValueForKey(pf::Value(8), "value");
    EXPECT_EQ(view->selectedIndex(), 8);
    EXPECT_EQ(view->initialSelectedIndex(), 8) << "its block has no control yet";
    EXPECT_NE(view->focusedControl(), nullptr);
    EXPECT_NE(view->focusedControl()->object().objectValue(), view->items()[8]);

    // Activating both blocks creates the awaited control. The layout then moves the focus to it
    // and clears the waiting index, so a later layout does not pull the focus back.
    view->activateBlocksInRect({0, 0, 1280, 720});
    ui().settle();
    ASSERT_EQ(view->photoViews().size(), 11u);
    EXPECT_EQ(view->focusedControl(), view->photoViews()[8].get());
    EXPECT_EQ(view->initialSelectedIndex(), KRXPhotoBatchView::kNotFoundIndex);

    // A focused photo already presented is focused at once.
    score->setValueForKey(pf::Value(2), "value");
    EXPECT_EQ(view->focusedControl(), view->photoViews()[2].get());

    // The user moves on: the selection and the bound value follow the focus.
    ui().press(kGXRemoteRightButton);
    ui().settle();
    // The neighbour to the right depends on the mosaic, so the test requires only that the index
    // changed and that focus, selection and bound value agree on it.
    const int32_t moved = view->selectedIndex();
    EXPECT_NE(moved, 2);
    EXPECT_EQ(view->focusedControl(), view->photoViews()[size_t(moved)].get());
    EXPECT_EQ(score->valueForKey("value").intValue(), moved);
}

TEST_F(KRXPhotoBatchViewTest, AFocusedChildOfAnUnfocusedBatchSetsTheSelection) {
    ui();
    auto view = batchView(photos(4), false);
    show(view, {0, 0, 550, 550});
    view->activateBlocksInRect({0, 0, 550, 550});
    view->layoutIfNeeded();
    auto score = pf::make<Score>();
    view->bindSelectedIndexBindingToObjectWithKeyPath(*score, "value", {});
    // Sets the focused child on the batch directly; the selection and the bound value must follow
    // this path as well as a key press.
    view->setFocusedControl(view->photoViews()[3].get());
    EXPECT_EQ(view->selectedIndex(), 3);
    EXPECT_EQ(score->valueForKey("value").intValue(), 3);
}

TEST_F(KRXPhotoBatchViewTest, At1080LinesTheBlockAndCaptionScale) {
    // The size is chosen before the first use of ui().
    useSize(1920, 1080);
    ui();
    // The block is at most 825 high and the caption band 45.
    EXPECT_EQ(batchView(photos(1), true)->sizeThatFits({1920, 1000}), (pf::Size{825, 870}));
    // The scale is 1.5, so 845 less the caption band of 45 leaves 800, and 800 * 2.0127273 =
    // 1610.18, reported as 1610.
    EXPECT_EQ(batchView(photos(7), true)->sizeThatFits({1920, 845}), (pf::Size{1610, 845}));
}

class KRXPhotoBatchDescriptionViewTest : public ShippedStringsTest {
protected:
    // Turns a null title into readable text, so a missing title fails as a mismatch instead of a
    // null dereference.
    static std::string text(const pf::AttributedString* s) { return s ? s->string() : "(none)"; }
};

TEST_F(KRXPhotoBatchDescriptionViewTest, CaptionsOfDescribedAndDatedBatches) {
    loadShippedStrings();
    const std::string separator = localizedStoreString("PhotoBatchDescriptionSeparator");
    // A string that was not found comes back as its key. Without this check the comparisons below
    // could pass on raw keys.
    ASSERT_NE(separator, "PhotoBatchDescriptionSeparator");
    const std::string four = pf::format(localizedStoreString("PhotoBatchMultiplePhotoCountDescription"), 4);
    auto view = pf::make<KRXPhotoBatchDescriptionView>();

    view->updatePhotoCountDescription(four, std::string("Beach day"));
    EXPECT_EQ(text(view->boldTitle()), "Beach day");
    // The separator is part of the dimmed title and appears only when a title stands before it;
    // with no description the count stands alone.
    EXPECT_EQ(text(view->dimmedTitle()), separator + four);
    EXPECT_EQ(view->title(), nullptr);
    EXPECT_EQ(view->boldTitle()->attributesAtIndex(0)[GXFontNameKey].stringValue(), GXFontNameForStyle(2));
    EXPECT_EQ(view->dimmedTitle()->attributesAtIndex(0)[GXFontNameKey].stringValue(), GXFontNameForStyle(0));
    view->updatePhotoCountDescription(four, std::nullopt);
    EXPECT_EQ(view->boldTitle(), nullptr);
    EXPECT_EQ(text(view->dimmedTitle()), four);

    const pf::Date now = pf::Date::now();
    view->updatePhotoCountAlbumNameModifiedDate(four, std::string("Album"), now);
    EXPECT_EQ(text(view->boldTitle()), GXLocalizedString("TodayDate") + " " + stringForDisplayingTime12H(now));
    EXPECT_EQ(text(view->dimmedTitle()), separator + "Album, " + four);
    EXPECT_EQ(view->accessibilityLabel(),
              GXAXJoinLabels(text(view->boldTitle()), text(view->dimmedTitle())));
    view->updatePhotoCountAlbumNameModifiedDate(four, std::nullopt, std::nullopt);
    EXPECT_EQ(view->boldTitle(), nullptr);
    EXPECT_EQ(text(view->dimmedTitle()), four) << "no date, no separator";

    struct Day {
        pf::Date date;
        std::string text;
    };
    const pf::Date yesterday = now.dateByAddingTimeInterval(-86400);
    // 400 days is longer than a leap year, so this date is in an earlier calendar year whatever
    // today is.
    const pf::Date lastYear = now.dateByAddingTimeInterval(-400 * 86400.0);
    for (const auto& d : {Day{yesterday, GXLocalizedString("YesterdayDate")},
                          Day{lastYear, stringFromDateWithSkeleton(lastYear, "MMMdyyyy")}}) {
        SCOPED_TRACE(d.text);
        EXPECT_EQ(view->dayText(d.date), d.text);
    }
    // Three days back is this year's day and month unless the year turned since.
    const pf::Date recent = now.dateByAddingTimeInterval(-3 * 86400.0);
    // On 2 January, three days back is 30 December, so the year is shown; on 20 June it is 17
    // June, shown with the weekday and no year.
    const bool thisYear = stringFromDateWithSkeleton(recent, "y") == stringFromDateWithSkeleton(now, "y");
    EXPECT_EQ(view->dayText(recent), stringFromDateWithSkeleton(recent, thisYear ? "EEEMMMd" : "MMMdyyyy"));
    EXPECT_NE(GXLocalizedString("TodayDate"), "TodayDate");
    EXPECT_NE(GXLocalizedString("YesterdayDate"), "YesterdayDate");
}

TEST_F(KRXPhotoBatchDescriptionViewTest, TitlesMeasureInOneRowWithAGapBeforeTheBoldTitle) {
    loadShippedStrings();
    const std::string separator = localizedStoreString("PhotoBatchDescriptionSeparator");
    auto view = pf::make<KRXPhotoBatchDescriptionView>();
    // Measures under the same 1280 by 30 limit that is passed to sizeThatFits, so the sums below
    // compare like with like.
    auto width = [](const pf::AttributedString* s) { return typographicBoundsWithConstraint(*s, {1280, 30}).width; };

    view->setTitleBoldTitleDimmedTitle(std::string("Title"), std::string("Bold"), std::string("dim"));
    EXPECT_EQ(text(view->dimmedTitle()), separator + "dim");
    // The gap of 8 stands only between the title and the bold title. The bold and dimmed titles
    // touch, because the separator text already parts them.
    EXPECT_DOUBLE_EQ(view->sizeThatFits({1280, 30}).width,
                     width(view->title()) + 8 + width(view->boldTitle()) + width(view->dimmedTitle()));
    view->setTitleBoldTitleDimmedTitle(std::nullopt, std::string("Bold"), std::string("dim"));
    EXPECT_EQ(view->title(), nullptr);
    EXPECT_DOUBLE_EQ(view->sizeThatFits({1280, 30}).width, width(view->boldTitle()) + width(view->dimmedTitle()));
    // With nothing in front, the dimmed title loses its separator, so the width is that of the
    // bare text.
    view->setTitleBoldTitleDimmedTitle(std::nullopt, std::nullopt, std::string("dim"));
    EXPECT_EQ(text(view->dimmedTitle()), "dim");
    EXPECT_EQ(view->sizeThatFits({1280, 30}).width, width(view->dimmedTitle()));
    view->setTitleBoldTitleDimmedTitle(std::nullopt, std::nullopt, std::nullopt);
    // Without titles the height is zero as well; the view does not reserve an empty row.
    EXPECT_EQ(view->sizeThatFits({1280, 30}), (pf::Size{0, 0}));
}
