// The system player's play-list navigation and modes, end actions, track and rendition switches,
// the title and artist embedded in the item, its logs and its now-playing extras. Most forward to
// the play list or the current item, or post to the main machine.
#include "media/player/HNAVPlayer.h"

#include "media/images/GXImageProxy.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaAssetMetadataKeys.h"
#include "media/model/GXMerchantInterface.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/player/HNAVPlayerStateMachineTypes.h"
#include "media/player/HNAVPlaylist.h"
#include "media/trickplay/HNVideoImageProxy.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/PFAsset.h"
#include "platform/media/PFAssetTrack.h"
#include "platform/media/PFMediaSelectionGroup.h"
#include "platform/media/PFMetadataItem.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFPlayerItemLog.h"
#include "platform/media/PFQueuePlayer.h"
#include "platform/services/KRXLog.h"
#include "ui/core/foundation/GXStateMachine.h"

#include <cstdlib>

namespace E = HNAVEvent;
namespace S = HNAVState;

// Navigation and modes.

bool HNAVPlayer::previousMedia() {
    // The delegate runs code of its own and may release the player, so this reference keeps it
    // alive until the event is posted.
    pf::Ref<HNAVPlayer> protectedThis(this);
    // False means that the delegate refused. True means only that the event was posted, not that
    // an earlier item exists.
    if (!delegateAllowsEvent("SkipPrevious")) return false;
    postEvent(E::PreviousMedia);
    return true;
}

bool HNAVPlayer::nextMedia() {
    _nextMediaAskingDelegate(true);
    return true;
}

bool HNAVPlayer::shufflePlayback() const { return _playlistRef && _playlistRef->shuffleEnabled(); }
void HNAVPlayer::setShufflePlayback(bool shuffle) {
    // Shuffle and repeat changes go through the main machine as events, while the getters read the
    // play list, so a getter shows the new value only once the list itself has been changed.
    postEvent(E::SetShufflePlayback, pf::Value::dictionary({{HNShuffleKey, shuffle}}));
}
bool HNAVPlayer::supportsShufflePlayback() const { return _playlistRef && _playlistRef->supportsShufflePlayback(); }

int32_t HNAVPlayer::repeatMode() const { return _playlistRef ? _playlistRef->repeatMode() : 0; }
void HNAVPlayer::setRepeatMode(int32_t mode) {
    postEvent(E::SetRepeatMode, pf::Value::dictionary({{HNRepeatModeKey, int64_t(mode)}}));
}

bool HNAVPlayer::skipExplicit() const { return _playlistRef && _playlistRef->skipExplicit(); }
void HNAVPlayer::setSkipExplicit(bool skip) {
    // This goes straight to the play list without an event. With no list the value is lost, and
    // the getter keeps answering false.
    if (_playlistRef) _playlistRef->setSkipExplicit(skip);
}
bool HNAVPlayer::isPlaylistDynamic() const { return _playlistRef && _playlistRef->isPlaylistDynamic(); }
void HNAVPlayer::setIsPlaylistDynamic(bool dynamic) {
    if (_playlistRef) _playlistRef->setIsPlaylistDynamic(dynamic);
}

void HNAVPlayer::setPlaylistEndAction(int32_t action) {
    // The action is stored in every state but applied at once only in Playing; in other states
    // this setter does no more than keep it.
    _playlistEndAction = action;
    if (currentState() == S::Playing) _updateActionAtItemEnd();
}

void HNAVPlayer::setMediaAssetEndAction(int32_t action) {
    _mediaAssetEndAction = action;
    if (currentState() == S::Playing) _updateActionAtItemEnd();
}

// Both ends post the same event with no user info, so its handler cannot tell from it which end
// was hit.
void HNAVPlayer::externalPlayerDidHitBeginning() { postEvent(E::HitBeginningOrEnd); }
void HNAVPlayer::externalPlayerDidHitEnd() { postEvent(E::HitBeginningOrEnd); }

// Tracks.

bool HNAVPlayer::isTrackEnabled(int32_t trackID) const {
    // False covers three cases: no item, no track with this ID, and a track that is disabled.
    if (!_currentItemRef) return false;
    for (const auto& track : _currentItemRef->tracks())
        if (track->assetTrack() && track->assetTrack()->trackID() == trackID) return track->isEnabled();
    return false;
}

void HNAVPlayer::setTrackEnabledForTrackID(bool enabled, int32_t trackID) {
    if (!_currentItemRef) return;
    for (const auto& track : _currentItemRef->tracks())
        if (track->assetTrack() && track->assetTrack()->trackID() == trackID) track->setEnabled(enabled);
}

