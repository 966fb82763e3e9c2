/*
 * Runs one ad break between radio tracks, from asking the policy engine for ads to handing them
 * back. A fetch leaves two lists, one for an engaged and one for a disengaged listener; the slot's
 * single event picks one, turns its records into ad items and returns the other. Playback reports
 * then reach the engine item by item. The fetch must start before the event, but the answer and
 * the event may come in either order, and _hasFinishedFetch and _hasHandledEvent decide which of
 * them closes the slot.
 */
#include "radio/service/KRXRadioAdSlot.h"

#include "platform/advertising/PXAdmora.h"
#include "platform/base/Format.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/media/PFURLAsset.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMainThread.h"
#include "radio/service/KRXRadioAdItem.h"
#include "radio/service/KRXRadioAdSlotFetchContext.h"
#include "radio/service/KRXRadioDataClient.h"
#include "radio/service/KRXRadioVisualEngagementController.h"

#include <algorithm>

namespace {

constexpr const char* kLog = kKRXRadioLogComponent;
// How long the station's first slot may wait for the engine before the station starts without ads.
constexpr double kGatewayFetchTimeout = 3;

std::string adIdentifierOf(const pf::Ref<KRXRadioAdItem>& item) { return PXAdData_AdIdentifier(item->adData()); }

// The engine's begin reason for each of the slot's event types 0, 1 and 2.
int beginReasonForEventType(uint64_t type) {
    // The numbering is crossed, not passed through: event 1 gives reason 2, event 2 gives reason
    // 1, and event 0 gives 0.
    switch (type) {
    case 1:
        return 2;
    case 2:
        return 1;
    default:
        return 0;
    }
}

// A time-out passes null in place of both lists; turning that into an empty array lets the
// receiving code count and walk it like a real answer.
pf::Value arrayOrEmpty(const pf::Value& value) { return value.isArray() ? value : pf::Value::array(); }

}  // namespace

// Station and items may each be null, and the readers below check for it. A null preceding item
// has a meaning of its own: the slot stands at the station's entry, before its first track.
KRXRadioAdSlot::KRXRadioAdSlot(pf::Ref<KRXDataCollection> station, pf::Ref<KRXDataItem> preceedingItem,
                               pf::Ref<KRXDataItem> subsequentItem)
    : _station(std::move(station)),
      _preceedingItem(std::move(preceedingItem)),
      _subsequentItem(std::move(subsequentItem)) {
    _KRXLog(5, kLog, "Initializing ad slot %@", description());
}

KRXRadioAdSlot::~KRXRadioAdSlot() {
    _KRXLog(5, kLog, "Deallocating ad slot %@", description());
    // No ad may stay claimed by a slot that is gone.
    _didFinishUsingAdDictionaries(_visuallyEngagedAdDictionaries);
    _didFinishUsingAdDictionaries(_visuallyDisengagedAdDictionaries);
    _didFinishUsingAdItems(_adItems);
}

std::string KRXRadioAdSlot::description() const {
    return pf::format("%@ [%@]", pf::Object::description(), _slotIdentifier());
}

// Hands out a copy, so a caller can go on walking its list while playback reports remove items
// from the slot's own.
std::vector<pf::Ref<KRXRadioAdItem>> KRXRadioAdSlot::adItemsForPlayback() const { return _adItems; }

// ---- What the slot reads from its items -----------------------------------------------------

std::string KRXRadioAdSlot::_bundleID() { return KRXRadioDataClient::_clientBundleID(); }

// The identifier is read from the following item and may be text or a number: a numeric 42 becomes
// "42". With no following item, or a value of another kind, the result is empty, which the callers
// take to mean that there is no slot to name to the engine.
std::string KRXRadioAdSlot::_slotIdentifier() const {
    if (!_subsequentItem) return {};
    pf::Value identifier = _subsequentItem->valueForProperty(kKRXDataPropertyRadioAdSlotIdentifier);
    if (identifier.isString()) return identifier.stringValue();
    if (identifier.isNumber()) return std::to_string(identifier.intValue());
    return {};
}

bool KRXRadioAdSlot::_isGatewaySlot() const {
    return _subsequentItem && _subsequentItem->valueForProperty(kKRXDataPropertyRadioIsGatewayAdSlot).boolValue();
}

