/*
 * Drives the search screen as a user would: text typed in the editor starts a delayed search, the
 * agent's completion fills the list, and remote buttons move focus between editor and list. The
 * agent double records searches and plays but answers only when a test calls complete(), so a test
 * decides when results arrive. Timers and animations move with the harness's clock, and work
 * handed to the main loop takes effect when a test lets the loop run. Recent searches, the network
 * alert and the layout at two screen sizes are covered as well.
 */
#include "ui/widgets/KRXSearchController.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/services/KRXPhysicalNetwork.h"
#include "platform/services/NetworkUtilities.h"
#include "tests/ui/doubles/RecordingSayline.h"
#include "tests/ui/doubles/WordSearchAgent.h"
#include "tests/ui/widgets/SearchTestSupport.h"
#include "ui/controllers/GXContentController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXNetworkAlertController.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/lists/GXListControl.h"
#include "ui/lists/GXMediatorProvider.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXProviderGroup.h"
#include "ui/widgets/KRXRecentSearchesController.h"
#include "ui/widgets/KRXSearchTerm.h"
#include "ui/widgets/KRXSearchView.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;
using searchtest::erase;
using searchtest::spinning;
using searchtest::fieldText;
using searchtest::type;

namespace {

class KRXSearchControllerTest : public searchtest::SearchTest {
protected:
    void TearDown() override {
        // The shared reader and the simulated network state are process-wide, so both are put back
        // even for tests that never touched them.
        GXSayline::setShared(nullptr);
        pf::NetworkUtilities::setAvailabilityForTesting(std::nullopt, std::nullopt);
        searchtest::SearchTest::TearDown();
    }

    // Builds a new agent and a new screen and pushes the screen on the stack. A test may call it
    // twice; the fields agent and screen then refer to the later pair, and so do the helpers
    // below.
    KRXSearchController& show(bool recents = true, bool networkDependent = false) {
        ui();
        agent = pf::make<WordSearchAgent>();
        agent->kind = testing::UnitTest::GetInstance()->current_test_info()->name();
        // Saved terms are shared by kind and the kind is the test's name, so a second show() in
        // one test would otherwise start with the first one's terms.
        agent->clearSavedSearchTerms();
        // Set before the controller is built and pushed, so that either step may read them.
        agent->recents = recents;
        agent->networkDependent = networkDependent;
        screen = KRXSearchController::initWithSearchAgent(agent);
        ui().pushController(screen);
        ui().settle();
        return *screen;
    }
    GXTextEntryControl& editor() { return *screen->editor(); }
    GXListControl& list() { return *screen->list(); }
    std::vector<std::string> providerNames() {
        std::vector<std::string> names;
        // The recent searches row is recognised by its address, since it comes from the screen and
        // not from the agent. The cast gives both pointers the same type for the comparison; a
        // provider without an identifier is listed as "?".
        for (const auto& provider : list().providers())
            names.push_back(provider.get() == static_cast<GXProvider*>(screen->recentSearchesProvider()) ? "recent searches"
                                                                                                     : provider->identifier().value_or("?"));
        return names;
    }
    // Types the term and answers it with the words containing it.
    void searchAndAnswer(const std::string& term) {
        type(editor(), term);
        // The wait must run out before the answer is given, because a completion counts only while
        // the screen is awaiting that term.
        ui().advance(KRXSearchController::kSearchDelay);
        agent->complete(term, {agent->matches(term)});
        ui().runUntilIdle();
    }
    void moveEditorFocusToRightEdge() {
        // The limit of 20 presses keeps a focus that never reaches the edge from looping for ever;
        // the assertion then reports it.
        for (int i = 0; i < 20 && !editor().focusIsAtRightEdge(); ++i) ui().press(kGXRemoteRightButton);
        ASSERT_TRUE(editor().focusIsAtRightEdge());
        ui().settle();
        // Forgets the sounds made on the way, so that the next check sees those of the following
        // press alone.
        ui().clearRecords();
    }
    // Hands the event straight to the screen and returns whether the screen took it, which
    // ui().press() is not used to find out in these tests.
    bool send(int32_t action, int32_t value = kGXEventValueButtonDown) {
        return screen->gxEventAction(*GXEvent::eventWithActionValue(action, value));
    }

