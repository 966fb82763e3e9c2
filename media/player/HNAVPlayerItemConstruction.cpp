// The engine core's player items: the URL asset an item reads (shared with an item already made
// for the same media where that is safe), the asset's creation options, the item's set-up, its
// subtitle styles and its loudness.
#include "media/player/HNAVPlayer.h"

#include "media/engine/KRXVideoCacheManager.h"
#include "media/model/GXKRXMediaItem.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaAssetMetadataKeys.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXMediaUtilities.h"
#include "media/model/GXStreamingMediaAsset.h"
#include "media/player/GXFailedURLHandling.h"
#include "media/player/HNAVPlaylist.h"
#include "media/player/HNSubtitleStylesLoader.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/HTTPCookie.h"
#include "platform/foundation/HTTPCookieStorage.h"
#include "platform/foundation/URL.h"
#include "platform/media/PFAsset.h"
#include "platform/media/PFAssetTrack.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFPlayerLayer.h"
#include "platform/media/PFQueuePlayer.h"
#include "platform/media/PFQueuePlayer.h"
#include "platform/media/PFURLAsset.h"
#include "platform/services/HTTPCookieStorageDownloadKey.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "ui/core/foundation/GXStateMachine.h"
#include "ui/core/foundation/KRXSettingsFacadeInterface.h"

#include <cmath>
#include <cstring>

