/*
 * Tests the carousel with a data source, a UI delegate and a delegate that have simple contents
 * and record what they are asked. The fixture gives the focus to a button and show() adds a
 * carousel beside it, replacing source and ui_, so these belong to the carousel shown last. A
 * change of selection is visible at once, but the items follow when layout processes the operation
 * context. Tests therefore call runUntilIdle() before they read the presented items, and advance()
 * to let animations and the automatic advance run.
 */
#include "ui/widgets/KRXCarouselView.h"

#include "platform/graphics/PFBasicAnimation.h"
#include "tests/support/ui/DisplayOfAnotherSize.h"
#include "tests/ui/doubles/RecordingSayline.h"
#include "tests/ui/widgets/ScreenBoardTest.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/widgets/KRXCarouselViewDataSource.h"
#include "ui/widgets/KRXCarouselViewDelegate.h"
#include "ui/widgets/KRXCarouselViewUIDelegate.h"
#include "ui/widgets/KRXCarouselViewUIOpContext.h"
#include "ui/widgets/KRXCarouselViewUIOpTypeDeleteInfo.h"
#include "ui/widgets/KRXCarouselViewUIOpTypeEventInfo.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// Items named by their data index; counts the items it is asked to make.
class LabelSource final : public pf::Object, public KRXCarouselViewDataSource {
public:
    explicit LabelSource(uint32_t count) {
        for (uint32_t i = 0; i < count; ++i) labels.push_back(std::to_string(i));
    }
    // Tests also change this list directly. The carousel is not told of that, so a test that
    // shortens it calls reload() afterwards.
    std::vector<std::string> labels;
    std::vector<uint32_t> asked;
    bool refusesMoves = false;

    uint32_t numberOfItemsForCarouselView(KRXCarouselView&) override { return uint32_t(labels.size()); }
    pf::Ref<GXControl> carouselViewItemAtIndex(KRXCarouselView&, uint32_t index) override {
        asked.push_back(index);
        auto item = GXControl::control();
        // The name is fixed when the item is made. An item that is moved later keeps it, so a name
        // identifies the item and not its present place.
        item->setName(labels[index]);
        return item;
    }
    bool movesItems() const override { return true; }
    bool carouselViewMoveItemAtIndexToIndex(KRXCarouselView&, uint32_t from, uint32_t to) override {
        if (refusesMoves) return false;
        // A swap equals a move only between neighbours, which is what one press while editing asks
        // for: moving 0 to 1 turns 0, 1, 2, 3 into 1, 0, 2, 3.
        std::swap(labels[from], labels[to]);
        return true;
    }
    bool removesItems() const override { return true; }
    void carouselViewRemoveItemAtIndex(KRXCarouselView&, uint32_t index) override {
        // There is no range check, so an index outside the items must be stopped by the carousel
        // before it gets here.
        labels.erase(labels.begin() + index);
    }
};

// Positions in a row, 100 points apart; each test sets the positions, focusable range and
// duration (and whether it answers animations at all).
class LinearUIDelegate final : public pf::Object, public KRXCarouselViewUIDelegate {
public:
    KRXCarouselViewItemsConfig config;
    bool answersAnimations = true;
    std::vector<KRXCarouselViewUIOpContext*> contexts;

    KRXCarouselViewItemsConfig carouselViewItemsConfigForContext(KRXCarouselView&, KRXCarouselViewUIOpContext& context) override {
        contexts.push_back(&context);
        return config;
    }
    void carouselViewConfigurePerspectiveForContext(KRXCarouselView&, KRXCarouselViewUIOpContext&) override {}
    pf::Ref<pf::Animation> carouselViewSetPositionOfItemToPositionAtIndexContext(
        KRXCarouselView&, GXControl& item, uint32_t position, KRXCarouselViewUIOpContext&) override {
        item.setFrame({100.0 * position, 0, 90, 90});
        if (!answersAnimations) return nullptr;
        auto slide = PFBasicAnimation::animationWithKeyPath("position.x");
        // The starting point does not matter to these tests, which look at how long an operation
        // lasts and not at the path of an item.
        slide->setFromValue(0.0);
        return slide;
    }
};