    pf::Ref<WordSearchAgent> agent;
    pf::Ref<KRXSearchController> screen;
};

// Runs the same fixture on a 1080-line screen, for layouts that must scale.
class KRXSearchController1080Test : public KRXSearchControllerTest {
protected:
    int lines() const override { return 1080; }
};

}  // namespace

// MARK: Typing

TEST_F(KRXSearchControllerTest, TypingSearchesOnceForTheWholeText075SecondsAfterTheLastKey) {
    // Every key starts the wait afresh. At the last check before the search 1.34 seconds have
    // passed since "a" but only 0.74 since "c", so nothing has been sent; 0.01 more completes the
    // 0.75.
    show();
    type(editor(), "a");
    ui().advance(0.3);
    type(editor(), "b");
    ui().advance(0.3);
    type(editor(), "c");
    ui().advance(0.74);
    EXPECT_TRUE(agent->searches.empty());
    ui().advance(0.01);
    EXPECT_THAT(agent->searches, ElementsAre("abc"));
    EXPECT_TRUE(spinning(editor()));
    EXPECT_EQ(screen->activeSearchRequest(), "abc");
    // A long further wait shows that the timer fires once and does not repeat.
    ui().advance(2);
    EXPECT_EQ(agent->searches.size(), 1u);
}

TEST_F(KRXSearchControllerTest, DeletingBackToEmptyShowsOnlyTheRecentSearchesRowAtOnce) {
    show();
    searchAndAnswer("ap");
    // The recent searches row and the two words matching "ap".
    ASSERT_EQ(list().dataCount(), 3);
    // This key starts a new wait that is still running when the text is erased. Emptying the field
    // must cancel it, or the last check would find a second search.
    type(editor(), "r");
    erase(editor(), 3);
    EXPECT_EQ(fieldText(editor()), "");
    EXPECT_EQ(list().dataCount(), 1);
    EXPECT_THAT(providerNames(), ElementsAre("recent searches"));
    EXPECT_FALSE(spinning(editor()));
    EXPECT_FALSE(screen->textTimer());
    ui().advance(1);
    EXPECT_THAT(agent->searches, ElementsAre("ap"));
}

TEST_F(KRXSearchControllerTest, SearchWithStringPutsTheTextInAndSearchesOnceAtOnce) {
    show();
    screen->searchWithString("cherry");
    EXPECT_EQ(fieldText(editor()), "cherry");
    EXPECT_THAT(agent->searches, ElementsAre("cherry"));
    // Putting the text in changes the field just as typing does; the extra second proves that this
    // did not also start a delayed search.
    ui().advance(1);
    EXPECT_THAT(agent->searches, ElementsAre("cherry"));
}

// MARK: Completions

TEST_F(KRXSearchControllerTest, OnlyTheAwaitedTermsCompletionsCountAndAPartialOneKeepsTheSpinner) {
    show();
    type(editor(), "abc");
    ui().advance(KRXSearchController::kSearchDelay);
    // A completion flagged false is partial: its two rows are shown beside the recent searches
    // row, but the term is still awaited.
    agent->complete("abc", {agent->matches("abc")}, false);
    ui().runUntilIdle();
    EXPECT_EQ(list().dataCount(), 3);
    EXPECT_TRUE(spinning(editor()));
    EXPECT_EQ(screen->activeSearchRequest(), "abc");

    // Neither of these may touch the list: the first is for a term that is not awaited, the second
    // names the right term but comes from another agent.
    agent->complete("ab", {agent->matches("a"), agent->matches("b", "more")});
    auto stranger = pf::make<WordSearchAgent>();
    stranger->complete("abc", {stranger->matches("")});
    ui().runUntilIdle();
    EXPECT_EQ(list().dataCount(), 3);
    EXPECT_TRUE(spinning(editor()));

    // The final answer replaces the partial rows instead of adding to them: one match and the
    // recent searches row make two.
    agent->complete("abc", {agent->matches("abcd")});
    ui().runUntilIdle();
    EXPECT_EQ(list().dataCount(), 2);
    EXPECT_FALSE(spinning(editor()));
    EXPECT_FALSE(screen->activeSearchRequest());
    // Once answered, later completions of the term change nothing.
    agent->complete("abc", {agent->matches("a")});
    EXPECT_EQ(list().dataCount(), 2);
}

