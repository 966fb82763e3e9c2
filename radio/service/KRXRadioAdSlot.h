#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class KRXDataCollection;
class KRXDataItem;
class KRXRadioAdItem;
class KRXRadioVisualEngagementController;
class PFAsset;

// The place between two tracks of a station where the advertising engine may put ads. The slot
// asks the engine for candidates once, keeps the set for a listener who watches the screen and
// the set for one who does not, turns one of them into ad items when its time comes, reports
// their playback and gives every ad it does not play back to the engine, also when it is freed.
// Main thread.
//
//   created ──startFetching──▶ fetching ──ads (or the entry slot's 3 s time-out)──▶ fetched
//      │                          │                                                   │
//      │                     handleEvent: ads that arrive later go back          handleEvent
//      ▼                          ▼                                                   ▼
//   (events before a fetch       handled ◀───────────────────────────────────── ad items made
//    are ignored)                 │                                            (or all returned)
//                                 └──────── last item played, stopped, or none ──▶ finished
class KRXRadioAdSlot final : public pf::Object {
public:
    using FetchCompletionHandler = std::function<void()>;

    // The slot's time has come by one of three ways (0 to 2), or the slot is dropped (3).
    static constexpr uint64_t kEventTypeDropped = 3;

    // Without a preceding item the slot stands in front of the station's first track.
    KRXRadioAdSlot(pf::Ref<KRXDataCollection> station, pf::Ref<KRXDataItem> preceedingItem,
                   pf::Ref<KRXDataItem> subsequentItem);

    const pf::Ref<KRXDataCollection>& station() const { return _station; }
    const pf::Ref<KRXDataItem>& preceedingItem() const { return _preceedingItem; }
    const pf::Ref<KRXDataItem>& subsequentItem() const { return _subsequentItem; }
    bool hasStartedFetch() const { return _hasStartedFetch; }
    bool hasFinishedFetch() const { return _hasFinishedFetch; }
    bool hasHandledEvent() const { return _hasHandledEvent; }
    const pf::Value& visuallyEngagedAdDictionaries() const { return _visuallyEngagedAdDictionaries; }
    const pf::Value& visuallyDisengagedAdDictionaries() const { return _visuallyDisengagedAdDictionaries; }
    // The ads to play, in order.
    std::vector<pf::Ref<KRXRadioAdItem>> adItemsForPlayback() const;

    // The slot's one fetch; the block (may be null) runs on the main thread when it has ended,
    // with or without ads. A second call is ignored and its block never runs.
    void startFetchingAdsWithCompletionHandler(FetchCompletionHandler completionHandler);
    // Types 0 to 2 choose the set to play by the controller; 3 gives every ad back.
    void handleEventTypeWithVisualEngagementController(uint64_t type,
                                                       const pf::IRef<KRXRadioVisualEngagementController>& controller);

    void didStartPlaybackForAdItem(const pf::Ref<KRXRadioAdItem>& item);
    void didPausePlaybackForAdItem(const pf::Ref<KRXRadioAdItem>& item);
    void didResumePlaybackForAdItem(const pf::Ref<KRXRadioAdItem>& item);
    // The ad played to its end in `asset`.
    void willFinishPlaybackForAdItemWithAsset(const pf::Ref<KRXRadioAdItem>& item, const pf::Ref<PFAsset>& asset);
    // Playback of the slot stops in this ad; the ads after it go back unplayed.
    void willStopPlaybackForAdItemWithAsset(const pf::Ref<KRXRadioAdItem>& item, const pf::Ref<PFAsset>& asset);

    std::string description() const override;
    bool destroysOnMainThread() const override { return true; }

    // The steps the fetch context drives.
    void _didReceiveVisuallyEngagedAdsVisuallyDisengagedAds(const pf::Value& engaged, const pf::Value& disengaged);
    void _didFinishUsingAdDictionaries(const pf::Value& records);

private:
    ~KRXRadioAdSlot() override;

    void _didFinishUsingAdItems(const std::vector<pf::Ref<KRXRadioAdItem>>& items);
    void _recordEventsForAdItemWithAssetCompletionHandler(const pf::Ref<KRXRadioAdItem>& item,
                                                          const pf::Ref<PFAsset>& asset, std::function<void()> completion);
    void _didFinish();
    bool _containsItem(const pf::Ref<KRXRadioAdItem>& item) const;
    bool _removeItem(const pf::Ref<KRXRadioAdItem>& item);
    static std::string _bundleID();
    std::string _slotIdentifier() const;
    bool _isGatewaySlot() const;
    pf::Value _stationData() const;
    pf::Value _previousSongData() const;
    pf::Value _followingSongData() const;

    const pf::Ref<KRXDataCollection> _station;
    const pf::Ref<KRXDataItem> _preceedingItem;
    const pf::Ref<KRXDataItem> _subsequentItem;
    bool _hasStartedFetch = false;
    bool _hasFinishedFetch = false;
    bool _hasHandledEvent = false;
    bool _didFinishSlot = false;
    pf::Value _visuallyEngagedAdDictionaries;
    pf::Value _visuallyDisengagedAdDictionaries;
    std::vector<pf::Ref<KRXRadioAdItem>> _adItems;
};
