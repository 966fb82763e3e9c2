/*
 * Plays one video or a growing list of them and decides what follows when it runs out. startList
 * records the context and memento, obtains a player and presents it; from then on the player's
 * notifications drive the work. The memento holds the track list and position apart from the
 * player, so playback can be rebuilt after the player is gone. Its restorable flag decides whether
 * a stop merely drops the player or ends everything through _finishPlaybackWithError. Further
 * videos are requested from the delegate and come back through appendAssets.
 */
#include "youtube/WQUYTVideoPlaybackAspect.h"

#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/player/GXMediaPlayerManager.h"
#include "platform/base/Error.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXOptionDialog.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXColors.h"
#include "youtube/WQUYTHistoryManager.h"
#include "youtube/WQUYTLoadWaitController.h"
#include "youtube/WQUYTMediaAsset.h"
#include "youtube/WQUYTScreenMakers.h"
#include "youtube/YTAccountManager.h"

#include <cmath>

// ---- Memento ---------------------------------------------------------------------------------------

WQUYTPlayerMemento::TrackList WQUYTPlayerMemento::trackList() const {
    // The list is returned as a copy, so a caller can extend it without holding the lock and put
    // it back with setTrackList.
    std::lock_guard guard(_lock);
    return _trackList;
}

void WQUYTPlayerMemento::setTrackList(TrackList trackList) {
    std::lock_guard guard(_lock);
    _trackList = std::move(trackList);
}

pf::Ref<WQUYTMediaAsset> WQUYTPlayerMemento::currentAsset() const {
    std::lock_guard guard(_lock);
    // An index outside the list, or an empty list, means there is no current video.
    if (_mediaIndex < 0 || size_t(_mediaIndex) >= _trackList.size()) return nullptr;
    return _trackList[size_t(_mediaIndex)];
}

// ---- Aspect ----------------------------------------------------------------------------------------

namespace {

// Order and length stay the same, so an index into one list is valid in the other.
GXMediaPlayer::AssetList assetList(const std::vector<pf::Ref<WQUYTMediaAsset>>& assets) {
    GXMediaPlayer::AssetList list;
    list.reserve(assets.size());
    for (const auto& asset : assets) list.emplace_back(asset);
    return list;
}

}  // namespace

WQUYTVideoPlaybackAspect::WQUYTVideoPlaybackAspect(const pf::Ref<GXControllerStack>& controllerStack)
    : _controllerStack(controllerStack) {}

// The observers are registered with this object as target and must not outlive it.
WQUYTVideoPlaybackAspect::~WQUYTVideoPlaybackAspect() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

pf::Ref<WQUYTMediaAsset> WQUYTVideoPlaybackAspect::currentAsset() const {
    return _memento ? _memento->currentAsset() : nullptr;
}

// Holding the controller is not enough: it must also be at the top of the stack to count as
// waiting.
bool WQUYTVideoPlaybackAspect::isWaitingForMoreAssets() const {
    return _loadWaitController && _loadWaitController->topOfStack();
}

// Blocks in a modal dialog unless consent was given before. A yes is stored with the account
// manager, so later videos pass without a question.
bool WQUYTVideoPlaybackAspect::consentToInappropriateContent() {
    if (YTAccountManager::inappropriateAllowed()) return true;
    auto dialog = pf::make<GXModalOptionDialog>();
    dialog->setTitle(GXLocalizedString("YTInappropriateContent"));
    dialog->setPrimaryInfoText(GXLocalizedString("YTInappropriateContentExplanation"));
    dialog->addOptionTextIsDefault(GXLocalizedString("YTConfirm"), true);
    dialog->addOptionText(GXLocalizedString("YTCancel"));
    dialog->setBackgroundColor(pf::Ref<PFColor>(GXColorBlack()));
    // Confirm is the first option added, hence 0; every other result counts as a refusal.
    if (dialog->runModal() != 0) return false;
    YTAccountManager::setInappropriateAllowed(true);
    return true;
}

void WQUYTVideoPlaybackAspect::playbackAssetContext(const pf::Ref<WQUYTMediaAsset>& asset, pf::Value context) {
    if (!asset) return;
    startList(0, {asset}, std::move(context));
}

void WQUYTVideoPlaybackAspect::playbackAssetAtIndexInPlaylistContext(
    int32_t index, const std::vector<pf::Ref<WQUYTMediaAsset>>& playlist, pf::Value context) {
    startList(index, playlist, std::move(context));
}