namespace {

// The platform's names for the parts of the TLS option and of an item's gapless information.
constexpr const char* kTLSPSKIdentityKey = "PSKIdentity";
constexpr const char* kTLSPSKKey = "PSK";
constexpr const char* kTLSEnabledCipherSuitesKey = "EnabledCipherSuites";
// The suite is a pre-shared-key one, so the TLS handshake rests on the identity and key placed
// beside it in the options rather than on a certificate.
constexpr uint16_t kTLSPSKWithAES128CBCSHA256 = 0x00AE;

constexpr const char* kLoudnessMediaKindKey = "mediaKind";
constexpr const char* kLoudnessSoundCheckInfoKey = "soundCheckInfo";
constexpr const char* kLoudnessAdjustmentKey = "precalculatedSoundCheckAdjustment";
constexpr const char* kAudioAdvertisementKind = "audioAdvertisement";
constexpr const char* kVideoAdvertisementKind = "videoAdvertisement";

constexpr int kLikelyToKeepUpTriggerLive = 1;

// The item-set-up names of the gapless entries, beside the metadata keys they come from.
constexpr std::pair<const char*, const char*> kGaplessKeys[] = {
    {GXMediaAssetMetadataGaplessHeuristicInfo, "GaplessHeuristicInfo"},
    {GXMediaAssetMetadataGaplessEncodingDelay, "GaplessEncodingDelay"},
    {GXMediaAssetMetadataGaplessEncodingDrain, "GaplessEncodingDrain"},
    {GXMediaAssetMetadataGaplessDuration, "GaplessDuration"},
    {GXMediaAssetMetadataGaplessLastPacketsResync, "GaplessLastPacketsResync"},
};

// The debug overrides of the media and styles URLs count only in an internal build.
std::optional<std::string> debugOverride(const char* key) {
    // A missing settings object counts as an ordinary build, so callers get no override and fall
    // back to the asset's own address. The preference is read on each call, so a changed value
    // applies to the next item built.
    KRXSettingsFacadeInterface* settings = KRXSettingsFacadeInterface::shared();
    if (!settings || !settings->runningAnInternalBuild()) return std::nullopt;
    pf::Ref<KRXPreferences> preferences = sharedDorvanePreferences();
    return preferences ? preferences->stringForKey(key) : std::nullopt;
}

// Scheme, port, query and fragment are left out of the comparison: two addresses that differ only
// in ?t=1 and ?t=2 match.
bool sameHostAndPath(const pf::URL& a, const pf::URL& b) { return a.host() == b.host() && a.path() == b.path(); }

// Two items may share one platform asset (and so one download) when they are for the same
// media: a store asset by host and path (its query carries per-request tokens), a resolved song
// of the music store never, anything else by its exact URL.
bool canShareAsset(const GXMediaAsset& asset, const pf::URL& candidate, const pf::URL& url) {
    // This test comes first, so a store asset is settled by host and path alone and never reaches
    // the song rule or the exact comparison below.
    if (GXMediaUtilities::isLumoraAsset(asset)) return sameHostAndPath(candidate, url);
    bool resolvedSong = GXMediaUtilities::isFennickMediaAsset(asset) || GXMediaUtilities::isGlenvar2AudioAsset(asset);
    // An asset without a media type cannot be recognised as a song, so it falls through to the
    // exact comparison.
    pf::Ref<GXMediaType> type = asset.mediaType();
    if (resolvedSong && type && type->isKindOfMediaType(GXMediaType::song().get())) return false;
    return candidate.absoluteString() == url.absoluteString();
}

// Copies the entries into a new dictionary so that later additions do not write into the value the
// caller got from the cache, the metadata or the options. The copy is one level deep. Callers also
// pass lookups that may have found nothing, and count on those giving no entries.
pf::Value mutableDictionary(const pf::Value& value) {
    pf::Value copy = pf::Value::dictionary();
    for (const auto& [key, entry] : value.dictionaryValue()) copy.setObjectForKey(entry, key);
    return copy;
}

// The null test makes an absent key count as no.
bool isYes(const pf::Value& value) { return !value.isNull() && value.boolValue(); }

// Kinds without a case of their own, unknown ones included, are treated as music, so the result is
// never empty.
std::string loudnessKindName(MediaKindValue kind) {
    switch (kind) {
    case kMediaKind_MovieValue: return "movie";
    case kMediaKind_PodcastValue: return "podcast";
    case kMediaKind_AudiobookValue: return "audiobook";
    case kMediaKind_MusicVideoValue: return "musicVideo";
    case kMediaKind_TVShowValue: return "tvShow";
    case kMediaKind_LumoraUValue: return "lumoraU";
    default: return "music";
    }
}

// Converts an amplitude level in decibels to a factor: 0 gives 1.0, -6 gives about 0.5 and 20
// gives 10. The track dictionaries take this factor, while the item's own normalization setter is
// given decibels.
double linearGain(double decibels) { return std::pow(10.0, decibels / 20.0); }

// Works on the tracks as they are at the moment of the call. Disabled tracks, tracks without an
// asset track and tracks that are not audio keep what they had.
void setLoudnessOnEnabledAudioTracks(PFPlayerItem& item, const pf::Value& info) {
    for (const auto& track : item.tracks())
        if (track->isEnabled() && track->assetTrack() && track->assetTrack()->mediaType() == PFMediaTypeAudio)
            track->setLoudnessInfo(info);
}

// Gives null for an asset that is not backed by a library item; callers must test the result
// before reading properties from it.
pf::Ref<KRXDataItem> dataItemOf(const GXMediaAsset& asset) {
    const auto* wrapper = dynamic_cast<const GXKRXMediaItem*>(&asset);
    return wrapper ? wrapper->mediaItemRef() : nullptr;
}

}  // namespace

