#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <atomic>
#include <cstdint>
#include <vector>

class GXMediaAsset;
class GXMediaCollection;
class GXMediaType;

// What the media model asks of a player (GXMediaPlayer).
class GXMediaPlayerInterface {
public:
    // 0 stopped, 1 paused, 2 loading, 3 playing, 4 and above trick play.
    virtual int32_t playerState() const = 0;
    virtual pf::IRef<GXMediaAsset> media() const = 0;
    // The types the player's class plays; membership is by identity, not by kind.
    virtual std::vector<pf::Ref<GXMediaType>> contentTypes() const = 0;
    virtual bool skipExplicit() const = 0;

protected:
    ~GXMediaPlayerInterface() = default;
};

// What the media model asks of the player manager. GXMediaPlayerManager implements it and
// installs itself with setShared(); without it nothing plays.
class GXMediaPlayerManagerInterface {
public:
    virtual ~GXMediaPlayerManagerInterface() = default;

    virtual pf::IRef<GXMediaPlayerInterface> activePlayer() = 0;
    virtual pf::IRef<GXMediaPlayerInterface> videoPlayer() = 0;

    // Opens the player screen for the asset, or for the collection from `index` (-1: where the
    // collection says). The manager shows what goes wrong itself.
    virtual void presentMediaAssetOptions(pf::IRef<GXMediaAsset> asset, const pf::Value& options) {}
    virtual void presentMediaAssetAtIndexInCollectionOptions(int64_t index, pf::IRef<GXMediaCollection> collection,
                                                             const pf::Value& options) {}

    // The installed manager, or null. Not owned.
    static GXMediaPlayerManagerInterface* shared() {
        return sharedSlot().load(std::memory_order_acquire);
    }
    static void setShared(GXMediaPlayerManagerInterface* manager) {
        sharedSlot().store(manager, std::memory_order_release);
    }

private:
    static std::atomic<GXMediaPlayerManagerInterface*>& sharedSlot() {
        static std::atomic<GXMediaPlayerManagerInterface*> slot{nullptr};
        return slot;
    }
};
