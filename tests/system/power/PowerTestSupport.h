/*
 * Gives power tests a box whose collaborators are doubles that write to one shared log, so a test
 * can compare the order of calls across them. Each double installs itself as the shared instance
 * of its interface when built and withdraws when destroyed. PowerTest owns the log and the
 * doubles, resets the power manager, the players and the observer around each test, and can add
 * chosen notifications to the same log.
 */
#pragma once

#include "media/model/GXMediaPlayerTypes.h"
#include "media/player/GXMediaPlayerManager.h"
#include "media/player/KRXMelviraNotifications.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXPowerManager.h"
#include "receiver/VQMelviraPlayer.h"
#include "system/power/KRXPowerManagementObserver.h"
#include "system/softwareupdate/KRXSWUNeighbours.h"
#include "tests/media/doubles/PlayerDoubles.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXDialog.h"
#include "ui/controllers/GXPopUpManager.h"
#include "ui/core/events/GXApplicationInterface.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/window/GXWindow.h"
#include "ui/widgets/KRXHIDSystemClientInterface.h"

#include <memory>
#include <string>
#include <vector>

namespace vtest {

// One log of what the box was told to do, in order, shared by the doubles below.
using CallLog = std::vector<std::string>;

// The application as the power observer sees it: events go straight to the windows unless
// blocked; unblocking drops what came in meanwhile.
class PowerApplication final : public GXApplicationInterface {
public:
    // Keeps a reference to the log, not a copy, so the log has to outlive this object.
    explicit PowerApplication(CallLog& log) : _log(log) { setShared(this); }
    ~PowerApplication() override { setShared(nullptr); }
    // Events arriving while blocked are dropped, not queued, and a null event is ignored.
    void postEvent(pf::Ref<GXEvent> event) override {
        if (!blocked && event) GXWindow::dispatchEvent(*event);
    }
    void adjustToDisplayChange() override {}
    // Blocking changes the flag and also leaves an entry, so its place among the display and light
    // calls can be checked.
    void blockEvents() override { blocked = true, _log.push_back("blockEvents"); }
    void unblockEvents() override { blocked = false, _log.push_back("unblockEvents"); }
    void submitAggregateReportingNow() override { _log.push_back("submitAggregateReportingNow"); }
    bool blocked = false;

private:
    CallLog& _log;
};

// Turns display and status light requests into log entries. The light calls appear as "light off"
// and "light on", not under their method names.
class PowerHIDClient final : public KRXHIDSystemClientInterface {
public:
    explicit PowerHIDClient(CallLog& log) : _log(log) { setShared(this); }
    ~PowerHIDClient() override { setShared(nullptr); }
    std::string mcuVersion() override { return "1.0"; }
    void sleepDisplay() override { _log.push_back("sleepDisplay"); }
    void wakeDisplay() override { _log.push_back("wakeDisplay"); }
    void setSILState_Off() override { _log.push_back("light off"); }
    void setSILState_On() override { _log.push_back("light on"); }

private:
    CallLog& _log;
};

class PowerUpdateChecker final : public KRXSWUCheckerInterface {
public:
    explicit PowerUpdateChecker(CallLog& log) : _log(log) { setShared(this); }
    ~PowerUpdateChecker() override { setShared(nullptr); }
    // Leaves no entry, so a log comparison says nothing about postponed rechecks.
    void schedulePostponedRecheck() override {}
    void scheduleOnSleepCheck() override { _log.push_back("scheduleOnSleepCheck"); }

private:
    CallLog& _log;
};

// The wireless receiver's player with a state the test sets.
class ScriptedReceiverPlayer final : public VQMelviraPlayer {
public:
    // The state is stored before the notification goes out, so an observer that asks for
    // playerState() sees the new value. It posts even when the state is unchanged, reports success
    // and leaves the error untouched.
    bool setStateWithError(int32_t s, pf::Ref<pf::Error>*) override {
        state = s;
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMPStateChanged, this);
        return true;
    }
    int32_t playerState() const override { return state; }
    int32_t state = kGXMediaPlayerStateStopped;
};

