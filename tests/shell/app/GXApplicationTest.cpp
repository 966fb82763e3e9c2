/*
 * Checks how GXApplication queues input, hands it to its first responder or to another application
 * in front, and treats typing that nobody took. Further tests cover the display change, the debug
 * dumps, the logging preference and the delegate. The fixture's post() queues one event and drains
 * the loop; the responder then holds "action/value" notes that are compared as exact lists, while
 * keys meant for another application collect in sent. Process and scene managers, preferences and
 * the typeahead phrase are shared by the process, so they are reset around or within the tests
 * that use them.
 */
#include "shell/app/GXApplication.h"
#include "shell/app/GXApplicationDelegate.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/services/KRXBindingAdaptor.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXProcessManager.h"
#include "platform/services/KRXSceneManager.h"
#include "platform/services/KRXStoreFront.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXContentController.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/controls/GXControl.h"
#include "ui/core/controls/GXResponder.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventClock.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/events/GXHIDEvent.h"
#include "ui/core/window/GXScreen.h"
#include "ui/textentry/GXTypeaheadPhraseAccumulator.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// A first responder that notes "action/value" of every event it is given.
class RecordingResponder final : public pf::Object, public GXResponder {
public:
    bool gxEventAction(GXEvent& event) override {
        handled.push_back(std::to_string(event.remoteAction()) + "/" + std::to_string(event.value()));
        // The hook runs after the event's own note and before the event counts as handled, so a
        // test can act in the middle of handling.
        if (onEvent) onEvent(event);
        return true;
    }
    bool gxKeyEvent(GXEvent&) override { return false; }

    std::vector<std::string> handled;
    std::function<void(GXEvent&)> onEvent;
};

// A button going down, stamped with the current time and marked as coming from a network remote,
// the origin that the forwarding test depends on.
pf::Ref<GXEvent> networkPress(int32_t action) {
    return GXEvent::eventWithActionValueAtTimeOriginator(action, kGXEventValueButtonDown, GXCurrentTimeInSeconds(),
                                                         kGXEventOriginatorNetworkRemote);
}

// The release of a button that was held: value up, with the press-and-hold flag in the event's
// dictionary.
pf::Ref<GXEvent> holdRelease(int32_t action) {
    return GXEvent::eventWithActionValueAtTimeOriginatorEventDictionary(
        action, kGXEventValueButtonUp, GXCurrentTimeInSeconds(), kGXEventOriginatorRemote,
        pf::Value::dictionary({{kGXEventPressAndHoldKey, true}}));
}

class GXApplicationTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        KRXProcessManager::sharedInstance().resetForTesting();
        KRXSceneManager::sharedInstance().resetForTesting();
        ui();  // the framework first, so that the application's queue is the one input travels
        application = pf::make<GXApplication>();
        responder = pf::make<RecordingResponder>();
        application->setFirstGXResponder(responder.get());
        ui().runUntilIdle();
    }
    void TearDown() override {
        // The receiver set by putAnotherApplicationInFront captures this fixture, so the process
        // manager is reset before the fixture is destroyed.
        KRXProcessManager::sharedInstance().resetForTesting();
        KRXSceneManager::sharedInstance().resetForTesting();
        application = nullptr;
        vtest::UIHarnessTest::TearDown();
    }
    void post(pf::Ref<GXEvent> event) {
        // Tests that need an event to stay in the queue call postEvent directly, since this helper
        // has it dealt with before it returns.
        application->postEvent(std::move(event));
        ui().runUntilIdle();
    }
    // Makes the process manager believe that another application is in front and collects the keys
    // meant for it in sent.
    void putAnotherApplicationInFront() {
        auto& processes = KRXProcessManager::sharedInstance();
        processes.setFrontApplicationForTesting("com.zelto.other");
        processes.setTopApplicationHIDReceiver([this](const KRXHIDKeyboardEvent& event) { sent.push_back(event); });
    }

    pf::Ref<GXApplication> application;
    pf::Ref<RecordingResponder> responder;
    std::vector<KRXHIDKeyboardEvent> sent;
};