// Starts from the cache's options and lays the asset's own on top, so a later entry replaces an
// earlier one under the same key. The result matters only when a new platform asset is made: a
// reused one keeps the options it was created with. The look-ahead flag affects nothing but the
// read-ahead pair.
pf::Value HNAVPlayer::_URLAssetOptionsForAssetIsLookaheadItem(const GXMediaAsset& asset, bool isLookaheadItem) const {
    pf::Value options = mutableDictionary(KRXVideoCacheManager::sharedInstance()->cacheInfoForAsset(&asset));
    pf::Value metadata = asset.playbackMetadata();
    if (GXMediaUtilities::isQuenbyMediaAsset(asset))
        options.setObjectForKey(pf::Value(true), PFURLAssetOptimizeAccessForLinearMoviePlaybackKey);
    if (pf::Value p2p = metadata[GXMediaAssetMetadataAllowP2P]; !p2p.isNull())
        options.setObjectForKey(p2p, PFURLAssetAllowsPeerToPeerKey);
    // Identity and key are useful only as a pair; if either is absent, no TLS properties are set
    // at all.
    pf::Value identity = metadata[kGXMediaAssetMetadataTLSIdentity];
    pf::Value key = metadata[kGXMediaAssetMetadataTLSPSK];
    if (!identity.isNull() && !key.isNull()) {
        // One suite, as one 16-bit value in the processor's byte order.
        pf::Bytes suite(sizeof(uint16_t));
        // On a little-endian processor 0x00AE is stored as the bytes AE 00.
        std::memcpy(suite.data(), &kTLSPSKWithAES128CBCSHA256, sizeof(uint16_t));
        options.setObjectForKey(pf::Value::dictionary({{kTLSPSKIdentityKey, identity},
                                                       {kTLSPSKKey, key},
                                                       {kTLSEnabledCipherSuitesKey, pf::Value(std::move(suite))}}),
                                PFURLAssetTLSPropertiesKey);
    }
    if (isYes(metadata[GXMediaAssetInheritURIQueryComponentFromReferencingURIKey]))
        options.setObjectForKey(pf::Value(true), PFURLAssetInheritURIQueryComponentFromReferencingURIKey);
    if (pf::Value headers = metadata[GXMediaAssetMetadataHTTPHeaders]; headers.isDictionary()) {
        // Header fields already in the options are kept, and the asset's headers are added over
        // them, so the asset wins where both use the same name. Setting the asset's dictionary
        // directly would drop the fields that were there.
        pf::Value merged = mutableDictionary(options[PFURLAssetHTTPHeaderFieldsKey]);
        for (const auto& [name, value] : headers.dictionaryValue()) merged.setObjectForKey(value, name);
        options.setObjectForKey(merged, PFURLAssetHTTPHeaderFieldsKey);
    }
    // Read-ahead helps the item that plays now; the look-ahead item must not compete with it.
    if (!isLookaheadItem && (GXMediaUtilities::isHalvernMediaAsset(asset) ||
                             isYes(metadata[GXMediaAssetMetadataOptimizeDownloadForHighLatency]))) {
        // The two options are set together: the first skips the probing of the network, the second
        // lets loading run ahead of playback.
        options.setObjectForKey(pf::Value(true), PFURLAssetDisableNetworkProbeRequestsKey);
        options.setObjectForKey(pf::Value(true), PFURLAssetEnableReadAheadKey);
    }
    if (pf::Value tracks = asset.outOfBandAlternateTracks(); !tracks.isNull())
        options.setObjectForKey(tracks, PFURLAssetOutOfBandAlternateTracksKey);
    // The asset's service identifier is written after the metadata's entries and so replaces one
    // given there. If neither source has anything, the option is left out rather than set to an
    // empty dictionary.
    pf::Value alternative = mutableDictionary(metadata[GXMediaAssetAlternativeConfigurationOptionsKey]);
    if (std::optional<std::string> service = asset.serviceID())
        alternative.setObjectForKey(pf::Value(*service), "ServiceIdentifier");
    if (alternative.count() != 0) options.setObjectForKey(alternative, PFURLAssetAlternativeConfigurationOptionsKey);
    if (pf::Value restrictions = metadata[kGXMediaAssetReferenceRestrictions]; !restrictions.isNull())
        options.setObjectForKey(restrictions, PFURLAssetReferenceRestrictionsKey);
    return options;
}

