// The ad slot as far as station playback needs it: the candidates come from the engine, the
// chosen set becomes ad items and every ad goes back to the engine once.
#include "radio/service/KRXRadioAdSlot.h"

#include "platform/advertising/PXAdmora.h"
#include "platform/base/Format.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMainThread.h"
#include "radio/service/KRXRadioAdItem.h"
#include "radio/service/KRXRadioDataClient.h"
#include "radio/service/KRXRadioVisualEngagementController.h"

#include <algorithm>

namespace {

// Read from the bundle once, at the first call, and kept for the life of the process. The engine
// calls below pass it along with the ad or slot they are about.
std::string bundleID() {
    static const std::string identifier = pf::Bundle::mainBundle()->infoDictionary()["CFBundleIdentifier"].stringValue();
    return identifier;
}

// A null item gives a null value, so an entry slot, which has no preceding item, can still be
// described to the engine.
pf::Value valueOf(const pf::Ref<KRXDataItem>& item, const char* property) {
    return item ? item->valueForProperty(property) : pf::Value();
}

}  // namespace

KRXRadioAdSlot::KRXRadioAdSlot(pf::Ref<KRXDataCollection> station, pf::Ref<KRXDataItem> preceedingItem,
                               pf::Ref<KRXDataItem> subsequentItem)
    : _station(std::move(station)), _preceedingItem(std::move(preceedingItem)), _subsequentItem(std::move(subsequentItem)) {
    _KRXLog(5, kKRXRadioLogComponent, "Initializing ad slot %@", pf::Ref<pf::Object>(this));
}

// What is still held here goes back now: both sets of a slot that was dropped or had no event, and
// chosen ads that were neither finished nor stopped.
KRXRadioAdSlot::~KRXRadioAdSlot() {
    for (const auto& identifier : _heldAds) PXAdPolicyEngine_ReturnAd(bundleID(), identifier);
}

std::string KRXRadioAdSlot::description() const {
    return pf::format("<KRXRadioAdSlot %p> [%@]", static_cast<const void*>(this),
                      valueOf(_subsequentItem, kKRXDataPropertyRadioAdSlotIdentifier));
}

std::vector<pf::Ref<KRXRadioAdItem>> KRXRadioAdSlot::adItemsForPlayback() const { return _adItems; }

void KRXRadioAdSlot::startFetchingAdsWithCompletionHandler(std::function<void()> completion) {
    // A second call does nothing, and its block is neither kept nor run.
    if (_hasStartedFetch) return;
    _hasStartedFetch = true;
    _completion = std::move(completion);
    // The fetch does not keep the slot alive. If the slot goes first, the engine's answer finds no
    // slot and the ads are returned from there.
    pf::Weak<KRXRadioAdSlot> weakThis(this);
    bool entry = !_preceedingItem;
    // With no preceding item this is an entry slot, and without the gateway flag the engine is not
    // asked for it. The fetch still ends, with two null sets, but on a later turn of the main
    // queue, so the completion block does not run inside this call.
    if (entry && !valueOf(_subsequentItem, kKRXDataPropertyRadioIsGatewayAdSlot).boolValue()) {
        pf::DispatchQueue::main()->async([weakThis] {
            if (auto self = weakThis.strongRef()) self->_didReceiveVisuallyEngagedAdsVisuallyDisengagedAds({}, {});
        });
        return;
    }
    pf::Value stationData = _station ? _station->valueForProperty(kKRXDataPropertyRadioAdData) : pf::Value();
    PXAdPolicyEngine_RequestAdsForSlot(
        bundleID(), valueOf(_subsequentItem, kKRXDataPropertyRadioAdSlotIdentifier).stringValue(), stationData,
        valueOf(_preceedingItem, kKRXDataPropertyRadioAdData), valueOf(_subsequentItem, kKRXDataPropertyRadioAdData),
        entry,
        [weakThis](const std::string&, const pf::Value& engaged, const pf::Value& disengaged, void*) {
            // The slot's fields are used on the main thread, so the answer is taken there first.
            // The values are captured by copy because the references end with the engine's
            // callback.
            KRXPerformBlockOnMainThread([weakThis, engaged, disengaged] {
                if (auto self = weakThis.strongRef()) {
                    self->_didReceiveVisuallyEngagedAdsVisuallyDisengagedAds(engaged, disengaged);
                    return;
                }
                // Nobody will play them: the engine gets them back at once.
                for (const pf::Value* set : {&engaged, &disengaged})
                    for (const auto& ad : set->arrayValue()) PXAdPolicyEngine_ReturnAd(bundleID(), PXAdData_AdIdentifier(ad));
            });
        },
        nullptr);
}

