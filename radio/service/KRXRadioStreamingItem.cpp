/*
 * Merges three sources into the properties of one playing track: the stream's timed metadata, the
 * store record looked up for the current song, and the wrapped stream track. An update asks the
 * player for each metadata type, and the answers hop to the main thread, where they are stored and
 * announced by a notification. A new store identifier also starts a fetch request, whose first
 * item becomes the lookup item. concreteValueForProperty then picks the source for each property
 * when it is read. The metadata dictionary has a lock; the lookup item and the pending request
 * have none and are changed on the main thread.
 */
#include "radio/service/KRXRadioStreamingItem.h"

#include "media/player/GXPeriodicMetadataRetrieval.h"
#include "platform/base/Strings.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/radio/RadioRecords.h"
#include "platform/radio/RadioRequests.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMainThread.h"
#include "platform/store/QVLookupItem.h"
#include "radio/service/KRXRadioDataClient.h"
#include "radio/service/KRXRadioItem.h"
#include "radio/service/KRXRadioUtilites.h"
#include "ui/widgets/KRXImageUtilities.h"

namespace {

// Flattens the player's answer into a pf::Value. A null URL and an alternative not tested here
// both become null, which the setter takes as an order to remove the stored value.
pf::Value valueOf(const GXPeriodicMetadataValue& value) {
    if (auto* text = std::get_if<std::string>(&value)) return *text;
    if (auto* url = std::get_if<pf::URL>(&value)) return url->isNull() ? pf::Value() : pf::Value(url->absoluteString());
    if (auto* bytes = std::get_if<pf::Bytes>(&value)) return *bytes;
    if (auto* other = std::get_if<pf::Value>(&value)) return *other;
    return {};
}

// The metadata dictionary has string keys, so a numeric type is stored under its decimal text:
// type 7 would be kept under "7".
std::string typeKey(int32_t type) { return std::to_string(type); }

// Any one of these being present switches name, artist, album and rating from the store record to
// the stream. Artwork and the store identifier are absent from the list, so they do not cause the
// switch.
constexpr int32_t kDisplayTypes[] = {GXPeriodicMetadataTypeTitle, GXPeriodicMetadataTypeAlbum, GXPeriodicMetadataTypeArtist,
                                     GXPeriodicMetadataTypeExplicit};

}  // namespace

KRXRadioStreamingItem::KRXRadioStreamingItem(const pf::Ref<KRXDataClient>& dataClient, const pf::Ref<RadioStation>& station,
                                             pf::Ref<RadioStreamTrack> streamTrack)
    : KRXDataItem(dataClient), _station(station), _streamTrackItem(pf::make<KRXRadioItem>(dataClient, std::move(streamTrack))) {}

// The completion handler holds weak references, so it does not keep this item alive; cancelling
// here stops a lookup whose result would have nowhere to go.
KRXRadioStreamingItem::~KRXRadioStreamingItem() {
    if (_metadataRequest) _metadataRequest->cancel();
}

// The track is not stored a second time: it is read back from the wrapping item and cast to the
// stream type.
pf::Ref<RadioStreamTrack> KRXRadioStreamingItem::radioStreamTrack() const {
    return pf::dynamicCast<RadioStreamTrack>(_streamTrackItem->radioTrack());
}

pf::Value KRXRadioStreamingItem::_valueForPeriodicMetadataType(int32_t type) const {
    std::lock_guard lock(_metadataLock);
    return _periodicMetadata[typeKey(type)];
}

void KRXRadioStreamingItem::_setValueForPeriodicMetadataType(pf::Value value, int32_t type) {
    {
        // The inner scope releases the lock before the notification goes out. An observer that
        // reads a property back locks the same std::mutex, which is not recursive, and would
        // deadlock if it were still held.
        std::lock_guard lock(_metadataLock);
        // Null removes the entry instead of storing it, so "cleared" and "never received" look the
        // same to readers.
        if (value.isNull())
            _periodicMetadata.removeObjectForKey(typeKey(type));
        else
            _periodicMetadata.setObjectForKey(std::move(value), typeKey(type));
    }
    // An observer may drop the last outside reference while the notification is being delivered;
    // this one keeps the object valid until posting is done.
    pf::Ref<KRXRadioStreamingItem> keepAlive(this);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kKRXDataItemPropertySetNotification, this);
}

