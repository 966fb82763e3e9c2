/*
 * Drives the speaker manager against a private sound server and checks the state its machine comes
 * to rest in, the stored choice, the picked route and the notifications it posts. The fixture
 * replaces the shared sound controller, records state changes and announcements as they are heard,
 * and builds the manager only on first use, so that a test can prepare preferences and sinks
 * beforehand. Most steps follow one pattern: change a sink or choose a route, turn the main loop
 * or advance the harness's time, then compare. The dialog tests also answer password and code
 * entries from inside the dialogs' own modal loops.
 */
#include "accounts/GXAccountClass.h"
#include "accounts/GXAccountManager.h"
#include "accounts/GXAccountType.h"
#include "media/player/KRXMelviraNotifications.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/RunLoopObserver.h"
#include "platform/media/AudioRouteController.h"
#include "platform/media/PulseAudioSystemController.h"
#include "platform/foundation/FileSystem.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXPowerManager.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "receiver/KRXMelviraManager.h"
#include "receiver/VQMelviraAccount.h"
#include "tests/support/media/PrivateSessionDaemons.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXDialog.h"
#include "ui/controls/GXContextMenuControl.h"
#include "ui/controls/GXOptionDialog.h"
#include "ui/core/display/GXDisplayManager.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/textentry/GXTextEntryControl.h"
#include "ui/textentry/GXTextEntryDialog.h"
#include "ui/core/foundation/GXStateMachine.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The manager over a private sound server: its default sink "vtest" is the box's own output, and
// each speaker is a sink of its own.
class KRXMelviraManagerTest : public vtest::UIHarnessTest {
protected:
    // The order matters: the old shared controller is saved before it is replaced, and the new one
    // must be connected and shared before the route controller is made. No manager is made here,
    // since a test may first want to store a speaker.
    void SetUp() override {
        ui();
        VTEST_START_PULSEAUDIO(_daemon, root().pathFor("sound"));
        _previous = pf::SystemAudioController::shared();
        _sound = pf::make<pf::PulseAudioSystemController>(_daemon.server());
        ASSERT_TRUE(vtest::runMainLoopUntil([&] { return _sound->isConnected(); }, 10));
        pf::SystemAudioController::setShared(_sound);
        _routes = pf::make<pf::AudioRouteController>();
        auto center = pf::NotificationCenter::defaultCenter();
        // The null object lets in state changes from any machine, so the block picks out the
        // manager's by its name.
        _tokens.push_back(center->addObserverForNameObjectQueueUsingBlock(
            GXStateMachineStateChanged, nullptr, nullptr, [this](pf::Notification* note) {
                auto machine = pf::dynamicCast<GXStateMachine>(pf::Ref<pf::Object>(const_cast<pf::Object*>(note->object())));
                if (machine && machine->name() == KRXMelviraStateMachineName)
                    _states.push_back(note->userInfo()[GXStateMachineNewState].stringValue());
            }));
        for (const char* name : {KRXMelviraSpeakerWasSelectedNotification, KRXMelviraSpeakerUpdateNotification})
            _tokens.push_back(center->addObserverForNameObjectQueueUsingBlock(
                name, nullptr, nullptr, [this](pf::Notification* note) {
                    // Kept in the order heard, together with the details, for count() and
                    // lastAnnouncement() to search.
                    _heard.push_back({note->name(), note->userInfo()});
                    // The screens observe the manager's announcements by the object it names.
                    if (note->name() == KRXMelviraSpeakerWasSelectedNotification) {
                        // _manager is still null while make is running, so an announcement posted
                        // from the constructor would be expected to name no object.
                        EXPECT_EQ(note->object(), _manager ? _manager->notificationObject() : nullptr);
                    }
                }));
    }
    // Takes down in the reverse order of use. The observers go first because their blocks write
    // into this fixture, then the manager and the routes it was given. The former shared
    // controller is put back before the private one is let go, and the server stops only after its
    // client is gone.
    void TearDown() override {
        for (auto& token : _tokens) pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
        _manager = nullptr;
        _routes = nullptr;
        if (_previous) pf::SystemAudioController::setShared(_previous);
        _sound = nullptr;
        _daemon.stop();
        vtest::UIHarnessTest::TearDown();
    }