pf::Value HNAVPlayer::selectedMedia() const {
    // The result is an array even without an item. A group with no selected option adds no entry,
    // so the array can be shorter than the list of characteristics.
    pf::Value selection = pf::Value::array();
    pf::Ref<PFAsset> asset = _currentItemRef ? _currentItemRef->asset() : nullptr;
    if (!asset) return selection;
    for (const pf::Value& characteristic : asset->availableMediaCharacteristicsWithMediaSelectionOptions().arrayValue()) {
        pf::Ref<PFMediaSelectionGroup> group = asset->mediaSelectionGroupForMediaCharacteristic(characteristic.stringValue());
        if (!group) continue;
        if (pf::Ref<PFMediaSelectionOption> chosen = _currentItemRef->selectedMediaOptionInMediaSelectionGroup(group.get()))
            selection.append(chosen->propertyList());
    }
    return selection;
}

void HNAVPlayer::setSelectedMedia(const pf::Value& selection) {
    pf::Ref<PFAsset> asset = _currentItemRef ? _currentItemRef->asset() : nullptr;
    if (!asset) return;
    for (const pf::Value& propertyList : selection.arrayValue()) {
        pf::Ref<PFMediaSelectionOption> option;
        // The asset finds both the group and the option from one property list, the form
        // selectedMedia returns. Entries it cannot match are skipped, and groups not named in the
        // selection keep their current option.
        if (pf::Ref<PFMediaSelectionGroup> group =
                asset->mediaSelectionGroupForPropertyListMediaSelectionOption(propertyList, &option))
            _currentItemRef->selectMediaOptionInMediaSelectionGroup(option, group.get());
    }
}

void HNAVPlayer::setTextStyleRules(const pf::Value& rules) {
    if (_currentItemRef) _currentItemRef->setTextStyleRules(rules);
}

// Logs.

pf::Value HNAVPlayer::accessLogArray() const {
    // An item that is not ready, or has no log, gives an empty value and not an empty array.
    pf::Ref<PFPlayerItemAccessLog> log = itemIsReady() ? _currentItemRef->accessLog() : nullptr;
    return log ? log->extendedLogDataArray() : pf::Value();
}

pf::Value HNAVPlayer::errorLogArray() const {
    pf::Ref<PFPlayerItemErrorLog> log = itemIsReady() ? _currentItemRef->errorLog() : nullptr;
    return log ? log->extendedLogDataArray() : pf::Value();
}

// Now playing.

pf::Value HNAVPlayer::additionalNowPlayingMetadata() const {
    pf::IRef<GXMediaAsset> current = media();
    pf::IRef<GXMerchantInterface> merchant = current ? current->merchant() : nullptr;
    if (!merchant) return {};
    if (merchant.get() == GXMerchantInterface::lmrs()) {
        std::optional<std::string> assetID = current->assetID();
        // Only the leading digits are read, so "abc" and "0" both give 0 and publish nothing,
        // while "12ab" gives 12 and the whole string is published.
        if (!assetID || std::strtoll(assetID->c_str(), nullptr, 10) == 0) return {};
        return pf::Value::dictionary({{pf::kNowPlayingInfoStoreIdentifier, *assetID}});
    }
    if (!merchant->isLumoraFeedMerchant()) return {};

    const pf::Value metadata = current->playbackMetadata();
    pf::Value extra = pf::Value::dictionary();
    // The IDs must be strings with content, because an empty one would otherwise count as found
    // and switch on the reporting flag below.
    auto nonEmptyString = [](const pf::Value& value) { return value.isString() && !value.stringValue().empty(); };
    const bool hasAssetID = nonEmptyString(metadata[GXMediaAssetExternalAssetID]);
    const bool hasChannelID = nonEmptyString(metadata[KRXAssetChannelID]);
    if (hasAssetID) extra.setObjectForKey(metadata[GXMediaAssetExternalAssetID], pf::kNowPlayingInfoStoreIdentifier);
    if (hasChannelID) extra.setObjectForKey(metadata[KRXAssetChannelID], KRXAssetChannelID);
    // Values of another type, or missing ones, are left out, so readers of these keys find a
    // number or nothing.
    for (const char* key : {KRXAssetIndefiniteDuration, GXMediaAssetFeatureDuration, GXMediaAssetFeatureStartTime})
        if (metadata[key].isNumber()) extra.setObjectForKey(metadata[key], key);
    if (metadata[KRXAssetExternalServiceID].isString())
        extra.setObjectForKey(metadata[KRXAssetExternalServiceID], KRXAssetExternalServiceID);
    // One of the two IDs is enough for reporting. With neither, the durations and service ID
    // gathered so far are still returned, just without the flag.
    if (hasAssetID || hasChannelID)
        extra.setObjectForKey(true, kKRXShouldReportToQueuemarkKey);
    else
        _KRXLog(3, kKRXSystemLog, "Failed to find external asset and channel ID for %@.", current.object()->description());
    return extra;
}

// Embedded metadata.