// Gives two separate vetoes: canEdit is asked when editing begins and canMove for a step while
// editing. Tests change them between calls. The order of calls shows that a begin is matched by
// one end.
class RecordingDelegate final : public pf::Object, public KRXCarouselViewDelegate {
public:
    std::vector<std::string> calls;
    bool canEdit = true;
    bool canMove = true;
    void carouselViewWillBeginEditing(KRXCarouselView&) override { calls.push_back("willBegin"); }
    void carouselViewDidEndEditing(KRXCarouselView&) override { calls.push_back("didEnd"); }
    std::optional<bool> carouselViewCanEditItemAtIndex(KRXCarouselView&, int32_t) override { return canEdit; }
    std::optional<bool> carouselViewCanMoveItemAtIndexToIndex(KRXCarouselView&, int32_t, int32_t) override {
        return canMove;
    }
};

class KRXCarouselViewTest : public vtest::ScreenBoardTest {
protected:
    void SetUp() override {
        ScreenBoardTest::SetUp();
        // Something else on the screen holds the focus, so the carousel is active and unfocused.
        button = GXControl::control();
        button->setAcceptsFocus(true);
        button->setFrame({0, 600, 100, 50});
        board->setAcceptsFocus(true);
        board->addSubview(button);
        board->setFocusedControl(button.get());
        ui().runUntilIdle();
    }
    pf::Ref<KRXCarouselView> show(uint32_t count, bool cycles, uint32_t positions, KRXCarouselViewRange focusable,
                                  double duration = 0) {
        source = pf::make<LabelSource>(count);
        ui_ = pf::make<LinearUIDelegate>();
        // The focusable range is a start and a length within the positions: {2, 1} in a window of
        // four means that only the third position can hold the selection.
        ui_->config = {positions, focusable, duration};
        auto carousel = pf::make<KRXCarouselView>();
        // Without this the selection would advance by itself whenever a test lets enough time
        // pass.
        carousel->setAutoAnimates(false);
        carousel->setCyclesItems(cycles);
        carousel->setFrame({0, 100, 1280, 300});
        board->addSubview(carousel);
        carousel->setDataSource(source);
        carousel->setUIDelegate(ui_);
        // Runs the first layout. If the duration is not zero that layout animates too, so a test
        // about presses has to let it end first.
        ui().runUntilIdle();
        return carousel;
    }
    static std::vector<std::string> names(const KRXCarouselView& carousel) {
        std::vector<std::string> out;
        // The presented items come in the order of their positions, so the result reads like the
        // row on screen.
        for (auto& item : carousel._presentedItems()) out.push_back(item->name());
        return out;
    }
    // Goes to the carousel although the button has the focus. The result tells whether the
    // carousel took the event, which is also true for a press it refuses or absorbs.
    static bool send(KRXCarouselView& carousel, int32_t action, int32_t value = 1) {
        return carousel.gxEventAction(*GXEvent::eventWithActionValue(action, value));
    }
    size_t soundCount(int32_t sound) {
        // Counts from the last clearRecords(), or from the start of the test if there was none.
        auto sounds = ui().soundsPlayed();
        return size_t(std::count(sounds.begin(), sounds.end(), sound));
    }
    pf::Ref<GXControl> button;
    pf::Ref<LabelSource> source;
    pf::Ref<LinearUIDelegate> ui_;
};

// A model value the carousel's selection is bound to.
class Model final : public pf::Object, public pf::KeyValueObserving {
public:
    pf::Value valueForKey(const std::string& key) const override {
        return key == "index" ? pf::Value(int64_t(_index)) : pf::Value();
    }
    void setValueForKey(const pf::Value& value, const std::string& key) override {
        if (key != "index") return;
        // The change is announced on both sides so that a bound carousel hears of it. This also
        // happens when the carousel itself writes the value.
        willChangeValueForKey("index");
        _index = value.intValue();
        didChangeValueForKey("index");
    }

private:
    int64_t _index = 0;
};

