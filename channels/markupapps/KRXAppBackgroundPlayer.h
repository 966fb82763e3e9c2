#pragma once

#include "platform/base/Object.h"

#include <cstdint>
#include <functional>

class GXMediaPlayer;
class LKAudioElement;
namespace pf {
class Notification;
}

// The background audio of one markup application, shared by all its documents: the audio
// element of the screen on show plays, without a player screen, through the box's ordinary
// player for it, repeating without end; it goes on across documents naming the same audio,
// changes when one names another and stops when the application is covered or left. Tests may
// install a maker (setMaker) whose players stand in for it. Main thread.
class KRXAppBackgroundPlayer : public pf::Object {
public:
    using Maker = std::function<pf::Ref<KRXAppBackgroundPlayer>()>;
    // A new player from the installed maker, else the real one.
    static pf::Ref<KRXAppBackgroundPlayer> player();
    static void setMaker(Maker maker);  // Left empty on the box: a test's players stand in here; without a maker the real player plays.

    KRXAppBackgroundPlayer() = default;

    // An audio element plays (or goes on, when it is the one playing); none stops;
    // KRXAppNullAudio() changes nothing.
    virtual void playItem(const pf::Ref<pf::Object>& item);
    // A deferred stop on the next turn of the main run loop: a new item in the same turn
    // cancels it.
    virtual void stop();

    // Both weak: the player belongs to the player framework, the element to its document.
    pf::Ref<GXMediaPlayer> mediaPlayer() const;
    pf::Ref<LKAudioElement> currentPlayingItem() const;

protected:
    ~KRXAppBackgroundPlayer() override;

private:
    void _doStop();
    void _cancelPendingStop() { ++_stopGeneration; }
    void _clear();
    void _playerMediaCued(pf::Notification* notification);
    void _playerStateChanged(pf::Notification* notification);

    pf::Weak<GXMediaPlayer> _player;
    pf::Weak<LKAudioElement> _currentPlayingItem;
    // A pending deferred stop runs only while the generation it was asked in is current.
    uint64_t _stopGeneration = 0;
};
