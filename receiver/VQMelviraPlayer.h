#pragma once

#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaType.h"

#include <vector>

class VQMelviraMediaAsset;
class VQMelviraMediaProvider;
namespace pf {
class Notification;
class Timer;
}  // namespace pf

// System-wide notifications the receiver service turns into commands to the sender.
inline constexpr const char* kVQMelviraPlayPauseNotification = "com.zelto.olvent.dacp.playpause";
inline constexpr const char* kVQMelviraPlayResumeNotification = "com.zelto.olvent.dacp.playresume";
inline constexpr const char* kVQMelviraPauseNotification = "com.zelto.olvent.dacp.pause";
inline constexpr const char* kVQMelviraBeginFastForwardNotification = "com.zelto.olvent.dacp.beginff";
inline constexpr const char* kVQMelviraBeginRewindNotification = "com.zelto.olvent.dacp.beginrew";
inline constexpr const char* kVQMelviraRestartItemNotification = "com.zelto.olvent.dacp.restartitem";
inline constexpr const char* kVQMelviraPreviousItemNotification = "com.zelto.olvent.dacp.previtem";
inline constexpr const char* kVQMelviraNextItemNotification = "com.zelto.olvent.dacp.nextitem";
inline constexpr const char* kVQMelviraPlaybackAllowNotification = "com.zelto.olvent.playbackAllow";
inline constexpr const char* kVQMelviraPlaybackPreventNotification = "com.zelto.olvent.playbackPrevent";
// Posted by the receiver service with the sender's refusal as its state.
inline constexpr const char* kVQMelviraDACPErrorNotification = "com.zelto.olvent.dacp.error";

// The progress tick while loading or playing.
inline constexpr double kVQMelviraProgressInterval = 5.0;
// A paused stream the sender stops is kept this long, in case the sender takes it up again.
inline constexpr double kVQMelviraPausedStopGrace = 5.0;

// The player of audio a sender streams to the box. The receiver service plays the sound itself;
// this player stands for it among the shell's players, so that screens and remotes can show and
// steer it: their commands go to the sender as system-wide notifications. The receiver agent
// tells it when the stream starts and stops and hands on the sender's metadata and progress. One
// instance, through the player manager's melviraAudioPlayer(), once its class is registered.
// Main thread.
class VQMelviraPlayer : public GXMediaPlayer {
public:
    static std::vector<pf::Ref<GXMediaType>> contentTypesOfClass() { return {GXMediaType::melvira()}; }
    static bool allowMultiplePlayers() { return false; }
    static bool handlesVideoForType(const pf::Ref<GXMediaType>&) { return false; }

    VQMelviraPlayer();

    virtual void started();
    // Leaves a paused stream alone for a while: the sender may resume it.
    virtual void stopped();
    virtual void updateMetaData(const pf::Value& metadata);
    virtual void updateProgressDuration(double elapsed, double duration);

    void enable();
    void disable();
    bool isEnabled() const { return _enabled; }

    // GXMediaPlayer
    bool setMediaAtIndexInTrackList(int64_t index, const AssetList& list, pf::Ref<pf::Error>* error) override;
    pf::IRef<GXMediaAsset> media() const override;
    bool setStateWithError(int32_t state, pf::Ref<pf::Error>* error) override;
    int32_t playerState() const override { return _state; }
    double duration() const override;
    double elapsedTime() const override { return _position; }
    void setElapsedTime(double time) override;
    void resetToBeginning() override { setElapsedTime(0); }
    bool previousMedia() override;
    bool nextMedia() override;
    void resume() override;
    std::vector<pf::Ref<GXMediaType>> contentTypes() const override { return contentTypesOfClass(); }

protected:
    ~VQMelviraPlayer() override;

private:
    void setNewState(int32_t state);
    void handlePlayAction();
    void handleRateChangeState(int32_t state);
    void postCommand(const char* name) const;
    void cancelStopGrace();
    void dacpError(pf::Notification* notification);
    void onOffToggleDidChange(pf::Notification* notification);
    void temporaryEnableStateChange(pf::Notification* notification);

    bool _enabled = false;
    double _position = 0;
    int32_t _state = 0;
    int32_t _stateBeforeSeek = -1;
    pf::Ref<VQMelviraMediaProvider> _provider;
    pf::Ref<VQMelviraMediaAsset> _asset;
    pf::Ref<pf::Timer> _progressNotificationTimer;
    pf::Ref<pf::Timer> _stopGraceTimer;
};