// Looks through the queued items first, then the current and the look-ahead item still loading,
// which are not in the queue yet and would otherwise be missed. The first match wins; null tells
// the caller to create a new asset.
pf::Ref<PFURLAsset> HNAVPlayer::_reusableURLAssetForAssetURL(const GXMediaAsset& asset, const pf::URL& url) const {
    std::vector<pf::Ref<PFPlayerItem>> candidates;
    if (_playerRef) candidates = _playerRef->items();
    if (_playerItemBeingLoaded) candidates.push_back(_playerItemBeingLoaded);
    if (_lookaheadPlayerItemBeingLoaded) candidates.push_back(_lookaheadPlayerItemBeingLoaded);
    for (const auto& candidate : candidates) {
        // An item whose asset is not URL based, or that has no asset, gives null here and is
        // skipped.
        auto* urlAsset = dynamic_cast<PFURLAsset*>(candidate->asset().get());
        if (urlAsset && canShareAsset(asset, urlAsset->URL(), url)) return pf::Ref<PFURLAsset>(urlAsset);
    }
    return nullptr;
}

// Builds and configures an item but neither queues it nor loads its keys; the look-ahead path does
// both afterwards. Null means there was no asset, no usable address, or that the platform made no
// asset or item. The call has lasting effects: it may store a download-key cookie, records the
// cache key and uses up the pending start date.
pf::Ref<PFPlayerItem> HNAVPlayer::_playerItemForAssetIsLookaheadItem(const pf::IRef<GXMediaAsset>& asset,
                                                                    bool isLookaheadItem) {
    if (!asset) return nullptr;
    // The override takes the place of the asset's address for the reuse search as well as for the
    // new asset, so both work on the same URL.
    std::optional<std::string> overridden = debugOverride("MediaURL");
    std::optional<std::string> text = overridden ? overridden : asset->mediaURL();
    if (!text) return nullptr;
    pf::URL url = pf::URL::URLWithString(*text);
    if (!url) return nullptr;
    pf::Value metadata = asset->playbackMetadata();
    // The store's key goes only with the store's own URL, never with a debug override.
    if (pf::Value key = metadata[GXMediaAssetMetadataDownloadKey]; key.isString() && !overridden)
        krx_setDownloadKeyCookieWithURLDownloadKey(*pf::HTTPCookieStorage::sharedHTTPCookieStorage(), url,
                                                   key.stringValue());

    KRXVideoCacheManager* cache = KRXVideoCacheManager::sharedInstance();
    // An asset that is shared still gets its cache key recorded for this media below, since the
    // item it was first made for may belong to another media object.
    pf::Ref<PFURLAsset> platformAsset = _reusableURLAssetForAssetURL(*asset, url);
    if (!platformAsset)
        platformAsset = PFURLAsset::URLAssetWithURLOptions(url, _URLAssetOptionsForAssetIsLookaheadItem(*asset, isLookaheadItem));
    if (!platformAsset) return nullptr;
    cache->saveCacheKeyForAsset(platformAsset->cacheKey(), asset.get());
    bool handsOnFailures;
    {
        // The lock covers only the reading of the field, which another thread may be replacing;
        // the loader is set up after it is released.
        std::lock_guard lock(_failedURLHandlingLock);
        handsOnFailures = bool(_failedURLHandlingDelegate);
    }
    // The player is passed as a weak reference, so the asset does not keep it alive. The callbacks
    // arrive on a global queue, not on the main thread. The choice is made while an item is built:
    // setting a handler later does not by itself reach assets made earlier.
    if (handsOnFailures)
        platformAsset->resourceLoader()->setDelegateQueue(pf::IWeak<PFAssetResourceLoaderDelegate>(this),
                                                          pf::DispatchQueue::global());

    pf::Ref<PFPlayerItem> item = PFPlayerItem::playerItemWithAsset(platformAsset);
    if (!item) return nullptr;
    item->setContinuesPlayingDuringPrerollForRateChange(true);
    item->setContinuesPlayingDuringPrerollForSeek(false);
    item->setAllowsExtendedReadAhead(true);
    // Only the entries present in the metadata are copied under the item's names, and with none of
    // them the item's gapless information is left untouched.
    pf::Value gapless = pf::Value::dictionary();
    for (const auto& [metadataKey, itemKey] : kGaplessKeys)
        if (pf::Value value = metadata[metadataKey]; !value.isNull()) gapless.setObjectForKey(value, itemKey);
    if (gapless.count() != 0) item->setGaplessInfo(gapless);
    // The start date serves one item only. An estimate and an exact date go to different setters,
    // because the item has to know how far to rely on the value.
    if (_startDate) {
        if (_startDateIsEstimate)
            item->setInitialEstimatedDate(*_startDate);
        else
            item->setInitialDate(*_startDate);
        // Without this reset the next item built, such as the look-ahead one, would start at the
        // same date.
        _startDate.reset();
    }
    // A limit that is not numeric means none was set, and the item keeps its default. The limits
    // are not cleared after use, so they apply to later items too, unlike the start date.
    if (_forwardPlaybackEndTime.isNumeric()) item->setForwardPlaybackEndTime(_forwardPlaybackEndTime);
    if (_reversePlaybackEndTime.isNumeric()) item->setReversePlaybackEndTime(_reversePlaybackEndTime);
    if (GXMediaUtilities::isQuenbyMediaAsset(*asset) && asset->alwaysRequiresAuthorization()) {
        item->setLikelyToKeepUpTrigger(kLikelyToKeepUpTriggerLive);
        item->setNeverSeekBackwardsHint(true);
    } else {
        // An explicit value decides either way; without one, the trigger is set only for assets
        // without video. For example, an audio asset with no entry gets it, an audio asset with
        // the entry false does not, and a video asset gets it only with the entry true.
        pf::Value live = metadata[GXMediaAssetMetadataLikelyToKeepUpTriggerLive];
        if (live.isNull() ? !asset->hasVideoContent() : live.boolValue())
            item->setLikelyToKeepUpTrigger(kLikelyToKeepUpTriggerLive);
    }
    if (std::optional<std::string> service = asset->serviceID()) item->setServiceIdentifier(*service);
    _applySubtitleStylesForAssetPlayerItem(*asset, item);
    return item;
}

