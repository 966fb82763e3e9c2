/*
 * Presents a channel's video to the player, built from a page element or from a script's
 * dictionary, and completes it with event groups fetched later. The constructors fill the asset's
 * dictionary and fields. resolveMediaURL then settles the media URL, and resolveEventGroups
 * fetches the required groups and after them the optional ones, one at a time, into a Resolution.
 * finishResolution installs that result under _fieldsLock, so a failed required group leaves the
 * chapters and breaks as they were. The accessors copy fields out under the same lock, and the
 * lock is released before observers are notified.
 */
#include "channels/pages/KRXVideoAsset.h"

#include "channels/pages/KRXFeedDocument.h"
#include "channels/pages/KRXFeedDocumentFactory.h"
#include "channels/pages/KRXFeedEventGroupElement.h"
#include "channels/pages/KRXFeedHTTPLiveStreamingVideoElement.h"
#include "channels/pages/KRXFeedInterstitialGroupElement.h"
#include "channels/pages/KRXFeedVideoAssetElement.h"
#include "channels/pages/KRXInterstitial.h"
#include "channels/pages/KRXVideoAssetUpdater.h"
#include "channels/screens/KRXFeedImages.h"
#include "channels/script/KRXFeedMerchant.h"
#include "media/model/GXChapter.h"
#include "media/model/GXChapterGroup.h"
#include "media/model/GXMediaAssetMetadataKeys.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerManagerInterface.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXParentalControlManagerInterface.h"
#include "platform/base/Format.h"
#include "platform/base/UUID.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/URL.h"
#include "platform/media/PFPlayerItemLog.h"
#include "media/images/GXURLImageProxy.h"
#include "platform/services/KRXLog.h"
#include "platform/store/QVURLRequestProperties.h"
#include "settings/parental/GXParentalControlManager.h"
#include "settings/parental/GXRatingInfoDatabase.h"
#include "merchants/KRXFeedEvaluator.h"
#include "merchants/KRXURLDocument.h"
#include "ui/core/foundation/ErrorGXAdditions.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXTextAttributes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr const char* kFeedLog = "FEED_PARSER";
// The shell's error for remote media that failed to load.
constexpr int32_t kRemoteMediaFailedToLoad = 361;

// Used for assets that bring no id of their own, so building the same one twice gives two
// different ids.
std::string newIdentifier() { return pf::UUID::random().UUIDString(); }

// Seconds to whole milliseconds, truncated; a resume point before the start is the start.
uint32_t millisecondsForSeconds(double seconds) {
    // NaN and the infinities count as no time at all. The upper bound is tested before the cast,
    // because converting a double outside the range of uint32_t is undefined. For example, 12.3456
    // seconds become 12345.6 and then 12345.
    if (!std::isfinite(seconds) || seconds <= 0) return 0;
    double ms = std::trunc(seconds * 1000.0);
    return ms >= double(std::numeric_limits<uint32_t>::max()) ? std::numeric_limits<uint32_t>::max()
                                                                : uint32_t(ms);
}

uint32_t wholeSeconds(float seconds) {
    if (!std::isfinite(seconds) || seconds <= 0) return 0;
    // As a float the maximum rounds up to 4294967296, so this comparison catches every value too
    // large to convert. Below it the fraction is dropped: 9.9 gives 9.
    return seconds >= float(std::numeric_limits<uint32_t>::max()) ? std::numeric_limits<uint32_t>::max()
                                                                   : uint32_t(seconds);
}

int32_t cachingBehaviorForName(const std::optional<std::string>& name) {
    // An empty optional equals no string, so an absent name ends at 0 just as an unknown one does.
    if (name == "ignoreQueryParameter") return 1;
    if (name == "useOnlyPath") return 2;
    return 0;
}

// Anything but an array counts as an empty list, and items that are not strings are dropped, so
// one malformed entry does not cost the others.
std::vector<std::string> stringsOf(const pf::Value& list) {
    std::vector<std::string> strings;
    if (!list.isArray()) return strings;
    for (const pf::Value& item : list.arrayValue())
        if (item.isString()) strings.push_back(item.stringValue());
    return strings;
}

// The error's domain is the merchant's identifier, or empty without one, and its code is 0. For
// the groups fetched here only its presence matters, since resolveEventGroups gives its own caller
// a different error.
pf::Ref<pf::Error> merchantError(const pf::Ref<GXMerchant>& merchant) {
    std::optional<std::string> domain = merchant ? merchant->identifier() : std::nullopt;
    return pf::Error::errorWithDomainCodeUserInfo(domain.value_or(""), 0, pf::Value());
}

}  // namespace