struct LayoutCase {
    uint32_t count;
    bool cycles;
    uint32_t positions;
    KRXCarouselViewRange focusable;
    std::vector<std::string> presented;
    // A start and a length counted without wrapping. In a cycling row the start can be negative:
    // {-2, 4} stands for items 4, 5, 0 and 1 of six.
    KRXCarouselViewPresentedRange presentedRange;
    // Counted within the presented items, so it moves when positions at the front stay empty.
    KRXCarouselViewRange focusableAfter;
    // An index into the presented items, while selectedIndex is one into the data.
    int32_t currentIndex;
    int32_t selectedIndex;
};

}  // namespace

TEST_F(KRXCarouselViewTest, FirstLayoutPresentsTheWindowAroundTheSelection) {
    // In the first case item 0 belongs at position 2. Nothing comes before it in a row that does
    // not cycle, so only positions 2 and 3 are filled, with 0 and 1, and the focusable start moves
    // from 2 to 0. The cycling row fills the same gap with 4 and 5.
    const LayoutCase cases[] = {
        {3, false, 4, {2, 1}, {"0", "1"}, {0, 2}, {0, 1}, 0, 0},
        {6, true, 4, {2, 1}, {"4", "5", "0", "1"}, {-2, 4}, {2, 1}, 2, 0},
        {1, false, 3, {1, 1}, {"0"}, {0, 1}, {0, 1}, 0, 0},
        {10, false, 3, {0, 3}, {"0", "1", "2"}, {0, 3}, {0, 3}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " items, cycling " << c.cycles);
        auto carousel = show(c.count, c.cycles, c.positions, c.focusable);
        EXPECT_EQ(names(*carousel), c.presented);
        EXPECT_EQ(carousel->_presentedItemsRange(), c.presentedRange);
        EXPECT_EQ(carousel->_focusableRange(), c.focusableAfter);
        EXPECT_EQ(carousel->_currentIndex(), c.currentIndex);
        EXPECT_EQ(carousel->selectedIndex(), c.selectedIndex);
        EXPECT_EQ(carousel->selectedItem(), carousel->_presentedItems()[size_t(c.currentIndex)].get());
        // Takes the carousel off the board so that the next case stands there alone.
        carousel->removeFromSuperview();
    }
}

TEST_F(KRXCarouselViewTest, RightReusesTheItemsThatStayAndAsksOnlyForTheNewOne) {
    auto carousel = show(6, true, 4, {2, 1});
    // The first layout has asked for four items already; from here only the requests caused by the
    // press are recorded.
    source->asked.clear();
    EXPECT_TRUE(send(*carousel, kGXRemoteRightButton));
    ui().runUntilIdle();
    // The window moves from -2..1 to -1..2, so 5, 0 and 1 stay and item 2 is the one to make.
    EXPECT_EQ(names(*carousel), (std::vector<std::string>{"5", "0", "1", "2"}));
    EXPECT_EQ(carousel->selectedIndex(), 1);
    EXPECT_EQ(source->asked, std::vector<uint32_t>{2});
    EXPECT_EQ(carousel->subviews().size(), 4u);  // item 4 left the carousel
    EXPECT_EQ(soundCount(15), 1u);
}