pf::Value KRXRadioAdSlot::_stationData() const {
    return _station ? _station->valueForProperty(kKRXDataPropertyRadioAdData) : pf::Value();
}
pf::Value KRXRadioAdSlot::_previousSongData() const {
    return _preceedingItem ? _preceedingItem->valueForProperty(kKRXDataPropertyRadioAdData) : pf::Value();
}
pf::Value KRXRadioAdSlot::_followingSongData() const {
    return _subsequentItem ? _subsequentItem->valueForProperty(kKRXDataPropertyRadioAdData) : pf::Value();
}

// ---- Fetching -------------------------------------------------------------------------------

void KRXRadioAdSlot::startFetchingAdsWithCompletionHandler(FetchCompletionHandler completionHandler) {
    // A slot fetches once in its life. A repeated call ends here, and the handler passed with it
    // is not called.
    if (_hasStartedFetch) {
        _KRXLog(5, kLog, "Already started fetch for slot %@.", description());
        return;
    }
    _hasStartedFetch = true;
    const std::string slotIdentifier = _slotIdentifier();
    // Queues the handler instead of calling it, so it does not run inside the start call itself.
    // The handler is moved out, so this can be used once, and both paths that use it return
    // straight afterwards.
    auto completeSoon = [&completionHandler] {
        if (completionHandler) pf::DispatchQueue::main()->async(std::move(completionHandler));
    };
    if (slotIdentifier.empty()) {
        _KRXLog(5, kLog, "No slot identifier for slot [%@]; calling fetch completion handler immediately.", description());
        completeSoon();
        return;
    }
    const bool stationEntry = !_preceedingItem;
    // Only the entry slot needs the gateway mark. A slot with a preceding track asks the engine
    // whether marked or not, while an unmarked entry slot completes at once with no request.
    if (stationEntry && !_isGatewaySlot()) {
        _KRXLog(5, kLog, "Station entry slot is not a gateway slot [%@]; calling fetch completion handler immediately.",
                description());
        completeSoon();
        return;
    }
    // The completion handler moves into the context here, so from now on it can be reached only
    // through the context and the early exits above must come first.
    auto context = pf::make<KRXRadioAdSlotFetchContext>(pf::Ref<KRXRadioAdSlot>(this), std::move(completionHandler));
    _KRXLog(5, kLog, "Requesting ads for slot [%@]", description());
    // The engine's callback holds the context (and so the slot) until it has run.
    PXAdPolicyEngine_RequestAdsForSlot(
        _bundleID(), slotIdentifier, _stationData(), _previousSongData(), _followingSongData(), stationEntry,
        [context](const std::string&, const pf::Value& engaged, const pf::Value& disengaged, void*) mutable {
            // The hold goes with the first answer; a second one finds nothing to finish.
            KRXPerformBlockOnMainThread([context = std::move(context), engaged, disengaged]() mutable {
                if (!context) return;
                context->finishFetchWithVisuallyEngagedAdsVisuallyDisengagedAds(engaged, disengaged);
                // Lets go of the context on the main thread as soon as the fetch is finished,
                // without waiting for the closure to be destroyed.
                context = nullptr;
            });
        },
        context.get());
    if (stationEntry) {
        // The station must not wait long for its first track; the time-out only needs the
        // context while the engine still holds it.
        pf::Weak<KRXRadioAdSlotFetchContext> weakContext(context.get());
        pf::DispatchQueue::main()->after(kGatewayFetchTimeout, [weakContext] {
            if (auto pending = weakContext.strongRef())
                pending->finishFetchWithVisuallyEngagedAdsVisuallyDisengagedAds(pf::Value(), pf::Value());
        });
    }
}

void KRXRadioAdSlot::_didReceiveVisuallyEngagedAdsVisuallyDisengagedAds(const pf::Value& engaged,
                                                                        const pf::Value& disengaged) {
    pf::Value engagedAds = arrayOrEmpty(engaged);
    pf::Value disengagedAds = arrayOrEmpty(disengaged);
    _KRXLog(5, kLog, "Received %llu visually engaged ads and %llu visually disengaged ads for ad slot %@",
            (unsigned long long)engagedAds.count(), (unsigned long long)disengagedAds.count(), description());
    _KRXLog(5, kLog, "Received ads for visually engaged [%@]", engagedAds);
    _KRXLog(5, kLog, "Received ads for visually disengaged [%@]", disengagedAds);
    // The fetch already has its result, so a further answer must not replace the stored lists. Its
    // ads go straight back to the engine, since nothing else would hold them.
    if (_hasFinishedFetch) {
        _didFinishUsingAdDictionaries(engagedAds);
        _didFinishUsingAdDictionaries(disengagedAds);
        return;
    }
    _hasFinishedFetch = true;
    // This is the other half of the early return in the event handler. If the event comes first,
    // it only sets its flag; the answer then finds the flag here, gives both lists back and
    // finishes the slot.
    if (_hasHandledEvent) {
        // The slot's time passed while the engine was still choosing.
        _didFinishUsingAdDictionaries(engagedAds);
        _didFinishUsingAdDictionaries(disengagedAds);
        _didFinish();
        return;
    }
    _visuallyEngagedAdDictionaries = engagedAds;
    _visuallyDisengagedAdDictionaries = disengagedAds;
}