void WQUYTVideoPlaybackAspect::startList(int32_t index, const std::vector<pf::Ref<WQUYTMediaAsset>>& playlist,
                                         pf::Value context) {
    // A bad index or a refused consent returns before anything is changed, so playback already
    // under way keeps its context and memento.
    if (index < 0 || size_t(index) >= playlist.size()) return;
    // A list that starts at a restricted video asks first, as a single one does; later videos
    // are asked for as they come up.
    if (playlist[size_t(index)]->isInappropriate() && !consentToInappropriateContent()) return;
    // Context and memento must be in place before _setPlayer, which may ask the delegate for more
    // videos at once; the delegate reads the context to know the section. The failure path below
    // needs both as well, to find the row to select.
    _context = std::move(context);
    _memento = pf::make<WQUYTPlayerMemento>(index, playlist);
    pf::Ref<pf::Error> error;
    pf::Ref<GXMediaPlayer> player = _playerForAssetAtIndexInPlaylist(index, playlist, &error);
    if (!player) {
        // No player plays these videos: the list hears of it as of any playback error.
        _finishPlaybackWithError(error ? error.get() : pf::Error::withDescription("com.zelto.vimmera.yt", 0, "").get());
        return;
    }
    _setPlayer(player);
    present();
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(WQUYTVideoWasPlayedNotification,
                                                                        playlist[size_t(index)].get());
}

pf::Ref<GXMediaPlayer> WQUYTVideoPlaybackAspect::_playerForAssetAtIndexInPlaylist(
    int32_t index, const std::vector<pf::Ref<WQUYTMediaAsset>>& playlist, pf::Ref<pf::Error>* error) {
    pf::Ref<GXMediaPlayer> player =
        GXMediaPlayerManager::sharedInstance()->playerForMediaAssetAtIndexInTrackList(index, assetList(playlist), error);
    if (!player) return nullptr;
    // Marked as dynamic up front because _loadMoreAssets never asks the delegate about a list that
    // is not. Its first call then sets the flag to the delegate's answer.
    player->setIsPlaylistDynamic(true);
    player->setPlaylistEndAction(kPlaylistEndActionHold);
    return player;
}

// The one place where the player changes. The old player's observers are removed while _player
// still points to it; passing null only detaches and clears.
void WQUYTVideoPlaybackAspect::_setPlayer(pf::Ref<GXMediaPlayer> player) {
    auto center = pf::NotificationCenter::defaultCenter();
    if (_player) center->removeObserverNameObject(this, "", _player.get());
    _player = std::move(player);
    if (!_player) return;
    center->addObserverSelectorNameObject(this, &WQUYTVideoPlaybackAspect::_currentAssetChanged,
                                          GXMPCurrentAssetChanged, _player.get());
    center->addObserverSelectorNameObject(this, &WQUYTVideoPlaybackAspect::_playbackEnded, GXMPPlaybackEnded,
                                          _player.get());
    center->addObserverSelectorNameObject(this, &WQUYTVideoPlaybackAspect::_stateChanged, GXMPStateChanged,
                                          _player.get());
    center->addObserverSelectorNameObject(this, &WQUYTVideoPlaybackAspect::_playbackError,
                                          GXMediaPlayerPlaybackError, _player.get());
    // Comes last, so a short list asks for its next page as soon as it starts.
    _loadMoreAssets();
}

void WQUYTVideoPlaybackAspect::present() {
    if (!_player) return;
    // The playback screen hands Menu back to this aspect.
    GXMediaPlayerManager::sharedInstance()->presentPlayer(
        _player, pf::Value::dictionary({{"playerDelegate", pf::Value(pf::Ref<pf::Object>(this))}}));
}

// True while enough videos lie ahead or the delegate has promised more. After one false answer the
// player is no longer dynamic, and the delegate is not asked again for it.
bool WQUYTVideoPlaybackAspect::_loadMoreAssets() {
    if (!_player || !_player->isPlaylistDynamic()) return false;
    auto index = uint32_t(_memento ? _memento->mediaIndex() : 0);
    // Asks once playback reaches the last two videos. With 10 videos, index 7 gives 9 < 10 and
    // nothing is requested; index 8 gives 10 < 10, which fails, so the delegate is asked.
    if (index + 2 < uint32_t(_player->mediaCount())) return true;
    auto delegate = _delegate.strongRef();
    bool more = delegate && delegate->loadMoreAssetsForVideoPlaybackAspect(*this);
    _player->setIsPlaylistDynamic(more);
    return more;
}

