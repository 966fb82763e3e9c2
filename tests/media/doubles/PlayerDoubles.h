/*
 * Replaces the player, the playback screen, the manager's hooks and the settings with versions
 * that answer from fields and record calls, around the real shared player manager. ManagerScope
 * ties them together: it resets the manager, installs RecordingHooks and makes the controller
 * factory produce RecordingPlayerController objects, which it keeps for inspection. The manager,
 * the factory and the settings facade are shared by the whole process, so ManagerScope and
 * MusicSettings undo their installation on destruction. ScriptedPlayer is the common base of the
 * player doubles and posts a notification for each accepted state change.
 */
#pragma once

#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXMediaType.h"
#include "media/playback-ui/GXMediaPlayerController.h"
#include "media/player/GXMediaPlayerManager.h"
#include "media/player/GXMediaPlayerManagerHooks.h"
#include "platform/base/Error.h"
#include "platform/foundation/NotificationCenter.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/KRXSettingsFacadeInterface.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

// A player whose answers the test sets. Changing its state posts GXMPStateChanged, as every
// player does, so observers of players see it.
class ScriptedPlayer : public GXMediaPlayer {
public:
    bool setStateWithError(int32_t s, pf::Ref<pf::Error>*) override {
        // A refusal leaves `state` and `statesSet` as they were, posts nothing and does not fill
        // in the error argument.
        if (refusesStates) return false;
        // The state is stored and logged before the post, so an observer that asks for
        // playerState() while handling it gets the new value. Setting the current state again is
        // logged and posted as well.
        state = s;
        statesSet.push_back(s);
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMPStateChanged, this);
        return true;
    }
    int32_t playerState() const override { return state; }
    bool supportsTrickPlay() const override { return true; }
    bool supportsMultipleTrickSpeeds() const override { return multipleSpeeds; }
    pf::IRef<GXMediaAsset> media() const override { return item; }
    AssetList trackList() const override { return list; }
    bool playingVisualContent() const override { return visual; }
    double duration() const override { return length; }
    double elapsedTime() const override { return elapsed; }
    // Stored without limiting it to `length`, so a test can place the player past its end.
    void setElapsedTime(double t) override { elapsed = t; }
    int64_t chapterGroupCount() const override { return groups; }
    int64_t chapterGroupIndex() const override { return groupIndex; }
    void setChapterGroupIndex(int64_t i) override { groupIndex = i; }
    // A plain number with no chapters behind it; a subclass that has a chapter list overrides
    // this.
    int64_t chapterCount() const override { return chapterTotal; }
    double virtualChapterMark() const override { return mark; }
    void setVirtualChapterMark(double m) override { mark = m; }
    // Chapter and item steps only bump counters. The elapsed time, the chapter group and the
    // current item stay put, so a test moves them itself if its scenario needs that.
    void nextChapter() override { ++nextChapters; }
    void previousChapter() override { ++previousChapters; }
    // The comma operator counts the call and then returns true, so a step to another item always
    // succeeds, even with an empty `list`.
    bool nextMedia() override { return ++nextItems, true; }
    bool previousMedia() override { return ++previousItems, true; }
    bool supportsVolumeControl() const override { return true; }
    bool isPresentable() const override { return presentable; }
    bool stopsActiveAudioPlayer() const override { return true; }

    // Writing this field directly sets up a starting state without a notification or an entry in
    // `statesSet`; use setStateWithError() when observers should notice.
    int32_t state = kGXMediaPlayerStateStopped;
    bool refusesStates = false, multipleSpeeds = true, visual = false, presentable = true;
    pf::IRef<GXMediaAsset> item;
    AssetList list;
    double length = 600, elapsed = 0, mark = 0;
    int64_t groups = 0, groupIndex = 0, chapterTotal = 0;
    int nextChapters = 0, previousChapters = 0, nextItems = 0, previousItems = 0;
    std::vector<int32_t> statesSet;
};

// Player classes for the registry: T's tag names its types, whether it shares one instance and
// whether it plays video.
template <typename Tag> class TaggedPlayer final : public ScriptedPlayer {
public:
    // A Tag must offer a static types() and the static values `multiple` and `video`. Each Tag
    // makes a separate class, so one test can register several players with different traits.
    static std::vector<pf::Ref<GXMediaType>> contentTypesOfClass() { return Tag::types(); }
    static bool allowMultiplePlayers() { return Tag::multiple; }
    static bool handlesVideoForType(const pf::Ref<GXMediaType>&) { return Tag::video; }
};

