#include "channels/pages/KRXFeedAudioAssetElement.h"
#include "channels/pages/KRXFeedAudioPlayerElement.h"
#include "channels/pages/KRXFeedHTTPLiveStreamingAudioElement.h"
#include "channels/pages/KRXFeedHTTPLiveStreamingVideoElement.h"
#include "channels/pages/KRXFeedInterstitialElement.h"
#include "channels/pages/KRXFeedInterstitialGroupElement.h"
#include "channels/pages/KRXFeedMediaAssetElement.h"
#include "channels/pages/KRXFeedRatingElement.h"
#include "channels/pages/KRXFeedReading.h"
#include "channels/pages/KRXFeedRelatedPlaybackElement.h"
#include "channels/pages/KRXFeedTrickPlayConfigElement.h"
#include "channels/pages/KRXFeedUpNextItemElement.h"
#include "channels/pages/KRXFeedVideoAssetElement.h"
#include "channels/pages/KRXFeedVideoFloatingButtonElement.h"
#include "channels/pages/KRXFeedVideoFloatingButtonsElement.h"
#include "channels/pages/KRXFeedVideoPlayerElement.h"
#include "platform/services/KRXXMLNode.h"
#include <algorithm>

void KRXFeedMediaAssetElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _xmlDocument = element.ownerDocument();
    _xml = pf::Ref<KRXXMLElement>(const_cast<KRXXMLElement*>(&element));
    _url = textOfChild(element, "mediaURL");
    _title = textOfChild(element, "title");
    _synopsis = textOfChild(element, "description");
    if (element.childElementByName("rating")) {
        auto rating = childElementAs<KRXFeedRatingElement>(element, "rating");
        _rating = rating ? rating->name() : std::nullopt;
        _ratingRank = rating ? rating->rank() : 0;
        _ratingSystem = rating ? rating->system() : std::nullopt;
    }
    if (auto optimize = element.childElementByName("optimizeDownloadForHighLatency"))
        _optimizeDownloadForHighLatency = KRXFeedBoolValue(optimize->textContent());
    _image = childElementAs<KRXFeedImageElement>(element, "image");
}

void KRXFeedVideoAssetElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedMediaAssetElement::readXMLElement(element);
    _secondScreenURL = textOfChild(element, "secondScreenURL");
    _subtitleStylesURL = textOfChild(element, "subtitleStylesURL");
    _cachingIdentifierBehavior = element.attributeValueForName("cachingIdentifierBehavior");
    _bookmarkTimeSec = KRXFeedFloatValue(textOfChild(element, "bookmarkTime"));
    _upNextPresentationTimeSec = KRXFeedFloatValue(textOfChild(element, "upNextPresentationTime"));
    _upNextPresentationDurationSec = KRXFeedFloatValue(textOfChild(element, "upNextPresentationDuration"));
    _channelName = textOfChild(element, "channelName");
    _channelID = textOfChild(element, "channelID");
    _externalServiceID = textOfChild(element, "externalServiceId");
    _externalAssetID = textOfChild(element, "externalAssetID");
    for (const auto& set : element.childElementsByName("floatingButtons"))
        if (auto buttons = pf::dynamicCast<KRXFeedVideoFloatingButtonsElement>(elementForChild(*set)))
            _floatingButtonSets.push_back(std::move(buttons));
    // Pages that give no rating element name the system and value directly.
    if (!ratingSystem()) {
        setRatingSystem(textOfChild(element, "ratingSystem"));
        setRatingRank(uint64_t(std::max<int64_t>(0, KRXFeedIntegerValue(textOfChild(element, "ratingValue")))));
    }
}

void KRXFeedHTTPLiveStreamingVideoElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedVideoAssetElement::readXMLElement(element);
    _indefiniteDuration = KRXFeedBoolValue(element.attributeValueForName("indefiniteDuration"));
    _trickPlayConfig = childElementAs<KRXFeedTrickPlayConfigElement>(element, "trickPlayConfig");
    for (const auto& group : element.childElementsByName("eventGroup")) {
        auto& into = KRXFeedBoolValue(group->attributeValueForName("required")) ? _requiredEventGroups : _eventGroups;
        into.push_back(group->textContent());
    }
    _bookmarkNetTimeSec = KRXFeedFloatValue(textOfChild(element, "bookmarkNetTime"));
    if (auto start = element.childElementByName("startDate")) {
        _startDate = KRXFeedDateValue(start->textContent());
        _beginPlaybackAtStartDate = KRXFeedBoolValue(start->attributeValueForName("beginPlaybackAtStartDate"));
    }
}

void KRXFeedAudioPlayerElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedRootElement::readXMLElement(element);
    _startPlaybackAtIndex = KRXFeedInt32Value(element.attributeValueForName("startPlaybackAtIndex"));
    _indefinitePlaylist = KRXFeedBoolValue(element.attributeValueForName("indefinitePlaylist"));
    const auto children = element.childElements();
    if (children.empty()) return;
    for (const auto& child : element.childElementsByName(children.front()->name()))
        if (auto audio = pf::dynamicCast<KRXFeedAudioAssetElement>(elementForChild(*child)))
            _audioElements.push_back(std::move(audio));
}

void KRXFeedAudioAssetElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedMediaAssetElement::readXMLElement(element);
    _artist = textOfChild(element, "artist");
    _collection = textOfChild(element, "collection");
}

void KRXFeedHTTPLiveStreamingAudioElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedAudioAssetElement::readXMLElement(element);
    _indefiniteDuration = KRXFeedBoolValue(element.attributeValueForName("indefiniteDuration"));
    if (auto start = element.childElementByName("startDate")) {
        _startDate = KRXFeedDateValue(start->textContent());
        _beginPlaybackAtStartDate = KRXFeedBoolValue(start->attributeValueForName("beginPlaybackAtStartDate"));
    }
}

void KRXFeedTrickPlayConfigElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedRootElement::readXMLElement(element);
    _frameTimeDifferenceInSeconds = KRXFeedDoubleValue(textOfChild(element, "frameTimeDifference"));
    _trickPlayCount = KRXFeedInt32Value(textOfChild(element, "count"));
    _trickPlayURL = textOfChild(element, "url");
    _oneBasedNamingScheme = KRXFeedBoolValue(textOfChild(element, "oneBasedNamingScheme"));
    _thumbnailNameFormat = textOfChild(element, "thumbnailNameFormat");
}

void KRXFeedVideoFloatingButtonsElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    for (const auto& child : element.childElements())
        if (auto button = elementForChild(*child)) _buttons.push_back(std::move(button));
    _presentationTime = KRXFeedFloatValue(element.attributeValueForName("presentationTime"));
    _presentationDuration = KRXFeedFloatValue(element.attributeValueForName("presentationDuration"));
    _position = element.attributeValueForName("position");
    _defaultIndex = KRXFeedInt32Value(element.attributeValueForName("defaultFocusIndex"), -1);
}

void KRXFeedVideoFloatingButtonElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _title = textOfChild(element, "title");
    if (_title && _title->empty()) _title.reset();
}

void KRXFeedVideoPlayerElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedRootElement::readXMLElement(element);
    const auto children = element.childElements();
    if (!children.empty()) _video = pf::dynamicCast<KRXFeedVideoAssetElement>(elementForChild(*children.front()));
}

void KRXFeedUpNextItemElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedRootElement::readXMLElement(element);
    const auto children = element.childElements();
    if (!children.empty()) _videoAsset = pf::dynamicCast<KRXFeedVideoAssetElement>(elementForChild(*children.front()));
}

void KRXFeedRelatedPlaybackElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedRootElement::readXMLElement(element);
    _upNextItem = childElementAs<KRXFeedUpNextItemElement>(element, "upNextItem");
    _endTitle = textOfChild(element, "endTitle");
    _optionsMenu = childElementAs<KRXFeedMenuElement>(element, "optionsMenu");
}

void KRXFeedInterstitialElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _start = KRXFeedFloatValue(textOfChild(element, "start"));
    _end = KRXFeedFloatValue(textOfChild(element, "end"));
}

void KRXFeedInterstitialGroupElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedRootElement::readXMLElement(element);
    _xml = pf::Ref<KRXXMLElement>(const_cast<KRXXMLElement*>(&element));
    for (const auto& child : element.childElementsByName("interstitial"))
        if (auto interstitial = pf::dynamicCast<KRXFeedInterstitialElement>(elementForChild(*child)))
            _interstitials.push_back(std::move(interstitial));
}
