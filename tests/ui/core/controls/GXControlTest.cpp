/*
 * Exercises the control tree without a window: focus movement and memory, event routing, subview
 * order, layout, content placement and observation. Most tests build a root that is already
 * focused and active, add children to it, and then press buttons or set the focus directly. Focus
 * is a chain in which each control points to one direct child, so moving it high up changes the
 * state of the controls below. Coordinates have y growing upwards, which the direction tests and
 * the content offsets rely on.
 */
#include "ui/core/controls/GXControl.h"

#include "platform/foundation/KeyValueObserver.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/PFLayer.h"
#include "tests/ui/doubles/SoundRecorder.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/window/GXScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// The root of a live tree, as the window makes it.
pf::Ref<GXControl> makeRoot() {
    // The root is marked focused and active by hand because no window does it here. Children take
    // both states from their parent: under an unfocused parent a focus choice is only remembered,
    // and an inactive control ignores events.
    auto root = GXControl::control();
    root->setFrame({0, 0, 1280, 720});
    root->_setControlFocused(true);
    root->setAcceptsFocus(true);
    root->controlWasActivated();
    return root;
}

// The centre is in the parent's coordinates. Focus acceptance is set before the child is added,
// and the tests count on the first accepting child of a focused parent holding the focus without
// being asked to.
pf::Ref<GXControl> makeChild(GXControl& parent, pf::Point centre, pf::Size size = {40, 40},
                             bool accepts = true) {
    auto child = GXControl::control();
    child->setBounds({0, 0, size.width, size.height});
    child->setCenter(centre);
    child->setAcceptsFocus(accepts);
    parent.addSubview(child);
    return child;
}

bool press(GXControl& control, int32_t action, int32_t value = kGXEventValueButtonDown) {
    auto event = GXEvent::eventWithActionValue(action, value);
    return control.gxEventAction(*event);
}

// The event hook returns false so that the event travels on to the selection handler, which then
// reports it as handled. Returning true from the first would keep selections at 0.
class CountingDelegate final : public pf::Object, public GXEventDelegate, public GXSelectionHandler {
public:
    int events = 0, selections = 0;
    bool gxEventActionWithControl(GXEvent&, GXControl&) override {
        ++events;
        return false;
    }
    bool handleSelectionForControl(GXControl&) override {
        ++selections;
        return true;
    }
};

}  // namespace

TEST(GXControl, DirectionChoosesTheNearestChildFromTheFocusPoint) {
    auto root = makeRoot();
    auto start = makeChild(*root, {80, 50});  // its right edge meets (100, 50)
    auto high = makeChild(*root, {170, 320});
    // Level spans x 200 to 240 at the height of the focus point, so it is 100 away. High starts
    // only 50 to the right but 250 up, about 255 away, so true distance must decide and not the
    // horizontal gap alone.
    auto level = makeChild(*root, {220, 50});
    ASSERT_EQ(root->focusedControl(), start.get());
    EXPECT_TRUE(press(*root, kGXRemoteRightButton));
    EXPECT_EQ(root->focusedControl(), level.get());
    EXPECT_TRUE(level->isFocused());
    EXPECT_FALSE(start->isFocused());
    EXPECT_EQ(root->_previousFocus(), start.get());
    EXPECT_FALSE(press(*root, kGXRemoteRightButton));  // nothing further right
    // High lies to the left of level as well as above it, so a control need not be straight ahead
    // to be reached.
    EXPECT_TRUE(press(*root, kGXRemoteUpButton));
    EXPECT_EQ(root->focusedControl(), high.get());
}

