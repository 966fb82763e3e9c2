#include "system/screensaver/KRXScreenSaverControl.h"

#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXMediaUtilities.h"
#include "media/player/GXMediaPlayer.h"
#include "media/player/GXMediaPlayerEventHandler.h"
#include "media/player/GXMediaPlayerManager.h"
#include "media/player/GXMediaPlayerTypes.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "system/screensaver/GXScreenSaverNotifications.h"
#include "system/screensaver/KRXBlackScreenSaver.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

namespace {

constexpr int32_t kPaused = 1;
constexpr int32_t kLoading = 2;
constexpr int32_t kPlaying = 3;

}  // namespace

pf::Ref<KRXScreenSaverControl> KRXScreenSaverControl::screenSaverControlWithPlugin(
    const pf::IRef<KRXScreenSaverPluginProtocol>& plugin, bool screenSaverAutoFired) {
    return pf::make<KRXScreenSaverControl>(plugin, screenSaverAutoFired);
}

KRXScreenSaverControl::KRXScreenSaverControl(const pf::IRef<KRXScreenSaverPluginProtocol>& plugin,
                                             bool screenSaverAutoFired)
    : _plugin(plugin) {
    auto player = GXMediaPlayerManager::sharedInstance()->activeAudioPlayer();
    if (player && player->playerState() > kPaused) {
        _setNewPlayer(player);
        _eventHandler = GXMediaPlayerEventHandler::handlerWithPlayer(player);
    }
    pf::Ref<GXControl> control = _plugin ? _plugin->screenSaverControl() : nullptr;
    if (_plugin) _plugin->setScreenSaverAutoFired(screenSaverAutoFired);
    if (!control) {
        // A plug-in with nothing to draw shows as the black saver rather than uncovering the
        // screen beneath.
        _plugin = pf::IRef<KRXScreenSaverPluginProtocol>(pf::make<KRXBlackScreenSaver>());
        control = _plugin->screenSaverControl();
    }
    control->setName("ScreenSaver");
    addSubview(control);
    setAcceptsFocus(true);
}

KRXScreenSaverControl::~KRXScreenSaverControl() {
    if (_stateObserver) pf::NotificationCenter::defaultCenter()->removeObserver(_stateObserver.get());
}

void KRXScreenSaverControl::_setNewPlayer(pf::Ref<GXMediaPlayer> player) {
    auto center = pf::NotificationCenter::defaultCenter();
    if (_stateObserver) center->removeObserver(_stateObserver.get());
    _stateObserver = nullptr;
    _player = std::move(player);
    if (!_player) return;
    pf::Weak<KRXScreenSaverControl> weakThis(this);
    _stateObserver = center->addObserverForNameObjectQueueUsingBlock(
        GXMPStateChanged, _player.get(), nullptr, [weakThis](pf::Notification*) {
            if (auto control = weakThis.strongRef()) control->_playerStateChanged();
        });
}

void KRXScreenSaverControl::_playerStateChanged() {
    // A stopped player has nothing left for the transport keys.
    if (_player && _player->playerState() == 0) _setNewPlayer(nullptr);
}

bool KRXScreenSaverControl::gxEventAction(GXEvent& event) {
    pf::Ref<KRXScreenSaverControl> self(this);
    if (GXControl::gxEventAction(event)) return true;
    if (_player) {
        switch (event.remoteAction()) {
        case kGXRemotePlayPauseSelectButton:
        case kGXRemotePlayPauseButton:
        case kGXRemotePause:
        case kGXRemotePlay:
            if (_playPauseAction(event)) return true;
            break;
        case kGXRemoteLeftButton:
        case kGXRemoteChapterBack:
        case kGXRemoteTouchSwipeLeft:
            if (_previousTrackAction(event)) return true;
            break;
        case kGXRemoteRightButton:
        case kGXRemoteChapterAhead:
        case kGXRemoteTouchSwipeRight:
            if (_nextTrackAction(event)) return true;
            break;
        default:
            break;
        }
    }
    if (event.remoteAction() == kGXRemoteTopMenuButton) _dismissWithTopMenuEvent = true;
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kGXScreenSaverDismiss, this);
    return true;
}

bool KRXScreenSaverControl::_playPauseAction(GXEvent& event) {
    // Releases and repeats are swallowed so that they do not dismiss the saver.
    if (event.value() != 1) return true;
    int32_t state = _player->playerState() == kPaused ? kPlaying : kPaused;
    _player->setStateWithError(state, nullptr);
    return true;
}

bool KRXScreenSaverControl::_nextTrackAction(GXEvent& event) { return skip(event, true); }

bool KRXScreenSaverControl::_previousTrackAction(GXEvent& event) { return skip(event, false); }

bool KRXScreenSaverControl::skip(GXEvent& event, bool next) {
    if (event.value() != 1) return true;
    int32_t state = _player->playerState();
    if (state != kLoading && state != kPlaying) return false;
    if (!next && _eventHandler && _eventHandler->performPreviousThingAction(&event)) return true;
    auto asset = _player->media();
    if (asset && GXMediaUtilities::isOlventAsset(*asset) && asset->mediaType() &&
        asset->mediaType()->isEqual(*GXMediaType::song())) {
        // The sender of a received song chooses the next one itself.
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(
            next ? GXMediaPlayerEventWantsNextRemoteMedia : GXMediaPlayerEventWantsPreviousRemoteMedia,
            _player.get());
        return true;
    }
    if (next)
        _player->nextMedia();
    else
        _player->previousMedia();
    return true;
}

void KRXScreenSaverControl::controlWasActivated() {
    GXControl::controlWasActivated();
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kGXScreenSaverActivated, nullptr);
}

void KRXScreenSaverControl::controlWasDeactivated() {
    GXControl::controlWasDeactivated();
    pf::Value info = pf::Value::dictionary();
    info.setObjectForKey(pf::Value(_dismissWithTopMenuEvent), kGXScreenSaverDismissedWithTopMenuEventKey);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(kGXScreenSaverDismissed, nullptr,
                                                                               info);
}

void KRXScreenSaverControl::layoutSubcontrols() {
    pf::Rect frame(pf::Point{0, 0}, bounds().size);
    for (const auto& child : subviews()) child->setFrame(frame);
}

std::string KRXScreenSaverControl::accessibilityLabel() const {
    return GXLocalizedStringManager::accessibilityLocalizedStringForKey("ScreenSaverName");
}