TEST_F(KRXSearchControllerTest, ThePresentationOrderPutsNamedProvidersFirstAndTheFirstResultIsSelected) {
    show();
    screen->setResultsProviderPresentationOrder({"P2", "P1"});
    EXPECT_THAT(agent->providerPriorityOrder(), ElementsAre("P2", "P1"));
    type(editor(), "ap");
    ui().advance(KRXSearchController::kSearchDelay);
    // The answer comes as P1, P3, P2 and is shown as P2, P1, P3: named providers in the given
    // order, then the unnamed one. Selection starts at row 1 because row 0 is the recent searches
    // row.
    agent->complete("ap", {agent->matches("ap", "P1"), agent->matches("ap", "P3"), agent->matches("ap", "P2")});
    EXPECT_THAT(providerNames(), ElementsAre("recent searches", "P2", "P1", "P3"));
    EXPECT_EQ(list().selection(), 1);
    EXPECT_EQ(screen->defaultIndex(), 1);
}

TEST_F(KRXSearchControllerTest, DefaultIndexIsTheTopRowWithoutResultsOrWithoutTheRecentSearchesRow) {
    show();
    EXPECT_EQ(screen->defaultIndex(), 0);
    // No word matches, so the recent searches row is all there is and takes the selection.
    searchAndAnswer("zzz");
    EXPECT_EQ(list().dataCount(), 1);
    EXPECT_EQ(list().selection(), 0);

    // Without the recent searches row the results begin at row 0, so the default index must not
    // skip a row.
    show(false);
    searchAndAnswer("ap");
    EXPECT_THAT(providerNames(), ElementsAre("words"));
    EXPECT_EQ(screen->defaultIndex(), 0);
}

TEST_F(KRXSearchControllerTest, ACompletionFromADispatchQueueFillsTheListOnceTheMainLoopTurns) {
    show();
    type(editor(), "ch");
    ui().advance(KRXSearchController::kSearchDelay);
    pf::Ref<WordSearchAgent> worker = agent;
    // By the time sync() returns the completion has been posted, yet the list is unchanged: the
    // screen puts the update off until the main loop turns. The agent is copied into a local so
    // that the closure can hold its own reference.
    pf::DispatchQueue::serial("search-agent")->sync([worker] { worker->complete("ch", {worker->matches("ch")}); });
    EXPECT_EQ(list().dataCount(), 1);
    EXPECT_TRUE(spinning(editor()));
    ui().runUntilIdle();
    EXPECT_EQ(list().dataCount(), 2);
    EXPECT_FALSE(spinning(editor()));
}

TEST_F(KRXSearchControllerTest, ACompletionThatArrivesAfterTheScreenIsGoneDoesNothing) {
    ui();
    agent = pf::make<WordSearchAgent>();
    auto unshown = KRXSearchController::initWithSearchAgent(agent);
    // The screen is never pushed, so the local reference is the one that keeps it alive, and the
    // search is started directly.
    unshown->_performSearchWithString("ch");
    pf::Ref<WordSearchAgent> worker = agent;
    pf::DispatchQueue::serial("search-agent")->sync([worker] { worker->complete("ch", {worker->matches("ch")}); });
    pf::Weak<KRXSearchController> gone(unshown.get());
    // Released while the completion still waits for the main loop. The pending work must not hold
    // the screen, which the weak reference checks, and running the loop afterwards must not reach
    // into the freed object.
    unshown = nullptr;
    EXPECT_FALSE(gone.strongRef());
    ui().runUntilIdle();
}