struct PowerSongTag {
    static std::vector<pf::Ref<GXMediaType>> types() { return {GXMediaType::song()}; }
    static constexpr bool multiple = false, video = false;
};
using PowerSongPlayer = TaggedPlayer<PowerSongTag>;

// A box awake and cool, with the observer made, the players of songs and of the receiver
// registered, and doubles of the application, the remote receiver and the update checker that
// write into one log.
class PowerTest : public UIHarnessTest {
protected:
    // The power manager is reset before the observer is touched, so the observer starts from a
    // cool box. The observer can survive from an earlier test in the process, which is why it is
    // reset and not just obtained.
    void SetUp() override {
        ui();
        KRXPowerManager::resetForTesting();
        players = GXMediaPlayerManager::sharedInstance();
        players->_resetForTesting();
        players->registerPlayerClass<PowerSongPlayer>();
        players->registerPlayerClass<ScriptedReceiverPlayer>();
        if (makeObserver) observer()->_resetForTesting();
        ui().captureLog({"system"}, 6);
    }
    // Asks for the existing observer, so a test that made none does not get one created merely to
    // be reset. The harness is torn down last, after the pop-ups and players that depend on it.
    void TearDown() override {
        if (auto* existing = KRXPowerManagementObserver::existingInstance()) existing->_resetForTesting();
        GXPopUpManager::sharedInstance()->_removeAllPopUpsForTesting();
        players->_resetForTesting();
        KRXPowerManager::resetForTesting();
        UIHarnessTest::TearDown();
    }
    static pf::Ref<KRXPowerManagementObserver> observer() { return KRXPowerManagementObserver::sharedInstance(); }
    // Records these notifications in the log ("name" or "name observer" when the observer is
    // the object), from now on.
    void logNotifications(const std::vector<std::string>& names) {
        // Calls add up: a name passed twice is recorded twice until forgetNotifications() runs.
        // The blocks capture the fixture, so they must be removed before it is gone.
        for (const std::string& name : names)
            _tokens.push_back(pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
                name, nullptr, nullptr, [this](pf::Notification* n) {
                    std::string entry = n->name();
                    if (n->object() && n->object() == observer().get()) entry += " observer";
                    // Present just on notifications that carry this key, where it adds " YES" or "
                    // NO" after the name and any " observer".
                    if (n->userInfo().containsKey(KRXMelviraTemporaryEnableStateKey))
                        entry += n->userInfo()[KRXMelviraTemporaryEnableStateKey].boolValue() ? " YES" : " NO";
                    // Adds the player's state as a number, read at delivery. An object that is not
                    // a media player leaves the name as it is.
                    if (n->name() == GXMPStateChanged)
                        if (auto* player = dynamic_cast<GXMediaPlayer*>(n->object()))
                            entry += " " + std::to_string(player->playerState());
                    log.push_back(entry);
                }));
    }
    // Clearing the tokens makes a second call harmless, so the destructor can repeat what a test
    // has already done.
    void forgetNotifications() {
        for (auto& token : _tokens) pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
        _tokens.clear();
    }
    // Compares the whole message, so a line that merely starts with the text does not count.
    bool logged(const std::string& message) {
        for (const auto& line : ui().logLines())
            if (line.message == message) return true;
        return false;
    }
    // Null when the manager's receiver player is of another class. The pointer owns nothing and is
    // good as long as something else holds the player.
    ScriptedReceiverPlayer* receiver() {
        return dynamic_cast<ScriptedReceiverPlayer*>(players->melviraAudioPlayer().get());
    }

    // False: the test makes the observer itself.
    bool makeObserver = true;
    // Must stay declared before the doubles: members are built in this order and destroyed in
    // reverse, so the log exists for as long as they refer to it.
    CallLog log;
    PowerApplication application{log};
    PowerHIDClient hid{log};
    PowerUpdateChecker checker{log};
    pf::Ref<GXMediaPlayerManager> players;

private:
    std::vector<pf::Ref<pf::Object>> _tokens;

public:
    // Removes recorders a test left registered, before the log and the tokens they use are
    // destroyed.
    ~PowerTest() override { forgetNotifications(); }
};

}  // namespace vtest