// Styles carried by the asset itself win and are applied at once, without looking at an override
// or fetching anything. Otherwise the rules are fetched, and the method returns before they
// arrive.
void HNAVPlayer::_applySubtitleStylesForAssetPlayerItem(const GXMediaAsset& asset, const pf::Ref<PFPlayerItem>& item) {
    if (pf::Value styles = asset.subtitleStyles(); styles.isArray()) {
        item->setTextStyleRules(styles);
        return;
    }
    std::optional<std::string> overridden = debugOverride("MediaStylesURL");
    std::optional<std::string> text = overridden ? overridden : asset.subtitleStylesURL();
    if (!text) return;
    pf::URL url = pf::URL::URLWithString(*text);
    if (!url) return;
    // The item keeps the platform's default styles until (and unless) the rules arrive; it may
    // be playing by then.
    pf::Weak<PFPlayerItem> weakItem(item.get());
    // The completion holds the item weakly, so a slow fetch does not keep a discarded item alive,
    // and rules that arrive after it is gone are dropped.
    HNSubtitleStylesLoader::sharedInstance()->loadStylesAtURLCompletion(
        url, [weakItem](pf::Value rules, pf::Ref<pf::Error> error) {
            if (error || !rules.isArray()) {
                _KRXLog(3, kKRXSystemLog, "Unable to fetch styles");
                return;
            }
            if (pf::Ref<PFPlayerItem> target = weakItem.strongRef()) target->setTextStyleRules(rules);
        });
}

