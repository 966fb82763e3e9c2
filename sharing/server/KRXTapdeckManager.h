#pragma once

#include "sharing/server/KRXTapdeckManagerInterface.h"
#include "ui/core/foundation/GXSingleton.h"

#include "platform/base/Value.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class GXMediaCollection;
class GXMediaPlayer;
class KRXRemoteControlMessageHandler;
namespace pf {
class Notification;
class Timer;
}

// The box's side of the network remote apps: the remotes that offer to pair and those that were
// paired here, pairing with the user's PIN, the transport commands the remotes send, and the
// box's keyboard prompt forwarded to them. The pairings themselves are the media core's; this is
// the application's handle on them. Main thread, except the two remote lists, which are guarded.
class KRXTapdeckManager final : public GXSingleton<KRXTapdeckManager> {
public:
    explicit KRXTapdeckManager(SingletonKey);

    // Installs the start-up service and the touchable player's seam.
    static void installStartupService();

    // The player remote commands act on: the active player, or the audio player under a slideshow.
    static pf::Ref<GXMediaPlayer> touchablePlayer();

    // Each entry: GXTapdeckServiceNameKey, GXTapdeckDisplayNameKey, GXTapdeckDeviceTypeKey.
    pf::Value pairableTapdecks() const;
    pf::Value pairedTapdecks() const;
    void pairWithTapdeckWithPIN(const std::string& serviceName, const std::string& pin);
    // The remote was paired: it is no longer offered.
    void removePairableTapdeck(const std::string& serviceName);
    bool removePairedTapdeck(const std::string& serviceName);

    void play();
    void pause();
    void stop();
    void playPause();
    void playResume();
    void restartItem();
    void beginFF();
    void beginRW();
    void nextChapter();
    void prevChapter();
    void nextItem();
    void prevItem();
    void shuffleToggle();
    void repeatAdvance();
    void shuffleSongs() {}

    void playMediaAtIndexInTracklist(int64_t index, const std::vector<pf::IRef<GXMediaAsset>>& list, bool shuffle,
                                     bool repeat);
    void playMediaAtIndexInCollection(int64_t index, const pf::IRef<GXMediaCollection>& collection, bool shuffle,
                                      bool repeat);

    // Hands the keyboard message to the remotes and answers the new prompt id; without a message
    // the prompt is cleared and the answer is 0.
    uint32_t sendGeneralPurposeMessage(const pf::Value& message);

private:
    ~KRXTapdeckManager() override;

    void _pairableTapdeckAppeared(pf::Notification* notification);
    void _pairableTapdeckDisappeared(pf::Notification* notification);
    void _sendPromptUpdate(pf::Notification* notification);
    void _removePairableTapdeck(const std::string& serviceName, bool hasDisappeared);

    // Trick play: one command, a new level every 3 s up to the top one.
    void _trickPlay(bool forward);
    void _startTrickSpeedAdvanceTimer();
    void _stopTrickSpeedAdvanceTimer();
    void _updateTrickSpeed();
    void _userAction();
    bool _preparePlayback();
    void _startPlaybackWithPlayer(const pf::Ref<GXMediaPlayer>& player, bool shuffle, bool repeat);

    mutable std::mutex _lock;  // over both lists
    std::vector<pf::Value> _pairableTapdecks;
    std::vector<pf::Value> _pairableTapdecksWhichHaveBeenPaired;
    pf::Ref<pf::Timer> _trickSpeedAdvanceTimer;
    std::vector<pf::Ref<pf::Object>> _observerTokens;
    // Turns the touch-pad remotes' messages into events.
    pf::Ref<KRXRemoteControlMessageHandler> _remoteMessageHandler;
};
