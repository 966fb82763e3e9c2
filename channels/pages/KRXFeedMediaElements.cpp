/*
 * Fills the media elements of a page from their XML and lists their contents again. Each
 * readXMLElement runs its base class first and then reads its own texts, attributes and nested
 * elements, so a live video passes through the base element, the media asset and the video asset
 * before its own part. Nested elements are built through the base class helpers and, where a
 * certain type is needed, kept only if they have it. appendOwnFields and appendChildElements climb
 * the same chain, so inherited entries come before a class's own. A new field therefore needs a
 * line in the reader and in the field list, and one in the child list if it holds elements.
 */
#include "channels/pages/KRXFeedAudioAssetElement.h"
#include "channels/pages/KRXFeedAudioPlayerElement.h"
#include "channels/pages/KRXFeedFieldText.h"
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

// Subclasses rely on this having run before their own reading: the video asset tests the rating
// system set here to decide whether it needs its fallback.
void KRXFeedMediaAssetElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _xmlDocument = element.ownerDocument();
    // Keeps a reference to the node itself, not a copy. The cast is needed because the reference
    // type holds a non-const pointer, so holders of xml() can change the node that was passed in
    // as const.
    _xml = pf::Ref<KRXXMLElement>(const_cast<KRXXMLElement*>(&element));
    _url = textOfChild(element, "mediaURL");
    _title = textOfChild(element, "title");
    _synopsis = textOfChild(element, "description");
    // Without a rating child the three fields keep their values. With one that cannot be built as
    // a rating element, name and system become empty and the rank becomes 0.
    if (element.childElementByName("rating")) {
        auto rating = childElementAs<KRXFeedRatingElement>(element, "rating");
        _rating = rating ? rating->name() : std::nullopt;
        _ratingRank = rating ? rating->rank() : 0;
        _ratingSystem = rating ? rating->system() : std::nullopt;
    }
    // Tested for presence first, so a missing element leaves the default in place instead of
    // parsing nothing.
    if (auto optimize = element.childElementByName("optimizeDownloadForHighLatency"))
        _optimizeDownloadForHighLatency = KRXFeedBoolValue(optimize->textContent());
    _image = childElementAs<KRXFeedImageElement>(element, "image");
}

// The names listed follow the members, not the XML tags: the text of "mediaURL" appears as "url"
// and that of "description" as "synopsis".
void KRXFeedMediaAssetElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedElement::appendOwnFields(fields);
    fields.emplace_back("url", KRXFeedFieldText(_url));
    fields.emplace_back("title", KRXFeedFieldText(_title));
    fields.emplace_back("synopsis", KRXFeedFieldText(_synopsis));
    fields.emplace_back("rating", KRXFeedFieldText(_rating));
    fields.emplace_back("ratingSystem", KRXFeedFieldText(_ratingSystem));
    fields.emplace_back("ratingRank", KRXFeedFieldText(_ratingRank));
    fields.emplace_back("optimizeDownloadForHighLatency",
                        KRXFeedFieldText(_optimizeDownloadForHighLatency));
    fields.emplace_back("image", KRXFeedFieldText(_image));
    fields.emplace_back("xml", KRXFeedFieldText(_xml));
    fields.emplace_back("xmlDocument", KRXFeedFieldText(_xmlDocument));
}

void KRXFeedMediaAssetElement::appendChildElements(
    std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedElement::appendChildElements(children);
    // The image is the only nested element kept. The rating element is dropped once its values are
    // copied, and the XML node is not a feed element.
    KRXFeedAppendChildren(children, _image);
}

void KRXFeedVideoAssetElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedMediaAssetElement::readXMLElement(element);
    _secondScreenURL = textOfChild(element, "secondScreenURL");
    _subtitleStylesURL = textOfChild(element, "subtitleStylesURL");
    // An attribute of the asset itself, while the other plain values read here are child elements.
    _cachingIdentifierBehavior = element.attributeValueForName("cachingIdentifierBehavior");
    _bookmarkTimeSec = KRXFeedFloatValue(textOfChild(element, "bookmarkTime"));
    _upNextPresentationTimeSec = KRXFeedFloatValue(textOfChild(element, "upNextPresentationTime"));
    _upNextPresentationDurationSec =
        KRXFeedFloatValue(textOfChild(element, "upNextPresentationDuration"));
    _channelName = textOfChild(element, "channelName");
    _channelID = textOfChild(element, "channelID");
    // XML names are case-sensitive, so the mixed spelling matters: this tag ends in "Id", while
    // "channelID" and "externalAssetID" end in "ID".
    _externalServiceID = textOfChild(element, "externalServiceId");
    _externalAssetID = textOfChild(element, "externalAssetID");
    // An asset may have several button sets, one for each "floatingButtons" child; a child that
    // does not build into that type is left out. Sets are added to the list without clearing it,
    // so an object is meant to read one element once.
    for (const auto& set : element.childElementsByName("floatingButtons"))
        if (auto buttons =
                pf::dynamicCast<KRXFeedVideoFloatingButtonsElement>(elementForChild(*set)))
            _floatingButtonSets.push_back(std::move(buttons));
    // Pages that give no rating element name the system and value directly.
    if (!ratingSystem()) {
        // Also reached when a rating element was present but gave no system. The rating name from
        // that element is then left alone; only system and rank are replaced.
        setRatingSystem(textOfChild(element, "ratingSystem"));
        // Negative numbers are raised to 0 before the cast, because the rank is unsigned: -1 would
        // otherwise turn into 18446744073709551615. A value of 300 passes unchanged.
        setRatingRank(uint64_t(
            std::max<int64_t>(0, KRXFeedIntegerValue(textOfChild(element, "ratingValue")))));
    }
}

// The times are listed with the suffix "Sec", which their XML tags do not have.
void KRXFeedVideoAssetElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedMediaAssetElement::appendOwnFields(fields);
    fields.emplace_back("secondScreenURL", KRXFeedFieldText(_secondScreenURL));
    fields.emplace_back("subtitleStylesURL", KRXFeedFieldText(_subtitleStylesURL));
    fields.emplace_back("cachingIdentifierBehavior", KRXFeedFieldText(_cachingIdentifierBehavior));
    fields.emplace_back("bookmarkTimeSec", KRXFeedFieldText(_bookmarkTimeSec));
    fields.emplace_back("upNextPresentationTimeSec", KRXFeedFieldText(_upNextPresentationTimeSec));
    fields.emplace_back("upNextPresentationDurationSec",
                        KRXFeedFieldText(_upNextPresentationDurationSec));
    fields.emplace_back("channelName", KRXFeedFieldText(_channelName));
    fields.emplace_back("channelID", KRXFeedFieldText(_channelID));
    fields.emplace_back("externalServiceID", KRXFeedFieldText(_externalServiceID));
    fields.emplace_back("externalAssetID", KRXFeedFieldText(_externalAssetID));
    fields.emplace_back("floatingButtonSets", KRXFeedFieldText(_floatingButtonSets));
}

void KRXFeedVideoAssetElement::appendChildElements(
    std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedMediaAssetElement::appendChildElements(children);
    // Adds the sets only; each set lists its own buttons through its own appendChildElements.
    KRXFeedAppendChildren(children, _floatingButtonSets);
}

// Adds the live streaming values to those of the video asset. Some are attributes of the asset,
// some are child elements, and one is an attribute of a child, so check the source of a value
// before moving a line.
void KRXFeedHTTPLiveStreamingVideoElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedVideoAssetElement::readXMLElement(element);
    _indefiniteDuration = KRXFeedBoolValue(element.attributeValueForName("indefiniteDuration"));
    _trickPlayConfig = childElementAs<KRXFeedTrickPlayConfigElement>(element, "trickPlayConfig");
    for (const auto& group : element.childElementsByName("eventGroup")) {
        // A reference to one of the two member lists, chosen anew for each group, so the push
        // below changes the member itself. A group whose "required" attribute reads as true goes
        // to the required list.
        auto& into = KRXFeedBoolValue(group->attributeValueForName("required"))
                         ? _requiredEventGroups
                         : _eventGroups;
        // Groups without text are dropped, so neither list holds an empty address.
        if (auto url = group->textContent(); !url.empty()) into.push_back(std::move(url));
    }
    _bookmarkNetTimeSec = KRXFeedFloatValue(textOfChild(element, "bookmarkNetTime"));
    // The flag is an attribute of the "startDate" child, not of the asset, so date and flag are
    // read together or not at all.
    if (auto start = element.childElementByName("startDate")) {
        _startDate = KRXFeedDateValue(start->textContent());
        _beginPlaybackAtStartDate =
            KRXFeedBoolValue(start->attributeValueForName("beginPlaybackAtStartDate"));
    }
}

