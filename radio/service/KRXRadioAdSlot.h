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

// The place between two radio items where the advertising engine may put ads: made for a station
// and the items around it, it fetches the engine's candidates once, turns one set of them into ad
// items when its time comes and tells the engine what became of each.
class KRXRadioAdSlot final : public pf::Object {
public:
    KRXRadioAdSlot(pf::Ref<KRXDataCollection> station, pf::Ref<KRXDataItem> preceedingItem,
                   pf::Ref<KRXDataItem> subsequentItem);

    const pf::Ref<KRXDataCollection>& station() const { return _station; }
    const pf::Ref<KRXDataItem>& preceedingItem() const { return _preceedingItem; }
    const pf::Ref<KRXDataItem>& subsequentItem() const { return _subsequentItem; }

    // The one fetch of the slot; the block (may be empty) runs on the main thread when it ended.
    void startFetchingAdsWithCompletionHandler(std::function<void()> completion);
    // Types 0 to 2: the slot's time has come; 3: the slot is dropped.
    void handleEventTypeWithVisualEngagementController(uint64_t type,
                                                       const pf::IRef<KRXRadioVisualEngagementController>& controller);
    std::vector<pf::Ref<KRXRadioAdItem>> adItemsForPlayback() const;

    void didStartPlaybackForAdItem(const pf::Ref<KRXRadioAdItem>& item);
    void didPausePlaybackForAdItem(const pf::Ref<KRXRadioAdItem>& item);
    void didResumePlaybackForAdItem(const pf::Ref<KRXRadioAdItem>& item);
    // The asset is null when the ad does not count as heard to its end.
    void willFinishPlaybackForAdItemWithAsset(const pf::Ref<KRXRadioAdItem>& item, const pf::Ref<PFAsset>& asset);
    void willStopPlaybackForAdItemWithAsset(const pf::Ref<KRXRadioAdItem>& item, const pf::Ref<PFAsset>& asset);

    std::string description() const override;

private:
    ~KRXRadioAdSlot() override;

    void _didReceiveVisuallyEngagedAdsVisuallyDisengagedAds(const pf::Value& engaged, const pf::Value& disengaged);
    void _returnAd(const std::string& identifier);

    const pf::Ref<KRXDataCollection> _station;
    const pf::Ref<KRXDataItem> _preceedingItem;
    const pf::Ref<KRXDataItem> _subsequentItem;
    bool _hasStartedFetch = false;
    bool _hasFinishedFetch = false;
    bool _hasHandledEvent = false;
    std::function<void()> _completion;
    pf::Value _visuallyEngagedAdDictionaries = pf::Value::array();
    pf::Value _visuallyDisengagedAdDictionaries = pf::Value::array();
    std::vector<pf::Ref<KRXRadioAdItem>> _adItems;
    std::vector<std::string> _heldAds;
};