    // Built on the first call, so whatever a test stored before that decides the starting state.
    // Setting _manager to null and calling this again acts as a restart with the preferences kept.
    KRXMelviraManager& manager() {
        if (!_manager) _manager = pf::make<KRXMelviraManager>(_routes);
        return *_manager;
    }
    std::string addSpeaker(const std::string& name, const std::string& properties) {
        return _daemon.addSink(name, properties);
    }
    // Writes the preference behind the manager's back, as if an earlier run had chosen the
    // speaker.
    void storeSpeaker(const char* uid) { sharedDorvanePreferences()->setObjectForKey(uid, KRXMelviraSelectedSpeakersKey); }
    std::optional<std::string> storedSpeaker() {
        return sharedDorvanePreferences()->stringForKey(KRXMelviraSelectedSpeakersKey);
    }
    // Turns the main loop until the state is reached or the limit of 10 runs out. Only the state
    // at the moment of looking counts: a state passed through between two looks is missed, which
    // is why _states exists.
    bool waitForState(const std::string& state) {
        return vtest::runMainLoopUntil([&] { return manager().currentState() == state; }, 10);
    }
    // The comparison yields 0 or 1, which is added up. The count runs over the whole test, so
    // callers compare it with an earlier count.
    size_t count(const std::string& name) const {
        size_t n = 0;
        for (auto& [heard, info] : _heard) n += heard == name;
        return n;
    }
    // Searches from the newest backwards and passes over speaker list updates, which share the
    // same record. Gives an empty value when no selection has been announced.
    pf::Value lastAnnouncement() const {
        for (auto it = _heard.rbegin(); it != _heard.rend(); ++it)
            if (it->first == KRXMelviraSpeakerWasSelectedNotification) return it->second;
        return {};
    }
    std::vector<std::string> speakerNames() {
        std::vector<std::string> names;
        for (const pf::Value& speaker : manager().pickableSpeakers()) names.push_back(manager().speakerNameForInfo(speaker));
        return names;
    }
    // Reads the route controller's list and not the manager's filtered one. Gives an empty value
    // for a uid that is not listed, so a speaker that does not exist yet has to be described by
    // hand.
    pf::Value route(const std::string& uid) {
        for (const pf::Value& route : _routes->pickableRoutes().arrayValue())
            if (route[pf::kAudioRouteUIDKey].stringValue() == uid) return route;
        return {};
    }
    std::string streamSink() { return _daemon.firstStreamSink(); }
    // The keyboards' layouts, so that an entry dialog takes the style it is made with.
    void shipKeyboards() {
        const std::filesystem::path bundle = root().path() + "/Applications/Vimmera.app";
        std::filesystem::create_directories(bundle);
        for (const auto& entry : std::filesystem::directory_iterator(VIMMERA_SOURCE_RESOURCES)) {
            const std::string name = entry.path().filename().string();
            // rfind with position 0 can match only at the start, so this is a test for the prefix
            // "GXKeyboard".
            if (name.rfind("GXKeyboard", 0) == 0 || name == "GXTextEntryControlData.plist")
                std::filesystem::copy_file(entry.path(), bundle / name, std::filesystem::copy_options::overwrite_existing);
        }
    }
    // Chooses the speaker and waits until the connection has come to rest.
    void choose(const std::string& uid, const std::string& until) {
        manager().selectRoute(route(uid));
        // A fatal assertion leaves only this function, so after a failure here the calling test
        // still runs on.
        ASSERT_TRUE(waitForState(until)) << manager().currentState();
    }

    vtest::PrivatePulseAudio _daemon;
    pf::Ref<pf::SystemAudioController> _previous;
    pf::Ref<pf::PulseAudioSystemController> _sound;
    pf::Ref<pf::AudioRouteController> _routes;
    pf::Ref<KRXMelviraManager> _manager;
    // Holds the observers of the fixture and those the tests add, so that TearDown removes them
    // together.
    std::vector<pf::Ref<pf::Object>> _tokens;
    // The states the manager's machine has entered, oldest first. A test clears it to look at a
    // single stretch.
    std::vector<std::string> _states;
    std::vector<std::pair<std::string, pf::Value>> _heard;
};