TEST_F(KRXCarouselViewTest, EmptyAbsentAndZeroSizedCarouselsPresentNothing) {
    auto empty = show(0, true, 4, {2, 1});
    EXPECT_TRUE(empty->_presentedItems().empty());
    // With no items there is no valid index, so the selection is -1 and the selected item null.
    EXPECT_EQ(empty->selectedIndex(), -1);
    EXPECT_EQ(empty->selectedItem(), nullptr);
    EXPECT_TRUE(empty->avoidsCursor());

    auto noDelegate = pf::make<KRXCarouselView>();
    auto items = pf::make<LabelSource>(5);
    noDelegate->setFrame({0, 0, 1280, 300});
    board->addSubview(noDelegate);
    noDelegate->setDataSource(items);
    ui().runUntilIdle();
    EXPECT_TRUE(noDelegate->_presentedItems().empty());
    // The number of positions comes from the UI delegate. Without one the carousel cannot tell
    // which items it needs and must not ask for any.
    EXPECT_TRUE(items->asked.empty());
    // Unlike the empty carousel, this one does not avoid the cursor, although it presents nothing
    // either.
    EXPECT_FALSE(noDelegate->avoidsCursor());

    auto zero = show(5, true, 3, {1, 1});
    zero->setFrame({0, 0, 0, 300});
    zero->setSelectedIndexSimulatingEvent(3);  // an operation that a zero-sized layout never processes
    ui().runUntilIdle();
    EXPECT_EQ(zero->_uiOpContext()->type(), KRXCarouselViewUIOpTypeEvent);
    EXPECT_FALSE(zero->_uiOpContext()->processed());
}

TEST_F(KRXCarouselViewTest, OfferedNoWidthItTakesTheInterfacesWidthNotTheDisplays) {
    // Makes the display differ from the interface, so that 1280 can only be the interface's width.
    vtest::DisplayOfAnotherSize display(ui());
    auto carousel = pf::make<KRXCarouselView>();
    EXPECT_EQ(carousel->sizeThatFits({0, 300}), pf::Size(1280, 300));
    EXPECT_EQ(carousel->sizeThatFits({900, 300}), pf::Size(900, 300));
}