// ---- The slot's time ------------------------------------------------------------------------

void KRXRadioAdSlot::handleEventTypeWithVisualEngagementController(
    uint64_t type, const pf::IRef<KRXRadioVisualEngagementController>& controller) {
    // Keeps the slot alive until the method returns, even if a call made on the way drops the last
    // other reference to it.
    pf::Ref<KRXRadioAdSlot> protectedThis(this);
    _KRXLog(5, kLog, "Handling event [%llu] for ad slot [%@]", (unsigned long long)type, description());
    if (_hasHandledEvent) {
        _KRXLog(5, kLog, "Ad slot %@ has already handled an event.", description());
        return;
    }
    // Tested before the event is marked as handled, so an event that arrives too early is not used
    // up: the slot can still start its fetch and take a later one.
    if (!_hasStartedFetch) {
        _KRXLog(5, kLog, "Ad slot %@ has not started a fetch.", description());
        return;
    }
    _hasHandledEvent = true;
    // There are no lists to choose from yet, so the flag set above leaves the closing to the
    // answer. A slot that completed its start without asking the engine stops here too, with no
    // ads to return.
    if (!_hasFinishedFetch) return;

    // Both lists leave the members before any ad is returned or turned into an item. Were they
    // left in place, the destructor would return the same ads a second time.
    pf::Value engagedAds = std::move(_visuallyEngagedAdDictionaries);
    pf::Value disengagedAds = std::move(_visuallyDisengagedAdDictionaries);
    _visuallyEngagedAdDictionaries = pf::Value();
    _visuallyDisengagedAdDictionaries = pf::Value();
    // Anything but a time to play (3, or a type this slot does not know) drops the slot.
    if (type >= kEventTypeDropped) {
        _didFinishUsingAdDictionaries(engagedAds);
        _didFinishUsingAdDictionaries(disengagedAds);
        _didFinish();
        return;
    }
    // Without a controller the listener counts as disengaged.
    const bool engaged = controller && controller->isVisuallyEngaged();
    if (engaged)
        _KRXLog(5, kLog, "Ad slot %@ will use visually engaged ads.", description());
    else
        _KRXLog(5, kLog, "Ad slot %@ will use visually disengaged ads.", description());
    // The list not chosen goes back at once. The chosen one stays claimed through the ad items,
    // whose dictionaries are returned when playback ends or the slot goes.
    _didFinishUsingAdDictionaries(engaged ? disengagedAds : engagedAds);
    const pf::Value& chosen = engaged ? engagedAds : disengagedAds;

    // The items take the data client of the following track, or the station's if that track is
    // absent or has none.
    pf::Ref<KRXDataClient> client = _subsequentItem ? _subsequentItem->dataClient() : nullptr;
    if (!client && _station) client = _station->dataClient();
    std::vector<pf::Ref<KRXRadioAdItem>> items;
    for (const auto& record : chosen.arrayValue()) {
        auto item = pf::make<KRXRadioAdItem>(client, record, PXAdData_CreativeType(record));
        _KRXLog(5, kLog, "Created ad item %@ for slot %@.", item, description());
        items.push_back(std::move(item));
    }
    _adItems = std::move(items);
    // An empty choice finishes the slot without announcing a beginning, even if the list just
    // returned did hold ads.
    if (_adItems.empty()) {
        _didFinish();
        return;
    }
    _KRXLog(5, kLog, "Will begin ad slot %@", description());
    // Announced only after the items exist. An engaged listener and event type 1, for example, are
    // reported as 1 and reason 2.
    PXAdPolicyEngine_WillBeginAdSlot(_bundleID(), _slotIdentifier(), engaged ? 1 : 0, beginReasonForEventType(type));
}

// ---- Giving ads back and finishing ----------------------------------------------------------