TEST_F(GXApplicationTest, InputOfTheRemoteTravelsTheQueueToTheFirstResponder) {
    EXPECT_EQ(GXApplicationInterface::shared(), application.get());
    EXPECT_EQ(GXApplication::sharedApplication(), application.get());
    ui().press(kGXRemoteRightButton);
    // One press of the harness gives two events of action 7, down (1) and up (0).
    EXPECT_EQ(responder->handled, (std::vector<std::string>{"7/1", "7/0"}));
    // The current event is still available after handling is over, so it can be read here.
    ASSERT_NE(application->currentEvent(), nullptr);
    EXPECT_EQ(application->currentEvent()->remoteAction(), kGXRemoteRightButton);
}

TEST_F(GXApplicationTest, GoneApplicationIsNoLongerTheFrameworksApplication) {
    // Dropping the fixture's reference destroys the application, which must clear both shared
    // pointers; otherwise they would dangle.
    application = nullptr;
    EXPECT_EQ(GXApplication::sharedApplication(), nullptr);
    EXPECT_EQ(GXApplicationInterface::shared(), nullptr);
}

TEST_F(GXApplicationTest, EventsPostedWhileBlockedAreNeverHandled) {
    application->blockEvents();
    // The event is dropped when posted, not held back: unblocking and draining the loop do not
    // bring it up again.
    post(pf::make<GXEvent>(kGXRemoteUpButton, 1));
    application->unblockEvents();
    ui().runUntilIdle();
    EXPECT_TRUE(responder->handled.empty());
    post(pf::make<GXEvent>(kGXRemoteDownButton, 1));
    // The Up event would have been noted as "3/1"; the Down posted after unblocking is the sole
    // entry.
    EXPECT_EQ(responder->handled, (std::vector<std::string>{"4/1"}));
}

TEST_F(GXApplicationTest, FlushDropsOlderEventsUntilOneIsAccepted) {
    // This time lies one second before the flush, and is used for two events that meet different
    // fates.
    double before = GXCurrentTimeInSeconds();
    ui().advance(1);
    application->emptyQueue();
    post(GXEvent::eventWithActionValueAtTime(kGXRemoteUpButton, 1, before));
    EXPECT_TRUE(responder->handled.empty()) << "stamped before the flush";
    post(pf::make<GXEvent>(kGXRemoteDownButton, 1));
    post(GXEvent::eventWithActionValueAtTime(kGXRemoteLeftButton, 1, before));
    // The flush refuses older stamps until a newer event gets through. The first Up is dropped,
    // Down carries the current time and ends the refusal, and Left is then handled although its
    // stamp is as old as Up's.
    EXPECT_EQ(responder->handled, (std::vector<std::string>{"4/1", "6/1"}));
}

// What the framework asks for (the display's recovery, before each mode it tries): the waiting
// events go, later ones are handled.
TEST_F(GXApplicationTest, DiscardingPendingEventsDropsWhatWaits) {
    // Posted without running the loop, so both events are still waiting when the discard comes.
    application->postEvent(pf::make<GXEvent>(kGXRemoteUpButton, 1));
    application->postEvent(pf::make<GXEvent>(kGXRemoteLeftButton, 1));
    GXApplicationInterface::shared()->discardPendingEvents();
    // The queue is empty before the loop runs again, so the discard takes effect at once.
    EXPECT_EQ(application->queuedEventCountForTesting(), 0u);
    ui().runUntilIdle();
    EXPECT_TRUE(responder->handled.empty());
    // Discarding does not hold back what is posted afterwards.
    post(pf::make<GXEvent>(kGXRemoteDownButton, 1));
    EXPECT_EQ(responder->handled, (std::vector<std::string>{"4/1"}));
}

TEST_F(GXApplicationTest, HoldReleasesBecomeTheContextMenuReleaseOrAreDropped) {
    // A refused release goes alone: what was queued behind it is handled in the same drain.
    application->postEvent(holdRelease(kGXRemotePlayPauseButtonHold));
    application->postEvent(pf::make<GXEvent>(kGXRemoteUpButton, 1));
    application->postEvent(holdRelease(kGXRemoteContextMenu));
    ui().runUntilIdle();
    // The Play/Pause release has left no trace, Up is noted as "3/1", and the release of context
    // menu, action 22, has become action 23 with value 0.
    EXPECT_EQ(responder->handled, (std::vector<std::string>{"3/1", "23/0"}));
}

