// The playback screen's track picker and its music context menu: the context-menu button pauses
// a video and puts the chapter, subtitle, audio and speaker picker up; a press and hold on music
// offers the music menu.

#include "media/playback-ui/GXMediaPlayerController.h"

#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXMediaUtilities.h"
#include "media/model/GXParentalControlManagerInterface.h"
#include "media/model/GXStreamingMediaAsset.h"
#include "media/player/GXAudioVisualizerControl.h"
#include "media/player/GXMusicContextMenuUtility.h"
#include "media/playback-ui/GXChapterSubtitleAudioPickerControl.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Transaction.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "ui/core/events/GXEvent.h"
#include "ui/lists/GXCursorControl.h"

#include <cmath>

namespace {

constexpr uint32_t kRadioClientType = 64;
constexpr int32_t kAccessBlocked = 1;

// Needs both a streaming asset and a data item behind it; an asset without either counts as no
// radio stream.
bool isRadioStream(const GXMediaAsset& asset) {
    auto* stream = dynamic_cast<const GXStreamingMediaAsset*>(&asset);
    pf::Ref<KRXDataItem> item = stream ? stream->mediaItemRef() : nullptr;
    return item && item->clientType() == kRadioClientType;
}

}  // namespace

// The picker.

bool GXMediaPlayerController::_handleContextMenuEvent(GXEvent&) {
    if (_state == State::ChaptersSubtitlesAndAlternateAudioPicking) {
        // A second press of the button closes the picker. The cast is tested because _content can
        // hold other kinds of control, and the press counts as handled either way.
        if (auto* picker = dynamic_cast<GXChapterSubtitleAudioPickerControl*>(_content.get())) picker->orderOut();
        return true;
    }
    return _enterAudioSubtitleChapterPicker();
}

// False leaves the event to others. The picker needs a playing screen, an item with video and a
// player that is neither stopped nor loading; a paused player is accepted.
bool GXMediaPlayerController::_enterAudioSubtitleChapterPicker() {
    if (_state != State::Playing || !_player) return false;
    const int32_t playerState = _player->playerState();
    if (playerState == kGXMediaPlayerStateStopped || playerState == kGXMediaPlayerStateLoading) return false;
    pf::IRef<GXMediaAsset> asset = currentAsset();
    if (!asset || !asset->hasVideoContent()) return false;
    _enterChaptersSubtitlesAndAlternateAudioPickingState();
    return true;
}

void GXMediaPlayerController::_enterChaptersSubtitlesAndAlternateAudioPickingState() {
    pf::Ref<GXMediaPlayerController> protect(this);
    // The state changes before the pause, so that _transportActivityNotification() finds it is no
    // longer Playing and does not raise the bar over the picker.
    _state = State::ChaptersSubtitlesAndAlternateAudioPicking;
    (void)_player->setStateWithError(kGXMediaPlayerStatePaused, nullptr);  // a player that will not pause still gets the picker
    pf::Ref<GXChapterSubtitleAudioPickerControl> picker = GXChapterSubtitleAudioPickerControl::controlWithPlayer(_player);
    _content = picker;
    // Registered for each opening, with no particular sender, and taken off with the same name and
    // sender in the exit method.
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &GXMediaPlayerController::_exitChaptersSubtitlesAndAlternateAudioPickingState,
        GXChapterSubtitleAudioPickerControlSelectionFinalizedNotification, nullptr);
    pf::Transaction::begin();
    pf::Transaction::setDisableActions(true);
    setControls({picker, pf::make<GXCursorControl>()});
    // The picker takes the focus within the same transaction that installs it, so the remote works
    // on it from the start.
    setDefaultFocus(picker.get());
    setFocusedControl(picker.get());
    pf::Transaction::commit();
    setNeedsLayout();
}

void GXMediaPlayerController::_exitChaptersSubtitlesAndAlternateAudioPickingState(pf::Notification* notification) {
    pf::Ref<GXMediaPlayerController> protect(this);
    // Taken off before the state is looked at, so that an early return cannot leave it behind to
    // pile up with the next opening's.
    pf::NotificationCenter::defaultCenter()->removeObserverNameObject(
        this, GXChapterSubtitleAudioPickerControlSelectionFinalizedNotification, nullptr);
    if (_state != State::ChaptersSubtitlesAndAlternateAudioPicking) return;
    bool resume = false;
    const pf::Value info = notification ? notification->userInfo() : pf::Value();
    if (!info[kGXChapterSubtitleAudioPickerControlSelectionFinalizedShouldRemainPaused].boolValue() && _player) {
        // With less than a second left, playing on would only end the item.
        const double duration = _player->duration();
        // At 3599.5 of 3600 seconds half a second is left and the item stays paused; at 3590 it
        // plays on. An item whose duration is not a number has no known end, so it resumes.
        resume = std::isnan(duration) || duration - _player->elapsedTime() >= 1;
    }
    pf::Transaction::begin();
    pf::Transaction::setDisableActions(true);
    // Goes back to the playing screen in either case; resume just says whether the player is to
    // run.
    _enterPlaybackStatePlaying(resume);
    pf::Transaction::commit();
}