// The lock is taken afresh for each type inside the getter, so this method must not be called with
// _metadataLock held.
bool KRXRadioStreamingItem::_hasPeriodicMetadataForAnyDisplayProperties() const {
    for (int32_t type : kDisplayTypes)
        if (!_valueForPeriodicMetadataType(type).isNull()) return true;
    return false;
}

void KRXRadioStreamingItem::updateValuesWithPeriodicMetadataSource(GXPeriodicMetadataRetrieval& player) {
    pf::Weak<KRXRadioStreamingItem> weakThis(this);
    // Answers may come on another thread; values are kept on the main thread only.
    auto store = [weakThis](int32_t type) {
        return [weakThis, type](const GXPeriodicMetadataValue& answer) {
            // The answer is converted before the hop because it is a reference that may not
            // outlive the callback; the block then carries its own value.
            pf::Value value = valueOf(answer);
            KRXPerformBlockOnMainThread([weakThis, type, value] {
                if (auto self = weakThis.strongRef()) self->_setValueForPeriodicMetadataType(value, type);
            });
        };
    };
    // Stored values are not cleared first, so each type keeps its previous value until its own
    // answer arrives.
    for (int32_t type : {GXPeriodicMetadataTypeTitle, GXPeriodicMetadataTypeAlbum, GXPeriodicMetadataTypeArtist,
                         GXPeriodicMetadataTypeArtworkURL1920, GXPeriodicMetadataTypeArtworkURL1280,
                         GXPeriodicMetadataTypeArtworkURL640})
        player.loadPeriodicMetadataOfTypeWithCompletionHandler(type, store(type));
    // The request leaves the member before it is cancelled, so a completion that still arrives no
    // longer matches _metadataRequest and cannot install its record.
    if (auto request = std::move(_metadataRequest)) request->cancel();
    _metadataRequest = nullptr;
    player.loadPeriodicMetadataOfTypeWithCompletionHandler(GXPeriodicMetadataTypeStoreItemID,
                                                           [weakThis](const GXPeriodicMetadataValue& answer) {
                                                               pf::Value value = valueOf(answer);
                                                               KRXPerformBlockOnMainThread([weakThis, value] {
                                                                   if (auto self = weakThis.strongRef()) self->storeIdentifierLoaded(value);
                                                               });
                                                           });
    player.loadPeriodicMetadataOfTypeWithCompletionHandler(GXPeriodicMetadataTypeExplicit, store(GXPeriodicMetadataTypeExplicit));
}