TEST_F(KRXSearchControllerTest, TheReaderHearsHowManyResultRowsThereAreWithoutTheRecentSearchesRow) {
    auto sayline = pf::make<RecordingSayline>();
    sayline->setEnabled(true);
    show();
    // Installed after show(), so that anything spoken while the screen opens is not recorded.
    GXSayline::setShared(sayline);
    for (const char* term : {"cherry", "ap", "zzz"}) {
        screen->searchWithString(term);
        agent->complete(term, {agent->matches(term)});
    }
    // One count per answer, without the recent searches row: "cherry" leaves two rows in the list
    // but is announced as "1 result". Zero takes the plural form.
    EXPECT_THAT(sayline->spoken, ElementsAre("1 result", "2 results", "0 results"));
}

// MARK: Focus

TEST_F(KRXSearchControllerTest, RightAtTheKeyboardsEdgeEntersTheResultsAndSavesTheTerm) {
    show();
    searchAndAnswer("ap");
    moveEditorFocusToRightEdge();
    ASSERT_NE(editor().firstControlNamed("play pause"), nullptr);
    EXPECT_TRUE(editor().displayPlayPauseMessage());
    // At the editor's right edge the press is no longer a move between keys and hands the focus to
    // the list.
    ui().press(kGXRemoteRightButton);
    EXPECT_THAT(ui().soundsPlayed(), ElementsAre(12));
    EXPECT_EQ(screen->focusedControl(), screen->list());
    EXPECT_TRUE(list().displaysSelectionWidget());
    // While the list has the focus the editor refuses it, so the two sides never compete for it.
    EXPECT_FALSE(editor().acceptsFocus());
    EXPECT_FALSE(editor().displayPlayPauseMessage());  // Play/Pause now plays the result
    ASSERT_EQ(agent->savedSearchTerms().size(), 1u);
    EXPECT_EQ(agent->savedSearchTerms()[0]->searchTerm(), "ap");

    ui().clearRecords();
    // There is nothing further to the right: focus stays in the list, and the sound differs from
    // that of the move.
    ui().press(kGXRemoteRightButton);
    EXPECT_THAT(ui().soundsPlayed(), ElementsAre(16));
    EXPECT_EQ(screen->focusedControl(), screen->list());
}

TEST_F(KRXSearchControllerTest, MenuInTheListReturnsToTheClearKeyAndLeftToTheEditor) {
    show();
    searchAndAnswer("ap");
    moveEditorFocusToRightEdge();
    ui().press(kGXRemoteRightButton);
    ui().clearRecords();
    // Menu is used up by the step back to the editor and does not close the screen. Focus lands on
    // the clear key, not on the key it came from.
    ui().press(kGXRemoteMenuButton);
    EXPECT_THAT(ui().soundsPlayed(), ElementsAre(2));
    EXPECT_EQ(screen->focusedControl(), screen->editor());
    ASSERT_NE(ui().focusedControl(), nullptr);
    EXPECT_EQ(ui().focusedControl()->name(), kGXClearGlyphName);
    EXPECT_FALSE(list().displaysSelectionWidget());
    EXPECT_FALSE(list().acceptsFocus());
    EXPECT_TRUE(editor().displayPlayPauseMessage());
    EXPECT_EQ(ui().stack().peekController(), screen.get());  // the screen stays

    // The next-group key enters the results just as Right does, which sets up the check of Left.
    EXPECT_TRUE(send(kGXNextGroupKey));
    EXPECT_EQ(screen->focusedControl(), screen->list());
    ui().clearRecords();
    EXPECT_TRUE(send(kGXRemoteLeftButton));
    EXPECT_THAT(ui().soundsPlayed(), ElementsAre(12));
    EXPECT_EQ(screen->focusedControl(), screen->editor());
}

TEST_F(KRXSearchControllerTest, RightWithNothingInTheListIsRefused) {
    // With no recent searches row and no search made, the list has no rows. The screen reports
    // both events as not handled, keeps the focus in the editor and plays no sound.
    show(false);
    moveEditorFocusToRightEdge();
    EXPECT_FALSE(send(kGXRemoteRightButton));
    EXPECT_FALSE(send(kGXNextGroupKey));
    EXPECT_EQ(screen->focusedControl(), screen->editor());
    EXPECT_TRUE(ui().soundsPlayed().empty());
}

