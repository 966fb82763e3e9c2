/*
 * Wraps one history record so that it can be asked for data properties, whether it is a track or
 * an ad. loadWithCompletionHandler builds a track item on the spot, or requests an ad whose answer
 * reaches _didReceiveAdForTokenWithError on the main queue. Property lookups then go to the item
 * that was made; before that, only the station's id and hash, taken from the category, can have
 * values.
 */
#include "radio/service/KRXRadioHistoryItem.h"

#include "platform/advertising/PXAdmora.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/radio/RadioRecords.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXLog.h"
#include "radio/service/KRXRadioAdItem.h"
#include "radio/service/KRXRadioDataClient.h"
#include "radio/service/KRXRadioItem.h"

KRXRadioHistoryItem::KRXRadioHistoryItem(const pf::Ref<KRXDataClient>& dataClient, pf::Ref<RadioHistoryItem> historyItem,
                                         pf::Ref<RadioHistoryCategory> category)
    : KRXDataItem(dataClient), _historyItem(std::move(historyItem)), _historyCategory(std::move(category)) {}

KRXRadioHistoryItem::~KRXRadioHistoryItem() {
    // A nonzero token means the request is still unanswered, since the answer resets it to 0.
    if (_adRequestToken) PXAdServerCancelRequest(_adRequestToken);
    // An ad that was received is handed back under the same bundle id it was requested with.
    if (_adItem) PXAdPolicyEngine_ReturnAd(KRXRadioDataClient::_clientBundleID(), PXAdData_AdIdentifier(_adItem->adData()));
}

pf::Value KRXRadioHistoryItem::adData() const { return _adItem ? _adItem->adData() : pf::Value(); }

// Any type other than the audio ad counts as video, so the result means something for ad records
// only.
int KRXRadioHistoryItem::adType() const {
    return _historyItem->type() == KRXRadioAdItem::kAudioAd ? KRXRadioAdItem::kAudioAd : KRXRadioAdItem::kVideoAd;
}

void KRXRadioHistoryItem::loadWithCompletionHandler(std::function<void(bool loaded)> handler) {
    if (!RadioHistoryItemTypeIsAdType(_historyItem->type())) {
        _trackItem = pf::make<KRXRadioItem>(dataClient(), _historyItem->track());
        if (handler) handler(true);
        return;
    }
    _completionHandler = std::move(handler);
    // A pending request does not keep the entry alive; if the entry goes first, the answer is
    // dropped.
    pf::Weak<KRXRadioHistoryItem> weakThis(this);
    _adRequestToken = PXAdServer_RequestAd(
        0, KRXRadioDataClient::_clientBundleID(), _historyItem->externalIdentifier(), adType(),
        [weakThis](PXAdRequestToken token, void*, const PXAdData& ad, const pf::Ref<pf::Error>& error) {
            pf::DispatchQueue::main()->async([weakThis, token, ad, error] {
                if (auto item = weakThis.strongRef()) item->_didReceiveAdForTokenWithError(ad, token, error);
            });
        },
        this, 0, 0);
}

void KRXRadioHistoryItem::_didReceiveAdForTokenWithError(const pf::Value& adData, uint64_t token,
                                                         const pf::Ref<pf::Error>& error) {
    bool received = !adData.isNull();
    if (received)
        _adItem = pf::make<KRXRadioAdItem>(dataClient(), adData, adType());
    else
        _KRXLog(3, kKRXRadioLogComponent, "Radio history item [%@] ad request failed with error [%@]", this, error);
    _adRequestToken = 0;
    // Moved out and cleared before the call, so the handler runs once and may start another load
    // without its new handler being wiped.
    if (auto handler = std::move(_completionHandler)) {
        _completionHandler = nullptr;
        handler(received);
    }
}

pf::Value KRXRadioHistoryItem::concreteValueForProperty(const std::string& property) const {
    if (property == kKRXDataPropertyStationID) {
        // A missing category and a station id of 0 both read as null, so callers do not see 0 as
        // an id.
        uint64_t stationID = _historyCategory ? _historyCategory->stationID() : 0;
        return stationID ? pf::Value(stationID) : pf::Value();
    }
    if (property == kKRXDataPropertyStationHash) {
        std::string hash = _historyCategory ? _historyCategory->stationHash() : std::string();
        return hash.empty() ? pf::Value() : pf::Value(hash);
    }
    if (RadioHistoryItemTypeIsAdType(_historyItem->type())) return _adItem ? _adItem->valueForProperty(property) : pf::Value();
    return _trackItem ? _trackItem->valueForProperty(property) : pf::Value();
}
