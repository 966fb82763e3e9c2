#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <functional>

class GXMediaAsset;
class PFPlayerItem;

// What the player asks of the progress monitor attached to a player item. The monitor's own
// item installs the factory; until then no item has a monitor.
class KRXPlaybackProgressMonitor : public pf::Object {
public:
    using Factory = std::function<pf::Ref<KRXPlaybackProgressMonitor>(
        PFPlayerItem* item, const pf::IRef<GXMediaAsset>& asset, bool createIfNecessary)>;

    // The monitor of the item; a new one of the asset's kind when there is none and `create`.
    static pf::Ref<KRXPlaybackProgressMonitor> progressMonitorForPlayerItemAndMediaAssetCreateIfNecessary(
        PFPlayerItem* item, const pf::IRef<GXMediaAsset>& asset, bool createIfNecessary) {
        const Factory& make = factory();
        return make && item ? make(item, asset, createIfNecessary) : nullptr;
    }
    // Main thread; empty removes it.
    static void setFactory(Factory make) { factory() = std::move(make); }

    // The stored playback logs waiting for upload (an array of dictionaries) and their reset,
    // which deletes them and starts afresh. The monitor's own item fills both; until then there
    // are no logs and the reset does nothing. Main thread.
    static pf::Value loadLogsToBeUploaded() {
        const auto& load = logSlots().load;
        return load ? load() : pf::Value::array();
    }
    static void resetLogs() {
        if (const auto& reset = logSlots().reset) reset();
    }
    static void setLogSlots(std::function<pf::Value()> load, std::function<void()> reset) {
        logSlots() = {std::move(load), std::move(reset)};
    }

    // The wireless-receiver kinds (QUILS and HLS) keep link figures: "bandwidth",
    // "peak-bandwidth", "mean-bandwidth", "stddev-bandwidth". Other kinds answer null.
    virtual pf::Value metrics() const { return {}; }

    // The playback of `asset` through the item began, item monitoring started, or playback ended
    // (the monitor then closes and reports its figures).
    virtual void playerActivated(const pf::IRef<GXMediaAsset>& asset) {}
    virtual void playerItemMonitoringStarted() {}
    virtual void playerDeactivated() {}
    // The video cache began preparing the item for `asset` ahead of playback, or let it go.
    virtual void cachingStarted(const pf::IRef<GXMediaAsset>& asset) {}
    virtual void cachingStopped() {}
    // The monitor of streamed receiver downloads, which watches the item's playability.
    virtual bool isQUILSMonitor() const { return false; }

protected:
    KRXPlaybackProgressMonitor() = default;
    ~KRXPlaybackProgressMonitor() override = default;

private:
    static Factory& factory() {
        static Factory installed;
        return installed;
    }
    struct LogSlots {
        std::function<pf::Value()> load;
        std::function<void()> reset;
    };
    static LogSlots& logSlots() {
        static LogSlots installed;
        return installed;
    }
};