// The groups and breaks one resolution has fetched; they become the asset's when it succeeds.
struct KRXVideoAsset::Resolution {
    // Kept in the order of fetching, which becomes the index order of chapterGroupAtIndex.
    std::vector<pf::Ref<GXChapterGroup>> chapterGroups;
    // Null when no fetched document held breaks; when several did, the last one stays.
    pf::Ref<KRXInterstitialGroup> interstitials;
    // An empty value here, or in the flag below, means that no group spoke of it, and
    // finishResolution then keeps what the asset had.
    std::optional<pf::Date> eventStart;
    std::optional<bool> startFromStartDate;
};

// Accepts a null element: the asset then has a random id, the type of a plain clip and no media
// URL. The order matters, as the merchant must be known before the media URL is set, and
// setDictionary must install the basic entries before the URL and the playback metadata are added
// to them.
KRXVideoAsset::KRXVideoAsset(const pf::Ref<KRXFeedVideoAssetElement>& element) : _feedElement(element) {
    if (element) {
        _feedDocument = element->ownerDocument();
        _merchant = element->merchant();
    }
    pf::Value info = pf::Value::dictionary();
    info.setObjectForKey(element && element->identifier() ? *element->identifier() : newIdentifier(), "id");
    info.setObjectForKey(millisecondsForSeconds(element ? element->bookmarkTimeSec() : 0), "bookmarkTimeInMS");
    if (element) {
        info.setObjectForKey(wholeSeconds(element->upNextPresentationTimeSec()), "upNextPresentationTimeInSec");
        info.setObjectForKey(wholeSeconds(element->upNextPresentationDurationSec()),
                             "upNextPresentationDurationInSec");
    }
    auto live = pf::dynamicCast<KRXFeedHTTPLiveStreamingVideoElement>(element);
    // An element that is not a live-streaming one is a clip. A live-streaming one is live video
    // only when its duration is indefinite; with a known end it is streaming video, which
    // isScrubbable lets the viewer move through.
    pf::Ref<GXMediaType> type = !live                      ? GXMediaType::videoClip()
                                : live->indefiniteDuration() ? GXMediaType::liveVideo()
                                                             : GXMediaType::streamingVideo();
    info.setObjectForKey(type, "mediatype");
    info.setObjectForKey(true, "hasVideoContent");
    if (_merchant) info.setObjectForKey(pf::Ref<pf::Object>(_merchant), "merchant");
    if (element && element->secondScreenURL()) info.setObjectForKey(*element->secondScreenURL(), "secondScreenURL");
    if (element && element->subtitleStylesURL())
        info.setObjectForKey(*element->subtitleStylesURL(), "subtitleStylesURL");
    if (live) {
        // The element reads 0 when the page gives no net bookmark; that must not move the
        // page's own bookmark to the start.
        if (live->bookmarkNetTimeSec() > 0) _bookmarkNetTime = live->bookmarkNetTimeSec();
        // These are the page's own values. An event group fetched later may override them in
        // finishResolution.
        _eventStart = live->startDate();
        _startFromStartDate = live->beginPlaybackAtStartDate();
        if (live->trickPlayConfig()) info.setObjectForKey(pf::Ref<pf::Object>(live->trickPlayConfig()), "trickPlayConfig");
    }
    info.setObjectForKey(cachingBehaviorForName(element ? element->cachingIdentifierBehavior() : std::nullopt),
                         "cachingIdentifierBehavior");
    if (element) {
        if (const std::optional<std::string>& system = element->ratingSystem(); system && !system->empty()) {
            info.setObjectForKey(*system, "rating_system_name");
            auto* parental = dynamic_cast<GXParentalControlManager*>(GXParentalControlManagerInterface::shared());
            // The numeric id comes from the rating database, which is reached only when the shared
            // manager is a GXParentalControlManager. Otherwise the name alone is stored.
            if (GXRatingInfoDatabase* database = parental ? parental->ratingDatabase() : nullptr)
                info.setObjectForKey(database->ratingSystemIDForRatingSystemLabel(*system), "rating_system");
        }
        if (element->ratingRank()) info.setObjectForKey(*element->ratingRank(), "rating_rank");
    }
    setDictionary(info);
    if (element) setMediaURLForURL(element->url());

    if (element) {
        // Starts from the metadata the asset already answers, so that entries present there are
        // kept when the whole set is written back below.
        pf::Value metadata = playbackMetadata();
        if (!metadata.isDictionary()) metadata = pf::Value::dictionary();
        metadata.setObjectForKey(element->optimizeDownloadForHighLatency(),
                                 GXMediaAssetMetadataOptimizeDownloadForHighLatency);
        const std::pair<const std::optional<std::string>&, const char*> identifiers[] = {
            {element->externalAssetID(), GXMediaAssetExternalAssetID},
            {element->channelID(), KRXAssetChannelID},
            {element->externalServiceID(), KRXAssetExternalServiceID},
        };
        // An empty text is left out just as an absent one is, so a reader of the metadata does not
        // meet blank identifiers.
        for (const auto& [text, key] : identifiers)
            if (text && !text->empty()) metadata.setObjectForKey(*text, key);
        if (live && live->indefiniteDuration()) metadata.setObjectForKey(true, KRXAssetIndefiniteDuration);
        setObjectForKey(metadata, "playbackMetadata");
    }
}