void KRXFeedHTTPLiveStreamingVideoElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedVideoAssetElement::appendOwnFields(fields);
    fields.emplace_back("indefiniteDuration", KRXFeedFieldText(_indefiniteDuration));
    fields.emplace_back("trickPlayConfig", KRXFeedFieldText(_trickPlayConfig));
    fields.emplace_back("eventGroups", KRXFeedFieldText(_eventGroups));
    fields.emplace_back("requiredEventGroups", KRXFeedFieldText(_requiredEventGroups));
    fields.emplace_back("bookmarkNetTimeSec", KRXFeedFieldText(_bookmarkNetTimeSec));
    fields.emplace_back("startDate", KRXFeedFieldText(_startDate));
    fields.emplace_back("beginPlaybackAtStartDate", KRXFeedFieldText(_beginPlaybackAtStartDate));
}

void KRXFeedHTTPLiveStreamingVideoElement::appendChildElements(
    std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedVideoAssetElement::appendChildElements(children);
    // The event groups are plain strings, so only the trick play configuration counts as a nested
    // element.
    KRXFeedAppendChildren(children, _trickPlayConfig);
}

void KRXFeedAudioPlayerElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedRootElement::readXMLElement(element);
    // Checked only once the list is built, because the valid range depends on how many items were
    // kept. With three items, 2 stays, while 3 or -1 becomes 0.
    _startPlaybackAtIndex =
        KRXFeedInt32Value(element.attributeValueForName("startPlaybackAtIndex"));
    _indefinitePlaylist = KRXFeedBoolValue(element.attributeValueForName("indefinitePlaylist"));
    const auto children = element.childElements();
    // front() below needs at least one child.
    if (children.empty()) return;
    // The first child decides which tag makes up the playlist: with children named A, B, A, only
    // the first and third are considered. Of those, only the ones that build into audio assets are
    // kept, and the start index counts the kept ones.
    for (const auto& child : element.childElementsByName(children.front()->name()))
        if (auto audio = pf::dynamicCast<KRXFeedAudioAssetElement>(elementForChild(*child)))
            _audioElements.push_back(std::move(audio));
    // An index the list does not hold starts at the first item.
    if (_startPlaybackAtIndex < 0 || size_t(_startPlaybackAtIndex) >= _audioElements.size())
        _startPlaybackAtIndex = 0;
}

void KRXFeedAudioPlayerElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedRootElement::appendOwnFields(fields);
    fields.emplace_back("audioElements", KRXFeedFieldText(_audioElements));
    fields.emplace_back("startPlaybackAtIndex", KRXFeedFieldText(_startPlaybackAtIndex));
    fields.emplace_back("indefinitePlaylist", KRXFeedFieldText(_indefinitePlaylist));
}

void KRXFeedAudioPlayerElement::appendChildElements(
    std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedRootElement::appendChildElements(children);
    // The items are listed in playlist order, after whatever the root element adds.
    KRXFeedAppendChildren(children, _audioElements);
}

// Address, texts, rating and image come from the media asset; only the two values special to audio
// are added here.
void KRXFeedAudioAssetElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedMediaAssetElement::readXMLElement(element);
    _artist = textOfChild(element, "artist");
    _collection = textOfChild(element, "collection");
}

void KRXFeedAudioAssetElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedMediaAssetElement::appendOwnFields(fields);
    fields.emplace_back("artist", KRXFeedFieldText(_artist));
    fields.emplace_back("collection", KRXFeedFieldText(_collection));
}

// Reads the duration flag and start date just as the live video element does. The two classes meet
// only at the media asset, so a change to how these values are read has to be made in both.
void KRXFeedHTTPLiveStreamingAudioElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedAudioAssetElement::readXMLElement(element);
    _indefiniteDuration = KRXFeedBoolValue(element.attributeValueForName("indefiniteDuration"));
    // Without this child, date and flag keep their initial values.
    if (auto start = element.childElementByName("startDate")) {
        _startDate = KRXFeedDateValue(start->textContent());
        _beginPlaybackAtStartDate =
            KRXFeedBoolValue(start->attributeValueForName("beginPlaybackAtStartDate"));
    }
}

