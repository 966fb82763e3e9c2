/*
 * Sends remote presses to a scrolling stack of comments and checks its offsets, fades, slides,
 * sounds and screen reader output, then checks the single comment view and the slot that hosts a
 * stack. stack() puts comments of known height in a view 300 wide and 100 high; move() sends one
 * press and lays out again, so positions can be read at once. y grows upward: a comment at the top
 * edge has its top at 100, and one scrolled past it has a larger y. Tests step time with
 * advance(), which lets them look at a slide halfway.
 */
#include "photos/KRXPhotoMetadataCommentView.h"
#include "photos/KRXScrollingCommentsView.h"
#include "photos/KRXSingleCommentView.h"

#include "platform/foundation/Notification.h"
#include "platform/graphics/AttributedString.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/services/KRXNormalization.h"
#include "tests/photos/PhotoViewScreen.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/core/accessibility/GXAXFocusContext.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXFadeMaskLayer.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXThemeInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A comment of a fixed height, whatever the width.
class FixedComment final : public GXControl {
public:
    // The label shows in the joined accessibility text, so a test can tell which comments were
    // read.
    FixedComment(double height, std::string label) : _height(height) { setAccessibilityLabel(std::move(label)); }
    pf::Size sizeThatFits(pf::Size proposed) const override { return {proposed.width, _height}; }

private:
    double _height;
};

// Labels count from 0, so "comment 1" has the second height. An empty list is allowed and gives a
// stack without comments.
std::vector<pf::Ref<GXControl>> comments(const std::vector<double>& heights) {
    std::vector<pf::Ref<GXControl>> views;
    for (size_t i = 0; i < heights.size(); ++i)
        views.push_back(pf::make<FixedComment>(heights[i], "comment " + std::to_string(i)));
    return views;
}

// The value tells a button going down from a held repeat; 0 stands for the release.
pf::Ref<GXEvent> press(int32_t action, int32_t value = kGXEventValueButtonDown) {
    return GXEvent::eventWithActionValue(action, value);
}

// Reads the layer's final position, which a running slide leaves alone; the place on screen comes
// from presentationLayer(). The position is the top edge: a 300-high comment ending at 0 answers
// 300.
double topOf(const GXControl& view) { return view.layer()->position().y; }

// Records which objects the screen reader was told to announce.
struct Announcements {
    // The block captures this, so the object must stay where it was built until the destructor
    // removes the observer.
    Announcements() {
        GXAXSetScreenReaderEnabled(true);
        token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            GXAXFocusContextDidChangeNotification, nullptr, nullptr,
            [this](pf::Notification* n) { seen.push_back(n->object()); });
    }
    // Undoes both shared settings, so later tests neither call a block whose object is gone nor
    // run with the screen reader on.
    ~Announcements() {
        pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
        GXAXSetScreenReaderEnabled(false);
    }
    pf::Ref<pf::Object> token;
    // Unowned pointers, kept to compare addresses; the view behind one may be gone by the time it
    // is read.
    std::vector<pf::Object*> seen;
};

}  // namespace

class KRXScrollingCommentsViewTest : public vtest::UIHarnessTest {
protected:
    // Heights run from top to bottom, and the index names the comment to start at. The overlap is
    // passed as a normalized height and works out as 23 in the 100-high view, so one page moves
    // 100 - 23 = 77.
    pf::Ref<KRXScrollingCommentsView> stack(const std::vector<double>& heights, int64_t index = 0) {
        auto view = KRXScrollingCommentsView::commentsViewWithCommentViewsInitialIndex(comments(heights), index);
        view->setPageOverlap(KRXNormFromHeight(23, kKRXReferenceResolutionScreen));
        view->setFrame({0, 0, 300, 100});
        show(view);
        return view;
    }
    // Puts a view on the screen (an active control lays itself out).
    void show(const pf::Ref<GXControl>& view) {
        // The first view shown creates the screen; later ones join it as siblings, so one test can
        // hold several stacks.
        if (!_screen) {
            _screen = GXControl::control();
            pushPhotoViewScreen(ui(), _screen);
        }
        _screen->addSubview(view);
        view->layoutIfNeeded();
    }
    pf::Ref<GXControl> _screen;
    // Answers what the view said to the event: true for a move, false at either end. The layout
    // that follows brings positions, fades and animations up to date before the caller reads them.
    bool move(KRXScrollingCommentsView& view, int32_t action, int32_t value = kGXEventValueButtonDown) {
        const bool moved = view.gxEventAction(*press(action, value));
        view.layoutIfNeeded();
        return moved;
    }
};

