/*
 * Answers data properties for one radio track, mixing what the track record says with values
 * stored on the item. The constructor stores the playback URL and download key and sets up an
 * acquisition monitor. When the monitor reports a purchase, a metadata request fetches new offers,
 * and setLookupOffers keeps them and announces the change. From then on the price and offer
 * properties come from those offers instead of the track's own. The looked-up offers are guarded
 * by a lock.
 */
#include "radio/service/KRXRadioItem.h"

#include "platform/base/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/radio/RadioRecords.h"
#include "platform/radio/RadioRequests.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXMainThread.h"
#include "platform/store/QVLookupItem.h"
#include "radio/service/KRXRadioDataClient.h"

namespace {

constexpr double kArtworkSide = 600;

pf::Value urlValue(const pf::URL& url) { return url ? pf::Value(url.absoluteString()) : pf::Value(); }

pf::Value stringValue(const std::string& text) { return text.empty() ? pf::Value() : pf::Value(text); }

// The first match in list order wins; the result is null when no offer has that type.
pf::Value firstOfferOfType(const pf::Value& offers, const char* type) {
    for (const auto& offer : offers.arrayValue())
        if (offer["offerType"].stringValue() == type) return offer;
    return {};
}

}  // namespace

KRXRadioItem::KRXRadioItem(const pf::Ref<KRXDataClient>& dataClient, pf::Ref<RadioTrack> radioTrack, bool isPreview)
    : KRXDataItem(dataClient), _radioTrack(std::move(radioTrack)), _isPreview(isPreview) {
    // A stream has a single content URL and no choice of assets. Without a URL nothing is stored
    // under the playback key.
    if (auto* stream = dynamic_cast<RadioStreamTrack*>(_radioTrack.get())) {
        if (pf::URL url = stream->contentURL()) setObjectForKey(url.absoluteString(), kKRXDataPropertyMediaItemPlaybackURL);
    } else if (_radioTrack) {
        const pf::Value& assets = _radioTrack->assets();
        // The first asset is the fallback. With flavors "A" and "LWHQ" the second is chosen; with
        // "A" and "B" the first stays.
        pf::Value chosen = assets[size_t(0)];
        for (const auto& asset : assets.arrayValue()) {
            if (asset["flavor"].stringValue() == "LWHQ") {
                chosen = asset;
                break;
            }
        }
        if (pf::URL url = pf::URL::URLWithString(chosen["URL"].stringValue())) {
            setObjectForKey(url.absoluteString(), kKRXDataPropertyMediaItemPlaybackURL);
            // The key belongs to the chosen asset, so it is stored only together with that asset's
            // URL.
            if (chosen["downloadKey"].isString()) setObjectForKey(chosen["downloadKey"], kKRXDataPropertyDownloadKey);
        }
    }
    _acquisitionMonitor = KRXDataItemAcquisitionMonitor::monitorWithDataItem(pf::Ref<KRXDataItem>(this));
    // The monitor gets a weak delegate, so it does not keep this item alive in return.
    if (_acquisitionMonitor) _acquisitionMonitor->setDelegate(pf::IWeak<KRXDataItemAcquisitionDelegate>(this));
}

KRXRadioItem::~KRXRadioItem() = default;

pf::Value KRXRadioItem::lookupOffers() const {
    // Hands out a copy taken under the lock, so the caller can go on reading it while another
    // thread sets new offers.
    std::lock_guard lock(_offersLock);
    return _lookupOffers;
}

void KRXRadioItem::setLookupOffers(const pf::Value& offers) {
    {
        std::lock_guard lock(_offersLock);
        // Compares the storage, not the contents: setting the same container again is silent,
        // while an equal array in a container of its own is stored and announced.
        if (offers.sharedContainerStorage() && offers.sharedContainerStorage() == _lookupOffers.sharedContainerStorage())
            return;
        _lookupOffers = offers;
    }
    // Posted after the lock is released. An observer that reads the offers takes the same
    // non-recursive mutex and would otherwise deadlock.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kKRXDataItemPropertySetNotification, this);
}

void KRXRadioItem::acquisitionMonitorDidAcquireItemWithIdentifier(KRXDataItemAcquisitionMonitor&,
                                                                 const pf::Value& identifier) {
    auto request = pf::make<RadioFetchMetadataRequest>();
    request->setItemIDs({uint64_t(identifier.intValue())});
    // The request may outlast the item, so it holds the item weakly and the answer is dropped if
    // the item is gone.
    pf::Weak<KRXRadioItem> weakThis(this);
    int64_t wanted = identifier.intValue();
    request->startWithCompletionHandler([weakThis, wanted](const RadioFetchMetadataRequest::Items& items,
                                                          const pf::Ref<pf::Error>&) {
        // Stays null when the request fails or no returned item carries the wanted id; the isArray
        // check below then leaves the current offers in place.
        pf::Value offers;
        for (const auto& item : items)
            if (item->LumoraStoreIdentifier() == wanted) offers = item->offers();
        // The change is applied on the main thread because setLookupOffers posts a notification to
        // its observers.
        KRXPerformBlockOnMainThread([weakThis, offers] {
            if (auto item = weakThis.strongRef(); item && offers.isArray()) item->setLookupOffers(offers);
        });
    });
}

pf::Value KRXRadioItem::offers() const {
    pf::Value looked = lookupOffers();
    // An empty looked-up array does not hide the track's own offers.
    if (looked.isArray() && looked.count() > 0) return looked;
    return _radioTrack ? _radioTrack->offers() : pf::Value();
}