TEST_F(GXApplicationTest, HeldCentreButtonGivesContextMenuOnPressAndItsReleaseAfter) {
    ui().hold(kGXRemoteContextMenu, 1.0);
    ASSERT_FALSE(responder->handled.empty());
    // Just the first and last notes are compared, so the test does not depend on how many events
    // the hold produces in between.
    EXPECT_EQ(responder->handled.front(), "22/1");
    EXPECT_EQ(responder->handled.back(), "23/0");
}

TEST_F(GXApplicationTest, NetworkRemotePressesGoToTheApplicationInFrontAsKeyPairs) {
    putAnotherApplicationInFront();
    struct Case {
        int32_t action;
        uint16_t page;
        uint16_t usage;
    };
    // Each button maps to a HID usage page and a usage on it; 0x0C is the consumer page and 0x01
    // the generic desktop page.
    const Case cases[] = {{kGXRemotePlayPauseButton, 0x0C, 0xCD},
                          {kGXRemotePlayPauseSelectButton, 0x0C, 0x41},
                          {kGXRemoteMenuButton, 0x01, 0x86}};
    for (const auto& c : cases) {
        sent.clear();
        pf::Ref<GXEvent> event = networkPress(c.action);
        // Both keys of the pair must carry the event's own time, converted to host time, rather
        // than the time of sending.
        uint64_t hostTime = GXHostTimeFromSeconds(event->timeStamp());
        post(event);
        // A single press becomes a key down and a key up, so no release from the network remote is
        // needed to complete it.
        EXPECT_EQ(sent, (std::vector<KRXHIDKeyboardEvent>{{hostTime, c.page, c.usage, true},
                                                          {hostTime, c.page, c.usage, false}}))
            << "action " << c.action;
    }
    sent.clear();
    // Up is not among the forwarded buttons, and a repeat of Play/Pause is not a press. Neither
    // reaches the other application.
    post(networkPress(kGXRemoteUpButton));
    post(GXEvent::eventWithActionValueAtTimeOriginator(kGXRemotePlayPauseButton, kGXEventValueRepeat,
                                                       GXCurrentTimeInSeconds(), kGXEventOriginatorNetworkRemote));
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(responder->handled.empty()) << "the shell does not handle them either";
}

TEST_F(GXApplicationTest, TopMenuWithAnotherApplicationInFrontBringsTheShellBackToItsMenu) {
    putAnotherApplicationInFront();
    int shown = 0;
    application->setShowMainMenuHandler([&shown] { ++shown; });
    post(pf::make<GXEvent>(kGXRemoteTopMenuButton, 1));
    EXPECT_EQ(shown, 1);
    // One activation is recorded, that of the shell, so the press does not switch applications
    // twice.
    EXPECT_EQ(KRXProcessManager::sharedInstance().activationsForTesting(), (std::vector<std::string>{"shell -"}));
    EXPECT_FALSE(KRXProcessManager::sharedInstance().isAnotherApplicationActive());
    // The press is used up by the switch and does not reach the responder as well.
    EXPECT_TRUE(responder->handled.empty());
}

TEST_F(GXApplicationTest, TopMenuWithoutAHandlerReturnsTheMainStackToItsRoot) {
    auto root = GXController::controllerWithContentControl(pf::make<GXControl>());
    auto above = GXController::controllerWithContentControl(pf::make<GXControl>());
    ui().pushController(root);
    ui().pushController(above);
    putAnotherApplicationInFront();
    // With no handler set, the application itself has to clear the stack: of the two controllers
    // one is left.
    post(pf::make<GXEvent>(kGXRemoteTopMenuButton, 1));
    // The pop may take time to finish, so the stack is counted after the harness has settled.
    ui().settle();
    EXPECT_EQ(ui().stack().controllers().size(), 1u);
}

TEST_F(GXApplicationTest, HardwareMenuButtonIsAlsoSentToTheApplicationInFront) {
    auto menu = GXHIDEvent::eventWithPageUsageValue(0x01, 0x86, 1);
    // False means that the event goes on along its normal way; the interception sends a copy and
    // consumes nothing.
    EXPECT_FALSE(application->_interceptHIDEvent(*menu));
    EXPECT_TRUE(sent.empty()) << "nothing is in front";
    putAnotherApplicationInFront();
    EXPECT_FALSE(application->_interceptHIDEvent(*menu)) << "never consumed";
    // Play/Pause from the hardware is let through without a copy, so the count below stays at one.
    EXPECT_FALSE(application->_interceptHIDEvent(*GXHIDEvent::eventWithPageUsageValue(0x0C, 0xCD, 1)));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].usage, 0x86);
}