// Builds the asset from a script's dictionary, which is kept in _data because title, description,
// artwork, rating and event groups are read from it on demand. There is no element in this case,
// and the getters rely on that to choose their source.
KRXVideoAsset::KRXVideoAsset(const pf::Value& dictionary)
    : _data(dictionary), _merchant(GXMerchant::merchantForObject(dictionary)) {
    const pf::Value& m = dictionary["media-asset"];
    pf::Value info = pf::Value::dictionary();
    const pf::Value& assetID = m["asset-id"];
    info.setObjectForKey(assetID.isString() ? assetID.stringValue() : newIdentifier(), "id");
    // Booleans also pass isNumber, as the flags read below show, so they are excluded here; a true
    // must not become a number of seconds.
    if (const pf::Value& bookmark = m["bookmark-time"]; bookmark.isNumber() && !bookmark.isBool())
        info.setObjectForKey(millisecondsForSeconds(bookmark.doubleValue()), "bookmarkTimeInMS");
    // A net bookmark of 0 is kept when the dictionary gives one, whereas the element constructor
    // takes 0 to mean that there is none.
    if (const pf::Value& net = m["bookmark-net-time"]; net.isNumber() && !net.isBool())
        _bookmarkNetTime = net.doubleValue();
    if (const pf::Value& start = m["event-start"]; start.isDate()) _eventStart = start.dateValue();
    _startFromStartDate = m["start-from-start-date"].isNumber() && m["start-from-start-date"].boolValue();

    const pf::Value& typeName = m["type"];
    const std::string type = typeName.isString() ? typeName.stringValue() : "";
    pf::Ref<GXMediaType> mediaType;
    // "http-live-streaming" is split by "is-indefinite-duration". "http-file", or any other type
    // with neither an "archive" nor a "live" key, is a clip. The rest go by "archive" alone:
    // archive true gives streaming video, while a dictionary with just "live" gives live video,
    // whatever the value of "live", because only its presence is tested.
    if (type == "http-live-streaming") {
        const pf::Value& indefinite = m["is-indefinite-duration"];
        mediaType = indefinite.isNumber() && indefinite.boolValue() ? GXMediaType::liveVideo()
                                                                    : GXMediaType::streamingVideo();
    } else if (type == "http-file" || (!m.containsKey("archive") && !m.containsKey("live"))) {
        mediaType = GXMediaType::videoClip();
    } else {
        const pf::Value& archive = m["archive"];
        mediaType = archive.isNumber() && archive.boolValue() ? GXMediaType::streamingVideo()
                                                              : GXMediaType::liveVideo();
    }
    info.setObjectForKey(mediaType, "mediatype");
    info.setObjectForKey(true, "hasVideoContent");
    if (_merchant) info.setObjectForKey(pf::Ref<pf::Object>(_merchant), "merchant");
    if (const pf::Value& url = m["trickplay-config-url"]; url.isString()) info.setObjectForKey(url, "trickPlayURL");
    // Taken whatever its type, so it may be a ready dictionary or an object such as a page
    // element.
    if (const pf::Value& config = m["trickplay-config"]; !config.isNull()) info.setObjectForKey(config, "trickPlayConfig");
    setDictionary(info);
    // Comes after setDictionary, since it adds its entry to the dictionary installed there.
    if (const pf::Value& url = m["media-url"]; url.isString()) setMediaURLForURL(url.stringValue());
}

KRXVideoAsset::~KRXVideoAsset() {
    // No refresh may reach an asset that is gone.
    if (_updater) _updater->invalidate();
}

// A missing URL changes nothing. Otherwise "mediaURL" is stored in one of three ways: as given for
// a channel merchant on the main thread, as given when there is no merchant, and from the
// merchant's generated request in the remaining cases. Only the first way leaves work for
// resolveMediaURL, which it marks by setting _undecoratedMediaURL.
void KRXVideoAsset::setMediaURLForURL(const std::optional<std::string>& url) {
    if (!url) return;
    auto channel = pf::dynamicCast<KRXMerchant>(_merchant);
    if (channel && pf::Thread::isMainThread()) {
        // The channel's script may decorate requests, and the main thread may not wait for it:
        // the page's URL stands until resolution puts the decorated one in its place.
        _undecoratedMediaURL = url;
        setObjectForKey(*url, "mediaURL");
        return;
    }
    if (!_merchant) {
        setObjectForKey(*url, "mediaURL");
        return;
    }
    pf::URLRequest request = _merchant->generateRequestForURLHeadersMethodBodyTimeout(*url, pf::Value(), std::nullopt);
    // The merchant may change the address while building the request. If the request comes back
    // without a URL, the page's own is used.
    setObjectForKey(request.url() ? request.url().absoluteString() : *url, "mediaURL");
}