void KRXRadioStreamingItem::storeIdentifierLoaded(const pf::Value& identifier) {
    if (identifier.isNull()) {
        // The record goes before the setter posts its notification, so observers reacting to the
        // lost identifier no longer find the previous song's offer.
        _platformLookupItem = nullptr;
        _setValueForPeriodicMetadataType({}, GXPeriodicMetadataTypeStoreItemID);
        return;
    }
    if (identifier == _valueForPeriodicMetadataType(GXPeriodicMetadataTypeStoreItemID)) return;
    // Cleared before the new identifier is announced; otherwise observers could pair the new song
    // with the old song's name and price until the lookup finishes.
    _platformLookupItem = nullptr;
    _setValueForPeriodicMetadataType(identifier, GXPeriodicMetadataTypeStoreItemID);
    auto request = pf::make<RadioFetchMetadataRequest>();
    request->setTimedMetadata(identifier);
    _KRXLog(5, kKRXRadioLogComponent, "Starting fetch metadata request [%@] for timed metadata [%@]", request, identifier);
    // Stored before the start because the completion compares itself with this member; an answer
    // delivered during the start call would otherwise be dropped.
    _metadataRequest = request;
    pf::Weak<KRXRadioStreamingItem> weakThis(this);
    // Weak, because a request that keeps its handler would own itself through a strong capture and
    // never be released.
    pf::Weak<RadioFetchMetadataRequest> weakRequest(request.get());
    request->startWithCompletionHandler([weakThis, weakRequest, identifier](const RadioFetchMetadataRequest::Items& items,
                                                                           const pf::Ref<pf::Error>& error) {
        auto finished = weakRequest.strongRef();
        // The status can be read only from a living request, so one that has already been released
        // counts as failed.
        bool completed = finished && finished->status() == kRadioRequestStatusCompleted;
        pf::Ref<QVLookupItem> first = items.empty() ? nullptr : items.front();
        // Capturing finished strongly keeps the request alive until the block runs, so the pointer
        // comparison below cannot mistake a newer request at a reused address for this one.
        KRXPerformBlockOnMainThread([weakThis, finished, completed, first, identifier, error] {
            auto self = weakThis.strongRef();
            if (!self) return;
            // A failure is logged and changes no member, so a late failure of a replaced request
            // cannot wipe out the record found by its successor.
            if (!completed) {
                _KRXLog(3, kKRXRadioLogComponent, "Fetch metadata request [%@] for timed metadata [%@] failed: %@", finished,
                        identifier, error);
                return;
            }
            // An answer for a lookup the stream has moved past is dropped.
            if (self->_metadataRequest != finished) return;
            self->_platformLookupItem = first;
            // The identifier is already stored; setting it again is what posts the notification,
            // and by now the lookup item is in place for observers to read.
            self->_setValueForPeriodicMetadataType(identifier, GXPeriodicMetadataTypeStoreItemID);
            self->_metadataRequest = nullptr;
        });
    });
}

// Returns the first offer whose offerType is exactly "buy", or null without a record or such an
// offer. Offer type, buy parameters and prices all go through here, so they describe the same
// offer.
pf::Value KRXRadioStreamingItem::_buyOffer() const {
    if (!_platformLookupItem) return {};
    for (const auto& offer : _platformLookupItem->offers().arrayValue())
        if (offer["offerType"].stringValue() == "buy") return offer;
    return {};
}

// Yields 1 or null, never 0. Only a rating whose system is "riaa", in any letter case, counts, and
// its level must exceed 499: "500" gives 1, 499 gives null.
pf::Value KRXRadioStreamingItem::_platformExplicitValue() const {
    if (!_platformLookupItem) return {};
    const pf::Value& rating = _platformLookupItem->lookupDictionary()["contentRating"];
    const pf::Value& system = rating["system"];
    if (!system.isString() || !pf::equalsCaseInsensitive(system.stringValue(), "riaa")) return {};
    const pf::Value& value = rating["value"];
    // The level may come as text or as a number. Text that does not start with a number is read by
    // atoll as 0 and so counts as not explicit.
    int64_t level = value.isString() ? std::atoll(value.stringValue().c_str()) : value.intValue();
    return level > 499 ? pf::Value(1) : pf::Value();
}