void KRXRadioAdSlot::_didFinishUsingAdDictionaries(const pf::Value& records) {
    // The engine takes ads back by identifier, so a record without one is logged and passed over.
    for (const auto& record : records.arrayValue()) {
        std::string identifier = PXAdData_AdIdentifier(record);
        _KRXLog(5, kLog, "Returning ad [%@] for slot %@", identifier, description());
        if (!identifier.empty()) PXAdPolicyEngine_ReturnAd(_bundleID(), identifier);
    }
}

void KRXRadioAdSlot::_didFinishUsingAdItems(const std::vector<pf::Ref<KRXRadioAdItem>>& items) {
    pf::Value records = pf::Value::array();
    for (const auto& item : items) {
        _KRXLog(5, kLog, "Finished using ad item %@ for slot %@.", item, description());
        records.append(item->adData());
    }
    _didFinishUsingAdDictionaries(records);
}

// Several paths can reach this: an answer after the event, a dropped or empty slot, the last item
// finishing, or a stop.
void KRXRadioAdSlot::_didFinish() {
    // Finishing is told to the engine once, whichever way the slot got there.
    if (_didFinishSlot) return;
    _didFinishSlot = true;
    _KRXLog(5, kLog, "Finishing ad slot [%@]", description());
    std::string slotIdentifier = _slotIdentifier();
    // A slot without an identifier is still marked as finished, though the engine is told nothing.
    if (!slotIdentifier.empty()) PXAdPolicyEngine_DidFinishAdSlot(_bundleID(), slotIdentifier, 0);
}

// ---- Playback reports -----------------------------------------------------------------------

bool KRXRadioAdSlot::_containsItem(const pf::Ref<KRXRadioAdItem>& item) const {
    return std::find(_adItems.begin(), _adItems.end(), item) != _adItems.end();
}

bool KRXRadioAdSlot::_removeItem(const pf::Ref<KRXRadioAdItem>& item) {
    auto found = std::find(_adItems.begin(), _adItems.end(), item);
    if (found == _adItems.end()) return false;
    _adItems.erase(found);
    _KRXLog(5, kLog, "Removed item %@ from slot %@.", item, description());
    return true;
}

void KRXRadioAdSlot::didStartPlaybackForAdItem(const pf::Ref<KRXRadioAdItem>& item) {
    if (!item) return;
    _KRXLog(5, kLog, "Did start playback for ad item %@ in slot %@.", item, description());
    // An item the slot does not hold is only logged; the engine still gets the report. Pause and
    // resume treat it alike, and none of the three changes the slot's list.
    if (!_containsItem(item)) _KRXLog(5, kLog, "Slot %@ does not contain item %@.", description(), item);
    PXAdPolicyEngine_AdStarted(_bundleID(), adIdentifierOf(item));
}

void KRXRadioAdSlot::didPausePlaybackForAdItem(const pf::Ref<KRXRadioAdItem>& item) {
    if (!item) return;
    _KRXLog(5, kLog, "Did pause playback for ad item %@ in slot %@.", item, description());
    if (!_containsItem(item)) _KRXLog(5, kLog, "Slot %@ does not contain item %@.", description(), item);
    PXAdPolicyEngine_AdPaused(_bundleID(), adIdentifierOf(item));
}

void KRXRadioAdSlot::didResumePlaybackForAdItem(const pf::Ref<KRXRadioAdItem>& item) {
    if (!item) return;
    _KRXLog(5, kLog, "Did resume playback for ad item %@ in slot %@.", item, description());
    if (!_containsItem(item)) _KRXLog(5, kLog, "Slot %@ does not contain item %@.", description(), item);
    PXAdPolicyEngine_AdResumed(_bundleID(), adIdentifierOf(item));
}

void KRXRadioAdSlot::willFinishPlaybackForAdItemWithAsset(const pf::Ref<KRXRadioAdItem>& item,
                                                          const pf::Ref<PFAsset>& asset) {
    if (!item) return;
    _KRXLog(5, kLog, "Will finish playback for ad item %@ in slot %@.", item, description());
    auto found = std::find(_adItems.begin(), _adItems.end(), item);
    if (found == _adItems.end()) _KRXLog(5, kLog, "Slot %@ does not contain item %@.", description(), item);
    // Worked out before the removal, which shortens the list and invalidates the iterator. With
    // items A and B, A sits at 0 and 0 + 1 is not 2, so the slot stays open; B is then alone at 0,
    // and 0 + 1 equals 1, so it is the last.
    const bool last = found != _adItems.end() && size_t(found - _adItems.begin()) + 1 == _adItems.size();
    (void)_removeItem(item);
    // The digest may load after the slot has gone, so the callback holds it weakly. The ad's own
    // report does not depend on the slot, because recording copies all it needs. The item has
    // already left the list, so the destructor will not return it as well.
    pf::Weak<KRXRadioAdSlot> weakThis(this);
    _recordEventsForAdItemWithAssetCompletionHandler(item, asset, [weakThis, last] {
        if (!last) return;
        if (auto self = weakThis.strongRef()) self->_didFinish();
    });
}