TEST_F(KRXCarouselViewTest, SetSelectedIndexTakesTheShorterWayRound) {
    // With ten items, 1 to 9 is eight steps forward or two back, hence -2. From 1 to 6 both ways
    // take five and the way back is chosen. From 8 to 1 three steps forward pass the end. A row
    // that does not cycle goes straight there.
    struct Case {
        bool cycles;
        int32_t from, to, move;
    } cases[] = {{true, 1, 9, -2}, {true, 1, 6, -5}, {false, 2, 7, 5}, {true, 8, 1, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        auto carousel = show(10, c.cycles, 1, {0, 1});
        carousel->setSelectedIndex(c.from);
        ui().runUntilIdle();
        ASSERT_EQ(carousel->selectedIndex(), c.from);
        int32_t before = carousel->_currentIndex();
        carousel->setSelectedIndex(c.to);
        // Read before layout runs, while the current index still shows the signed move. Afterwards
        // the window has followed, and the way taken can no longer be seen.
        EXPECT_EQ(carousel->_currentIndex() - before, c.move);
        ui().runUntilIdle();
        EXPECT_EQ(carousel->selectedIndex(), c.to);
        EXPECT_EQ(names(*carousel), std::vector<std::string>{std::to_string(c.to)});
        carousel->removeFromSuperview();
    }
}

TEST_F(KRXCarouselViewTest, SimulatedEventsAnimateLikePressesAndNoOpsAnswerNo) {
    auto unlaid = pf::make<KRXCarouselView>();
    auto items = pf::make<LabelSource>(5);
    unlaid->setDataSource(items);
    unlaid->setSelectedIndexSimulatingEvent(3);  // before the first layout: nothing to move
    EXPECT_EQ(unlaid->_uiOpContext()->type(), KRXCarouselViewUIOpTypeRefresh);

    auto carousel = show(10, true, 3, {1, 1});
    // Kept to compare identity: selecting what is already selected must leave this same context in
    // place instead of starting another operation.
    KRXCarouselViewUIOpContext* settled = carousel->_uiOpContext();
    carousel->setSelectedIndexSimulatingEvent(0);  // already selected
    EXPECT_EQ(carousel->_uiOpContext(), settled);
    carousel->setSelectedIndexSimulatingEvent(3);
    ASSERT_TRUE(carousel->_uiOpContext());
    EXPECT_EQ(carousel->_uiOpContext()->type(), KRXCarouselViewUIOpTypeEvent);
    // From 0 to 3 is three steps forward against seven back.
    EXPECT_EQ(carousel->_uiOpContext()->direction(), KRXCarouselViewUIOpDirectionForward);
    ui().runUntilIdle();
    EXPECT_EQ(carousel->selectedIndex(), 3);
}

TEST_F(KRXCarouselViewTest, PressesDuringAnAnimationChainAndFastOnesAreAbsorbed) {
    auto carousel = show(10, true, 5, {2, 1}, 0.35);
    // Lets the animation of the first layout end, so that the first press below starts from rest.
    ui().advance(1);
    ui().clearRecords();

    ASSERT_TRUE(send(*carousel, kGXRemoteRightButton));
    ui().runUntilIdle();
    // Held by a reference because the carousel replaces its current context with the next press,
    // while the test goes on reading this one.
    pf::Ref<KRXCarouselViewUIOpContext> first(carousel->_uiOpContext());
    ASSERT_TRUE(first->processed());
    ASSERT_FALSE(first->completed());
    EXPECT_EQ(carousel->selectedIndex(), 1);

    ASSERT_TRUE(send(*carousel, kGXRemoteRightButton));
    pf::Ref<KRXCarouselViewUIOpContext> second(carousel->_uiOpContext());
    // A press during a running animation starts a new operation that remembers the one before it.
    // The selection moves on at once, without waiting.
    EXPECT_EQ(second->precedingContext(), first.get());
    EXPECT_EQ(carousel->selectedIndex(), 2);

    // Answered with true and counted on the waiting operation, but the selection stays at 2.
    EXPECT_TRUE(send(*carousel, kGXRemoteRightButton));  // the second is not processed yet
    EXPECT_EQ(static_cast<KRXCarouselViewUIOpTypeEventInfo*>(second->typeInfo())->activeSkipCount(), 1u);
    EXPECT_EQ(carousel->selectedIndex(), 2);

    ui().runUntilIdle();
    EXPECT_TRUE(second->processed());
    ui().advance(0.4);  // the first press's animation has ended
    ASSERT_TRUE(send(*carousel, kGXRemoteRightButton));
    auto* fourth = carousel->_uiOpContext();
    // The next operation reports the one press that was absorbed before it.
    EXPECT_EQ(static_cast<KRXCarouselViewUIOpTypeEventInfo*>(fourth->typeInfo())->skipCount(), 1u);
    EXPECT_EQ(carousel->selectedIndex(), 3);
    // Four presses but three moves, and the absorbed one makes no sound.
    EXPECT_EQ(soundCount(15), 3u);
    ui().settle();
    // Item 3 stands at position 2 of five, so the window runs from 1 to 5.
    EXPECT_EQ(names(*carousel), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
}

TEST_F(KRXCarouselViewTest, AutoAdvanceSwingsBetweenTheEndsEveryThreeSeconds) {
    source = pf::make<LabelSource>(3);
    ui_ = pf::make<LinearUIDelegate>();
    ui_->config = {3, {1, 1}, 0};
    // Built by hand, since show() turns off the automatic advance that is under test.
    auto carousel = pf::make<KRXCarouselView>();
    carousel->setCyclesItems(false);
    carousel->setFrame({0, 100, 1280, 300});
    carousel->setDataSource(source);
    carousel->setUIDelegate(ui_);
    board->addSubview(carousel);
    ui().runUntilIdle();
    ASSERT_TRUE(carousel->_isAutoAnimating());
    EXPECT_EQ(carousel->selectedIndex(), 0);
    std::vector<int32_t> seen;
    // Splitting each step into 2.9 s and 0.1 s shows that nothing moves early and that the change
    // comes at 3.0 s. At item 2 and again at item 0 the direction turns.
    for (int i = 0; i < 5; ++i) {
        ui().advance(2.9);
        EXPECT_EQ(carousel->selectedIndex(), seen.empty() ? 0 : seen.back());
        ui().advance(0.1);
        seen.push_back(carousel->selectedIndex());
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 1, 0, 1}));

    // Focus stops it; leaving restarts it going forward after a fresh 3.0 s.
    board->setFocusedControl(carousel.get());
    ui().runUntilIdle();
    EXPECT_FALSE(carousel->_isAutoAnimating());
    // Long enough for two steps, so an unchanged selection shows that the advance has stopped.
    ui().advance(6);
    EXPECT_EQ(carousel->selectedIndex(), 1);
    board->setFocusedControl(button.get());
    ui().runUntilIdle();
    EXPECT_TRUE(carousel->_isAutoAnimating());
    EXPECT_TRUE(carousel->_goingForward());
    ui().advance(2.9);
    EXPECT_EQ(carousel->selectedIndex(), 1);
    ui().advance(0.1);
    EXPECT_EQ(carousel->selectedIndex(), 2);
}