pf::Ref<KRXFeedVideoAssetElement> KRXVideoAsset::feedElement() const {
    // The caller gets its own reference, taken under the lock, so the element stays alive for it
    // even if setFeedElement replaces the field meanwhile.
    std::lock_guard lock(_fieldsLock);
    return _feedElement;
}

void KRXVideoAsset::setFeedElement(pf::Ref<KRXFeedVideoAssetElement> element) {
    std::lock_guard lock(_fieldsLock);
    _feedElement = std::move(element);
}

pf::Ref<GXMerchant> KRXVideoAsset::channelMerchant() const {
    std::lock_guard lock(_fieldsLock);
    return _merchant;
}

// The merchant is held twice, in the field and under "merchant" in the dictionary, and both must
// change together. The lock covers the field alone and is released before the dictionary is
// touched.
void KRXVideoAsset::setMerchant(pf::Ref<GXMerchant> merchant) {
    {
        std::lock_guard lock(_fieldsLock);
        _merchant = merchant;
    }
    if (merchant) {
        setObjectForKey(pf::Ref<pf::Object>(merchant), "merchant");
        return;
    }
    // Storing null under the key would not be the same as having no merchant entry, so the key is
    // removed from the dictionary and the result is installed again.
    pf::Value info = dictionary();
    info.removeObjectForKey("merchant");
    setDictionary(info);
}

std::optional<pf::Date> KRXVideoAsset::eventStart() const {
    std::lock_guard lock(_fieldsLock);
    return _eventStart;
}

void KRXVideoAsset::setEventStart(std::optional<pf::Date> date) {
    std::lock_guard lock(_fieldsLock);
    _eventStart = date;
}

bool KRXVideoAsset::startFromStartDate() const {
    std::lock_guard lock(_fieldsLock);
    return _startFromStartDate;
}

void KRXVideoAsset::setStartFromStartDate(bool fromStart) {
    std::lock_guard lock(_fieldsLock);
    _startFromStartDate = fromStart;
}

// Seconds on the net timeline, which the interstitial group maps to gross time. The value is only
// turned into the bookmark the player reads when finishResolution runs, so setting it afterwards
// has no effect until the next resolution.
std::optional<double> KRXVideoAsset::bookmarkNetTime() const {
    std::lock_guard lock(_fieldsLock);
    return _bookmarkNetTime;
}

void KRXVideoAsset::setBookmarkNetTime(std::optional<double> seconds) {
    std::lock_guard lock(_fieldsLock);
    _bookmarkNetTime = seconds;
}

pf::Ref<KRXInterstitialGroup> KRXVideoAsset::interstitialGroup() const {
    std::lock_guard lock(_fieldsLock);
    return _interstitials;
}

// An empty optional means that no choice is stored, which differs from false. The setter takes a
// plain bool and so cannot bring the empty state back.
std::optional<bool> KRXVideoAsset::shouldShowTrackPopup() const {
    std::lock_guard lock(_fieldsLock);
    return _shouldShowTrackPopup;
}

void KRXVideoAsset::setShouldShowTrackPopup(bool show) {
    std::lock_guard lock(_fieldsLock);
    _shouldShowTrackPopup = show;
}

pf::Ref<KRXVideoAssetUpdater> KRXVideoAsset::updater() const {
    std::lock_guard lock(_fieldsLock);
    return _updater;
}

// The element constructor does not fill _data, which is why the getters below turn to this only
// when there is no element.
pf::Value KRXVideoAsset::mediaAssetEntry(const char* key) const { return _data["media-asset"][key]; }

// Null unless the active player is playing this very asset. The comparison is by object identity
// and not by id, so another asset for the same video does not take on the chapter's title or
// picture.
pf::Ref<GXChapter> KRXVideoAsset::_currentlyPlayingChapter() const {
    GXMediaPlayerManagerInterface* manager = GXMediaPlayerManagerInterface::shared();
    pf::Ref<GXMediaPlayer> player = manager ? manager->activePlayer() : nullptr;
    if (!player) return nullptr;
    pf::IRef<GXMediaAsset> media = player->media();
    if (media.object().get() != static_cast<const pf::Object*>(this)) return nullptr;
    return player->chapterAtIndex(player->currentChapterIndex());
}

std::optional<std::string> KRXVideoAsset::title() const {
    // While the asset plays, its title follows the current chapter. A chapter without a name falls
    // through to the asset's own title. Once there is an element its answer is final, even when it
    // is empty.
    if (pf::Ref<GXChapter> chapter = _currentlyPlayingChapter(); chapter && chapter->name()) return chapter->name();
    if (auto element = feedElement()) return element->title();
    const pf::Value& text = mediaAssetEntry("title");
    return text.isString() ? std::optional(text.stringValue()) : std::nullopt;
}