void KRXRadioAdSlot::willStopPlaybackForAdItemWithAsset(const pf::Ref<KRXRadioAdItem>& item,
                                                        const pf::Ref<PFAsset>& asset) {
    if (!item) return;
    _KRXLog(5, kLog, "Will stop playback for ad item %@ in slot %@.", item, description());
    (void)_removeItem(item);
    pf::Weak<KRXRadioAdSlot> weakThis(this);
    _recordEventsForAdItemWithAssetCompletionHandler(item, asset, [weakThis] {
        pf::Ref<KRXRadioAdSlot> self = weakThis.strongRef();
        // A slot freed meanwhile gave its remaining ads back as it went.
        if (!self) return;
        // Stopping ends the whole slot, not just one ad. With A, B and C held and A stopped,
        // recording returns A, and B and C are returned here before the finish. The list is
        // emptied first so that the destructor finds nothing to return again.
        std::vector<pf::Ref<KRXRadioAdItem>> remaining = std::move(self->_adItems);
        self->_adItems.clear();
        self->_didFinishUsingAdItems(remaining);
        self->_didFinish();
    });
}

void KRXRadioAdSlot::_recordEventsForAdItemWithAssetCompletionHandler(const pf::Ref<KRXRadioAdItem>& item,
                                                                      const pf::Ref<PFAsset>& asset,
                                                                      std::function<void()> completion) {
    // The description, bundle and ad identifier are taken as plain strings now, because the load
    // below may complete when the slot no longer exists.
    const std::string slot = description();
    _KRXLog(5, kLog, "Recording events for ad item %@ in slot %@.", item, slot);
    const std::string bundleID = _bundleID();
    const std::string adIdentifier = adIdentifierOf(item);
    // The engine is told of every ad once, played or failed, and gets it back either way.
    auto fail = [bundleID, adIdentifier, item](const std::string& message, const std::function<void()>& done) {
        _KRXLog(3, kLog, "%@", message);
        PXAdPolicyEngine_AdFailed(bundleID, adIdentifier, item->valueForProperty(kKRXDataPropertyMediaItemPlaybackURL));
        PXAdPolicyEngine_ReturnAd(bundleID, adIdentifier);
        if (done) done();
    };
    // Only a URL asset can supply the digest that a finished report carries. A null asset, or one
    // of another kind, is therefore reported as a failed playback, and the completion runs before
    // this method returns.
    pf::Ref<PFURLAsset> urlAsset = pf::dynamicCast<PFURLAsset>(asset);
    if (!urlAsset) {
        _KRXLog(5, kLog, "Ad playback failed: no PFURLAsset provided for item %@ in slot %@.", item, slot);
        fail("RadioAdPolicyEngine RecordEvent: Recording AdPlaybackFailed", completion);
        return;
    }
    // The completion holds the asset: its loading ends only while someone still wants it.
    urlAsset->loadValuesAsynchronouslyForKeysCompletionHandler(
        {"SHA1Digest"}, [urlAsset, item, slot, bundleID, adIdentifier, fail, completion = std::move(completion)] {
            pf::Ref<pf::Error> error;
            // The callback also runs when loading failed, so the status decides the report. Both
            // outcomes return the ad before calling the completion, so the slot's finish follows
            // the return of its last ad.
            if (urlAsset->statusOfValueForKeyError("SHA1Digest", &error) == PFKeyValueStatusLoaded) {
                _KRXLog(5, kLog, "Ad playback finished for ad item %@ in slot %@.", item, slot);
                PXAdPolicyEngine_AdFinished(bundleID, adIdentifier, pf::Value(urlAsset->sha1Digest()));
                PXAdPolicyEngine_ReturnAd(bundleID, adIdentifier);
                if (completion) completion();
                return;
            }
            fail(pf::format("Ad playback failed: unable to load SHA1 digest of asset for item %@ in slot %@ with error %@.",
                            item, slot, error),
                 completion);
        });
}