// Works in two phases. Before the item is queued, the kind and the normalization are set on the
// item as a whole; afterwards, a dictionary is set on its enabled audio tracks. The look-ahead
// machine makes the first call once the asset's keys have loaded.
void HNAVPlayer::_applyLoudnessInfoForAssetPlayerItemPriorToEnqueueing(const pf::IRef<GXMediaAsset>& asset,
                                                                      PFPlayerItem* item, bool priorToEnqueueing) {
    if (!asset || !item || !item->asset()) return;
    PFAsset& platformAsset = *item->asset();
    // Nothing is set, and nothing reported, while the tracks are not loaded, so callers must wait
    // for that key before calling.
    if (platformAsset.statusOfValueForKeyError("tracks") != PFKeyValueStatusLoaded) return;
    pf::Ref<KRXDataItem> dataItem = dataItemOf(*asset);

    if (GXMediaUtilities::isQuenbyMediaAsset(*asset) && dataItem &&
        dataItem->valueForProperty(kKRXDataPropertyRadioAssetIsAd).boolValue()) {
        pf::Ref<KRXDataType> dataType = dataItem->valueForProperty(kKRXDataPropertyMediaType).objectValueAs<KRXDataType>();
        // An advertisement without a known media type is treated as video.
        bool audio = dataType && dataType == kKRXDataTypeSong;
        std::string kind = audio ? kAudioAdvertisementKind : kVideoAdvertisementKind;
        pf::Value info = pf::Value::dictionary({{kLoudnessMediaKindKey, pf::Value(kind)}});
        pf::Value soundCheck = dataItem->valueForProperty(kKRXDataPropertySoundCheckData);
        if (!soundCheck.isNull()) {
            // The sound check data comes either as a dictionary holding the entry or as the entry
            // itself. A dictionary that lacks the entry adds nothing.
            pf::Value entry = soundCheck.isDictionary() ? soundCheck[kLoudnessSoundCheckInfoKey] : soundCheck;
            if (!entry.isNull()) info.setObjectForKey(entry, kLoudnessSoundCheckInfoKey);
        }
        if (priorToEnqueueing) item->setLoudnessInfoMediaKind(kind);
        if (platformAsset.statusOfValueForKeyError("preferredSoundCheckVolumeNormalization") == PFKeyValueStatusLoaded) {
            float decibels = platformAsset.preferredSoundCheckVolumeNormalization();
            // Zero decibels would be a factor of 1.0, no change, so the adjustment is left out.
            if (decibels != 0) {
                // The same level goes out in two units: -6 becomes about 0.5 in the dictionary but
                // stays -6 for the item.
                info.setObjectForKey(pf::Value(linearGain(decibels)), kLoudnessAdjustmentKey);
                if (priorToEnqueueing) item->setSoundCheckVolumeNormalization(decibels);
            }
        }
        // The dictionary, and with it the sound check entry, is used only in this phase; before
        // queueing, the item has received just the kind and the level.
        if (!priorToEnqueueing) setLoudnessOnEnabledAudioTracks(*item, info);
        return;
    }

    std::string kind = loudnessKindName(GXMediaUtilities::loudnessInfoMediaKindForMediaType(asset->mediaType().get()));
    if (priorToEnqueueing) item->setLoudnessInfoMediaKind(kind);
    auto* streaming = dynamic_cast<GXStreamingMediaAsset*>(asset.get());
    // Other media than streaming assets with sound check data get the kind alone, and only before
    // queueing; in the later phase nothing is set for them.
    if (!streaming || !dataItem || dataItem->valueForProperty(kKRXDataPropertySoundCheckData).isNull()) return;
    float decibels = GXMediaUtilities::soundCheckValueForMediaAsset(*asset);
    if (priorToEnqueueing) {
        item->setSoundCheckVolumeNormalization(decibels);
        return;
    }
    setLoudnessOnEnabledAudioTracks(*item, pf::Value::dictionary({{kLoudnessMediaKindKey, pf::Value(kind)},
                                                                  {kLoudnessAdjustmentKey, pf::Value(linearGain(decibels))}}));
}

// The look-ahead item: the next audio item, queued behind the current one so that it follows
// without a gap. Video never plays through it, and a queue holding two items is left alone.