TEST(GXControl, APressClicksOnceAndRepeatsMoveSilently) {
    SoundRecorder sounds;
    auto root = makeRoot();
    auto a = makeChild(*root, {100, 100});
    auto b = makeChild(*root, {200, 100});
    auto c = makeChild(*root, {300, 100});
    EXPECT_TRUE(press(*root, kGXRemoteRightButton));
    EXPECT_EQ(root->focusedControl(), b.get());
    EXPECT_TRUE(press(*root, kGXRemoteRightButton, kGXEventValueRepeat));
    EXPECT_EQ(root->focusedControl(), c.get());
    EXPECT_FALSE(press(*root, kGXRemoteRightButton, kGXEventValueButtonUp));
    // This extra sound makes the total two, one from the first press and this one, so the wait has
    // a definite number to reach. A click from the repeat would raise the count below to 2.
    GXSoundHandler::playSound(2);
    auto played = sounds.waitFor(2);
    EXPECT_EQ(std::count(played.begin(), played.end(), SoundRecorder::idOf(15)), 1);
}

TEST(GXControl, FocusEntersANestedChildNearestToWhereItCameFrom) {
    auto root = makeRoot();
    auto left = makeChild(*root, {100, 360}, {100, 400});
    auto column = makeChild(*root, {400, 360}, {200, 400});
    auto top = makeChild(*column, {100, 350});
    auto bottom = makeChild(*column, {100, 50});
    // Focus leaves `left` at (150, 360), which is nearer the top row of the column (y up).
    EXPECT_TRUE(press(*root, kGXRemoteRightButton));
    EXPECT_EQ(root->focusedControl(), column.get());
    EXPECT_EQ(column->focusedControl(), top.get());
    EXPECT_EQ(root->_focusedLeafControl(), top.get());
    // The focused column gets the first chance at the event. It can move between its own children,
    // so the root's focused child stays the same.
    EXPECT_TRUE(press(*root, kGXRemoteDownButton));  // handled inside the column
    EXPECT_EQ(column->focusedControl(), bottom.get());
    EXPECT_EQ(root->focusedControl(), column.get());
}

TEST(GXControl, RemovingTheFocusedChildPicksTheInitialFocusAtOnce) {
    auto root = makeRoot();
    auto a = makeChild(*root, {100, 100});
    auto b = makeChild(*root, {200, 100});
    root->setFocusedControl(b.get());
    b->removeFromSuperview();
    // No event or layout pass comes between the removal and this check: the parent must choose a
    // new focus during the removal itself.
    EXPECT_EQ(root->focusedControl(), a.get());
    EXPECT_FALSE(b->isFocused());
    EXPECT_FALSE(b->active());
    // The parent must also forget the removed child as its previous focus, or a later return of
    // focus could go to a control that is no longer its own.
    EXPECT_EQ(root->_previousFocus(), nullptr);  // b was the previous focus after the move
    a->removeFromSuperview();
    EXPECT_EQ(root->focusedControl(), nullptr);
}

TEST(GXControl, FocusChangesAreAnnouncedBeforeAndAfter) {
    auto root = makeRoot();
    auto a = makeChild(*root, {100, 100});
    auto b = makeChild(*root, {200, 100});
    std::vector<std::string> heard;
    auto center = pf::NotificationCenter::defaultCenter();
    // Adding which control has the focus at the moment of the call shows the timing: the first
    // notification must still see a focused, the second already b.
    auto record = [&](pf::Notification* n) {
        heard.push_back(n->name() + (b->isFocused() ? " b" : " a"));
    };
    auto will = center->addObserverForNameObjectQueueUsingBlock(
        kGXControlFocusWillChangeNotification, root.get(), nullptr, record);
    auto did = center->addObserverForNameObjectQueueUsingBlock(
        kGXControlFocusChangedNotification, root.get(), nullptr, record);
    root->setFocusedControl(b.get());
    root->setFocusedControl(b.get());  // no change, no notification
    // The block captures locals by reference, so both observers are removed before those locals go
    // out of scope.
    center->removeObserver(will.get());
    center->removeObserver(did.get());
    EXPECT_EQ(heard, (std::vector<std::string>{"kGXControlFocusWillChangeNotification a",
                                               "kGXControlFocusChangedNotification b"}));
}