// One comment of 300 in a view of 100 leaves 200 to scroll. Down stops at 77, 154 and then 200,
// because 231 would pass the end; up stops at 123, 46 and then 0, because -31 would pass the
// start.
TEST_F(KRXScrollingCommentsViewTest, TallCommentPagesDownAndBackUp) {
    auto view = stack({300});
    std::vector<float> offsets;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(move(*view, kGXRemoteDownButton));
        offsets.push_back(view->snapOffset());
        // Lets the slide finish before the next press. The upward loop can do without, since
        // snapOffset() gives the target of a move and not the place on screen.
        ui().advance(1);
    }
    EXPECT_EQ(offsets, (std::vector<float>{77, 154, 200})) << "view less overlap, then what is left";
    // At offset 200 the top stands at 100 + 200, which puts the comment's lower end at 0.
    EXPECT_DOUBLE_EQ(topOf(*view->commentViews()[0]), 300);
    const size_t sounds = ui().soundsPlayed().size();
    EXPECT_FALSE(move(*view, kGXRemoteDownButton)) << "the end of the comment is in view";
    EXPECT_EQ(ui().soundsPlayed().size(), sounds) << "no sound without a move";

    offsets.clear();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(move(*view, kGXRemoteTouchUp));
        offsets.push_back(view->snapOffset());
    }
    EXPECT_EQ(offsets, (std::vector<float>{123, 46, 0}));
    EXPECT_FALSE(move(*view, kGXRemoteUpButton));
    EXPECT_FALSE(view->gxEventAction(*press(kGXRemoteLeftButton)));
    EXPECT_FALSE(view->gxEventAction(*press(kGXRemoteDownButton, 0))) << "a release moves nothing";
}

// With the third comment's top at 100, its end would be at 60 and leave a gap below. The stack
// drops by those 60, which gives tops of 120, 80 and 40. Of the earlier comments only the second,
// from 80 to 40, is then wholly in view.
TEST_F(KRXScrollingCommentsViewTest, ShortListIsPulledDownToTheBottomEdge) {
    auto view = stack({40, 40, 40}, 2);
    EXPECT_EQ(view->currentIndex(), 1) << "the one earlier comment that fits becomes current";
    ASSERT_EQ(view->activeCommentViews().size(), 3u);
    std::vector<double> tops;
    for (const auto& c : view->activeCommentViews()) tops.push_back(topOf(*c));
    EXPECT_EQ(tops, (std::vector<double>{120, 80, 40})) << "the first is cut at the top, the last ends at 0";
    EXPECT_EQ(view->topFade()->alpha(), 1);
    EXPECT_EQ(view->bottomFade()->alpha(), 0);
    EXPECT_FALSE(move(*view, kGXRemoteDownButton)) << "all from the current one is in view";
}

// The comments make 180 in a view of 100. Their tops start at 100, 40 and -20. One press brings
// the second to 100 and leaves the third cut, from 40 to -20; the next ends the third at 0, with
// its top at 60.
TEST_F(KRXScrollingCommentsViewTest, FadesShowOnlyWhileThereIsMoreAboveOrBelow) {
    auto view = stack({60, 60, 60});
    const double fh = GXScaleHeightToScreen(31);
    EXPECT_EQ(view->topFade()->frame(), (pf::Rect{0, 100 - fh, 300, fh}));
    EXPECT_EQ(view->bottomFade()->frame(), (pf::Rect{0, 0, 300, fh}));
    EXPECT_EQ(view->topFade()->alpha(), 0);
    EXPECT_EQ(view->bottomFade()->alpha(), 1);
    ASSERT_TRUE(move(*view, kGXRemoteDownButton));
    EXPECT_EQ(view->currentIndex(), 1);
    EXPECT_EQ(view->topFade()->alpha(), 1) << "the first comment waits above";
    EXPECT_EQ(view->bottomFade()->alpha(), 1);
    ASSERT_TRUE(move(*view, kGXRemoteDownButton));
    EXPECT_EQ(view->bottomFade()->alpha(), 0) << "the last comment ends at the bottom edge";
    // The fade must stay behind the comments in the subview list to be drawn over them.
    EXPECT_EQ(view->subviews().back().get(), view->bottomFade());

    auto empty = stack({});
    EXPECT_TRUE(empty->subviews().empty()) << "no comments, no fades";
    EXPECT_FALSE(move(*empty, kGXRemoteDownButton));
}