std::optional<std::string> KRXVideoAsset::mediaDescription() const {
    // Each text falls back separately: a chapter with a name but no description shows its own
    // title above the description of the whole video.
    if (pf::Ref<GXChapter> chapter = _currentlyPlayingChapter(); chapter && chapter->chapterDescription())
        return chapter->chapterDescription();
    if (auto element = feedElement()) return element->synopsis();
    const pf::Value& text = mediaAssetEntry("description");
    return text.isString() ? std::optional(text.stringValue()) : std::nullopt;
}

pf::Value KRXVideoAsset::floatingButtonSets() const {
    pf::Ref<KRXFeedVideoAssetElement> element = feedElement();
    // Without an element the answer is the null value; with one it is an array, empty when the
    // page defines no sets.
    if (!element) return {};
    pf::Value sets = pf::Value::array();
    for (const auto& set : element->floatingButtonSets()) sets.append(pf::Value(set));
    return sets;
}

pf::IRef<GXImageProxy> KRXVideoAsset::imageProxy() const {
    if (pf::Ref<GXChapter> chapter = _currentlyPlayingChapter())
        if (pf::IRef<GXImageProxy> proxy = chapter->imageProxy()) return proxy;
    if (auto element = feedElement()) {
        // An element with no image, or with an image that has no URL, ends in null. The
        // "artwork-url" entry below serves only assets without an element.
        std::optional<std::string> url = element->image() ? element->image()->url() : std::nullopt;
        return url ? pf::IRef<GXImageProxy>(imageProxyForImageSpec(*url)) : nullptr;
    }
    const pf::Value& artwork = mediaAssetEntry("artwork-url");
    return artwork.isNull() ? nullptr : pf::IRef<GXImageProxy>(imageProxyForImageSpec(artwork));
}

pf::Value KRXVideoAsset::rating() const {
    if (auto element = feedElement()) return element->rating() ? pf::Value(*element->rating()) : pf::Value();
    return mediaAssetEntry("rating");
}

pf::Value KRXVideoAsset::infoOverlayDescriptionAttributes() const {
    pf::Ref<PFColor> grey = GXCreateColorRGBA(0.73f, 0.73f, 0.73f, 1.0f);
    return GXTextAttributesForFontStyle(19, 0, grey.get(), 0, 1);
}

// Every kind of live video refuses scrubbing, derived types included, because the test is
// isKindOfMediaType. An asset without a media type counts as scrubbable.
bool KRXVideoAsset::isScrubbable() const {
    pf::Ref<GXMediaType> type = mediaType();
    return !(type && type->isKindOfMediaType(GXMediaType::liveVideo().get()));
}

std::optional<pf::Date> KRXVideoAsset::startDate() const {
    // A live video reports its start only when playback is to begin there. With an event start of
    // 20:00 and the flag off, a live video answers nothing, while streaming video with the same
    // values answers 20:00.
    if (mediaType() == GXMediaType::liveVideo() && !startFromStartDate()) return std::nullopt;
    return eventStart();
}

int32_t KRXVideoAsset::chapterGroupCount() const {
    std::lock_guard lock(_fieldsLock);
    return int32_t(_chapterGroups.size());
}

bool KRXVideoAsset::hasChapterGroupAtIndex(int32_t index) const { return chapterGroupAtIndex(index) != nullptr; }

pf::Ref<GXChapterGroup> KRXVideoAsset::chapterGroupAtIndex(int32_t index) const {
    std::lock_guard lock(_fieldsLock);
    // The sign is tested before the cast, since -1 as a size_t would be a huge index. Null for an
    // index out of range is also what hasChapterGroupAtIndex relies on.
    if (index < 0 || size_t(index) >= _chapterGroups.size()) return nullptr;
    return _chapterGroups[size_t(index)];
}

std::vector<pf::Ref<GXChapterGroup>> KRXVideoAsset::chapterGroups() const {
    std::lock_guard lock(_fieldsLock);
    // Returns a copy of the list, so the caller can walk it without the lock while groups are
    // being replaced. The groups themselves are shared.
    return _chapterGroups;
}

void KRXVideoAsset::addOrReplaceChapterGroup(const pf::Ref<GXChapterGroup>& group) {
    if (!group) return;
    _KRXLog(4, kFeedLog, "Replacing chapter group with updated set: %@", group->groupName().value_or(""));
    {
        std::lock_guard lock(_fieldsLock);
        // Groups are matched by name, and two groups without a name match as well, because empty
        // optionals compare equal. A replaced group keeps its position, so the indexes of the
        // others do not move.
        auto same = std::find_if(_chapterGroups.begin(), _chapterGroups.end(),
                                 [&](const pf::Ref<GXChapterGroup>& old) { return old->groupName() == group->groupName(); });
        if (same != _chapterGroups.end())
            *same = group;
        else
            _chapterGroups.push_back(group);
    }
    // The notification is posted after the lock is released, because observers may read the groups
    // through accessors that take it. The extra reference keeps the asset alive while they run.
    pf::Ref<KRXVideoAsset> protectedThis(this);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(EventMediaAssetChapterGroupsChanged, this);
}