void WQUYTVideoPlaybackAspect::appendAssets(const std::vector<pf::Ref<WQUYTMediaAsset>>& assets) {
    // The memento first: the player may announce its next video as soon as it has it.
    if (_memento) {
        WQUYTPlayerMemento::TrackList list = _memento->trackList();
        list.insert(list.end(), assets.begin(), assets.end());
        _memento->setTrackList(std::move(list));
    }
    if (!_player) return;
    _player->appendMediaList(assetList(assets));
    // The list had run out before this page came. nextMedia has a video to move to only because
    // the page was appended above; after that the player is presented again.
    if (isWaitingForMoreAssets()) {
        _setWaitingForMoreAssets(false);
        _player->nextMedia();
        resumeYTPlayback();
    }
}

void WQUYTVideoPlaybackAspect::_setWaitingForMoreAssets(bool waiting) {
    if (waiting == isWaitingForMoreAssets()) return;
    // A wait controller still held but no longer on top is popped before a new one replaces it.
    if (pf::Ref<WQUYTLoadWaitController> previous = std::move(_loadWaitController)) previous->pop();
    if (!waiting) return;
    auto stack = _controllerStack.strongRef();
    if (!stack) return;
    _loadWaitController = pf::make<WQUYTLoadWaitController>(pf::IWeak<WQUYTPlayerControlling>(this));
    stack->pushController(_loadWaitController);
}

void WQUYTVideoPlaybackAspect::_pushRelatedMenu() {
    auto stack = _controllerStack.strongRef();
    // The frame is taken from the player, so without one the menu is made with a null frame.
    pf::Ref<pf::Object> frame = _player ? _player->currentVideoFrame() : nullptr;
    pf::Ref<GXController> menu =
        WQUYTMakeRelatedVideosSubMenuController(currentAsset(), frame, pf::IRef<WQUYTPlayerControlling>(this));
    if (stack && menu) stack->pushController(menu);
}

// With the related menu, the restorable flag is set first so that a later stop keeps the memento.
// Without it, stopping the player leads through _stateChanged to the end of playback.
void WQUYTVideoPlaybackAspect::endOfStaticList() {
    if (_showsRelatedMenu) {
        if (_memento) _memento->setIsPlaybackRestorable(true);
        _pushRelatedMenu();
    } else if (_player) {
        _player->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
    }
}

// The memento's index is updated before anything else, since currentAsset and _loadMoreAssets both
// work from it. The extra reference keeps this object alive if a callback releases the last other
// one.
void WQUYTVideoPlaybackAspect::_currentAssetChanged(pf::Notification*) {
    if (!_player) return;
    pf::Ref<WQUYTVideoPlaybackAspect> keep(this);
    if (_memento) _memento->setMediaIndex(int32_t(_player->mediaIndex()));
    pf::Ref<WQUYTMediaAsset> asset = currentAsset();
    if (asset && asset->isInappropriate() && !YTAccountManager::inappropriateAllowed()) {
        // A restricted video reached by playing on waits for the user's word.
        pf::Ref<GXMediaPlayer> player = _player;
        player->setStateWithError(kGXMediaPlayerStatePaused, nullptr);
        if (!consentToInappropriateContent()) {
            _finishPlaybackWithError(nullptr);
            return;
        }
        // The dialog runs modally, so the player may have been replaced or dropped meanwhile; only
        // the one paused above may be started again.
        if (_player != player) return;
        player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
    }
    _loadMoreAssets();
}

void WQUYTVideoPlaybackAspect::_playbackEnded(pf::Notification*) {
    if (!_player) return;
    pf::Ref<WQUYTVideoPlaybackAspect> keep(this);
    // The wait screen only while a further page is on its way; otherwise the list ends here.
    if (_player->isPlaylistDynamic() && _loadMoreAssets()) _setWaitingForMoreAssets(true);
    else endOfStaticList();
    // The player's screen goes last, after the wait screen or related menu has been pushed.
    GXMediaPlayerManager::sharedInstance()->removePresentation();
}