// A press slides for 0.2 s, eased at both ends. A repeat lasts its distance divided by 500, here
// 60 / 500 = 0.12 s, and runs linearly, so a held button scrolls at an even speed.
TEST_F(KRXScrollingCommentsViewTest, PressSlidesEasedWithSoundRepeatAtConstantSpeed) {
    auto view = stack({60, 60, 60, 60});
    ASSERT_TRUE(move(*view, kGXRemoteDownButton));
    EXPECT_EQ(ui().soundsPlayed().back(), 15);
    auto* slide = dynamic_cast<PFBasicAnimation*>(view->commentViews()[1]->animationForKey("CommentAnimation"));
    ASSERT_NE(slide, nullptr);
    EXPECT_DOUBLE_EQ(slide->duration(), 0.2);
    EXPECT_TRUE(slide->timingFunction()->isEqual(*pf::TimingFunction::easeInEaseOut()));
    // The second comment stood right below the first, at 100 - 60 = 40, and rises to the top edge.
    EXPECT_EQ(pf::pointFromValue(slide->fromValue())->y, 40);
    EXPECT_EQ(pf::pointFromValue(slide->toValue())->y, 100);
    ui().advance(1);

    const size_t sounds = ui().soundsPlayed().size();
    ASSERT_TRUE(move(*view, kGXRemoteDownButton, kGXEventValueRepeat));
    EXPECT_EQ(ui().soundsPlayed().size(), sounds) << "repeats are silent";
    slide = dynamic_cast<PFBasicAnimation*>(view->commentViews()[2]->animationForKey("CommentAnimation"));
    ASSERT_NE(slide, nullptr);
    EXPECT_DOUBLE_EQ(slide->duration(), 60.0 / 500);
    EXPECT_TRUE(slide->timingFunction()->isEqual(*pf::TimingFunction::linear()));

    // A move in the middle of a slide starts from where the stack stands on screen.
    ui().advance(0.06);
    // 0.06 s is half of the 0.12 s slide, so the third comment is shown near 70 on its way from 40
    // to 100. The fourth hangs 60 below it and must start near 10, not at its settled place of 40.
    const double shown = view->commentViews()[2]->layer()->presentationLayer()->position().y;
    ASSERT_TRUE(move(*view, kGXRemoteDownButton, kGXEventValueRepeat));
    slide = dynamic_cast<PFBasicAnimation*>(view->commentViews()[3]->animationForKey("CommentAnimation"));
    ASSERT_NE(slide, nullptr);
    EXPECT_NEAR(pf::pointFromValue(slide->fromValue())->y, shown - 60, 1e-6);
    // The comment above it was still in view, so the stack keeps it: it ends at 180.
    EXPECT_NEAR(slide->duration(), std::fabs(shown + 60 - 180) / 500, 1e-9);
    // The second comment ends above the view, from 180 to 120, but the slide starts with it at
    // about 130 to 70. Dropping it from the active ones would make it vanish from the screen at
    // once.
    EXPECT_EQ(view->activeCommentViews().front(), view->commentViews()[1]);
}

// The second move comes 0.2 s after the first. Nothing is announced 0.4 s after the first move, so
// the second restarted the wait; 0.3 s after the second it has run out.
TEST_F(KRXScrollingCommentsViewTest, AnnouncesTheCurrentCommentAfterTheLastMove) {
    Announcements announcements;
    auto view = stack({60, 60, 60});
    ASSERT_TRUE(move(*view, kGXRemoteDownButton));
    ui().advance(0.2);
    ASSERT_TRUE(move(*view, kGXRemoteDownButton));
    ui().advance(0.2);
    EXPECT_TRUE(announcements.seen.empty()) << "each move puts the announcement off";
    ui().advance(0.1);
    ASSERT_EQ(announcements.seen.size(), 1u);
    EXPECT_EQ(announcements.seen[0], view->commentViews()[2].get());
    EXPECT_FALSE(view->announcementPending());

    ASSERT_TRUE(move(*view, kGXRemoteUpButton));
    EXPECT_TRUE(view->announcementPending());
    // The view goes while its announcement is still pending, and one second is well past the wait.
    view->removeFromSuperview();
    view = nullptr;
    ui().advance(1);
    EXPECT_EQ(announcements.seen.size(), 1u) << "a view that went announces nothing";
}