TEST(GXControl, SetFocusedControlIgnoresGrandchildrenAndRemembersOnUnfocusedControls) {
    auto root = makeRoot();
    auto row = makeChild(*root, {300, 300}, {400, 100});
    auto other = makeChild(*root, {300, 600}, {400, 100});
    auto first = makeChild(*row, {50, 50});
    auto second = makeChild(*row, {150, 50});
    auto refuses = makeChild(*row, {250, 50}, {40, 40}, false);
    // Row was added first and so held the focus, with first focused inside it. Moving the focus to
    // other makes row remember first, which is what the refused choice below must leave in place.
    root->setFocusedControl(other.get());
    root->setFocusedControl(second.get());  // a grandchild
    EXPECT_EQ(root->focusedControl(), other.get());
    row->setFocusedControl(refuses.get());
    EXPECT_EQ(row->_previousFocus(), first.get());
    row->setFocusedControl(second.get());  // row is not focused: only remembered
    EXPECT_FALSE(second->isFocused());
    EXPECT_EQ(row->_previousFocus(), second.get());
    // Focus coming back to row goes to the remembered child, not to the first one that accepts it.
    root->setFocusedControl(row.get());
    EXPECT_EQ(row->focusedControl(), second.get());
    EXPECT_TRUE(second->isFocused());
}

TEST(GXControl, InhibitingFocusClearsTheChainBelow) {
    auto root = makeRoot();
    auto row = makeChild(*root, {300, 300}, {400, 100});
    auto item = makeChild(*row, {50, 50});
    ASSERT_TRUE(item->isFocused());
    // The chain root, row, item is cut below row: item loses its focus at once, and row offers no
    // initial focus while the flag is set.
    row->setInhibitsFocusForChildren(true);
    EXPECT_EQ(row->focusedControl(), nullptr);
    EXPECT_FALSE(item->isFocused());
    EXPECT_EQ(row->initialFocus(), nullptr);
}

TEST(GXControl, InactiveControlsIgnoreEventsAndSelectGoesToTheHandler) {
    auto delegate = pf::make<CountingDelegate>();
    auto loose = GXControl::control();
    // The event delegate is held weakly, so the local reference has to keep it alive throughout
    // the test.
    loose->setEventDelegate(pf::IWeak<GXEventDelegate>(delegate.get()));
    loose->setSelectionHandler(pf::IRef<GXSelectionHandler>(delegate));
    EXPECT_FALSE(press(*loose, kGXRemotePlayPauseSelectButton));
    EXPECT_EQ(delegate->events, 0);

    auto root = makeRoot();
    root->addSubview(loose);
    EXPECT_TRUE(loose->active());
    // The delegate sees the event first and declines it, and then the selection handler takes it,
    // which is why both counts reach 1.
    EXPECT_TRUE(press(*loose, kGXRemotePlayPauseSelectButton));
    EXPECT_EQ(delegate->events, 1);
    EXPECT_EQ(delegate->selections, 1);
    EXPECT_FALSE(press(*loose, kGXRemotePlayPauseButton));  // no play handling
    // The delegate still declines everything, so the true result for the Menu button can come only
    // from this block.
    loose->setEventHandlerBlock([](GXEvent& e) { return e.remoteAction() == kGXRemoteMenuButton; });
    EXPECT_TRUE(press(*loose, kGXRemoteMenuButton));
}