TEST_F(GXApplicationTest, EventsPostedWhileOneIsHandledWaitForItsEnd) {
    // A pop-up's nested loop that is not a modal dialog's must not start a second drain.
    responder->onEvent = [this](GXEvent& event) {
        // The Down event posted below comes through this hook too; without the check it would post
        // another Down each time.
        if (event.remoteAction() != kGXRemoteUpButton) return;
        application->postEvent(pf::make<GXEvent>(kGXRemoteDownButton, 1));
        (void)pf::RunLoop::main()->runOnce(0);
        // This note marks the end of the Up event's handling. Had the nested loop started a second
        // drain, "4/1" would stand before it.
        responder->handled.push_back("end of up");
    };
    post(pf::make<GXEvent>(kGXRemoteUpButton, 1));
    // Down is handled afterwards in the same drain, with no further post needed.
    EXPECT_EQ(responder->handled, (std::vector<std::string>{"3/1", "end of up", "4/1"}));
}

TEST_F(GXApplicationTest, DisplayChangeFitsTheScenesOfOtherApplicationsToTheScreen) {
    // The scene starts at 10 by 10, a size unlike the screen's, so the comparison below can
    // succeed only if the frame was changed.
    KRXSceneManager::sharedInstance().addSceneForTesting("com.zelto.other", {pf::Rect(0, 0, 10, 10)});
    application->adjustToDisplayChange();
    KRXSceneManager::SceneSettings settings;
    // The settings are filled in through the pointer, so they are not read unless the call
    // succeeds.
    ASSERT_TRUE(KRXSceneManager::sharedInstance().copySceneSettings("com.zelto.other", &settings));
    EXPECT_EQ(settings.frame, GXScreen::drawingBounds());
}

TEST_F(GXApplicationTest, StackDumpFramesEachControllerAndWindowInTheLog) {
    ui().pushController(GXController::controllerWithContentControl(pf::make<GXControl>()));
    // The capture must be in place before the dump is asked for.
    ui().captureLog({kKRXSystemLog}, 4);
    application->performDebugAction("_dumpStackGeometry:");
    // Keeps each line up to its last space and replaces the final word by its length. A line
    // "Controller #0 begin " followed by 57 characters becomes "Controller #0 begin 57", so the
    // test checks the rule's width without spelling it out.
    std::vector<std::string> frames;
    for (const auto& line : ui().logLines())
        if (line.message.find(" begin ") != std::string::npos || line.message.find(" end ") != std::string::npos)
            frames.push_back(line.message.substr(0, line.message.find_last_of(' ') + 1) +
                             std::to_string(line.message.size() - line.message.find_last_of(' ') - 1));
    // Guards the indexed reads below.
    ASSERT_GE(frames.size(), 4u);
    EXPECT_EQ(frames[0], "Controller #0 begin 57");
    EXPECT_EQ(frames[1], "Controller #0 end 58");
    EXPECT_EQ(frames[2], "Window #0 begin 57");
}