// Without a stored speaker the manager starts on the box and enabled. With one it starts disabled,
// even though no sink of that name exists yet.
TEST_F(KRXMelviraManagerTest, StartsByTheStoredChoiceAndListsOnlyOtherSpeakersAfterTheBox) {
    EXPECT_EQ(manager().currentState(), KRXMelviraStateSelectedSpeakerEnabled);
    // Dropping the manager makes the next manager() call build a new one, which then finds the
    // stored "kitchen".
    _manager = nullptr;
    storeSpeaker("kitchen");
    EXPECT_EQ(manager().currentState(), KRXMelviraStateSelectedSpeakerDisabled);
    EXPECT_TRUE(manager().areAlternateSpeakersSelected());
    // Chosen and in use are separate questions: the speaker is selected, but in the disabled state
    // nothing is sent to it.
    EXPECT_FALSE(manager().isActivelyUsingAlternateSpeakers());
    _manager = nullptr;

    const std::string device = pf::boxPath(KRXDevice::kKRXDevicePath);
    std::filesystem::create_directories(std::filesystem::path(device).parent_path());
    // Gives the box the identifier "ab:cd". The sink "self" below carries "AB:CD", so the box is
    // recognised only if case is ignored.
    ASSERT_TRUE(pf::writePropertyListToFile(pf::Value::dictionary({{"LintroID", "ab:cd"}}), device, pf::PropertyListFormat::XML));
    KRXDevice::reloadForTesting();
    sharedDorvanePreferences()->setObjectForKey("Den TV", "UserDeviceName");
    addSpeaker("kitchen", "device.description=Kitchen vimmera.route.device-id=K1");
    addSpeaker("bedroom", "device.description=bedroom vimmera.route.device-id=B1");
    addSpeaker("self", "device.description=Me vimmera.route.device-id=AB:CD");  // the box itself
    addSpeaker("tv", "device.description=TV vimmera.route.device-id=T1 vimmera.route.screen=yes");
    addSpeaker("plain", "device.description=Plain");  // no receiver behind it
    // Of the five sinks three drop out: the box itself, the one with a screen and the one without
    // a device id. The box's own row comes first under its user-given name. The rest are sorted
    // without regard to case: by plain character codes "Kitchen" would come before "bedroom".
    EXPECT_EQ(speakerNames(), (std::vector<std::string>{"Den TV", "bedroom", "Kitchen"}));
    EXPECT_EQ(manager().pickableRouteForUID("kitchen")[pf::kAudioRouteNameKey].stringValue(), "Kitchen");
    // The lookup by uid applies the same filter as the list, so the speaker with a screen is not
    // found even though its sink exists.
    EXPECT_TRUE(manager().pickableRouteForUID("tv").isNull());

    // The same speakers read again are no news; a new one is.
    size_t updates = count(KRXMelviraSpeakerUpdateNotification);
    // Turning discovery on and showing a context menu are both occasions to read the list again.
    // The count must stay where it was, because the list is still the same.
    manager().setDiscoveryActiveForVisibleList(true);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kGXContextMenuControlBecameVisible, nullptr);
    EXPECT_EQ(count(KRXMelviraSpeakerUpdateNotification), updates);
    addSpeaker("attic", "device.description=Attic vimmera.route.device-id=A1");
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return count(KRXMelviraSpeakerUpdateNotification) > updates; }, 10));
    // "Attic" is sorted in behind the box, which keeps its first place.
    EXPECT_EQ(speakerNames(), (std::vector<std::string>{"Den TV", "Attic", "bedroom", "Kitchen"}));
    KRXDevice::reloadForTesting();
}

// No one has called enableSelectedRoute yet, so nothing counts as playing. The chosen speaker is
// therefore connected, checked and disabled again until playback asks for it.
TEST_F(KRXMelviraManagerTest, AChosenSpeakerWaitsForPlaybackAndTheBoxChoiceForgetsIt) {
    addSpeaker("kitchen", "device.description=Kitchen vimmera.route.device-id=K1 vimmera.route.model=Vimmera3,1");
    // Keeps one stream playing on the server, so that streamSink() can tell which sink the sound
    // goes to.
    _daemon.pactl({"load-module", "module-sine", "frequency=440"});
    // Builds the manager now, so that the states of its start are cleared with the next line and
    // stay out of the sequence compared below.
    manager();
    _states.clear();
    choose("kitchen", KRXMelviraStateSelectedSpeakerDisabled);
    // Even a speaker without a password goes through the authenticating state. It then ends
    // disabled and not enabled, since nothing is playing.
    EXPECT_EQ(_states, (std::vector<std::string>{KRXMelviraStateWaitingForSpeakerList, KRXMelviraStateSpeakerAuthenticating,
                                                 KRXMelviraStateDisablingSpeaker, KRXMelviraStateSelectedSpeakerDisabled}));
    EXPECT_EQ(storedSpeaker(), "kitchen");
    EXPECT_TRUE(manager().destinationIsVimmera());
    EXPECT_EQ(streamSink(), "vtest");  // nothing of ours plays: back on the box
    // The first announcement had no speaker before it.
    pf::Value first = lastAnnouncement();
    EXPECT_TRUE(first[KRXMelviraSpeakerWasSelectedOldSpeakerKey].isNull());
    // The key must be present with a null value, so that a listener can tell "no speaker before"
    // from a key left out.
    EXPECT_TRUE(first.containsKey(KRXMelviraSpeakerWasSelectedOldSpeakerKey));

    manager().enableSelectedRoute();
    ASSERT_TRUE(waitForState(KRXMelviraStateSelectedSpeakerEnabled));
    EXPECT_TRUE(manager().isActivelyUsingAlternateSpeakers());
    // Enabling moves the running stream too; changing the manager's state alone would not be
    // enough.
    EXPECT_EQ(streamSink(), "kitchen");

    // A delayed disable taken back in time keeps the speaker; a later one replaces an earlier.
    manager().disableSelectedRouteWithDelay(0.5);
    ui().advance(0.3);
    // Comes 0.3 into a delay of 0.5 and takes the disable back. The further 1.0 runs well past the
    // old moment, so a timer left running would show.
    manager().enableSelectedRoute();
    ui().advance(1.0);
    EXPECT_EQ(manager().currentState(), KRXMelviraStateSelectedSpeakerEnabled);
    manager().disableSelectedRouteWithDelay(0.5);
    // Replaces the delay of 0.5 by one of 2.0. After 1.0 the first would have fired, yet the
    // speaker is still enabled; after another 1.0 the second one is due.
    manager().disableSelectedRouteWithDelay(2.0);
    ui().advance(1.0);
    EXPECT_EQ(manager().currentState(), KRXMelviraStateSelectedSpeakerEnabled);
    ui().advance(1.0);
    ASSERT_TRUE(waitForState(KRXMelviraStateSelectedSpeakerDisabled));
    EXPECT_EQ(streamSink(), "vtest");

    // The first pickable speaker is the box itself. Choosing it takes effect within the call, so
    // the state is compared without waiting, and the stored choice is removed and not replaced by
    // the box's uid.
    manager().selectRoute(manager().pickableSpeakers().front());
    EXPECT_EQ(manager().currentState(), KRXMelviraStateSelectedSpeakerEnabled);
    EXPECT_FALSE(storedSpeaker());
    EXPECT_FALSE(manager().areAlternateSpeakersSelected());
}