void KRXFeedHTTPLiveStreamingAudioElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedAudioAssetElement::appendOwnFields(fields);
    fields.emplace_back("indefiniteDuration", KRXFeedFieldText(_indefiniteDuration));
    fields.emplace_back("startDate", KRXFeedFieldText(_startDate));
    fields.emplace_back("beginPlaybackAtStartDate", KRXFeedFieldText(_beginPlaybackAtStartDate));
}

// All values, even the yes/no one, are texts of child elements here, unlike the flags of the live
// assets, which are attributes. It holds no nested elements and so needs no child list of its own.
void KRXFeedTrickPlayConfigElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedRootElement::readXMLElement(element);
    // Parsed as a double, while the other times in these elements are parsed as floats.
    _frameTimeDifferenceInSeconds = KRXFeedDoubleValue(textOfChild(element, "frameTimeDifference"));
    _trickPlayCount = KRXFeedInt32Value(textOfChild(element, "count"));
    _trickPlayURL = textOfChild(element, "url");
    _oneBasedNamingScheme = KRXFeedBoolValue(textOfChild(element, "oneBasedNamingScheme"));
    _thumbnailNameFormat = textOfChild(element, "thumbnailNameFormat");
}

void KRXFeedTrickPlayConfigElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedRootElement::appendOwnFields(fields);
    fields.emplace_back("frameTimeDifferenceInSeconds",
                        KRXFeedFieldText(_frameTimeDifferenceInSeconds));
    // The names "trickPlayCount" and "trickPlayURL" stand for the shorter tags "count" and "url".
    fields.emplace_back("trickPlayCount", KRXFeedFieldText(_trickPlayCount));
    fields.emplace_back("trickPlayURL", KRXFeedFieldText(_trickPlayURL));
    fields.emplace_back("oneBasedNamingScheme", KRXFeedFieldText(_oneBasedNamingScheme));
    fields.emplace_back("thumbnailNameFormat", KRXFeedFieldText(_thumbnailNameFormat));
}

void KRXFeedVideoFloatingButtonsElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    // Takes a child of any element type, not just floating buttons, and skips only those for which
    // no element could be built. The buttons have to be read before the focus index, which is
    // checked against their number.
    for (const auto& child : element.childElements())
        if (auto button = elementForChild(*child)) _buttons.push_back(std::move(button));
    _presentationTime = KRXFeedFloatValue(element.attributeValueForName("presentationTime"));
    _presentationDuration =
        KRXFeedFloatValue(element.attributeValueForName("presentationDuration"));
    _position = element.attributeValueForName("position");
    // -1 stands for no default. With three buttons, 0 to 2 are kept and 3 becomes -1, whereas the
    // audio player falls back to 0. The test for negative values comes first, so the cast to an
    // unsigned size sees only values from 0 up.
    _defaultIndex = KRXFeedInt32Value(element.attributeValueForName("defaultFocusIndex"), -1);
    // A focus index the set does not hold means no default.
    if (_defaultIndex < 0 || size_t(_defaultIndex) >= _buttons.size()) _defaultIndex = -1;
}

void KRXFeedVideoFloatingButtonsElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedElement::appendOwnFields(fields);
    fields.emplace_back("buttons", KRXFeedFieldText(_buttons));
    fields.emplace_back("presentationTime", KRXFeedFieldText(_presentationTime));
    fields.emplace_back("presentationDuration", KRXFeedFieldText(_presentationDuration));
    fields.emplace_back("position", KRXFeedFieldText(_position));
    fields.emplace_back("defaultIndex", KRXFeedFieldText(_defaultIndex));
}

void KRXFeedVideoFloatingButtonsElement::appendChildElements(
    std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedElement::appendChildElements(children);
    // The buttons are the only nested elements; timing, position and index are plain values.
    KRXFeedAppendChildren(children, _buttons);
}

void KRXFeedVideoFloatingButtonElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _title = textOfChild(element, "title");
    // An empty title is turned into no title, so users of the element have one case to test
    // instead of two.
    if (_title && _title->empty()) _title.reset();
}

void KRXFeedVideoFloatingButtonElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedElement::appendOwnFields(fields);
    fields.emplace_back("title", KRXFeedFieldText(_title));
}

void KRXFeedVideoPlayerElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedRootElement::readXMLElement(element);
    // Only the first child is looked at. If it is not a video asset, the video stays null, even if
    // a video asset follows it.
    const auto children = element.childElements();
    if (!children.empty())
        _video = pf::dynamicCast<KRXFeedVideoAssetElement>(elementForChild(*children.front()));
}

void KRXFeedVideoPlayerElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedRootElement::appendOwnFields(fields);
    fields.emplace_back("video", KRXFeedFieldText(_video));
}

void KRXFeedVideoPlayerElement::appendChildElements(
    std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedRootElement::appendChildElements(children);
    // Makes the video reachable for code that walks the element tree from the player.
    KRXFeedAppendChildren(children, _video);
}

void KRXFeedUpNextItemElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedRootElement::readXMLElement(element);
    // Same rule as in the video player: the first child has to be the video asset, whatever its
    // tag is, and later children are ignored.
    const auto children = element.childElements();
    if (!children.empty())
        _videoAsset = pf::dynamicCast<KRXFeedVideoAssetElement>(elementForChild(*children.front()));
}

void KRXFeedUpNextItemElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedRootElement::appendOwnFields(fields);
    fields.emplace_back("videoAsset", KRXFeedFieldText(_videoAsset));
}

void KRXFeedUpNextItemElement::appendChildElements(
    std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedRootElement::appendChildElements(children);
    KRXFeedAppendChildren(children, _videoAsset);
}

// Unlike the player, this finds its parts by tag name, so their order in the page does not matter.
void KRXFeedRelatedPlaybackElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedRootElement::readXMLElement(element);
    _upNextItem = childElementAs<KRXFeedUpNextItemElement>(element, "upNextItem");
    _endTitle = textOfChild(element, "endTitle");
    _optionsMenu = childElementAs<KRXFeedMenuElement>(element, "optionsMenu");
}

void KRXFeedRelatedPlaybackElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedRootElement::appendOwnFields(fields);
    fields.emplace_back("upNextItem", KRXFeedFieldText(_upNextItem));
    fields.emplace_back("endTitle", KRXFeedFieldText(_endTitle));
    fields.emplace_back("optionsMenu", KRXFeedFieldText(_optionsMenu));
}

void KRXFeedRelatedPlaybackElement::appendChildElements(
    std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedRootElement::appendChildElements(children);
    // The item comes before the menu, in the same order as in the field list.
    KRXFeedAppendChildren(children, _upNextItem);
    KRXFeedAppendChildren(children, _optionsMenu);
}

// Both bounds are child elements and are stored as parsed, without being compared with each other.
void KRXFeedInterstitialElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _start = KRXFeedFloatValue(textOfChild(element, "start"));
    _end = KRXFeedFloatValue(textOfChild(element, "end"));
}

void KRXFeedInterstitialElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedElement::appendOwnFields(fields);
    fields.emplace_back("start", KRXFeedFieldText(_start));
    fields.emplace_back("end", KRXFeedFieldText(_end));
}

void KRXFeedInterstitialGroupElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedRootElement::readXMLElement(element);
    // The node itself is kept, as in the media asset, and needs the same cast.
    _xml = pf::Ref<KRXXMLElement>(const_cast<KRXXMLElement*>(&element));
    // A child has to pass two tests, the tag name and the built type; others are left out without
    // an error. The order of the kept ones follows the order in which the children are returned.
    for (const auto& child : element.childElementsByName("interstitial"))
        if (auto interstitial =
                pf::dynamicCast<KRXFeedInterstitialElement>(elementForChild(*child)))
            _interstitials.push_back(std::move(interstitial));
}

void KRXFeedInterstitialGroupElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedRootElement::appendOwnFields(fields);
    // The node is listed as a field only; the child list below takes feed elements, which it is
    // not.
    fields.emplace_back("xml", KRXFeedFieldText(_xml));
    fields.emplace_back("interstitials", KRXFeedFieldText(_interstitials));
}

void KRXFeedInterstitialGroupElement::appendChildElements(
    std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedRootElement::appendChildElements(children);
    KRXFeedAppendChildren(children, _interstitials);
}