pf::Ref<PFMetadataItem> HNAVPlayer::_lumoraMetadataForKeyFallbackCode(const std::string& key, uint32_t code) const {
    if (!itemIsReady() || !_currentItemRef->asset()) return nullptr;
    std::vector<pf::Ref<PFMetadataItem>> items = PFMetadataItem::itemsOfValue(_currentItemRef->asset()->metadata());
    // The text key is tried first and the numeric code only when it finds nothing, both in the
    // same key space. If several items match, the first one wins.
    std::vector<pf::Ref<PFMetadataItem>> found =
        PFMetadataItem::metadataItemsFromArrayWithKeyKeySpace(items, pf::Value(key), PFMetadataKeySpaceStore);
    if (found.empty())
        found = PFMetadataItem::metadataItemsFromArrayWithKeyKeySpace(items, pf::Value(int64_t(code)), PFMetadataKeySpaceStore);
    return found.empty() ? nullptr : found.front();
}

std::optional<std::string> HNAVPlayer::_stringValueForMetadataItemNotificationName(const pf::Ref<PFMetadataItem>& item,
                                                                                   const char* notification) const {
    if (!item) return std::nullopt;
    switch (item->statusOfValueForKeyError("stringValue")) {
    case PFKeyValueStatusLoaded:
        return item->stringValue();
    // A request is already under way, so a second one is not started; the caller gets no value for
    // now.
    case PFKeyValueStatusLoading:
        return std::nullopt;
    default:
        break;
    }
    // Not asked yet, failed or cancelled: ask again, and tell the caller when it has come.
    pf::Weak<HNAVPlayer> weakSelf(const_cast<HNAVPlayer*>(this));
    // Weak references keep a slow load from holding the player or the item alive after playback
    // has moved on.
    pf::Weak<PFMetadataItem> weakItem(item);
    // The name is copied because the handler runs after this method has returned, when the
    // caller's pointer need not be valid.
    std::string name = notification;
    item->loadValuesAsynchronouslyForKeysCompletionHandler({"stringValue"}, [weakSelf, weakItem, name] {
        // The load may finish on another thread, so the status check and the notification are
        // moved to the main thread.
        pf::RunLoop::performOnMainThread([weakSelf, weakItem, name] {
            pf::Ref<HNAVPlayer> player = weakSelf.strongRef();
            pf::Ref<PFMetadataItem> loaded = weakItem.strongRef();
            // A failed load stays silent. Announcing it would make a listener that reads the value
            // again start another request, fail again and go round without end.
            if (!player || !loaded || loaded->statusOfValueForKeyError("stringValue") != PFKeyValueStatusLoaded) return;
            pf::NotificationQueue::defaultQueue()->enqueueNotification(
                pf::make<pf::Notification>(name, pf::Ref<pf::Object>(player)));
        });
    });
    return std::nullopt;
}

std::optional<std::string> HNAVPlayer::lumoraMetadataTitle() const {
    // No value can mean that there is no title or that it is still loading. In the second case the
    // notification tells listeners when to ask again.
    return _stringValueForMetadataItemNotificationName(_lumoraMetadataForKeyFallbackCode("\xC2\xA9nam", 0x406E616D),
                                                       HNLumoraPlaybackMetadataChanged);
}

std::optional<std::string> HNAVPlayer::lumoraMetadataArtist() const {
    // The literal is split because a hex escape takes in every hex digit that follows, and the
    // letter A is one. The title key needs no split, since n is not a hex digit.
    return _stringValueForMetadataItemNotificationName(_lumoraMetadataForKeyFallbackCode("\xC2\xA9" "ART", 0x40415254),
                                                       HNLumoraPlaybackMetadataChanged);
}

pf::IRef<GXImageProxy> HNAVPlayer::lumoraMetadataCoverArtImageProxy() const {
    pf::Ref<PFMetadataItem> coverArt = _lumoraMetadataForKeyFallbackCode("covr", 0x636F7672);
    pf::IRef<GXMediaAsset> current = media();
    std::optional<std::string> assetID = current ? current->assetID() : std::nullopt;
    // The asset ID is needed to name the image: "42" becomes "42_cover_art". Without it there is
    // no proxy, even if the item carries cover art.
    if (!coverArt || !assetID) return nullptr;
    return HNVideoImageProxy::imageProxyWithIdentifierMetadataItem(*assetID + "_cover_art", coverArt);
}

std::optional<std::string> HNAVPlayer::periodicMetadataTitle() {
    if (!itemIsReady()) return std::nullopt;
    // The first title item decides. If its text is not loaded yet the result is empty and later
    // title items are not tried; the periodic metadata notification follows once the text has
    // come.
    for (const auto& item : PFMetadataItem::itemsOfValue(timedMetadata()))
        if (item->commonKey() == PFMetadataCommonKeyTitle)
            return _stringValueForMetadataItemNotificationName(item, GXMediaPlayerPeriodicMetadataChanged);
    return std::nullopt;
}