pf::Value KRXRadioStreamingItem::concreteValueForProperty(const std::string& p) const {
    const QVLookupItem* lookup = _platformLookupItem.get();
    // Decided once per read, so the stream is preferred as a whole. If it sends a title but no
    // artist, the artist becomes the localized radio title, not the store record's artist, which
    // might belong to another song.
    bool display = _hasPeriodicMetadataForAnyDisplayProperties();
    auto orNull = [](const std::string& text) { return text.empty() ? pf::Value() : pf::Value(text); };
    if (p == kKRXDataPropertyID || p == kKRXDataPropertyStoreItemID) {
        // An identifier of 0 means none here, and the wrapped stream track answers instead.
        if (lookup && lookup->LumoraStoreIdentifier()) return pf::Value(lookup->LumoraStoreIdentifier());
        return _streamTrackItem->valueForProperty(p);
    }
    if (p == kKRXDataPropertyRadioAssetSupportsStationCreation)
        return lookup && lookup->LumoraStoreIdentifier() != 0 ? pf::Value(true) : pf::Value();
    // Playback and advertising data belong to the stream track itself, so neither timed metadata
    // nor the store record can override them.
    if (p == kKRXDataPropertyMediaItemPlaybackURL || p == kKRXDataPropertyRadioAdData ||
        p == kKRXDataPropertyRadioAdSlotIdentifier || p == kKRXDataPropertyRadioIsGatewayAdSlot)
        return _streamTrackItem->valueForProperty(p);
    if (p == kKRXDataPropertyName) {
        // The name falls back from stream title or store name to the stream track's name, then to
        // the station's name if the station still exists. orNull turns empty store and station
        // names into null so that they do not count as found.
        pf::Value name = display ? _valueForPeriodicMetadataType(GXPeriodicMetadataTypeTitle)
                                 : (lookup ? orNull(lookup->displayName()) : pf::Value());
        if (name.isNull()) name = _streamTrackItem->valueForProperty(p);
        if (name.isNull())
            if (auto station = _station.strongRef()) name = orNull(station->name());
        return name;
    }
    // Purchase name and purchase rating come from the store record even while the stream's own
    // title is shown, because they describe the item on offer.
    if (p == KRXDataPropertyRadioPurchaseName) return lookup ? orNull(lookup->displayName()) : pf::Value();
    if (p == KRXDataPropertyRadioPurchaseContentRating) return _platformExplicitValue();
    if (p == kKRXDataPropertyArtistName) {
        pf::Value artist = display ? _valueForPeriodicMetadataType(GXPeriodicMetadataTypeArtist)
                                   : (lookup ? orNull(lookup->artistName()) : pf::Value());
        return artist.isNull() ? pf::Value(localizedStoreString("RadioLumoraRadioTitle")) : artist;
    }
    if (p == kKRXDataPropertyCollectionName)
        return display ? _valueForPeriodicMetadataType(GXPeriodicMetadataTypeAlbum)
                       : (lookup ? lookup->lookupDictionary()["collectionName"] : pf::Value());
    if (p == kKRXDataPropertyArtworkURL) {
        // Tried in this order, whatever the display types hold: with only 1280 and 640 stored, the
        // 1280 address is returned.
        for (int32_t type : {GXPeriodicMetadataTypeArtworkURL1920, GXPeriodicMetadataTypeArtworkURL1280,
                             GXPeriodicMetadataTypeArtworkURL640})
            if (pf::Value url = _valueForPeriodicMetadataType(type); !url.isNull()) return url;
        // Variants in the store record are limited to 600 by 600 pixels by the helper; when none
        // fits, its null URL lets the stream track's artwork answer.
        if (lookup)
            if (pf::URL url = KRXRadioUtilites::artworkURLFromVariants(lookup->lookupDictionary()["artwork"])) return url.absoluteString();
        return _streamTrackItem->valueForProperty(p);
    }
    if (p == kKRXDataPropertyContentRating) {
        if (!display) return _platformExplicitValue();
        // With stream metadata showing, the store rating is ignored: a stored 1 gives 1, while 0
        // or no value gives null.
        return _valueForPeriodicMetadataType(GXPeriodicMetadataTypeExplicit).intValue() == 1 ? pf::Value(1) : pf::Value();
    }
    if (p == kKRXDataPropertyOfferType) return _buyOffer().isNull() ? pf::Value() : pf::Value(kKRXDataPropertyOfferTypeBuy);
    if (p == kKRXDataPropertyBuyParameters) return _buyOffer()["buyParameters"];
    if (p == kKRXDataPropertyFormattedPrice) return _buyOffer()["formattedPrice"];
    if (p == kKRXDataPropertyPrice) return _buyOffer()["price"];
    if (p == kKRXDataPropertyMediaType) return pf::Value(kKRXDataTypeSong);
    if (p == kKRXDataPropertyIsStreaming) return true;
    return {};
}