// The binding dump names each control of the top screen that binds something, one binding a
// line, and passes over the rest.
TEST_F(GXApplicationTest, BindingDumpListsTheBoundControlsOfTheTopScreen) {
    auto storeFront = KRXStoreFront::sharedInstance();
    auto content = pf::make<GXControl>();
    auto title = GXTextControl::textControl();
    // One control with a single binding, made through the control's own method.
    title->bindValueBindingToObjectWithKeyPath(*storeFront, "locale", pf::Value());
    auto twice = pf::make<GXControl>();
    pf::Ref<KRXBindingAdaptor> adaptor = KRXBindingAdaptor::bindingAdaptorForObject(*twice);
    // A second control with two bindings, made directly on its adaptor. HiddenBinding is
    // established first but the dump lists DimmedBinding first, so the expected text must not
    // follow the order of these calls.
    adaptor->establishBinding("HiddenBinding", *storeFront, "changingStoreFront", pf::Value(), [] {});
    adaptor->establishBinding("DimmedBinding", *storeFront, "availableLocales", pf::Value(), [] {});
    // This control binds nothing and must not appear in the dump.
    content->addSubview(pf::make<GXControl>());
    content->addSubview(title);
    content->addSubview(twice);
    ui().pushController(GXController::controllerWithContentControl(content));
    ui().captureLog({kKRXSystemLog}, 4);
    application->performDebugAction("_dumpBindingInfo:");

    // Long lines reach the log in pieces, one after another.
    std::string dumped;
    bool began = false;
    // Pieces after the header are joined with nothing between them, which restores the text
    // wherever it was cut. Lines logged before the header are passed over.
    for (const auto& line : ui().logLines()) {
        if (line.message == "Dumping binding info:") began = true;
        else if (began) dumped += line.message;
    }
    EXPECT_TRUE(began);
    const std::string object = "object = " + storeFront->description();
    // One block for each bound control, in the order they were added. The first binding shares the
    // line with the adaptor's name; a further one starts a new line after two tabs.
    EXPECT_EQ(dumped, "Binding(s) for " + title->description() + ":\n\t<KRXBindingAdaptor: {binding = ValueBinding; keyPath = locale; " +
                          object + "}>\n" + "Binding(s) for " + twice->description() +
                          ":\n\t<KRXBindingAdaptor: {binding = DimmedBinding; keyPath = availableLocales; " + object +
                          "}\n\t\t{binding = HiddenBinding; keyPath = changingStoreFront; " + object + "}>\n");
    // The store front is shared and outlives these controls, so the bindings to it are released
    // before the test ends.
    adaptor->releaseBindingAdaptor();
}

TEST_F(GXApplicationTest, LogAppendersComeFromAnArrayPreferenceOnly) {
    auto store = pf::PreferenceStore::sharedInstance();
    // A missing value, a plain string and an array. The string names the same component as the
    // array, yet it must not be taken for a list of one.
    const pf::Value cases[] = {pf::Value(), pf::Value("ExtraComponent"), pf::Value::array({"ExtraComponent"})};
    for (const auto& value : cases) {
        store->setAppValue("LogAppenderClasses", value, "com.zelto.dorvane");
        GXApplication::_setupLogging();
        EXPECT_EQ(KRXLogIsComponentEnabled("ExtraComponent"), value.isArray()) << value.description();
        // The shell's own components are switched on in each case, whatever the preference holds.
        EXPECT_TRUE(KRXLogIsComponentEnabled("GXLog"));
        EXPECT_TRUE(KRXLogIsComponentEnabled("KRXSWU"));
    }
    // Clearing the preference and setting logging up again keeps the extra component from being
    // carried into later tests by the stored value.
    store->setAppValue("LogAppenderClasses", pf::Value(), "com.zelto.dorvane");
    GXApplication::_setupLogging();
}

}  // namespace

namespace {

// The application delegate's Play/Pause registry as the application hands it on.
class PlayPauseRegistry final : public GXApplicationDelegate {
public:
    void completeNormalApplicationDidFinishLaunching() override {}
    bool ignorePlayPauseEvents() override { return !clients.empty(); }
    void registerIgnorePlayPauseForClient(bool ignore, const std::string& client) override {
        calls.push_back((ignore ? "ignore " : "heed ") + client);
        clients.push_back(client);
    }
    void unregisterIgnorePlayPauseForClient(const std::string& client) override {
        calls.push_back("forget " + client);
        // Removes every entry of that name, so one call undoes repeated registrations by the same
        // client.
        std::erase(clients, client);
    }
    std::vector<std::string> calls, clients;
};

}  // namespace

TEST_F(GXApplicationTest, ScreensAskTheDelegateToKeepPlayPause) {
    GXApplicationInterface* framework = GXApplicationInterface::shared();
    // Without a delegate the two calls have no effect and are not kept for later: the list at the
    // end holds just the second pair.
    framework->registerIgnorePlayPauseForClient(true, "Screen");
    framework->unregisterIgnorePlayPauseForClient("Screen");  // nobody to tell yet

    PlayPauseRegistry registry;
    application->setDelegate(&registry);
    framework->registerIgnorePlayPauseForClient(true, "Screen");
    framework->unregisterIgnorePlayPauseForClient("Screen");
    // The registry lives on this test's stack, so the application must let go of it before the
    // test returns.
    application->setDelegate(nullptr);
    EXPECT_EQ(registry.calls, (std::vector<std::string>{"ignore Screen", "forget Screen"}));
}