// The password is kept in an account named after the speaker's uid, separate from the choice of
// the speaker. Forgetting the choice must leave the account, and forgetting the password must
// remove it.
TEST_F(KRXMelviraManagerTest, AKeptPasswordConnectsWithoutAskingAndLivesInTheSpeakersAccount) {
    addSpeaker("kitchen", "device.description=Kitchen vimmera.route.device-id=K1 vimmera.route.password=4711");
    // The account manager has to know which class stands for this account type before a password
    // can be kept in an account of it.
    GXAccountManager::sharedInstance()->registerClassForType(GXAccountClass::of<VQMelviraAccount>(),
                                                             GXAccountType::melvira().get());
    // Without this the connection below would come to rest in the disabled state, and choose()
    // would wait for the enabled one in vain.
    manager().enableSelectedRoute();  // something plays

    // The kept password connects without a dialog.
    manager().setCachedPasswordForSpeaker("4711", route("kitchen"));
    auto account = GXAccountManager::sharedInstance()->accountWithNameOfType("kitchen", GXAccountType::melvira().get());
    ASSERT_TRUE(pf::dynamicCast<VQMelviraAccount>(account));
    choose("kitchen", KRXMelviraStateSelectedSpeakerEnabled);
    EXPECT_EQ(_routes->pickedRoute()[pf::kAudioRouteUIDKey].stringValue(), "kitchen");
    EXPECT_EQ(manager().cachedPasswordForSpeaker(route("kitchen")), "4711");
    EXPECT_EQ(storedSpeaker(), "kitchen");

    // Choosing the box again forgets the speaker but keeps its password.
    manager().selectRoute(manager().pickableSpeakers().front());
    ASSERT_TRUE(waitForState(KRXMelviraStateSelectedSpeakerEnabled));
    EXPECT_FALSE(storedSpeaker());
    // The sound server follows later than the manager's state, so the picked route is awaited and
    // not compared at once.
    EXPECT_TRUE(vtest::runMainLoopUntil(
        [&] { return _routes->pickedRoute()[pf::kAudioRouteUIDKey].stringValue() == pf::kAudioRouteBoxOutputUID; }, 10));
    // Choosing the box announces the box's route as the new speaker. A speaker that is given up
    // announces null instead, as later tests check.
    EXPECT_EQ(lastAnnouncement()[KRXMelviraSpeakerWasSelectedNewSpeakerKey][pf::kAudioRouteUIDKey].stringValue(),
              pf::kAudioRouteBoxOutputUID);
    EXPECT_EQ(manager().cachedPasswordForSpeaker(route("kitchen")), "4711");

    // nullopt removes the account as a whole and does not leave one with an empty password.
    manager().setCachedPasswordForSpeaker(std::nullopt, route("kitchen"));
    EXPECT_FALSE(GXAccountManager::sharedInstance()->accountWithNameOfType("kitchen", GXAccountType::melvira().get()));
}