// Empty as long as no resolution has brought an interstitial group, and so is the list of
// collapsed ranges below.
std::vector<double> KRXVideoAsset::interstitials() const {
    std::vector<double> starts;
    if (pf::Ref<KRXInterstitialGroup> group = interstitialGroup())
        for (const auto& interstitial : group->interstitials()) starts.push_back(interstitial->startTime());
    return starts;
}

std::vector<KRXInterstitialRange> KRXVideoAsset::collapsedInterstitials() const {
    std::vector<KRXInterstitialRange> ranges;
    if (pf::Ref<KRXInterstitialGroup> group = interstitialGroup())
        for (const auto& interstitial : group->collapsedInterstitials())
            ranges.push_back({interstitial->startTime(), interstitial->endTime()});
    return ranges;
}

double KRXVideoAsset::grossTimeForNetTime(double netTime) const {
    pf::Ref<KRXInterstitialGroup> group = interstitialGroup();
    // Without breaks the two timelines are the same, so 90 seconds net are 90 seconds gross.
    // netTimeForGrossTime treats the opposite direction alike.
    return group ? group->grossTimeForNetTime(netTime) : netTime;
}

double KRXVideoAsset::netTimeForGrossTime(double grossTime) const {
    pf::Ref<KRXInterstitialGroup> group = interstitialGroup();
    return group ? group->netTimeForGrossTime(grossTime) : grossTime;
}

pf::Value KRXVideoAsset::netTimeChapters() const {
    pf::Ref<KRXInterstitialGroup> group = interstitialGroup();
    return group ? group->netTimeChapters() : pf::Value();
}

void KRXVideoAsset::setNetTimeChapters(pf::Value chapters) {
    // The chapters are stored in the interstitial group, so without one the call has no effect and
    // netTimeChapters answers null. A resolution that installs a new group also replaces the one
    // that held them.
    if (pf::Ref<KRXInterstitialGroup> group = interstitialGroup()) group->setNetTimeChapters(std::move(chapters));
}

// The first list holds the required groups and the second the optional ones. An element that is
// not a live-streaming one has neither, and the script's entries are not consulted for it.
std::pair<std::vector<std::string>, std::vector<std::string>> KRXVideoAsset::eventGroupURLs() const {
    if (auto element = feedElement()) {
        auto live = pf::dynamicCast<KRXFeedHTTPLiveStreamingVideoElement>(element);
        if (!live) return {};
        return {live->requiredEventGroups(), live->eventGroups()};
    }
    return {stringsOf(mediaAssetEntry("required-event-groups")), stringsOf(mediaAssetEntry("event-groups"))};
}

// Runs in two stages, first the media URL and then the event groups. The completion gets null on
// success, or an error when a required group could not be had. The asset is kept alive by the
// blocks until then.
void KRXVideoAsset::resolveMediaURL(Completion completion) {
    pf::Ref<KRXVideoAsset> protectedThis(this);
    std::optional<std::string> page = _undecoratedMediaURL;
    auto channel = pf::dynamicCast<KRXMerchant>(channelMerchant());
    if (!page || !channel) {
        // Nothing is left to decorate, but the next stage still goes through the main queue, so a
        // caller on the main thread is not called back from within its own call.
        pf::DispatchQueue::main()->async([protectedThis, completion] { protectedThis->resolveEventGroups(completion); });
        return;
    }
    // Starts from the page's URL and not from the present "mediaURL", so resolving a second time
    // does not decorate an address that is already decorated.
    channel->generateRequestForURLHeadersMethodBodyCompletion(
        *page, pf::Value(), std::nullopt, std::nullopt, [protectedThis, page, completion](pf::URLRequest request) {
            protectedThis->setObjectForKey(request.url() ? request.url().absoluteString() : *page, "mediaURL");
            protectedThis->resolveEventGroups(completion);
        });
}

// Take required groups A and B and an optional group C. If B fails, C is not fetched,
// finishResolution does not run and the caller gets an error. If C fails, that is only logged, and
// A and B are installed.
void KRXVideoAsset::resolveEventGroups(Completion completion) {
    auto [required, optional] = eventGroupURLs();
    // Shared between the blocks of both phases, which run after this method has returned and add
    // to the same result.
    auto resolution = std::make_shared<Resolution>();
    pf::Ref<KRXVideoAsset> protectedThis(this);
    std::deque<std::string> optionalURLs(optional.begin(), optional.end());
    _fetchEventGroupsIgnoreErrorsCompletionHandler(
        resolution, std::deque<std::string>(required.begin(), required.end()), false,
        [protectedThis, resolution, optionalURLs, completion](pf::Ref<pf::Error> error) {
            if (error) {
                // Whatever went wrong with a required group, the caller sees this one error; the
                // cause goes to the log.
                completion(errorWithGXError(kRemoteMediaFailedToLoad));
                return;
            }
            protectedThis->_fetchEventGroupsIgnoreErrorsCompletionHandler(
                resolution, optionalURLs, true, [protectedThis, resolution, completion](pf::Ref<pf::Error>) {
                    protectedThis->finishResolution(*resolution);
                    completion(nullptr);
                });
        });
}