// The music context menu.

bool GXMediaPlayerController::_shouldUseMusicContextMenu() const {
    if (_state != State::Playing) return false;
    pf::IRef<GXMediaAsset> asset = currentAsset();
    if (!asset) return false;
    const pf::Ref<GXMediaType> type = asset->mediaType();
    // Items with video belong to the track picker, except music videos, which get the music menu.
    if (asset->hasVideoContent() && type != GXMediaType::musicVideo()) return false;
    if (GXMediaUtilities::isOlventAsset(*asset)) return false;
    // A visualizer can refuse the menu, but without one the type of the item decides.
    if (_audioVisualizer && !_audioVisualizer->shouldUseMusicContextMenu()) return false;
    return isType(type, {GXMediaType::song(), GXMediaType::musicVideo(), GXMediaType::songPreview(),
                         GXMediaType::audioBook(), GXMediaType::syncedInternetRadioStation(),
                         GXMediaType::internetRadioStation(), GXMediaType::radioStation(),
                         GXMediaType::streamingPodcast(), GXMediaType::podcastSubscription(), GXMediaType::podcast()});
}

GXMusicContextMenuUtility& GXMediaPlayerController::_makeMusicContextMenuUtility() {
    if (!_musicContextMenuUtility) _musicContextMenuUtility = GXMusicContextMenuUtility::utility();
    GXMusicContextMenuUtility& utility = *_musicContextMenuUtility;
    GXParentalControlManagerInterface* parental = GXParentalControlManagerInterface::shared();
    // The settings entry is lost just when parental control exists, is switched on and blocks that
    // category. It is worked out again on each call, so a change takes effect the next time the
    // menu is made.
    utility.setMelviraSettingsEnabled(!parental || !parental->accessControlEnabled() ||
                                      parental->computeAccessModeForApplianceWithCategoryIdentifier(
                                          "com.zelto.dorvane.appliance.settings", "settings-melvira") != kAccessBlocked);
    pf::IRef<GXMediaAsset> asset = currentAsset();
    if (asset && isRadioStream(*asset)) {
        utility.setBuyRadioTrackEnabled(true);
        utility.setOnTheGoEnabled(false);
        utility.setStartMerrowEnabled(false);
        utility.setBrowseArtistEnabled(false);
        utility.setStoreViewAlbumEnabled(false);
        utility.setAddRemoveToWishListEnabled(false);
        utility.setCreateStationEnabled(false);
        utility.setNavigateToArtistForBrowseArtist(false);
        utility.setNavigateToAlbumForBrowseAlbum(false);
    }
    return utility;
}

// Gives either an empty list or exactly one provider. _updateExplantoryText() also calls this,
// just to learn whether the menu would have entries.
std::vector<pf::IRef<GXProvider>> GXMediaPlayerController::providersForContextMenu() {
    if (!_shouldUseMusicContextMenu()) return {};
    pf::IRef<GXMediaAsset> asset = currentAsset();
    pf::Weak<GXMediaPlayerController> weak(this);
    pf::IRef<GXProvider> provider = _makeMusicContextMenuUtility().contextMenuProviderForNowPlayingObject(
        pf::Value(asset.object()), [weak](const pf::Value& sender) {
            if (pf::Ref<GXMediaPlayerController> strong = weak.strongRef()) strong->_handleContextMenuSelection(sender);
        });
    if (!provider) return {};
    return {provider};
}

void GXMediaPlayerController::_handleContextMenuSelection(const pf::Value& sender) {
    // Asked again at the time of choosing, because the item or the state may have changed while
    // the menu was up. It also makes sure that there is an asset to dereference below.
    if (!_shouldUseMusicContextMenu()) return;
    pf::IRef<GXMediaAsset> asset = currentAsset();
    _makeMusicContextMenuUtility().handleSelectionForObjectSenderContext(
        pf::Value(asset.object()), sender.objectValue(), pf::Value(pf::Ref<pf::Object>(this)));
}