TEST_F(KRXMelviraManagerTest, AnAbsentSpeakerIsGivenUpAfterTheSearchAndSleepHoldsTheChoice) {
    manager().enableSelectedRoute();
    // No sink "attic" exists, so route() would find nothing. A dictionary with only the uid is
    // enough for the manager to start searching.
    manager().selectRoute(pf::Value::dictionary({{pf::kAudioRouteUIDKey, "attic"}}));
    EXPECT_EQ(manager().currentState(), KRXMelviraStateWaitingForSpeakerList);
    // Looks just before and exactly at the limit: at the timeout less 0.1 the search still runs,
    // and the last 0.1 ends it.
    ui().advance(KRXMelviraRouteSearchTimeout - 0.1);
    EXPECT_EQ(manager().currentState(), KRXMelviraStateWaitingForSpeakerList);
    ui().advance(0.1);
    // Giving up leads back to the box. The state is enabled and not disabled because playback was
    // announced at the start.
    EXPECT_EQ(manager().currentState(), KRXMelviraStateSelectedSpeakerEnabled);
    EXPECT_FALSE(storedSpeaker());

    // A speaker that shows up during the search is connected.
    manager().setDiscoveryActiveForVisibleList(true);
    // Selected before its sink exists, so it can only be connected if the search notices the new
    // speaker.
    manager().selectRoute(pf::Value::dictionary({{pf::kAudioRouteUIDKey, "kitchen"}}));
    addSpeaker("kitchen", "device.description=Kitchen vimmera.route.device-id=K1");
    ASSERT_TRUE(waitForState(KRXMelviraStateSelectedSpeakerEnabled));
    EXPECT_EQ(storedSpeaker(), "kitchen");
    EXPECT_EQ(_routes->pickedRoute()[pf::kAudioRouteUIDKey].stringValue(), "kitchen");

    // Sleep gives the speaker up and keeps the choice; a choice while asleep waits.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kKRXPowerManagerDeviceWillSleepNotification, nullptr);
    // The sleeping state is awaited, not expected at once, because the speaker has to be let go
    // first.
    ASSERT_TRUE(waitForState(KRXMelviraStateSleeping));
    EXPECT_EQ(storedSpeaker(), "kitchen");
    // A choice made now must not wake the connection up: the state stays sleeping right after the
    // call.
    manager().selectRoute(route("kitchen"));
    EXPECT_EQ(manager().currentState(), KRXMelviraStateSleeping);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kKRXPowerManagerDeviceWillWakeNotification, nullptr);
    // Waking does not look for the speaker at once. The state stays sleeping until the delay is
    // over, checked 0.1 before its end and again at its end.
    ui().advance(KRXMelviraWakeRouteCheckDelay - 0.1);
    EXPECT_EQ(manager().currentState(), KRXMelviraStateSleeping);
    ui().advance(0.1);
    // After waking the kept speaker is selected but disabled: the playback announced before the
    // sleep no longer counts.
    EXPECT_EQ(manager().currentState(), KRXMelviraStateSelectedSpeakerDisabled);
}

// One screen of an entry dialog as the test saw it, and what it did there.
struct EntryStep {
    std::string title;                 // of the entry, or of the failure shown above it
    int32_t style;                     // of the entry; 0 for the failure, which the test leaves with Menu
    std::optional<std::string> typed;  // nullopt: Menu
    // Lets whole sequences of screens be compared with one EXPECT_EQ.
    bool operator==(const EntryStep&) const = default;
};
// GoogleTest finds this by its name and argument type and uses it to print a step when a
// comparison fails. Only templates call it, hence the attribute against a warning about an unused
// function.
[[maybe_unused]] void PrintTo(const EntryStep& step, std::ostream* out) {
    *out << step.title << " (" << step.style << ") " << step.typed.value_or("Menu");
}