// Takes the first address, fetches it and calls itself with the rest, so the documents are handled
// strictly in list order. That order decides the order of the chapter groups and which start date
// wins, as later ones overwrite earlier ones.
void KRXVideoAsset::_fetchEventGroupsIgnoreErrorsCompletionHandler(std::shared_ptr<Resolution> resolution,
                                                                   std::deque<std::string> urls, bool ignoreErrors,
                                                                   FetchCompletion completion) {
    if (urls.empty()) {
        // An empty list is a success. It is reported through the main queue, like the failures
        // below, so the completion does not run inside this call.
        pf::DispatchQueue::main()->async([completion] { completion(nullptr); });
        return;
    }
    const std::string url = urls.front();
    pf::URL address = pf::URL::URLWithString(url);
    // Stays null for an address that cannot be parsed, which is then handled as a failed fetch.
    pf::Ref<KRXURLDocument> document;
    if (address) {
        document = KRXURLDocument::documentWithRequestPropertiesForMerchant(
            pf::make<QVMutableURLRequestProperties>(address), channelMerchant());
    }
    pf::Ref<KRXVideoAsset> protectedThis(this);
    // The block owns its copy of the list and removes the address just handled from it, which is
    // why it has to be mutable.
    auto next = [protectedThis, resolution, urls, ignoreErrors, completion]() mutable {
        urls.pop_front();
        protectedThis->_fetchEventGroupsIgnoreErrorsCompletionHandler(resolution, std::move(urls), ignoreErrors,
                                                                      std::move(completion));
    };
    if (!document) {
        _KRXLog(3, kFeedLog, "Error fetching event group: %@", PFLoggableURLString(url));
        if (!ignoreErrors) {
            pf::DispatchQueue::main()->async([completion] { completion(errorWithGXError(kRemoteMediaFailedToLoad)); });
            return;
        }
        pf::DispatchQueue::main()->async(std::move(next));
        return;
    }
    document->setBehaviors({});
    // With the answers arriving on the main thread, where the other branches queue their work too,
    // the Resolution is filled from one thread and needs no lock.
    document->setShouldCompleteOnMainThread(true);
    _KRXLog(4, kFeedLog, "Fetching event group at URL: %@", PFLoggableURLString(url));
    document->loadWithReponseBlock([protectedThis, document, resolution, ignoreErrors, completion, next]() mutable {
        pf::Ref<pf::Error> error = document->error();
        const int32_t status = document->statusCode();
        // An error page is not the group it stands in for.
        if (!error && status != 0 && status / 100 != 2)
            error = pf::Error::withDescription(KRXURLDocumentErrorDomain, status, pf::format("HTTP status %d", status));
        // A document that loaded well can still be the wrong kind. Such errors are logged where
        // they arise, so the branch below logs only transfer and status errors.
        if (!error) error = protectedThis->_processLoadedEventGroupDocument(*document, *resolution);
        else
            _KRXLog(3, kFeedLog, "Error fetching event group: %@", PFLoggableErrorString(error.get()));
        if (error && !ignoreErrors) {
            pf::DispatchQueue::main()->async([completion, error] { completion(error); });
            return;
        }
        // Reached after a success and also after an ignored error, in which case the group is
        // simply missing from the result.
        next();
    });
}

