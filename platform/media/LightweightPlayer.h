#pragma once

#include "platform/base/Object.h"
#include "platform/foundation/KeyValueObserver.h"
#include "platform/foundation/KeyValueObserving.h"
#include "platform/foundation/URL.h"

#include <string>

class PFPlayerItem;
class PFQueuePlayer;

namespace pf {

class Notification;

// A media item to play from a URL.
class URLMediaItem final : public Object {
public:
    explicit URLMediaItem(URL url);
    const URL& url() const { return _url; }

private:
    ~URLMediaItem() override;
    URL _url;
};

inline constexpr const char* kLightweightPlayerPlaybackStateDidChangeNotification =
    "PFLightweightPlayerPlaybackStateDidChangeNotification";

// A named player of one media item at a time, over a queue player of its own, with three
// states. Loading a new item is "stopped" until it is ready; a pause asked while loading takes
// effect then and is announced as "paused" (the item has loaded). Reaching the end, failing,
// stop() and invalidate() give "stopped". A failure is announced as "stopped" also when the
// state was stopped already, as while the item loads (an item that cannot even be made is told
// on the next turn of the main loop), so a caller waiting for the load is never left waiting.
// Observable key: "PFQueuePlayer" (the queue player,
// which changes with every new item and goes with invalidate()). Main-thread object.
class LightweightPlayer final : public Object, public KeyValueObserving, public KeyValueObserver {
public:
    enum PlaybackState : int { Stopped = 0, Playing = 1, Paused = 2 };

    explicit LightweightPlayer(std::string name);

    const std::string& name() const { return _name; }
    URLMediaItem* currentMediaItem() const { return _item.get(); }
    void setCurrentMediaItem(Ref<URLMediaItem> item);
    PFQueuePlayer* queuePlayer() const { return _queuePlayer.get(); }
    PlaybackState playbackState() const { return _state; }

    void play();
    void pause();
    void stop();
    // Lets go of the queue player for good; the player does nothing after this.
    void invalidate();

    Value valueForKey(const std::string& key) const override;
    void observeValueForKeyPathOfObjectChangeContext(const std::string& keyPath, Object* object,
                                                     const Value& change, void* context) override;

private:
    ~LightweightPlayer() override;
    void setState(PlaybackState state);
    void replaceQueuePlayer(Ref<PFQueuePlayer> player);
    void itemDidEnd(Notification* notification);
    void announceFailure();

    std::string _name;
    Ref<URLMediaItem> _item;
    Ref<PFQueuePlayer> _queuePlayer;
    Ref<PFPlayerItem> _playerItem;
    PlaybackState _state = Stopped;
    PlaybackState _wanted = Stopped;  // what was asked while the item loads
    bool _invalidated = false;
};

}  // namespace pf