namespace {

// Claims each change of the phrase, as a screen does that uses typed text itself.
class ConsumingHandler final : public pf::Object, public GXTypeaheadPhraseAccumulatorChangeHandler {
public:
    bool typeaheadPhraseAccumulatorPhraseChanged(GXTypeaheadPhraseAccumulator&,
                                                 const std::optional<std::string>&) override {
        return true;
    }
};

// No characters at all gives a dictionary without the key, which is a different case from a key
// holding an empty string.
pf::Ref<GXEvent> keyEvent(int32_t value, std::optional<std::string> characters) {
    pf::Value dictionary = pf::Value::dictionary({});
    if (characters) dictionary = pf::Value::dictionary({{kGXKeyEventCharactersKey, *characters}});
    return GXEvent::eventWithActionValueAtTimeOriginatorEventDictionary(kGXKeyEvent, value, GXCurrentTimeInSeconds(),
                                                                        kGXEventOriginatorKeyboard, dictionary);
}

}  // namespace

TEST_F(GXApplicationTest, TypingNobodyTookGoesToTheTypeaheadPhrase) {
    pf::Ref<GXTypeaheadPhraseAccumulator> accumulator = GXTypeaheadPhraseAccumulator::sharedInstance();
    // Starts from an empty phrase, as the accumulator may hold letters from another test.
    accumulator->resetAndOptionallyNotifyHandler(false);
    // Passes an event on as the application would after offering it to the responders; handled is
    // the result they gave.
    auto hook = [&](const pf::Ref<GXEvent>& event, bool handled) {
        return application->_processForTypeaheadWasHandledAlready(*event, handled);
    };
    // A first letter waits for a second; a two-letter phrase that names no control is left unhandled.
    EXPECT_TRUE(hook(keyEvent(kGXEventValueButtonDown, "N"), false));
    EXPECT_FALSE(hook(keyEvent(kGXEventValueButtonDown, "o"), false));
    // Letters are kept in lower case: "N" and then "o" make "no".
    EXPECT_EQ(accumulator->currentPhrase(), std::optional<std::string>("no"));
    // While a phrase is being typed, a space is wanted as a character of it.
    EXPECT_TRUE(application->wantsSpaceCharacters());
    // Releases and presses without characters count as handled and keep the phrase.
    EXPECT_TRUE(hook(keyEvent(kGXEventValueButtonUp, "o"), false));
    // A press without characters, such as a lone modifier key, must not break off the phrase.
    EXPECT_TRUE(hook(keyEvent(kGXEventValueButtonDown, std::nullopt), false));
    EXPECT_EQ(accumulator->currentPhrase(), std::optional<std::string>("no"));
    // A handled event, or a button of the remote, keeps its own result and empties the phrase.
    EXPECT_TRUE(hook(keyEvent(kGXEventValueButtonDown, "x"), true));
    // The "x" is not added: an event that somebody else handled ends the phrase instead of
    // extending it.
    EXPECT_EQ(accumulator->currentPhrase(), std::nullopt);
    // Fills the phrase again so that the remote's button has something to clear; the result does
    // not matter here.
    hook(keyEvent(kGXEventValueButtonDown, "ab"), false);
    EXPECT_FALSE(hook(GXEvent::eventWithActionValue(kGXRemoteRightButton, kGXEventValueButtonDown), false));
    EXPECT_EQ(accumulator->currentPhrase(), std::nullopt);
    // A screen that takes the phrase makes the key handled, with no control looked up.
    accumulator->setPhraseChangeHandler(pf::make<ConsumingHandler>());
    // True has a different cause here than for the "N" above: the handler took the phrase, whereas
    // that letter was waiting for a second one. The missing timer below tells the two apart.
    EXPECT_TRUE(hook(keyEvent(kGXEventValueButtonDown, "z"), false));
    EXPECT_EQ(accumulator->typeaheadTimer(), nullptr) << "a lone letter not taken would wait for its lookup";
    // The accumulator outlives this test, so the handler is removed as well as the phrase.
    accumulator->setPhraseChangeHandler(nullptr);
    accumulator->resetAndOptionallyNotifyHandler(false);
}