pf::Value KRXRadioItem::redownloadOffer() const { return firstOfferOfType(offers(), "redownload"); }

pf::Value KRXRadioItem::buyOffer() const {
    // A redownload offer rules out buying. With offers of both types this answers null, and
    // preferredOffer answers the redownload one.
    if (!redownloadOffer().isNull()) return {};
    return firstOfferOfType(offers(), "buy");
}

pf::Value KRXRadioItem::preferredOffer() const {
    pf::Value redownload = redownloadOffer();
    return redownload.isNull() ? buyOffer() : redownload;
}

pf::Value KRXRadioItem::concreteValueForProperty(const std::string& property) const {
    if (!_radioTrack) return {};
    const RadioTrack& track = *_radioTrack;
    const std::string& p = property;
    if (p == kKRXDataPropertyID || p == kKRXDataPropertyStoreItemID) return pf::Value(track.storeID());
    if (p == kKRXDataPropertyRadioAssetSupportsStationCreation) return true;
    if (p == kKRXDataPropertyName) return stringValue(track.title());
    if (p == kKRXDataPropertyArtistName) return stringValue(track.artist());
    if (p == kKRXDataPropertyCollectionName) return stringValue(track.album());
    if (p == kKRXDataPropertyCollectionURL) return urlValue(track.albumURL());
    if (p == kKRXDataPropertyLiked) return pf::Value(int(track.likeStatus()));
    if (p == kKRXDataPropertyArtworkURL) {
        auto collection = track.artworkCollection();
        auto artwork = collection ? collection->bestArtworkForPixelSize({kArtworkSide, kArtworkSide}) : nullptr;
        pf::Value url = artwork ? urlValue(artwork->URL()) : pf::Value();
        // Stores the URL on the item, so the artwork search need not be repeated for a stored
        // value. A null result is not stored, so artwork that turns up later can still be found.
        if (!url.isNull()) const_cast<KRXRadioItem*>(this)->setObjectForKey(url, kKRXDataPropertyArtworkURL);
        return url;
    }
    if (p == kKRXDataPropertyMediaType) return pf::Value(kKRXDataTypeSong);
    if (p == kKRXDataPropertyPreviewURL) return urlValue(track.previewURL());
    // For a full track the playback URL is the value stored by the constructor; the track itself
    // has an answer for previews only.
    if (p == kKRXDataPropertyMediaItemPlaybackURL) return _isPreview ? urlValue(track.previewURL()) : pf::Value();
    if (p == kKRXDataPropertyCollectionOfferType)
        return track.albumURL() ? pf::Value(track.albumBuyButtonType()) : pf::Value();
    // Needs both an album URL and a button type other than 0; otherwise the text is null even if
    // the track has one.
    if (p == kKRXDataPropertyCollectionOfferText)
        return track.albumURL() && track.albumBuyButtonType() != 0 ? stringValue(track.albumBuyButtonText()) : pf::Value();
    if (p == kKRXDataPropertyOfferType) {
        // buyOffer is null whenever a redownload offer exists, so this test cannot hide one.
        if (!buyOffer().isNull()) return kKRXDataPropertyOfferTypeBuy;
        if (!redownloadOffer().isNull()) return kKRXDataPropertyOfferTypeRedownload;
        return {};
    }
    if (p == kKRXDataPropertyBuyParameters) return preferredOffer()["buyParameters"];
    if (p == kKRXDataPropertyFormattedPrice) return preferredOffer()["formattedPrice"];
    if (p == kKRXDataPropertyPrice) return preferredOffer()["price"];
    if (p == kKRXDataPropertyRadioAdData) return track.adData();
    if (p == kKRXDataPropertyRadioAdSlotIdentifier) return track.adInfo()["slotIdentifier"];
    if (p == kKRXDataPropertyRadioIsGatewayAdSlot) return track.adInfo()["isGatewayAdSlot"].boolValue();
    // Explicit tracks answer 1 and others null, not 0.
    if (p == kKRXDataPropertyContentRating) return track.isExplicit() ? pf::Value(1) : pf::Value();
    if (p == kKRXDataPropertyDuration) return track.duration();
    if (p == kKRXDataPropertyInWishList) return track.inWishList();
    // Previews answer an explicit false; for other tracks null leaves the question open.
    if (p == kKRXDataPropertyShouldShowTrackPopup) return _isPreview ? pf::Value(false) : pf::Value();
    if (p == kKRXDataPropertyIsScrubbable) return false;
    if (p == KRXDataPropertyRadioAssetDebugMessage) return stringValue(track.debugMessage());
    if (p == kKRXDataPropertyIsStreaming) {
        auto* stream = dynamic_cast<const RadioStreamTrack*>(&track);
        return stream && stream->contentURL();
    }
    if (p == kKRXDataPropertyCachingStrategy) return pf::Value(1u);
    // Scaled by 1000, so a start time of 12 is answered as 12000. Zero or less reads as null.
    if (p == kKRXDataPropertyStartTime) return track.startTime() > 0 ? pf::Value(track.startTime() * 1000) : pf::Value();
    return {};
}

std::string KRXRadioItem::description() const {
    return pf::format("Radio Track [%p] Name [%@] ID [%llu]", static_cast<const void*>(this),
                      _radioTrack ? _radioTrack->title() : std::string(),
                      (unsigned long long)(_radioTrack ? _radioTrack->storeID() : 0));
}