// Files one loaded document into the resolution, either as a property list or, when it is none, as
// a channel page. Null means that the fetch may go on. The asset itself is not changed here.
pf::Ref<pf::Error> KRXVideoAsset::_processLoadedEventGroupDocument(const KRXURLDocument& document,
                                                                  Resolution& resolution) {
    pf::Ref<GXMerchant> merchant = channelMerchant();
    const std::string url = document.URLRequest().url().absoluteString();
    pf::Value plist = document.propertyList();
    if (!plist.isNull()) {
        // Null when the merchant is not a read-write feed resource; the list is then evaluated
        // without one.
        auto* resource = dynamic_cast<KRXReadWriteFeedResource*>(merchant.get());
        pf::Value evaluated = KRXFeedEvaluator::evaluatePlistWithFeedResource(plist, resource);
        // A list that does not evaluate to a dictionary adds nothing yet counts as a success, so
        // even a required group passes with it. A page with an unexpected root, further down, is
        // an error.
        if (!evaluated.isDictionary()) return nullptr;
        const pf::Value& type = evaluated["type"];
        if (type.isString() && type.stringValue() == "interstitial") {
            resolution.interstitials = pf::make<KRXInterstitialGroup>(evaluated);
            return nullptr;
        }
        auto group = pf::make<GXChapterGroup>(evaluated);
        // The group keeps the address it was loaded from, since its own content does not carry it
        // and a refresh has to ask there again.
        group->setRefreshURL(url);
        _KRXLog(4, kFeedLog, "Adding chapter group named: %@", group->groupName().value_or(""));
        resolution.chapterGroups.push_back(group);
        // In this form the start date and the flag are taken independently of each other, so a
        // group may give just one of them.
        if (const pf::Value& start = evaluated["event-start"]; start.isDate()) resolution.eventStart = start.dateValue();
        if (const pf::Value& fromStart = evaluated["start-from-start-date"]; fromStart.isNumber())
            resolution.startFromStartDate = fromStart.boolValue();
        return nullptr;
    }

    // The string view below only points into these bytes, so they are held in a local until the
    // parser is done.
    const pf::Bytes content = document.content();
    pf::Ref<pf::Error> parseError;
    pf::Ref<KRXFeedDocument> page = KRXFeedDocumentFactory::feedDocumentWithXMLDataMerchantSourceURLError(
        std::string_view(reinterpret_cast<const char*>(content.data()), content.size()), merchant,
        document.URLRequest().url(), &parseError);
    if (!page) {
        _KRXLog(3, kFeedLog, "Error deserializing event group: %@", parseError ? parseError->description() : "");
        return merchantError(merchant);
    }
    pf::Ref<KRXFeedRootElement> root = page->rootElement();
    if (auto interstitials = pf::dynamicCast<KRXFeedInterstitialGroupElement>(root)) {
        resolution.interstitials = pf::make<KRXInterstitialGroup>(interstitials);
        return nullptr;
    }
    if (auto events = pf::dynamicCast<KRXFeedEventGroupElement>(root)) {
        auto group = pf::make<GXChapterGroup>(pf::IRef<KRXFeedEventGroupElementInterface>(events));
        group->setRefreshURL(url);
        _KRXLog(4, kFeedLog, "Adding chapter group named: %@", group->groupName().value_or(""));
        resolution.chapterGroups.push_back(group);
        // In the page form the flag counts only together with a start date. Without a date, both
        // values from earlier groups or from the asset stay in force.
        if (events->startDate()) {
            resolution.eventStart = events->startDate();
            resolution.startFromStartDate = events->beginPlaybackAtStartDate();
        }
        return nullptr;
    }
    _KRXLog(3, kFeedLog, "Response from %@ not an event group or interstitial.", PFLoggableURLString(url));
    return merchantError(merchant);
}

// Installs the fetched result in a fixed order: the fields under the lock, then the notification,
// then the updater and last the bookmark. By the time observers are told, the accessors already
// answer the new groups.
void KRXVideoAsset::finishResolution(const Resolution& resolution) {
    bool refreshes = false;
    pf::Ref<KRXInterstitialGroup> interstitials;
    std::optional<double> bookmarkNetTime;
    pf::Ref<KRXVideoAssetUpdater> oldUpdater;
    {
        std::lock_guard lock(_fieldsLock);
        // A new list, so that resolving again never doubles the groups.
        _chapterGroups = resolution.chapterGroups;
        // The chapter groups are replaced even by an empty list, but the breaks, the start date
        // and the flag change only when the resolution brought a value. A page's own start date
        // thus survives groups that give none.
        if (resolution.interstitials) _interstitials = resolution.interstitials;
        if (resolution.eventStart) _eventStart = resolution.eventStart;
        if (resolution.startFromStartDate) _startFromStartDate = *resolution.startFromStartDate;
        // A single group with a refresh interval other than 0 is enough to need an updater.
        for (const auto& group : _chapterGroups) refreshes = refreshes || group->refreshIntervalInSeconds() != 0;
        // These copies are used after the lock is released, when the code calls out to other
        // objects that may come back to the accessors.
        interstitials = _interstitials;
        bookmarkNetTime = _bookmarkNetTime;
        oldUpdater = _updater;
    }
    pf::Ref<KRXVideoAsset> protectedThis(this);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(EventMediaAssetChapterGroupsChanged, this);
    if (refreshes) {
        // The old updater's timers would refresh the same groups a second time.
        if (oldUpdater) oldUpdater->invalidate();
        // Created before the lock is taken, so its constructor is free to use the asset's
        // accessors; only the assignment is guarded.
        auto updater = pf::make<KRXVideoAssetUpdater>(protectedThis);
        std::lock_guard lock(_fieldsLock);
        _updater = updater;
    }
    // The conversion has to wait for the breaks, so it comes at the end and overwrites the
    // bookmark set by the constructor. If the group maps 600 net seconds to 630 gross seconds,
    // 630000 is stored. Without breaks or without a net bookmark, the constructor's value stands.
    if (interstitials && bookmarkNetTime)
        setObjectForKey(millisecondsForSeconds(interstitials->grossTimeForNetTime(*bookmarkNetTime)), "bookmarkTimeInMS");
}