// Runs through the ways an entry dialog can end, with the answers given by a watcher on the run
// loop. The dialogs run modal loops of their own inside the waits below, so the test body cannot
// press buttons itself while one is up.
TEST_F(KRXMelviraManagerTest, APasswordOrCodeIsAskedForAndAWrongOneAsksAgainAboveTheFailure) {
    addSpeaker("kitchen", "device.description=Kitchen vimmera.route.device-id=K1 vimmera.route.password=4711");
    addSpeaker("porch", "device.description=Porch vimmera.route.device-id=P1 vimmera.route.pin=2468");
    GXAccountManager::sharedInstance()->registerClassForType(GXAccountClass::of<VQMelviraAccount>(),
                                                             GXAccountType::melvira().get());
    // Collects the reason of each port status change. A refused password or code shows up here as
    // one entry.
    std::vector<int64_t> reasons;
    _tokens.push_back(pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        pf::kAudioRouteControllerPortStatusDidChangeNotification, nullptr, nullptr,
        [&](pf::Notification* note) { reasons.push_back(note->userInfo()[pf::kAudioRoutePortStatusReasonKey].intValue()); }));
    ui().captureLog({"Olvent"});
    shipKeyboards();
    manager().enableSelectedRoute();  // something plays

    // Answers each screen of the dialogs as they come up, as the steps say; the steps name what
    // the test expects to see. A failure is left with Menu, showing the entry below it.
    std::vector<EntryStep> steps, seen;
    // Holds references, not bare pointers: an answered control stays alive, so its address cannot
    // be given to a later dialog that would then pass for one already answered.
    std::vector<pf::Ref<GXControl>> answered;
    // Handles at most one entry per call, after any failure shown above it. It stops once as many
    // screens were seen as there are steps, so an unexpected further dialog is left standing and
    // makes the wait below run out.
    auto answerDialog = [&] {
        ui().settle();
        while (seen.size() < steps.size() && GXDialog::isDialogCurrentlyPosted()) {
            // Each match replaces the one before, so the last dialog in the focus chain is the one
            // answered.
            GXControl* top = nullptr;
            for (GXControl* control : ui().focusChain())
                if (dynamic_cast<GXOptionDialog*>(control) || dynamic_cast<GXTextEntryDialog*>(control)) top = control;
            if (!top) return;
            // A dialog that was answered may still be in the chain while it goes away. Pressing
            // again would send the button to it twice or to whatever lies below.
            for (const auto& done : answered)
                if (done.get() == top) return;
            answered.emplace_back(top);
            if (auto* failure = dynamic_cast<GXOptionDialog*>(top)) {
                seen.push_back({failure->title(), 0, std::nullopt});
                ui().press(kGXRemoteMenuButton);
                ui().settle();
                // Goes round again without returning, since the entry under the failure has to be
                // answered in the same call.
                continue;
            }
            auto* entry = dynamic_cast<GXTextEntryDialog*>(top);
            EXPECT_TRUE(entry->opaque()) << "black around the entry, not the screen beneath";
            // Has to be read before the push_back below, because the size of seen is the index of
            // the current step.
            const std::optional<std::string> typed = steps[seen.size()].typed;
            seen.push_back({entry->title(), entry->editor()->textEntryStyle(), typed});
            if (!typed) {
                ui().press(kGXRemoteMenuButton);
            } else {
                // An empty text means confirming without typing anything. Nothing is entered here,
                // so the focus has to be moved to Done by hand before Select is pressed.
                if (typed->empty())
                    entry->setFocusToGlyphNamed("Done");
                else
                    entry->setInitialTextEntryText(*typed);  // as typed: the focus goes to Done
                ui().press(kGXRemoteSelectButton);
            }
            // Leaves after one entry. If a wrong password brings up another dialog, the watcher
            // sees it the next time a loop is entered.
            return;
        }
    };
    bool pending = false;
    // A repeating observer, called whenever the main loop is entered in the default mode. It only
    // queues the answer with perform, because the answer runs the loop itself and has to do so
    // outside the observer's callback.
    auto watcher = pf::make<pf::RunLoopObserver>(pf::RunLoopObserver::Entry, true, [&](uint32_t) {
        // Acts only when a dialog is posted and its modal loop is running, because the answer ends
        // by stopping the current loop.
        if (pending || !GXDialog::isInModalLoop() || !GXDialog::isDialogCurrentlyPosted()) return;
        pending = true;
        // Pending until answered: the answer's own runs of the loop must not answer again.
        pf::RunLoop::current()->perform([&] {
            answerDialog();
            pending = false;
            // The dismissal may have stopped one of the answer's own runs of the loop rather
            // than the dialog's; the dialog's loop looks again whether it is done.
            pf::RunLoop::current()->stop();
        });
    });
    pf::RunLoop::main()->addObserver(watcher.get(), pf::kRunLoopDefaultMode);

    struct Case {
        const char* name;
        const char* uid;
        std::vector<EntryStep> steps;
        // nullopt where the choice must have been dropped.
        std::optional<std::string> stored;
        std::vector<int64_t> reasons;
        const char* givenUp;  // the error the selection was dropped with, or ""
    };
    const std::string password = "MelviraSpeakerPasswordEntryTitle", code = "MelviraSpeakerPINEntryTitle";
    const EntryStep wrongPassword{"MelviraSpeakerPasswordFailedTitle", 0, std::nullopt};
    // One refusal stands for one password or code the speaker turned down. Leaving an entry sends
    // nothing and adds none.
    const int64_t refused = pf::kAudioRoutePortStatusAuthenticationFailed;
    // In "wrong password, then Menu" three screens are seen: the entry takes "0000", the failure
    // is left, and the entry below it is left too. That gives one refusal and a cancelled
    // selection. An empty password is not tried on the speaker: it gives no refusal and counts as
    // cancelled. The code speaker has a refusal even with the right code, from the first attempt
    // without one.
    const Case cases[] = {
        {"right password", "kitchen", {{password, 4, "4711"}}, "kitchen", {}, ""},
        {"wrong password, then Menu", "kitchen", {{password, 4, "0000"}, wrongPassword, {password, 4, std::nullopt}},
         std::nullopt, {refused}, KRXMelviraErrorUserCanceled},
        {"wrong password, then the right one", "kitchen", {{password, 4, "0000"}, wrongPassword, {password, 4, "4711"}},
         "kitchen", {refused}, ""},
        {"empty password", "kitchen", {{password, 4, ""}}, std::nullopt, {}, KRXMelviraErrorUserCanceled},
        {"password left with Menu", "kitchen", {{password, 4, std::nullopt}}, std::nullopt, {}, KRXMelviraErrorUserCanceled},
        // The code speaker is first tried without a code: its refusal brings up the entry.
        {"right code", "porch", {{code, 3, "2468"}}, "porch", {refused}, ""},
        {"code left with Menu", "porch", {{code, 3, std::nullopt}}, std::nullopt, {refused}, KRXMelviraErrorUserCanceled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Back on the box, with no password kept.
        manager().setCachedPasswordForSpeaker(std::nullopt, route("kitchen"));
        manager().selectRoute(manager().pickableSpeakers().front());
        ASSERT_TRUE(waitForState(KRXMelviraStateSelectedSpeakerEnabled));
        // This test loads no module that plays, so there may be no stream at all; an empty name
        // counts as settled too.
        ASSERT_TRUE(vtest::runMainLoopUntil([&] { return streamSink() == "vtest" || streamSink().empty(); }, 10));
        // Cleared only after the return to the box, so that nothing recorded on the way back is
        // counted for this case.
        reasons.clear();
        seen.clear();
        ui().clearRecords();

        // Set before the route is chosen, because the watcher reads the steps while the wait below
        // is running.
        steps = c.steps;
        manager().selectRoute(route(c.uid));
        ASSERT_TRUE(vtest::runMainLoopUntil(
            [&] {
                // The enabled state alone proves nothing, since the case also starts in it. The
                // dialogs must be gone and the expected number of screens seen, and where a
                // speaker is to stay, the route must have moved to it.
                return !GXDialog::isDialogCurrentlyPosted() && seen.size() >= c.steps.size() &&
                       manager().currentState() == KRXMelviraStateSelectedSpeakerEnabled &&
                       (!c.stored || _routes->pickedRoute()[pf::kAudioRouteUIDKey].stringValue() == c.uid);
            },
            10))
            << manager().currentState();
        EXPECT_EQ(seen, c.steps);
        EXPECT_EQ(storedSpeaker(), c.stored);
        EXPECT_EQ(reasons, c.reasons);
        if (c.stored) {
            // The announcement carries the new route's uid at its top level, besides the entries
            // for the old and the new speaker.
            EXPECT_EQ(lastAnnouncement()[pf::kAudioRouteUIDKey].stringValue(), c.uid);
        }
        bool gaveUp = false;
        for (const auto& line : ui().logLines())
            if (*c.givenUp && line.message.find(std::string("speaker given up:  ") + c.givenUp) != std::string::npos) gaveUp = true;
        // givenUp is compared by its first character, which is 0 for "". Cases that keep their
        // speaker must therefore have no such line in the log.
        EXPECT_EQ(gaveUp, *c.givenUp != 0);
        if (*c.givenUp) {
            EXPECT_TRUE(lastAnnouncement()[KRXMelviraSpeakerWasSelectedNewSpeakerKey].isNull());
        }
    }

    // The password that connected lives in the speaker's own account and in no log line.
    auto account = GXAccountManager::sharedInstance()->accountWithNameOfType("kitchen", GXAccountType::melvira().get());
    EXPECT_FALSE(account);  // the loop above dropped it last
    manager().selectRoute(manager().pickableSpeakers().front());
    ASSERT_TRUE(waitForState(KRXMelviraStateSelectedSpeakerEnabled));
    ui().clearRecords();
    // Connects once more with the right password, so that an account is there to look at and the
    // log covers a full successful connection.
    steps = {{password, 4, "4711"}};
    seen.clear();
    manager().selectRoute(route("kitchen"));
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return storedSpeaker() == std::optional<std::string>("kitchen"); }, 10));
    account = GXAccountManager::sharedInstance()->accountWithNameOfType("kitchen", GXAccountType::melvira().get());
    ASSERT_TRUE(pf::dynamicCast<VQMelviraAccount>(account));
    EXPECT_EQ(manager().cachedPasswordForSpeaker(route("kitchen")), "4711");
    // Without any lines the loop below would pass having looked at nothing.
    ASSERT_FALSE(ui().logLines().empty());
    for (const auto& line : ui().logLines()) {
        EXPECT_EQ(line.message.find("4711"), std::string::npos) << line.message;
        // The speaker's uid must stay out of the log as well, not just its password.
        EXPECT_EQ(line.message.find("kitchen"), std::string::npos) << line.message;
    }    pf::RunLoop::main()->removeObserver(watcher.get(), pf::kRunLoopDefaultMode);
    // The watcher's block refers to local variables of this test, so it must not be called again
    // once they are gone.
    watcher->invalidate();
}