TEST(GXControl, TreeOperations) {
    auto root = makeRoot();
    auto a = makeChild(*root, {10, 10});
    auto b = makeChild(*root, {20, 10});
    auto c = makeChild(*root, {30, 10});
    auto grandchild = makeChild(*a, {5, 5});
    // The lookup climbs from the grandchild through a to the root, where the key is set. A key
    // found nowhere on the way gives a null value.
    root->setValueForKey(pf::Value("dark"), "theme");
    EXPECT_EQ(grandchild->inheritedValueForKey("theme").stringValue(), "dark");
    EXPECT_TRUE(grandchild->inheritedValueForKey("missing").isNull());

    // The list replaces the children as a whole: those kept stay active and focused in their new
    // order, and the layers follow it. Further down, setting only b drops a and c, so the focus
    // has to move from a to b.
    root->setControls({c, a, b});
    EXPECT_EQ(root->subviews(), (std::vector<pf::Ref<GXControl>>{c, a, b}));
    EXPECT_EQ(root->layer()->sublayers()[0].get(), c->layer());
    EXPECT_TRUE(a->active() && b->active() && c->active());
    EXPECT_EQ(root->focusedControl(), a.get());  // kept through the reorder

    b->setName("b");
    EXPECT_EQ(root->firstControlNamed("b"), b.get());
    root->setControls({b});
    EXPECT_FALSE(a->active());
    EXPECT_EQ(root->focusedControl(), b.get());
    EXPECT_EQ(a->superview(), nullptr);

    root->setDefaultFocus(grandchild.get());  // not a direct subview
    EXPECT_EQ(root->defaultFocus(), nullptr);
}