// The third comment spans 20 to -20, so the label leaves it out, though accessibilityControls()
// still counts it.
TEST_F(KRXScrollingCommentsViewTest, ReadsOnlyTheCommentsWhollyInView) {
    auto view = stack({40, 40, 40});
    EXPECT_EQ(view->accessibilityLabel(), "comment 0, comment 1");
    EXPECT_EQ(view->accessibilityControls().count(), 3);
    // A start index past the end falls back to the last comment: 5 becomes 0 in a list of one.
    EXPECT_EQ(KRXScrollingCommentsView::commentsViewWithCommentViewsInitialIndex(comments({40}), 5)->currentIndex(), 0);
}

// Heights add up from the bottom: one spacing, the footer, the text on top of it, and the divider
// along the top edge.
TEST_F(KRXScrollingCommentsViewTest, SingleCommentMeasuresAndLaysOutOnce) {
    ui();
    auto comment = pf::make<KRXSingleCommentView>();
    comment->setTextString("What a view over the bay");
    comment->setFooterString("Ana, yesterday");
    const double p = GXScaleHeightToScreen(6);
    const double m = KRXNormToWidth(comment->horizontalMargin());
    EXPECT_DOUBLE_EQ(m, 30);
    const pf::Size plain = comment->sizeThatFits({400, 500});
    comment->setShowsDivider(true);
    const pf::Size divided = comment->sizeThatFits({400, 500});
    EXPECT_DOUBLE_EQ(divided.height - plain.height, p) << "a divider adds one spacing";
    EXPECT_EQ(comment->accessibilityLabel(), "What a view over the bay, Ana, yesterday");

    comment->setFrame({0, 0, 400, divided.height});
    show(comment);
    // The casts below rely on this order: divider, footer, text.
    ASSERT_EQ(comment->subviews().size(), 3u);
    auto* divider = dynamic_cast<GXHorizontalDividerControl*>(comment->subviews()[0].get());
    ASSERT_NE(divider, nullptr);
    const double b = GXThemeInfo::sharedTheme()->thinBorderWidth();
    EXPECT_EQ(divider->frame(), (pf::Rect{0, divided.height - b, 400, b}));
    auto* footer = dynamic_cast<GXTextControl*>(comment->subviews()[1].get());
    auto* text = dynamic_cast<GXTextControl*>(comment->subviews()[2].get());
    ASSERT_TRUE(footer && text);
    EXPECT_EQ(footer->text(), "Ana, yesterday");
    EXPECT_EQ(footer->frame().origin, (pf::Point{m, p}));
    EXPECT_DOUBLE_EQ(text->frame().origin.y, p + footer->frame().size.height);
    EXPECT_DOUBLE_EQ(text->frame().size.width, 400 - 2 * m);

    const pf::Rect first = text->frame();
    comment->setFrame({0, 0, 600, 300});
    comment->layoutIfNeeded();
    EXPECT_EQ(text->frame(), first) << "the first layout stays";
    EXPECT_EQ(comment->subviews().size(), 3u);

    auto bare = pf::make<KRXSingleCommentView>();
    // With no text, footer or divider, one spacing of height remains.
    EXPECT_DOUBLE_EQ(bare->sizeThatFits({400, 500}).height, p);
    bare->setTextStringAlignment("centred", 2);
    EXPECT_EQ(bare->text()->attributesAtIndex(0)["GXTextAlignmentKey"].intValue(), 2);
}

// The slot passes events on to its stack; 300 of comment in 100 of view leaves room to scroll, so
// the press answers true.
TEST_F(KRXScrollingCommentsViewTest, MetadataCommentSlotFillsAndSwitchesOff) {
    auto slot = pf::make<KRXPhotoMetadataCommentView>();
    slot->setFrame({0, 0, 300, 100});
    show(slot);
    auto view = stack({300});
    slot->setCommentsView(view);
    slot->layoutIfNeeded();
    EXPECT_EQ(view->frame(), (pf::Rect{0, 0, 300, 100}));
    EXPECT_TRUE(slot->gxEventAction(*press(kGXRemoteDownButton))) << "events go to the comments";
    slot->setDisplayDisabled(true);
    EXPECT_EQ(view->superview(), nullptr);
    auto other = KRXScrollingCommentsView::commentsViewWithCommentViewsInitialIndex(comments({40}), 0);
    slot->setCommentsView(other);
    EXPECT_EQ(other->superview(), nullptr) << "kept, not shown, while disabled";
    slot->setDisplayDisabled(false);
    EXPECT_EQ(other->superview(), slot.get());
    // Only the second stack is there: the one replaced while the slot was disabled does not come
    // back.
    EXPECT_EQ(slot->subviews().size(), 1u);
}