void KRXRadioAdSlot::_didReceiveVisuallyEngagedAdsVisuallyDisengagedAds(const pf::Value& engaged,
                                                                         const pf::Value& disengaged) {
    // The first answer settles the sets; another one must not replace dictionaries whose
    // identifiers are already in `_heldAds`.
    if (_hasFinishedFetch) return;
    _hasFinishedFetch = true;
    // Anything but an array, such as the null of an unasked slot, becomes an empty array and so
    // means no ads.
    _visuallyEngagedAdDictionaries = engaged.isArray() ? engaged : pf::Value::array();
    _visuallyDisengagedAdDictionaries = disengaged.isArray() ? disengaged : pf::Value::array();
    // Both sets count as held, since the choice between them is made later, at the event. Two
    // engaged ads and one disengaged ad give three entries; an identifier in both sets has two,
    // and one return takes out one of them.
    for (const pf::Value* set : {&_visuallyEngagedAdDictionaries, &_visuallyDisengagedAdDictionaries})
        for (const auto& ad : set->arrayValue()) _heldAds.push_back(PXAdData_AdIdentifier(ad));
    // The block may release the slot, so a reference is held while it runs. It is moved out first,
    // and what it captured goes when this scope ends.
    if (auto completion = std::move(_completion)) {
        pf::Ref<KRXRadioAdSlot> protectedThis(this);
        completion();
    }
}

void KRXRadioAdSlot::handleEventTypeWithVisualEngagementController(
    uint64_t type, const pf::IRef<KRXRadioVisualEngagementController>& controller) {
    // The first event decides. A type 3 after a type 0 leaves the ad items in place, and a type 0
    // after a type 3 makes none.
    if (_hasHandledEvent) return;
    _hasHandledEvent = true;
    if (type == 3) return;  // the held ads go back when the slot goes
    // A missing controller counts as not engaged and so picks the disengaged set.
    bool engaged = controller && controller->isVisuallyEngaged();
    // Both sets are empty until the fetch has ended. An event before that makes no items and is
    // used up; ads that arrive afterwards stay held until the slot is destroyed.
    const pf::Value& chosen = engaged ? _visuallyEngagedAdDictionaries : _visuallyDisengagedAdDictionaries;
    pf::Ref<KRXDataClient> client = _station ? _station->dataClient() : nullptr;
    for (const auto& ad : chosen.arrayValue())
        _adItems.push_back(pf::make<KRXRadioAdItem>(client, ad, PXAdData_CreativeType(ad)));
    const pf::Value& other = engaged ? _visuallyDisengagedAdDictionaries : _visuallyEngagedAdDictionaries;
    // The set that will not play goes back right away. The chosen ads stay in `_heldAds` until
    // they finish, stop or the slot is destroyed.
    for (const auto& ad : other.arrayValue()) _returnAd(PXAdData_AdIdentifier(ad));
}

// Taking the identifier off the list before the engine is told makes a second return of the same
// ad do nothing: when a finish is followed by a stop, the engine gets the ad back once.
void KRXRadioAdSlot::_returnAd(const std::string& identifier) {
    auto held = std::find(_heldAds.begin(), _heldAds.end(), identifier);
    if (held == _heldAds.end()) return;
    _heldAds.erase(held);
    PXAdPolicyEngine_ReturnAd(bundleID(), identifier);
}

void KRXRadioAdSlot::didStartPlaybackForAdItem(const pf::Ref<KRXRadioAdItem>& item) {
    if (item) PXAdPolicyEngine_AdStarted(bundleID(), PXAdData_AdIdentifier(item->adData()));
}

void KRXRadioAdSlot::didPausePlaybackForAdItem(const pf::Ref<KRXRadioAdItem>& item) {
    if (item) PXAdPolicyEngine_AdPaused(bundleID(), PXAdData_AdIdentifier(item->adData()));
}

void KRXRadioAdSlot::didResumePlaybackForAdItem(const pf::Ref<KRXRadioAdItem>& item) {
    if (item) PXAdPolicyEngine_AdResumed(bundleID(), PXAdData_AdIdentifier(item->adData()));
}

void KRXRadioAdSlot::willFinishPlaybackForAdItemWithAsset(const pf::Ref<KRXRadioAdItem>& item, const pf::Ref<PFAsset>& asset) {
    if (!item) return;
    std::string identifier = PXAdData_AdIdentifier(item->adData());
    // The finished report goes out while the ad is still held, before the return. Without an asset
    // the ad is returned with no such report.
    if (asset) PXAdPolicyEngine_AdFinished(bundleID(), identifier, pf::Value());
    _returnAd(identifier);
}

// A stopped ad is returned without a finished report, whether or not there is an asset.
void KRXRadioAdSlot::willStopPlaybackForAdItemWithAsset(const pf::Ref<KRXRadioAdItem>& item, const pf::Ref<PFAsset>&) {
    if (item) _returnAd(PXAdData_AdIdentifier(item->adData()));
}