TEST_F(KRXCarouselViewTest, AnAnimatedAdvanceIsFollowedAtOnceWhenItsAnimationEnds) {
    source = pf::make<LabelSource>(10);
    ui_ = pf::make<LinearUIDelegate>();
    // Longer than the three seconds between steps, so the next step falls due while the last one
    // is still animating.
    ui_->config = {3, {1, 1}, 5.5};
    auto carousel = pf::make<KRXCarouselView>();
    carousel->setFrame({0, 100, 1280, 300});
    carousel->setDataSource(source);
    board->addSubview(carousel);
    ui().runUntilIdle();
    carousel->setUIDelegate(ui_);
    ui().runUntilIdle();
    ui().advance(5.5);  // the delegate's first layout animates too
    ui().runUntilIdle();
    // Taken as the base because the earlier layouts and waiting are not what is measured.
    int32_t start = carousel->selectedIndex();
    ui().advance(2.95);
    EXPECT_EQ(carousel->selectedIndex(), start);
    // The step comes at 3.0 s and its animation runs until 8.5 s.
    ui().advance(0.1);
    EXPECT_EQ(carousel->selectedIndex(), start + 1);
    ui().advance(5.4);
    EXPECT_EQ(carousel->selectedIndex(), start + 1);
    // The checks stand at 8.45 s and 8.65 s. The second step comes between them, as soon as the
    // animation ends, and does not wait another three seconds.
    ui().advance(0.2);
    EXPECT_EQ(carousel->selectedIndex(), start + 2);
}