// Inserting next to a sibling, whether the child is new, already there on either side, or the
// sibling is not a subview (then the child goes on top).
TEST(GXControl, InsertsNextToASibling) {
    using Order = std::vector<std::string>;
    struct Case { const char* what; bool above; const char* child; const char* sibling; Order order; };
    // Below means earlier in the subview order, above means later. A child already present leaves
    // its old place first, which shifts those after it: with a taken out of a, b, c, the sibling c
    // moves from index 2 to 1, so a goes in at 2 and gives b, c, a. Placing a control next to
    // itself changes nothing.
    const Case cases[] = {
        {"new below", false, "n", "b", {"a", "n", "b", "c"}},
        {"new above", true, "n", "b", {"a", "b", "n", "c"}},
        {"moved down below", false, "c", "a", {"c", "a", "b"}},
        {"moved up above", true, "a", "c", {"b", "c", "a"}},
        {"already below", false, "a", "b", {"a", "b", "c"}},
        {"already above", true, "b", "a", {"a", "b", "c"}},
        {"foreign sibling", false, "n", "x", {"a", "b", "c", "n"}},
        {"own sibling", true, "b", "b", {"a", "b", "c"}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        auto root = makeRoot();
        std::map<std::string, pf::Ref<GXControl>> named;
        for (const char* name : {"a", "b", "c"}) {
            named[name] = makeChild(*root, {10, 10});
            named[name]->setName(name);
        }
        named["n"] = pf::make<GXControl>();
        named["n"]->setName("n");
        // Never added to the root and left unnamed, since it only plays the sibling that is not a
        // subview.
        named["x"] = pf::make<GXControl>();
        if (test.above)
            root->insertSubviewAboveSubview(named[test.child], named[test.sibling].get());
        else
            root->insertSubviewBelowSubview(named[test.child], named[test.sibling].get());
        // Subviews and layers are two lists that must agree. Each sublayer is translated back to
        // the name of the child that owns it, so both can be compared with the same expected
        // order.
        Order order, layers;
        for (const auto& child : root->subviews()) order.push_back(child->name());
        for (const auto& layer : root->layer()->sublayers())
            for (const auto& child : root->subviews())
                if (child->layer() == layer.get()) layers.push_back(child->name());
        EXPECT_EQ(order, test.order);
        EXPECT_EQ(layers, test.order);
        EXPECT_TRUE(named[test.child]->active());
    }
}

TEST(GXControl, LayoutDictionariesAreScaledFromTheDesignSpace) {
    // The drawing bounds are shared by the whole process, so they are put back right after
    // construction. The results still show the factor 1920 / 1280 = 1.5, so scaling happens while
    // the control is built: width 100 becomes 150 and x 10 becomes 15.
    GXScreen::setDrawingBounds({0, 0, 1920, 1080});
    auto control = pf::make<GXControl>(pf::Value::dictionary(
        {{"boundsWidth", 100}, {"boundsHeight", 50}, {"xOrigin", 10}, {"yOrigin", 20}}));
    GXScreen::setDrawingBounds({0, 0, 1280, 720});
    EXPECT_EQ(control->bounds(), pf::Rect(0, 0, 150, 75));
    EXPECT_EQ(control->frame(), pf::Rect(15, 30, 150, 75));
}

TEST(GXControl, ContentModesPlaceContentInTheBounds) {
    struct Case { int mode; pf::AffineTransform t; };
    // Bounds (0, 0, 200, 100), content 50 x 50.
    const Case cases[] = {
        {0, {4, 0, 0, 2, 0, 0}},     {1, {2, 0, 0, 2, 50, 0}},   {2, {4, 0, 0, 4, 0, -50}},
        {4, {1, 0, 0, 1, 75, 25}},   {5, {1, 0, 0, 1, 75, 50}},  {6, {1, 0, 0, 1, 75, 0}},
        {8, {1, 0, 0, 1, 150, 25}},  {10, {1, 0, 0, 1, 150, 50}}, {11, {1, 0, 0, 1, 0, 0}},
        {99, {1, 0, 0, 1, 0, 0}},
    };
    auto control = GXControl::control();
    control->setBounds({0, 0, 200, 100});
    for (const auto& c : cases) {
        control->setContentMode(c.mode);
        EXPECT_EQ(control->contentModeTransformForSize({50, 50}), c.t) << "mode " << c.mode;
    }
}

namespace {
class FocusObserver final : public pf::Object, public pf::KeyValueObserver {
public:
    std::vector<std::string> seen;
    void observeValueForKeyPathOfObjectChangeContext(const std::string& keyPath, pf::Object*,
                                                     const pf::Value& change, void*) override {
        auto control = change[pf::kKeyValueChangeNewKey].objectValueAs<GXControl>();
        // The new value is either a flag or a control, depending on the key observed, so the flag
        // is tested for first; a cleared control is written as "none".
        seen.push_back(keyPath + "=" + (change[pf::kKeyValueChangeNewKey].isBool()
                                            ? (change[pf::kKeyValueChangeNewKey].boolValue() ? "YES" : "NO")
                                            : control ? control->name() : "none"));
    }
};
}  // namespace

TEST(GXControl, FocusIsObservableByKey) {
    auto root = makeRoot();
    auto a = makeChild(*root, {100, 100});
    auto b = makeChild(*root, {200, 100});
    b->setName("b");
    auto observer = pf::make<FocusObserver>();
    root->addObserverForKeyPathOptionsContext(pf::IWeak<pf::KeyValueObserver>(observer.get()),
                                              "focusedControl", pf::KeyValueObservingOptionNew, nullptr);
    b->addObserverForKeyPathOptionsContext(pf::IWeak<pf::KeyValueObserver>(observer.get()),
                                           "focused", pf::KeyValueObservingOptionNew, nullptr);
    root->setFocusedControl(b.get());
    // The order matters: the parent's key is reported before the child's, and the unchanged state
    // of other controls adds no entry.
    EXPECT_EQ(observer->seen, (std::vector<std::string>{"focusedControl=b", "focused=YES"}));
    root->removeObserverForKeyPath(observer.get(), "focusedControl");
    b->removeObserverForKeyPath(observer.get(), "focused");
}

namespace {
class CountingLayout final : public GXControl {
public:
    int layouts = 0;
    // Only counts and does not call the base class, so the number is exactly how often layout was
    // carried out.
    void layoutSubcontrols() override { ++layouts; }

private:
    ~CountingLayout() override = default;
};
}  // namespace

TEST(GXControl, LaysOutItsChildrenOnlyWhileActiveAndOncePerRequest) {
    auto control = pf::make<CountingLayout>();
    control->setNeedsLayout();
    control->layoutIfNeeded();
    EXPECT_EQ(control->layouts, 0);  // not in the live tree
    auto root = makeRoot();
    root->addSubview(control);
    // Two requests before one pass must merge into a single layout. The pass starts at the root
    // and reaches the child by itself.
    control->setNeedsLayout();
    control->setNeedsLayout();
    root->layoutIfNeeded();
    EXPECT_EQ(control->layouts, 1);
    // Called on the root alone, yet the child is laid out again, so the change must mark the
    // controls below it as well.
    root->windowMaxBoundsChanged();
    root->layoutIfNeeded();
    EXPECT_EQ(control->layouts, 2);
}

TEST(GXControl, AContainerEnteredWithNothingAheadTakesItsInitialFocus) {
    auto root = makeRoot();
    auto left = makeChild(*root, {100, 360}, {100, 100});
    auto box = makeChild(*root, {400, 360}, {200, 100});
    // The only child reaches out to the left, past where the focus enters the box.
    auto wide = makeChild(*box, {50, 50}, {500, 40});
    EXPECT_TRUE(press(*root, kGXRemoteRightButton));
    EXPECT_EQ(root->focusedControl(), box.get());
    EXPECT_EQ(box->focusedControl(), wide.get());
    EXPECT_TRUE(wide->isFocused());
}

namespace {

// Records every announced change of superview with the superview it still had at that moment.
class MoveRecorder final : public GXControl {
public:
    struct Move {
        GXControl* from;
        GXControl* to;
    };
    std::vector<Move> moves;
    // Reads superview() during the call, so a notice sent after the change would show the new
    // parent in from and fail the comparison.
    void willMoveToSuperview(GXControl* newSuperview) override { moves.push_back({superview(), newSuperview}); }
};

}  // namespace

// Every way a control gets, changes or loses its superview tells it once, beforehand; a change
// of order under the same superview does not.
TEST(GXControl, AnnouncesEveryChangeOfSuperviewOnceBeforehand) {
    auto first = makeRoot();
    auto second = makeRoot();
    auto sibling = makeChild(*first, {10, 10});
    auto child = pf::make<MoveRecorder>();
    using Moves = std::vector<std::pair<GXControl*, GXControl*>>;
    // Hands over the moves recorded so far and empties the list, so each check covers only the
    // steps since the last one.
    auto taken = [&] {
        Moves out;
        for (const auto& m : child->moves) out.emplace_back(m.from, m.to);
        child->moves.clear();
        return out;
    };

    first->addSubview(child);
    EXPECT_EQ(taken(), (Moves{{nullptr, first.get()}}));
    first->insertSubviewBelowSubview(child, sibling.get());  // reorder only
    // Index 5 is past the end of two children and is accepted as a plain reorder.
    first->insertSubviewAtIndex(child, 5);
    first->setControls({child, sibling});
    EXPECT_EQ(taken(), Moves{});

    // Without a sibling the child goes on top. The old parent's removal must not announce a step
    // through null, so a single entry runs from first to second.
    second->insertSubviewAboveSubview(child, nullptr);  // a move: one call, with the old superview still set
    EXPECT_EQ(taken(), (Moves{{first.get(), second.get()}}));
    EXPECT_EQ(child->superview(), second.get());

    child->removeFromSuperview();
    child->removeFromSuperview();  // no superview: nothing to tell
    EXPECT_EQ(taken(), (Moves{{second.get(), nullptr}}));

    first->setControls({sibling, child});
    first->setControls({sibling});
    EXPECT_EQ(taken(), (Moves{{nullptr, first.get()}, {first.get(), nullptr}}));

    {
        auto doomed = GXControl::control();
        doomed->insertSubviewAtIndex(child, 0);
        // Kept for comparing addresses only. The object is gone after the next line, so the
        // pointer must not be followed, while the child lives on through its own reference.
        GXControl* doomedPtr = doomed.get();
        doomed = nullptr;  // a superview going away lets its children go
        ASSERT_EQ(child->moves.size(), 2u);
        EXPECT_EQ(child->moves[0].to, doomedPtr);
        EXPECT_EQ(child->moves[1].to, nullptr);
        child->moves.clear();
    }
    EXPECT_EQ(child->superview(), nullptr);
}