TEST_F(KRXSearchControllerTest, PlayInTheListAsksTheAgentToPlayTheSelectedResult) {
    show();
    searchAndAnswer("ap");
    moveEditorFocusToRightEdge();
    ui().press(kGXRemoteRightButton);
    // Both play events lead to the same request. Row 1, the first match, is selected by default,
    // so the agent is asked for "apple" twice.
    EXPECT_TRUE(send(kGXRemotePlayPauseButton));
    EXPECT_TRUE(send(kGXRemotePlay));
    EXPECT_THAT(agent->played, ElementsAre(pf::Value("apple"), pf::Value("apple")));
}

TEST_F(KRXSearchControllerTest, TheKeyboardsDoneKeyEntersTheResults) {
    show();
    searchAndAnswer("ap");
    // Finishing the entry from the keyboard is a second way into the list, with no need to reach
    // the right edge first.
    editor().completeTextEntry();
    ui().runUntilIdle();
    EXPECT_EQ(screen->focusedControl(), screen->list());
}

// MARK: Recent searches

TEST_F(KRXSearchControllerTest, TheRecentSearchesListShowsTheTermsAndAChosenOneIsSearchedAtOnce) {
    show();
    agent->saveSearchTerm(std::string("ap"));
    agent->saveSearchTerm(std::string("ch"));
    moveEditorFocusToRightEdge();
    // Nothing has been searched, so the list holds the recent searches row alone; Right enters it
    // and Select opens the recent searches screen.
    ui().press(kGXRemoteRightButton);
    ui().press(kGXRemoteSelectButton);
    ui().settle();
    auto* recents = dynamic_cast<KRXRecentSearchesController*>(ui().stack().peekController());
    ASSERT_NE(recents, nullptr);
    EXPECT_EQ(recents->title(), GXLocalizedString("RecentSearchesTitle"));
    // The clear row comes first and the two terms follow in saved order, so "ap" is row 1 and "ch"
    // row 2.
    ASSERT_EQ(recents->itemCount(), 3);
    EXPECT_EQ(recents->titleForRow(0), GXLocalizedString("ClearRecentSearchesTitle"));
    // Kept in a variable of its own so that the plain pointer taken from it stays valid.
    auto first = recents->itemForRow(1);
    auto* row = dynamic_cast<GXMenuItem*>(first.get());
    ASSERT_NE(row, nullptr);
    // The row's text is left to the populators (another test registers one that changes it).
    EXPECT_EQ(recents->titleForRow(1), "ap");
    EXPECT_EQ(row->rightJustifiedText(), GXLocalizedString("TodayDate"));
    EXPECT_EQ(recents->titleForRow(2), "ch");

    // Choosing a term takes this controller off the stack, and the extra reference lets the test
    // question it afterwards.
    pf::Ref<KRXRecentSearchesController> held(recents);
    recents->itemSelected(2);
    ui().settle();
    EXPECT_EQ(ui().notificationCount(KRXRecentSearchTermSelectedNotification), 1u);
    EXPECT_EQ(ui().stack().peekController(), screen.get());
    EXPECT_FALSE(held->stack());
    // No clock time is advanced explicitly before this check: a chosen term is searched without
    // the typing delay and is also put in the field.
    EXPECT_THAT(agent->searches, ElementsAre("ch"));
    EXPECT_EQ(fieldText(editor()), "ch");
}

TEST_F(KRXSearchControllerTest, TheClearRowLeavesOnlyItself) {
    show();
    agent->saveSearchTerm(std::string("ap"));
    auto recents = KRXRecentSearchesController::initWithSearchAgent(agent);
    ui().pushController(recents);
    ui().settle();
    EXPECT_EQ(recents->itemCount(), 2);
    // The list control keeps a row count of its own, so it is checked beside the controller's:
    // both must drop from the clear row and one term to the clear row alone.
    const int32_t rowsBefore = recents->list()->dataCount();
    recents->itemSelected(0);
    ui().settle();
    EXPECT_EQ(recents->itemCount(), 1);
    EXPECT_LT(recents->list()->dataCount(), rowsBefore);
    EXPECT_EQ(recents->list()->dataCount(), 1);
    EXPECT_TRUE(agent->savedSearchTerms().empty());
    EXPECT_EQ(ui().stack().peekController(), recents.get());
}