TEST_F(KRXCarouselViewTest, EditingMovesTheSelectedItemAndIsAnnounced) {
    std::string bundle = root().path() + "/Applications/Vimmera.app";
    std::ofstream(bundle + "/GXAccessibility.strings")
        << "\"indexAndTotal\" = \"%d of %d\";\n";
    GXLocalizedStringManager::sharedInstance()->resouceBundleHasChangedAtPath(bundle);
    auto sayline = pf::make<RecordingSayline>();
    sayline->setEnabled(true);
    // The shared object outlives the test, so it is taken out again at the end.
    GXSayline::setShared(sayline);

    auto carousel = show(4, false, 3, {1, 1});
    auto delegate = pf::make<RecordingDelegate>();
    carousel->setDelegate(delegate);
    delegate->canEdit = false;
    EXPECT_FALSE(carousel->beginEditing());
    delegate->canEdit = true;
    ASSERT_TRUE(carousel->beginEditing());
    ui().runUntilIdle();
    // Compared after the move to show that the same control is still selected, rather than a new
    // one made for the new index.
    GXControl* moving = carousel->selectedItem();
    EXPECT_TRUE(moving->avoidsCursor());

    EXPECT_TRUE(send(*carousel, kGXRemoteRightButton));
    ui().runUntilIdle();
    EXPECT_EQ(source->labels, (std::vector<std::string>{"1", "0", "2", "3"}));
    EXPECT_EQ(carousel->selectedIndex(), 1);
    EXPECT_EQ(carousel->selectedItem(), moving);
    EXPECT_EQ(carousel->accessibilityRangeString(), "2 of 4");

    // There are three ways to refuse a step: the delegate's veto, the data source's refusal and
    // the end of the row. In each the press is still taken and sound 17 is played, and the
    // selection stays.
    delegate->canMove = false;
    EXPECT_TRUE(send(*carousel, kGXRemoteRightButton));
    EXPECT_EQ(soundCount(17), 1u);
    delegate->canMove = true;
    source->refusesMoves = true;
    EXPECT_TRUE(send(*carousel, kGXRemoteRightButton));
    EXPECT_EQ(soundCount(17), 2u);
    source->refusesMoves = false;
    // From index 1 two steps reach index 3, the last of four, so the third press has nowhere to
    // go.
    EXPECT_TRUE(send(*carousel, kGXRemoteRightButton));
    ui().runUntilIdle();
    EXPECT_TRUE(send(*carousel, kGXRemoteRightButton));
    ui().runUntilIdle();
    EXPECT_EQ(carousel->selectedIndex(), 3);
    EXPECT_TRUE(send(*carousel, kGXRemoteRightButton));  // the last item of a row that does not cycle
    EXPECT_EQ(soundCount(17), 3u);

    carousel->endEditing();
    ui().runUntilIdle();
    EXPECT_FALSE(moving->avoidsCursor());
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"willBegin", "didEnd"}));
    // The moves and the refused presses in between add nothing to what is spoken.
    EXPECT_EQ(sayline->spoken, (std::vector<std::string>{"itemStartedEditMode", "itemEndedEditMode"}));
    // Outside editing the same press at the end is left to the base control.
    EXPECT_FALSE(send(*carousel, kGXRemoteRightButton));
    GXSayline::setShared(nullptr);
}

TEST_F(KRXCarouselViewTest, RemovingTheSelectedItemWhileEditingEndsEditing) {
    auto carousel = show(5, false, 3, {1, 1});
    auto delegate = pf::make<RecordingDelegate>();
    carousel->setDelegate(delegate);
    carousel->setSelectedIndex(2);
    ui().runUntilIdle();
    ASSERT_TRUE(carousel->beginEditing());
    ui().runUntilIdle();
    // Keeps the item alive after the carousel lets it go, so that its superview can be checked.
    pf::Ref<GXControl> removed(carousel->selectedItem());

    carousel->removeItemAtIndex(7);   // outside the items
    carousel->removeItemAtIndex(-1);
    EXPECT_EQ(source->labels.size(), 5u);
    EXPECT_TRUE(carousel->isEditing());

    carousel->removeItemAtIndex(2);
    // Editing ends with the call itself, before layout has run. The item leaves its superview
    // later, when the operation is processed.
    EXPECT_FALSE(carousel->isEditing());
    // The cast relies on the current operation being the removal just made; reading the context
    // after a later operation would make it wrong.
    auto* info = static_cast<KRXCarouselViewUIOpTypeDeleteInfo*>(carousel->_uiOpContext()->typeInfo());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->deletedItem(), removed.get());
    EXPECT_TRUE(info->endsEditing());
    ui().runUntilIdle();
    EXPECT_EQ(removed->superview(), nullptr);
    EXPECT_EQ(source->labels, (std::vector<std::string>{"0", "1", "3", "4"}));
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"willBegin", "didEnd"}));
}

TEST_F(KRXCarouselViewTest, ACarouselGoneMidAnimationRunsNothingAfterwards) {
    // Becomes null once nobody owns the carousel, so it shows whether a timer or an animation
    // still holds it.
    pf::Weak<KRXCarouselView> weak;
    {
        auto carousel = show(10, true, 5, {2, 1}, 0.35);
        // Turned on again so that, besides the running animation, an automatic advance could be
        // waiting when the carousel goes.
        carousel->setAutoAnimates(true);
        weak = carousel.get();
        ASSERT_TRUE(send(*carousel, kGXRemoteRightButton));
        ui().runUntilIdle();
        carousel->removeFromSuperview();
    }
    ui().settle();
    // Outlasts both the 0.35 s animation and several automatic steps, which would have run by now.
    ui().advance(10);
    EXPECT_TRUE(weak.isNull());
}

