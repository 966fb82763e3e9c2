/*
 * Translates an audio element of a page into the dictionary form of a media asset. The constructor
 * does all the work in order: basic entries are gathered and installed as the dictionary, then the
 * media URL and playback metadata are added on top of it. Creation through the maker ends in
 * initWithFeedElement, which refuses a null element.
 */
#include "channels/pages/KRXAudioAsset.h"

#include "channels/pages/KRXFeedDocument.h"
#include "channels/pages/KRXFeedHTTPLiveStreamingAudioElement.h"
#include "channels/pages/KRXFeedImageElement.h"
#include "channels/script/KRXFeedMerchant.h"
#include "media/model/GXMediaAssetMetadataKeys.h"
#include "media/model/GXMediaType.h"
#include "merchants/GXMerchant.h"
#include "platform/base/UUID.h"
#include "platform/foundation/URL.h"

KRXAudioAsset::KRXAudioAsset(pf::Ref<KRXFeedAudioAssetElement> element) : _feedElement(std::move(element)) {
    // Without an element the dictionary stays unset and the other members keep their defaults,
    // which is why rating() tests the element again.
    if (!_feedElement) return;
    _feedDocument = _feedElement->ownerDocument();
    _merchant = _feedElement->merchant();
    auto live = pf::dynamicCast<KRXFeedHTTPLiveStreamingAudioElement>(_feedElement);
    pf::Value info = pf::Value::dictionary();
    // Only a live stream of indefinite duration counts as radio; a stream with a known length is a
    // song, like a plain file.
    info.setObjectForKey(live && live->indefiniteDuration() ? GXMediaType::internetRadioStation() : GXMediaType::song(),
                         "mediatype");
    info.setObjectForKey(false, "hasVideoContent");
    // An element without an identifier gets a fresh random one, so two assets made from it have
    // different ids.
    info.setObjectForKey(_feedElement->identifier().value_or(pf::UUID::random().UUIDString()), "id");
    if (_merchant) info.setObjectForKey(pf::Ref<pf::Object>(_merchant), "merchant");
    if (_feedElement->title()) info.setObjectForKey(*_feedElement->title(), "title");
    if (_feedElement->image() && _feedElement->image()->url()) info.setObjectForKey(*_feedElement->image()->url(), "previewURL");
    if (_feedElement->artist()) info.setObjectForKey(*_feedElement->artist(), "artist");
    if (_feedElement->collection()) info.setObjectForKey(*_feedElement->collection(), "collection");
    setDictionary(info);
    if (live) {
        _eventStart = live->startDate();
        _startFromStartDate = live->beginPlaybackAtStartDate();
    }
    // What the channel's request decoration changes in the URL is part of what the player opens.
    if (const std::optional<std::string>& url = _feedElement->url()) {
        std::string mediaURL = *url;
        if (_merchant) {
            // Only the URL is taken from the request; when the request has none, the element's own
            // URL stays.
            pf::URLRequest request = _merchant->generateRequestForURLHeadersMethodBodyTimeout(*url, pf::Value(), std::nullopt);
            if (request.url()) mediaURL = request.url().absoluteString();
        }
        setObjectForKey(mediaURL, "mediaURL");
    }
    _shouldShowTrackPopup = true;
    // Metadata already present is extended rather than replaced, and anything that is not a
    // dictionary gives way to an empty one.
    pf::Value metadata = playbackMetadata();
    if (!metadata.isDictionary()) metadata = pf::Value::dictionary();
    metadata.setObjectForKey(_feedElement->optimizeDownloadForHighLatency(), GXMediaAssetMetadataOptimizeDownloadForHighLatency);
    setObjectForKey(metadata, "playbackMetadata");
}

KRXAudioAsset::~KRXAudioAsset() = default;

pf::Ref<KRXAudioAsset> KRXAudioAsset::initWithFeedElement(const pf::Ref<KRXFeedAudioAssetElement>& element) {
    return element ? pf::make<KRXAudioAsset>(element) : nullptr;
}

void KRXAudioAsset::installMaker() { setMaker(&KRXAudioAsset::initWithFeedElement); }

pf::Value KRXAudioAsset::rating() const {
    if (_feedElement && _feedElement->rating()) return pf::Value(*_feedElement->rating());
    return pf::Value();
}
