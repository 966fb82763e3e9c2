#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <atomic>
#include <cstdint>
#include <vector>

class GXMediaAsset;
class GXMediaPlayer;
class KRXDataItem;
namespace pf {
class Error;
}

// What the media model and the rows ask of the player manager: the player that plays now, the
// one that plays video, and a request to play an item. The manager installs itself with
// setShared() when it is made (at start-up, with the audio output); while none is, nothing plays
// and nothing is presented.
class GXMediaPlayerManagerInterface {
public:
    // The presented player while it is not stopped, else the audio player playing in the
    // background; may be null.
    virtual pf::Ref<GXMediaPlayer> activePlayer() = 0;
    virtual pf::Ref<GXMediaPlayer> videoPlayer() = 0;
    // The player playing audio now, or null.
    virtual pf::Ref<GXMediaPlayer> activeAudioPlayer();
    // Options: GXMediaPlayerPresentationOptions' keys.
    virtual void presentMediaAsset(const pf::IRef<GXMediaAsset>& asset, const pf::Value& options) = 0;
    virtual void presentKRXMediaAsset(const pf::Ref<KRXDataItem>& item, const pf::Value& options) = 0;
    // A player of the class registered for the list's media type that took the list at that
    // index (-1: none chosen yet); null when no class plays it or the player refused it (null
    // from a manager that makes no players).
    virtual pf::Ref<GXMediaPlayer> playerForMediaAssetAtIndexInTrackList(int64_t index,
                                                                         const std::vector<pf::IRef<GXMediaAsset>>& list,
                                                                         pf::Ref<pf::Error>* error);

    // Not owned; the manager lives until exit.
    static GXMediaPlayerManagerInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(GXMediaPlayerManagerInterface* manager) {
        sharedSlot().store(manager, std::memory_order_release);
    }

protected:
    ~GXMediaPlayerManagerInterface() = default;

private:
    static std::atomic<GXMediaPlayerManagerInterface*>& sharedSlot() {
        static std::atomic<GXMediaPlayerManagerInterface*> slot{nullptr};
        return slot;
    }
};