TEST_F(KRXCarouselViewTest, TheSelectionFollowsAndWritesItsBoundKeyPath) {
    std::string bundle = root().path() + "/Applications/Vimmera.app";
    std::ofstream(bundle + "/GXAccessibility.strings") << "\"indexAndTotal\" = \"%d of %d\";\n";
    GXLocalizedStringManager::sharedInstance()->resouceBundleHasChangedAtPath(bundle);

    auto carousel = show(6, true, 3, {1, 1});
    auto model = pf::make<Model>();
    EXPECT_EQ(KRXCarouselView::SelectedIndexBinding(), "SelectedIndexBinding");
    carousel->bindSelectedIndexBindingToObjectWithKeyPathOptions(*model, "index", pf::Value());
    model->setValueForKey(4, "index");
    // A value from the model is followed after the pending work has run. In the other direction
    // the press writes 5 into the model at once, with no wait before the check.
    ui().runUntilIdle();
    EXPECT_EQ(carousel->selectedIndex(), 4);
    ASSERT_TRUE(send(*carousel, kGXRemoteRightButton));
    EXPECT_EQ(model->valueForKey("index").intValue(), 5);

    model->setValueForKey(2, "index");
    ui().runUntilIdle();
    // Spoken positions count from one, so index 2 of six is the third.
    EXPECT_EQ(carousel->accessibilityRangeString(), "3 of 6");
    EXPECT_FALSE(carousel->accessibilityOutputsRangeForChildren());
}

TEST_F(KRXCarouselViewTest, ReloadAfterItemsLeftTheEndMovesTheWindowBack) {
    auto carousel = show(10, false, 3, {0, 3});
    carousel->setSelectedIndex(9);
    ui().runUntilIdle();
    ASSERT_EQ(names(*carousel), (std::vector<std::string>{"7", "8", "9"}));

    auto before = carousel->_presentedItemsRange();
    // Items 8 and 9 are gone, so a window of three can start at 5 at the latest. The selection,
    // which was 9, falls back to the new last item, 7.
    source->labels.resize(8);
    carousel->reload();
    ui().runUntilIdle();
    EXPECT_EQ(names(*carousel), (std::vector<std::string>{"5", "6", "7"}));
    EXPECT_EQ(carousel->selectedIndex(), 7);
    EXPECT_NE(carousel->_presentedItemsRange(), before);

    source->labels.push_back("8");
    source->labels.push_back("9");
    // Item 5 is already presented and all three positions may hold the selection, so the window
    // stays at 5 to 7.
    carousel->setSelectedIndex(5);
    ui().runUntilIdle();
    // A removal after the window leaves it as it is.
    before = carousel->_presentedItemsRange();
    carousel->removeItemAtIndex(9);
    // Checked without letting layout run: the removal must not move the range even for a moment.
    EXPECT_EQ(carousel->_presentedItemsRange(), before);
    EXPECT_EQ(names(*carousel), (std::vector<std::string>{"5", "6", "7"}));
}

TEST_F(KRXCarouselViewTest, DeactivationEndsEditingAndDropsTheOperation) {
    auto carousel = show(5, true, 3, {1, 1}, 0.35);
    auto delegate = pf::make<RecordingDelegate>();
    carousel->setDelegate(delegate);
    ASSERT_TRUE(carousel->beginEditing());
    ASSERT_TRUE(carousel->_uiOpContext());
    // The operation begun by beginEditing() has not been run yet. Leaving the board drops it and
    // still tells the delegate that editing ended, all within this call.
    carousel->removeFromSuperview();
    EXPECT_FALSE(carousel->isEditing());
    EXPECT_EQ(carousel->_uiOpContext(), nullptr);
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"willBegin", "didEnd"}));
}