TEST_F(KRXSearchControllerTest, ARecentsListTakesOnlyItselfOffTheStack) {
    show();
    agent->saveSearchTerm(std::string("ap"));
    auto recents = KRXRecentSearchesController::initWithSearchAgent(agent);
    ui().pushController(recents);
    // With another screen on top, simply popping the stack would remove the wrong one. The recent
    // searches screen must take itself out from below and leave the upper one in place.
    auto above = GXController::controllerWithContentControl(GXControl::control());
    ui().pushController(pf::Ref<GXControl>(above));
    ui().settle();
    recents->itemSelected(1);
    ui().settle();
    EXPECT_EQ(ui().stack().peekController(), static_cast<GXController*>(above.get()));
    EXPECT_FALSE(recents->stack());
}

// MARK: Network

TEST_F(KRXSearchControllerTest, TheNetworkAlertCoversTheScreenWhileTheNetworkIsDownAndFadesAway) {
    // The screen has to open online, because a push made offline brings up the stack's own alert
    // instead. The first argument stands for the network and the second for the internet behind
    // it, as the two alert texts below show.
    pf::NetworkUtilities::setAvailabilityForTesting(true, true);
    show(true, true);
    EXPECT_TRUE(screen->isNetworkDependent());
    pf::NetworkUtilities::setAvailabilityForTesting(false, false);
    ui().runUntilIdle();
    auto* alert = dynamic_cast<GXNetworkAlertController*>(screen->alertControl());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->primaryText() + alert->title().value_or(""), GXLocalizedString("NotConnectedToNetwork") + alert->title().value_or(""));
    // Being the last child and filling the bounds puts the alert over everything else, and the
    // screen gives up focus while it is there.
    EXPECT_EQ(screen->subviews().back().get(), alert);
    EXPECT_EQ(alert->frame(), screen->bounds());
    EXPECT_FALSE(screen->acceptsFocus());

    // Reporting the same state again must keep the alert that is already up.
    pf::NetworkUtilities::setAvailabilityForTesting(false, false);
    ui().runUntilIdle();
    EXPECT_EQ(screen->alertControl(), alert);

    pf::NetworkUtilities::setAvailabilityForTesting(true, false);
    ui().runUntilIdle();
    // Held, so that the alert can still be asked once its fade has taken it off the screen.
    pf::Ref<GXNetworkAlertController> internet(dynamic_cast<GXNetworkAlertController*>(screen->alertControl()));
    ASSERT_NE(internet, nullptr);
    EXPECT_EQ(internet->primaryText(), GXLocalizedString("NotConnectedToInternet"));
    // The alerts are counted among the children because alertControl() names one at most and would
    // not reveal an earlier one left on the screen.
    size_t alerts = 0;
    for (const auto& child : screen->subviews()) alerts += dynamic_cast<GXNetworkAlertController*>(child.get()) != nullptr;
    EXPECT_EQ(alerts, 1u);

    pf::NetworkUtilities::setAvailabilityForTesting(true, true);
    ui().runUntilIdle();
    // Focus is accepted again as soon as the network is back, without waiting for the fade to end.
    EXPECT_TRUE(screen->acceptsFocus());
    auto* fade = dynamic_cast<PFBasicAnimation*>(internet->animationForKey("opacity"));
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->fromValue(), pf::Value(1.0));
    EXPECT_EQ(fade->toValue(), pf::Value(0.0));
    EXPECT_DOUBLE_EQ(fade->duration(), 0.2);
    // Halfway through the 0.2 second fade the alert is still a child of the screen. The next step
    // goes to 0.25, past the end, and by then it has been removed.
    ui().advance(0.1);
    EXPECT_EQ(internet->superview(), screen.get());
    ui().advance(0.15);
    EXPECT_EQ(internet->superview(), nullptr);
    EXPECT_EQ(screen->alertControl(), nullptr);

    // Up again changes nothing.
    pf::NetworkUtilities::setAvailabilityForTesting(true, true);
    ui().runUntilIdle();
    EXPECT_EQ(screen->alertControl(), nullptr);
}