// A playback screen that records what the manager tells it.
class RecordingPlayerController final : public GXMediaPlayerController {
public:
    explicit RecordingPlayerController(pf::Ref<GXMediaPlayer> p) : _player(std::move(p)) {}

    pf::Ref<GXMediaPlayer> player() const override { return _player; }
    // Counts the call and drops the reference, after which player() returns null. A repeated call
    // still raises `clears`.
    void clearPlayer() override { ++clears, _player = nullptr; }
    bool alwaysStopPlaybackWhenPopped() const override { return stopsWhenPopped; }
    bool isErrorPresented() const override { return errorPresented; }
    // Keeps only the latest error and leaves `errorPresented` alone; a test sets that flag itself
    // to imitate an error on screen.
    void stopWithError(const pf::Ref<pf::Error>& e) override { stoppedWith = e; }
    bool shouldShowTrackPopup() const override { return showsTrackPopup; }
    bool showingPlayerContent() const override { return true; }
    bool presentationCanBeScreenSaver() const override { return false; }
    void setTransportControlDisabled(bool d) override { transportDisabled = d; }
    void setJavascriptOverlay(std::optional<std::vector<pf::Ref<GXControl>>> o) override { overlay = std::move(o); }

    // Only the presence of a date is recorded, not the date itself; the estimate flag goes into
    // its own field.
    void setStartDateIsEstimate(std::optional<pf::Date> d, bool e) override { set("startDate", d.has_value()), estimate = e; }
    void setRepeatMode(int32_t m) override { set("repeatMode", m); }
    void setResumeMenuDisabled(bool v) override { set("resumeMenuDisabled", v); }
    void setParentalControlsDisabled(bool v) override { set("parentalControlsDisabled", v); }
    // Recorded as an option and also applied, because alwaysStopPlaybackWhenPopped() must answer
    // with the new value.
    void setAlwaysStopPlaybackWhenPopped(bool v) override { stopsWhenPopped = v, set("alwaysStopPlaybackWhenPopped", v); }
    // Object options are reduced to whether one was given, so a null delegate is recorded as false
    // and differs from a setter that was never called.
    void setPlayerDelegate(pf::IRef<GXPlayerDelegate> d) override { set("playerDelegate", bool(d)); }
    void setStartPosition(float v) override { set("startPosition", v); }
    void setStartTime(double v) override { set("startTime", v); }
    void setFailedURLDelegate(pf::Ref<pf::Object> v) override { set("failedURLDelegate", bool(v)); }
    void setForwardPlaybackEndTime(double v) override { set("forwardPlaybackEndTime", v); }
    void setReversePlaybackEndTime(double v) override { set("reversePlaybackEndTime", v); }
    void setShouldBeginPlaybackImmediately(bool v) override { set("shouldBeginPlaybackImmediately", v); }
    void setOfferMetadata(pf::Value v) override { set("offerMetadata", std::move(v)); }
    void setIgnoreParentalControlSettings(bool v) override { set("ignoreParentalControlSettings", v); }
    void setMuted(bool v) override { set("muted", v); }
    void setVolume(float v) override { set("volume", v); }
    void setRelatedPlaybackViewController(pf::Ref<KRXRelatedPlaybackViewController> v) override { set("relatedPlaybackViewController", bool(v)); }

    // Starts empty, so a missing key means that its setter was not called.
    pf::Value options = pf::Value::dictionary();
    bool stopsWhenPopped = false, errorPresented = false, transportDisabled = false, estimate = false;
    bool showsTrackPopup = false;
    int clears = 0;
    pf::Ref<pf::Error> stoppedWith;
    std::optional<std::vector<pf::Ref<GXControl>>> overlay;

private:
    // The key is the option's name and a later call overwrites an earlier one: setVolume(0.5)
    // followed by setVolume(1) leaves only 1 under "volume".
    void set(const std::string& key, pf::Value v) { options.setObjectForKey(std::move(v), key); }
    pf::Ref<GXMediaPlayer> _player;
};