// Pauses instead of stopping, and marks playback as restorable, so the viewer can come back to the
// same video from the related menu.
bool WQUYTVideoPlaybackAspect::menuActionForPlayer(const pf::Ref<pf::Object>&) {
    pf::Ref<WQUYTVideoPlaybackAspect> keep(this);
    if (_player) _player->setStateWithError(kGXMediaPlayerStatePaused, nullptr);
    if (_memento) _memento->setIsPlaybackRestorable(true);
    _pushRelatedMenu();
    GXMediaPlayerManager::sharedInstance()->removePresentation();
    return true;
}

// A stop while restorable drops only the player. Memento and context survive, and playYTAssetAgain
// can make a new player from them.
void WQUYTVideoPlaybackAspect::_stateChanged(pf::Notification*) {
    if (!_player || _player->playerState() != kGXMediaPlayerStateStopped) return;
    pf::Ref<WQUYTVideoPlaybackAspect> keep(this);
    if (_memento && _memento->isPlaybackRestorable()) _setPlayer(nullptr);
    else _finishPlaybackWithError(nullptr);
}

void WQUYTVideoPlaybackAspect::_playbackError(pf::Notification* notification) {
    pf::Ref<WQUYTVideoPlaybackAspect> keep(this);
    // The notification may carry no error; playback then finishes as it would without one.
    pf::Ref<pf::Error> error =
        notification ? notification->userInfo()[GXMediaPlayerPlaybackErrorErrorKey].objectValueAs<pf::Error>() : nullptr;
    _finishPlaybackWithError(error.get());
}

// Ends playback for good. The delegate is told first, while currentAsset and context still answer,
// because it uses them to select the last video's row.
void WQUYTVideoPlaybackAspect::_finishPlaybackWithError(const pf::Error* error) {
    pf::Ref<WQUYTVideoPlaybackAspect> keep(this);
    if (auto delegate = _delegate.strongRef()) delegate->playbackWillEndForVideoPlaybackAspectError(*this, error);
    // Stop observing first: the stop below must not finish the playback a second time.
    pf::Ref<GXMediaPlayer> player = _player;
    _setPlayer(nullptr);
    // The player is told to stop only when playback ends without an error.
    if (!error && player) player->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
    _memento = nullptr;
    _context = pf::Value();
    _setWaitingForMoreAssets(false);
}

// Finishing with a null error also stops the player and takes down the wait screen.
void WQUYTVideoPlaybackAspect::abandonYTPlayback() { _finishPlaybackWithError(nullptr); }

bool WQUYTVideoPlaybackAspect::canResumePlayback() {
    if (!_player || !_memento) return false;
    bool restorable = _memento->isPlaybackRestorable();
    // With a repeat mode set, the last video is not the end, so the remaining time does not
    // matter.
    if (_player->repeatMode() != 0) return restorable;
    if (_memento->mediaIndex() != _player->mediaCount() - 1) return restorable;
    // The last video with less than a whole second left has nothing to resume.
    auto duration = float(_player->duration());
    auto elapsed = float(_player->elapsedTime());
    // With 200 seconds in all and 199.4 elapsed, 0.6 rounds down to 0 and the answer is no; at
    // 198.5 elapsed, 1.5 rounds down to 1 and the flag decides. An unknown duration of 0 skips the
    // test.
    if (duration > 0 && std::floor(duration - elapsed) <= 0) return false;
    return restorable;
}

void WQUYTVideoPlaybackAspect::resumeYTPlayback() {
    // Cleared so that the next stop ends playback instead of keeping the memento for a return.
    if (_memento) _memento->setIsPlaybackRestorable(false);
    present();
}

void WQUYTVideoPlaybackAspect::playYTAssetAgain(const pf::Ref<WQUYTMediaAsset>& asset) {
    if (_memento) _memento->setIsPlaybackRestorable(false);
    pf::IRef<GXMediaAsset> held = _player ? _player->media() : nullptr;
    // A player that still holds this video is rewound. Otherwise a new one is made from the
    // memento's list and index, which covers a player dropped by _stateChanged; if none can be
    // made, present does nothing.
    if (held && asset && held->assetID() == asset->assetID()) {
        _player->resetToBeginning();
    } else if (_memento) {
        pf::Ref<pf::Error> error;
        _setPlayer(_playerForAssetAtIndexInPlaylist(_memento->mediaIndex(), _memento->trackList(), &error));
    }
    present();
}