TEST_F(KRXSearchControllerTest, TheScreenWatchesTheNetworkOnlyForANetworkDependentAgent) {
    pf::NetworkUtilities::setAvailabilityForTesting(true, true);
    // The agent is not network dependent here, so losing the network must neither raise an alert
    // nor take away the focus.
    show();
    pf::NetworkUtilities::setAvailabilityForTesting(false, false);
    ui().runUntilIdle();
    EXPECT_EQ(screen->alertControl(), nullptr);
    EXPECT_TRUE(screen->acceptsFocus());
}

TEST_F(KRXSearchControllerTest, PushedOfflineOnlyTheStacksAlertShows) {
    // Offline before the push, the stack itself puts an alert in front. The screen must not add a
    // second one, either then or when the network returns and the screen comes to the top.
    pf::NetworkUtilities::setAvailabilityForTesting(false, false);
    ui();
    agent = pf::make<WordSearchAgent>();
    agent->networkDependent = true;
    screen = KRXSearchController::initWithSearchAgent(agent);
    ui().pushController(screen);
    ui().settle();
    EXPECT_EQ(ui().controllerStack().front().className, "GXNetworkAlertController");
    EXPECT_EQ(screen->alertControl(), nullptr);

    pf::NetworkUtilities::setAvailabilityForTesting(true, true);
    ui().settle();
    EXPECT_EQ(ui().stack().peekController(), screen.get());
    EXPECT_EQ(screen->alertControl(), nullptr);
}

// MARK: Layout

TEST_F(KRXSearchControllerTest, TheDividerAndAnEditorStandBesideEachOther) {
    show();
    ASSERT_NE(screen->verticalDividerImage(), nullptr);
    EXPECT_EQ(screen->verticalDividerImage()->frame(), pf::Rect(544, 87, 1, 492));
    EXPECT_DOUBLE_EQ(screen->verticalDividerImage()->alpha(), 0.5);
    // An editor of known size makes the frame exact: its right edge stays 20 short of the divider
    // at 544, so a width of 400 gives x = 544 - 400 - 20 = 124.
    auto editor = pf::make<searchtest::FixedSizeEditor>(pf::Size{400, 500});
    KRXSearchView::layoutEditorBesideDivider(*editor, nullptr, {1280, 720});
    EXPECT_EQ(editor->frame(), pf::Rect(124, 92, 400, 500));
    // The real editor follows the same rule.
    const pf::Size size = screen->editor()->frame().size;
    EXPECT_EQ(screen->editor()->frame().origin.x, 544 - size.width - 20);
}

TEST_F(KRXSearchController1080Test, TheDividerAndAnEditorScaleUp) {
    show();
    ASSERT_NE(screen->verticalDividerImage(), nullptr);
    // The 720-line figures times 1.5, in whole pixels: 544 becomes 816, 87 becomes 131 and the
    // width of 1 becomes 2. The gap grows to 30, so the editor below stands at 816 - 600 - 30 =
    // 186.
    EXPECT_EQ(screen->verticalDividerImage()->frame(), pf::Rect(816, 131, 2, 738));
    auto editor = pf::make<searchtest::FixedSizeEditor>(pf::Size{600, 750});
    KRXSearchView::layoutEditorBesideDivider(*editor, nullptr, {1920, 1080});
    EXPECT_EQ(editor->frame(), pf::Rect(186, 138, 600, 750));
}

TEST_F(KRXSearchControllerTest, TheHeaderIsCentredAndRaised) {
    show();
    screen->setHeaderTitle("Search Music");
    // The new title may change the header's width, so layout is run by hand before the frame is
    // read.
    screen->layoutSubcontrols();
    const pf::Rect header = screen->header()->frame();
    // At most nine tenths of the screen, 1152 of 1280. The centre may be off by one pixel to allow
    // for rounding.
    EXPECT_LE(header.size.width, std::ceil(0.9 * 1280));
    EXPECT_NEAR(header.origin.x + header.size.width / 2, 640, 1);
    EXPECT_EQ(screen->header()->title(), "Search Music");
}