// What the manager hands its now-playing half.
class RecordingHooks final : public GXMediaPlayerManagerHooks {
public:
    // The hooks count or log calls and do nothing more, so no popup or volume display appears.
    void removeTrackPopup() override { ++popupRemovals; }
    void updateTrackPopup() override { ++popupUpdates; }
    void showVolumeControlWithVolume(float v) override { volumesShown.push_back(v); }
    void clearStoreApplicationContext() override { ++storeContextClears; }

    int popupRemovals = 0, popupUpdates = 0, storeContextClears = 0;
    std::vector<float> volumesShown;
};

// The music settings a test sets; installed for its lifetime over whatever facade was there.
class MusicSettings final : public KRXSettingsFacadeInterface {
public:
    // The facade in place is remembered before this one replaces it. Nested instances have to end
    // in reverse order for the right one to come back.
    MusicSettings() : _previous(shared()) { setShared(this); }
    ~MusicSettings() override { setShared(_previous); }
    std::string resourceDisplayHeight() override { return "720"; }
    void setUISoundsEnabled(bool) override {}
    bool runningAnInternalBuild() override { return false; }
    float musicVolume() override { return volume; }
    bool musicVolumeControlEnabled() override { return volumeControl; }
    // Saving is logged but does not change `volume`, so musicVolume() goes on returning what the
    // test set.
    void saveMusicVolume(float v) override { savedVolumes.push_back(v); }
    bool screenSaverAllowedOverMusic() override { return saverOverMusic; }
    int64_t audioFormatSetting() override { return audioFormat; }
    int64_t audioOutputQuality() override { return outputQuality; }

    float volume = 1.0f;
    bool volumeControl = true, saverOverMusic = false;
    int64_t audioFormat = 2, outputQuality = 0;
    std::vector<float> savedVolumes;

private:
    KRXSettingsFacadeInterface* _previous;
};

// The shared manager as at start, with playback screens that record and hooks that record, for
// the scope's lifetime.
class ManagerScope {
public:
    // The manager is the process-wide instance, not a fresh one, which is why it is reset both
    // here and in the destructor.
    ManagerScope() : manager(GXMediaPlayerManager::sharedInstance()), hooks(std::make_shared<RecordingHooks>()) {
        manager->_resetForTesting();
        manager->setHooks(hooks);
        // The factory captures this scope by address. That is why the scope cannot be copied and
        // why the destructor has to remove the factory.
        GXMediaPlayerController::setFactory([this](const pf::Ref<GXMediaPlayer>& player) {
            auto controller = pf::make<RecordingPlayerController>(player);
            // Holding a reference keeps the screen available for checks after the manager lets go
            // of it, and lets takeScreensDown() find it.
            controllers.push_back(controller);
            return pf::Ref<GXMediaPlayerController>(controller);
        });
    }
    ~ManagerScope() {
        // The factory goes first: a screen created during the teardown would otherwise be appended
        // to `controllers` while takeScreensDown() loops over it. The manager is reset last, once
        // the screens are off their stacks.
        GXMediaPlayerController::setFactory(nullptr);
        takeScreensDown();
        manager->_resetForTesting();
    }
    // A player screen presented without a window of its own sits on the application's stack,
    // which outlives the test; left there, the next test's manager finds it (and its player)
    // first as the presented one. A stack keeps its last screen, so one of ours left alone
    // there goes with the stack's whole content.
    void takeScreensDown() {
        // The first pass removes our screens one by one, leaving other screens on the stack alone.
        // If a stack held only two of ours, one remains after this pass, and the second pass finds
        // it by its non-null stack and empties that stack.
        for (const auto& controller : controllers)
            if (GXControllerStack* stack = controller->stack()) stack->removeController(controller);
        for (const auto& controller : controllers)
            if (GXControllerStack* stack = controller->stack()) stack->_removeAllControllersForTesting();
    }
    ManagerScope(const ManagerScope&) = delete;
    ManagerScope& operator=(const ManagerScope&) = delete;

    // The most recently made screen, or null before the first one. The pointer is borrowed from
    // `controllers` and must not be used after the scope ends.
    RecordingPlayerController* lastController() const {
        return controllers.empty() ? nullptr : controllers.back().get();
    }

    pf::Ref<GXMediaPlayerManager> manager;
    std::shared_ptr<RecordingHooks> hooks;
    // In order of creation; screens stay listed after they leave their stack, so the size tells
    // how many were made.
    std::vector<pf::Ref<RecordingPlayerController>> controllers;
};