void HNAVPlayer::_addLookAheadPlayerItem() {
    // Requires exactly one queued item, the current one. The event starts a load only from the
    // idle state, for which the machine registers its handler.
    if (!_playlistRef || !_playerRef || _playerRef->items().size() != 1) return;
    HNAVPlaylist::Asset next = _playlistRef->nextMedia();
    HNAVPlaylist::Asset current = _playlistRef->currentMedia();
    if (!next || next->hasVideoContent() || (current && current->hasVideoContent())) return;
    _lookaheadStateMachine->postEventWithContextUserInfo("Add lookahead item event", pf::Value(), pf::Value());
}

void HNAVPlayer::_removeLookAheadPlayerItem() {
    HNAVPlaylist::Asset current = _playlistRef ? _playlistRef->currentMedia() : nullptr;
    // When both are null they count as the same, so no cancel is posted for an empty playlist.
    HNAVPlaylist::Asset next = _playlistRef ? _playlistRef->nextMedia() : nullptr;
    // Cancelling deletes the next media's download key, which the current media still needs
    // when it is its own next (one item on repeat).
    bool same = current.object() == next.object() || (current && next && current.object()->isEqual(*next.object()));
    // The cancel returns the machine to idle from whichever state it is in and drops the item
    // being loaded, so a late completion cannot queue it.
    if (!same) _lookaheadStateMachine->postEventWithContextUserInfo("Cancel event", pf::Value(), pf::Value());
    if (!_playerRef) return;
    std::vector<pf::Ref<PFPlayerItem>> queued = _playerRef->items();
    // With two items the second is the look-ahead one. Any other count is left alone, so the
    // current item is never removed here.
    if (queued.size() != 2) return;
    _playerRef->removeItem(queued[1].get());
}

void HNAVPlayer::refreshLookaheadItem() {
    // The removal must come first, because adding needs a queue of one. With A playing and B
    // queued, B is taken out and only then is the new next media requested.
    _removeLookAheadPlayerItem();
    _addLookAheadPlayerItem();
}

// The store's download keys.

void HNAVPlayer::_deleteDownloadKeyCookieForAsset(const pf::IRef<GXMediaAsset>& asset) {
    // Goes by the asset's own address, without a debug override, which matches the item set-up: no
    // key is stored under an overridden address.
    std::optional<std::string> text = asset ? asset->mediaURL() : std::nullopt;
    if (!text) return;
    if (pf::URL url = pf::URL::URLWithString(*text))
        krx_deleteDownloadKeyCookieForURL(*pf::HTTPCookieStorage::sharedHTTPCookieStorage(), url);
}

void HNAVPlayer::_deleteAllDownloadKeyCookies() {
    // Matches by cookie name whatever the address, so it also removes keys of media that the
    // playlist no longer holds.
    pf::Ref<pf::HTTPCookieStorage> storage = pf::HTTPCookieStorage::sharedHTTPCookieStorage();
    for (const auto& cookie : storage->cookies())
        if (cookie->name() == kKRXDownloadKeyCookieName) storage->deleteCookie(*cookie);
}

// Media requests the platform cannot load.

void HNAVPlayer::setFailedURLDelegate(const pf::Ref<pf::Object>& delegate) {
    // Takes the same lock as the item set-up and the loader callback, which may run on other
    // threads.
    std::lock_guard lock(_failedURLHandlingLock);
    _failedURLHandlingDelegate = delegate;
}

// True tells the platform that the handler has taken the request and will finish it; false lets
// the request fail as usual.
bool HNAVPlayer::resourceLoaderShouldWaitForLoadingOfRequestedResource(PFAssetResourceLoader*,
                                                                      PFAssetResourceLoadingRequest* request) {
    pf::Ref<pf::Object> delegate;
    {
        // The delegate is copied to a local strong reference under the lock and called after it is
        // released. It therefore stays alive through the call, and it can replace itself from
        // inside its handler without blocking on the lock.
        std::lock_guard lock(_failedURLHandlingLock);
        delegate = _failedURLHandlingDelegate;
    }
    // A delegate that does not implement the handling interface counts as none.
    auto* handler = dynamic_cast<GXFailedURLHandling*>(delegate.get());
    return handler && handler->handleFailedURLRequest(request);
}