// A refusal is held back while another dialog is on screen. The test follows both ends of that:
// the other dialog stays and the connection runs out of time, or it goes and the failure is shown.
TEST_F(KRXMelviraManagerTest, AFailureWhileAnotherDialogIsUpWaitsForItAndAConnectionThatNeverSettlesIsGivenUp) {
    addSpeaker("kitchen", "device.description=Kitchen vimmera.route.device-id=K1 vimmera.route.password=4711");
    GXAccountManager::sharedInstance()->registerClassForType(GXAccountClass::of<VQMelviraAccount>(),
                                                             GXAccountType::melvira().get());
    shipKeyboards();
    ui().captureLog({"Olvent"});
    size_t refusals = 0;
    _tokens.push_back(pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        pf::kAudioRouteControllerPortStatusDidChangeNotification, nullptr, nullptr, [&](pf::Notification*) { ++refusals; }));
    manager().enableSelectedRoute();
    // Searches the lines recorded since the last clearRecords, so the second half clears them
    // before it asks about its own error.
    auto givenUpWith = [&](const std::string& error) {
        for (const auto& line : ui().logLines())
            if (line.message.find("speaker given up:  " + error) != std::string::npos) return true;
        return false;
    };
    // A kept password that is wrong, refused while another dialog is on screen.
    auto refusedUnderAnotherDialog = [&] {
        // The speaker wants "4711". With "1234" kept, the manager tries that without asking, so
        // the first thing to show would be the failure and not an entry.
        manager().setCachedPasswordForSpeaker("1234", route("kitchen"));
        GXDialog::postDialogWithControlIdentifier(GXControl::control(), "other");
        ui().settle();
        // The counter is set back right before the choice, so that exactly one refusal is awaited
        // in either half.
        refusals = 0;
        manager().selectRoute(route("kitchen"));
        ASSERT_TRUE(vtest::runMainLoopUntil([&] { return refusals == 1; }, 10));
        ui().advance(1.0);
        // Refused a while ago and still authenticating: the attempt is neither dropped nor shown,
        // and the stored choice stays.
        EXPECT_EQ(manager().currentState(), KRXMelviraStateSpeakerAuthenticating);
        EXPECT_EQ(storedSpeaker(), "kitchen");
    };

    // With the other dialog up for good, the connection is given up after its time.
    refusedUnderAnotherDialog();
    // The helper has already used 1.0 of the time. 1.0 + (timeout - 1.1) makes timeout - 0.1, just
    // before the limit, and the next 0.1 reaches it.
    ui().advance(KRXMelviraConnectTimeout - 1.1);
    EXPECT_EQ(manager().currentState(), KRXMelviraStateSpeakerAuthenticating);
    ui().advance(0.1);
    EXPECT_EQ(manager().currentState(), KRXMelviraStateSelectedSpeakerEnabled);
    // Running out of time is reported as an unknown failure, not as cancelled, since no one left a
    // dialog.
    EXPECT_TRUE(givenUpWith(KRXMelviraErrorUnknownFailure));
    EXPECT_FALSE(storedSpeaker());
    EXPECT_TRUE(lastAnnouncement()[KRXMelviraSpeakerWasSelectedNewSpeakerKey].isNull());
    // The held failure went with it: the dialog going shows nothing more.
    GXDialog::dismissDialogWithIdentifier("other");
    ui().advance(1.0);
    EXPECT_FALSE(GXDialog::isDialogCurrentlyPosted());
    EXPECT_EQ(manager().currentState(), KRXMelviraStateSelectedSpeakerEnabled);

    // Once the other dialog goes, a failure held back is shown above a new entry.
    ui().clearRecords();
    refusedUnderAnotherDialog();
    bool failureShown = false;
    // Set up before the other dialog is dismissed. The failure comes up with a loop of its own
    // inside the advance below, so the presses have to come from within that loop.
    onceModal([&] {
        for (GXControl* control : ui().focusChain())
            if (auto* failure = dynamic_cast<GXOptionDialog*>(control))
                failureShown = failure->title() == "MelviraSpeakerPasswordFailedTitle";
        ui().press(kGXRemoteMenuButton);  // leaves the failure
        ui().settle();
        ui().press(kGXRemoteMenuButton);  // leaves the entry
    });
    GXDialog::dismissDialogWithIdentifier("other");
    ui().advance(1.0);
    ASSERT_TRUE(waitForState(KRXMelviraStateSelectedSpeakerEnabled));
    EXPECT_TRUE(failureShown);
    EXPECT_TRUE(givenUpWith(KRXMelviraErrorUserCanceled));
    EXPECT_FALSE(storedSpeaker());
}

// Something other than the manager moves the sound back to the box while the speaker is in use.
// The manager accepts this and forgets the speaker without trying to win the route back.
TEST_F(KRXMelviraManagerTest, ARouteMovedAwayWhileInUseDropsTheSpeaker) {
    addSpeaker("kitchen", "device.description=Kitchen vimmera.route.device-id=K1");
    manager().enableSelectedRoute();
    choose("kitchen", KRXMelviraStateSelectedSpeakerEnabled);
    ASSERT_TRUE(manager().isActivelyUsingAlternateSpeakers());

    // Changes the default sink on the server directly, so the manager learns of it only through
    // the route controller.
    _daemon.pactl({"set-default-sink", "vtest"});
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return !storedSpeaker(); }, 10));
    // Still enabled: playback goes on, now on the box.
    EXPECT_EQ(manager().currentState(), KRXMelviraStateSelectedSpeakerEnabled);
    EXPECT_TRUE(lastAnnouncement()[KRXMelviraSpeakerWasSelectedNewSpeakerKey].isNull());
}

}  // namespace
