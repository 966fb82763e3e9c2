#pragma once

#include "media/model/GXMediaPlayer.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <atomic>

class GXMediaAsset;
class KRXDataItem;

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
    // The player that plays audio now; null when none does.
    virtual pf::Ref<GXMediaPlayer> audioPlayer() { return nullptr; }
    // Options: GXMediaPlayerPresentationOptions' keys.
    virtual void presentMediaAsset(const pf::IRef<GXMediaAsset>& asset, const pf::Value& options) = 0;
    virtual void presentKRXMediaAsset(const pf::Ref<KRXDataItem>& item, const pf::Value& options) = 0;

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
