#pragma once

#include "platform/base/Object.h"

#include <mutex>
#include <vector>

class GXChapterGroup;
class GXMerchant;
class KRXVideoAsset;
namespace pf {
class DispatchQueue;
class Timer;
}

// Keeps a video asset's chapter groups fresh: each group with a refresh interval is fetched
// again from its refresh URL when the interval has passed (counted on the monotonic clock), and
// the fresh copy replaces the group of the same name. A failed refresh is logged and ends that
// group's refreshing; the asset keeps its last good copy. Made and fed on the main thread; the
// requests run on a serial queue of their own.
class KRXVideoAssetUpdater final : public pf::Object {
public:
    explicit KRXVideoAssetUpdater(const pf::Ref<KRXVideoAsset>& asset);

    // Stops every pending refresh for good; the asset calls it when it goes.
    void invalidate();
    // The timer of the group has come: the refresh is queued.
    void _timerFired(pf::Timer* timer, const pf::Ref<GXChapterGroup>& group);
    size_t pendingRefreshCountForTesting() const;

private:
    ~KRXVideoAssetUpdater() override;

    // Main thread.
    void scheduleRefresh(pf::Ref<GXChapterGroup> group);
    // The refresh queue.
    void refresh(const pf::Ref<GXChapterGroup>& group);
    pf::Ref<GXChapterGroup> fetchChapterGroup(const std::string& url) const;

    const pf::Weak<KRXVideoAsset> _asset;
    const pf::Ref<GXMerchant> _merchant;
    const pf::Ref<pf::DispatchQueue> _httpQueue;
    mutable std::mutex _lock;
    std::vector<pf::Ref<pf::Timer>> _refreshTimers;
    bool _invalidated = false;
};
