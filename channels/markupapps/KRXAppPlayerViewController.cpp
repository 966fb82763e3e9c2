#include "channels/markupapps/KRXAppPlayerViewController.h"

#include "channels/markupapps/KRXAppBackgroundPlayer.h"
#include "channels/markupapps/KRXAppDocumentController.h"
#include "channels/script/KRXAppAVAsset.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/player/GXMediaPlayerManager.h"
#include "platform/base/Error.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/markupkit/LKElementClasses.h"
#include "platform/markupkit/LKPlayerStateChangeInfo.h"
#include "platform/services/KRXLog.h"
#include "ui/core/controllers/GXControllerStack.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {
// The kit's element type of a video.
constexpr int64_t kVideoElementType = 150;
// The kit's player events on the playlist and its media elements.
constexpr int64_t kEventSessionBegan = 17;
constexpr int64_t kEventSessionEnded = 18;
constexpr int64_t kEventStateChanged = 19;
// The state codes the script is told besides the player's own.
constexpr int64_t kCodeActive = 1;
constexpr int64_t kCodeInactive = 8;
// How long a new scene's information stays on screen.
constexpr double kScenePopupSeconds = 3.0;
// How close to a scene's start or end fast-forward and rewind count as having reached it.
constexpr double kSceneEdgeSeconds = 5.0;
constexpr const char* kIsActiveKey = "IsActive";

int64_t stateCode(int32_t state) {
    switch (state) {
    case kGXMediaPlayerStateLoading: return 2;
    case kGXMediaPlayerStatePlaying: return 3;
    case kGXMediaPlayerStatePaused: return 4;
    case kGXMediaPlayerStateFastForwardLevel1: return 6;
    case kGXMediaPlayerStateRewindLevel1: return 7;
    default: return 0;
    }
}

bool isForward(int32_t state) {
    return (state >= kGXMediaPlayerStateFastForwardLevel1 && state <= kGXMediaPlayerStateFastForwardLevel3) ||
           (state >= kGXMediaPlayerStateSlowForwardLevel1 && state <= kGXMediaPlayerStateSlowForwardLevel3);
}

bool isBackward(int32_t state) {
    return (state >= kGXMediaPlayerStateRewindLevel1 && state <= kGXMediaPlayerStateRewindLevel3) ||
           (state >= kGXMediaPlayerStateSlowRewindLevel1 && state <= kGXMediaPlayerStateSlowRewindLevel3);
}

// A store item is a video that names an offer of the store in one of its assets.
bool isStoreItem(const LKMediaElement& item) {
    if (item.elementType() != kVideoElementType) return false;
    for (const auto& child : item.children())
        if (pf::dynamicCast<LKAssetElement>(child) && !child->attributeValueForName("actionParams").value_or("").empty())
            return true;
    return false;
}

bool hasAsset(const LKMediaElement& item) {
    if (!item.url().absoluteString().empty()) return true;
    for (const auto& child : item.children())
        if (pf::dynamicCast<LKAssetElement>(child)) return true;
    return false;
}

// The lockup a scene names as its related content: the event's own child, or one inside a
// related-content element.
pf::Ref<LKLockupElement> sceneLockup(const LKViewElement& event) {
    for (const auto& child : event.children()) {
        if (auto lockup = pf::dynamicCast<LKLockupElement>(child)) return lockup;
        for (const auto& inner : child->children())
            if (auto lockup = pf::dynamicCast<LKLockupElement>(inner)) return lockup;
    }
    return nullptr;
}

std::string textOf(const LKViewElement& element, const char* property) {
    auto text = pf::dynamicCast<LKTextElement>(element.elementForProperty(property));
    return text ? text->string() : std::string();
}

std::vector<pf::Ref<LKTimelineEventElement>> sceneEvents(const KRXAppAVAsset& asset) {
    std::vector<pf::Ref<LKTimelineEventElement>> events;
    auto timeline = asset.scenesTimeline();
    if (!timeline) return events;
    for (const auto& element : timeline->elementsForProperty("events"))
        if (auto event = pf::dynamicCast<LKTimelineEventElement>(element)) events.push_back(event);
    return events;
}

// The scene's texts go to the asset, which the player's information shows; set even when empty,
// so that one scene's text never stays on the next.
void writeScene(const LKTimelineEventElement& event, KRXAppAVAsset& asset) {
    auto lockup = sceneLockup(event);
    if (!lockup) return;
    asset.setSceneTitle(textOf(*lockup, "title"));
    asset.setSceneSummary(textOf(*lockup, "subtitle"));
    asset.setSceneDescription(textOf(*lockup, "descriptionText"));
    auto image = pf::dynamicCast<LKImageElement>(lockup->elementForProperty("image"));
    asset.setSceneImageURL(image ? image->url().absoluteString() : std::string());
}

GXMediaPlayer* senderPlayer(pf::Notification* notification) {
    return notification ? dynamic_cast<GXMediaPlayer*>(notification->object()) : nullptr;
}
}  // namespace

KRXAppScene KRXAppSceneOfEvent(const LKTimelineEventElement& event) {
    const double start = event.numberForProperty("startTime");
    const double end = event.numberForProperty("endTime");
    return {start, std::max(0.0, end - start)};
}

KRXAppPlayerViewController::KRXAppPlayerViewController() = default;

KRXAppPlayerViewController::~KRXAppPlayerViewController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    // Leaving while the video still plays ends its playback too.
    if (_playerHooksConfigured) {
        if (auto player = GXMediaPlayerManager::sharedInstance()->activePlayer())
            player->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
    }
}

KRXAppDocumentController* KRXAppPlayerViewController::parentController() const {
    return _parentController.strongRef().get();
}

void KRXAppPlayerViewController::setParentController(KRXAppDocumentController* controller) {
    _parentController = controller;
}

void KRXAppPlayerViewController::updateWithViewElement(const pf::Ref<LKViewElement>& element) {
    _playlistElement = pf::dynamicCast<LKPlaylistElement>(element);
    _appPlayer = _playlistElement ? _playlistElement->player() : nullptr;
    if (_appPlayer) _appPlayer->setDelegate(pf::IWeak<LKAppPlayerDelegate>(this));
    _avItems = _playlistElement ? _playlistElement->items() : std::vector<pf::Ref<LKMediaElement>>();
}

void KRXAppPlayerViewController::loadWithCompletion(std::function<void()> completion) {
    if (completion) completion();
    if (!_avItems.empty() && isStoreItem(*_avItems.front())) {
        // No store purchase screen is reachable from here: say so rather than stay blank.
        _showNothingToPlay("Store items cannot be acquired here");
        return;
    }
    _playItems(_avItems);
}

void KRXAppPlayerViewController::_playItems(const std::vector<pf::Ref<LKMediaElement>>& items) {
    GXMediaPlayer::AssetList assets;
    for (const auto& item : items) {
        if (!item || item->elementType() != kVideoElementType || !hasAsset(*item) || isStoreItem(*item)) continue;
        assets.push_back(pf::IRef<GXMediaAsset>(pf::make<KRXAppAVAsset>(item)));
    }
    if (assets.empty()) {
        _KRXLog(4, "CPAPP", "Items not supported for playback");
        _showNothingToPlay("The playlist has nothing to play");
        return;
    }
    GXMediaPlayerManager::sharedInstance()->presentMediaAssetAtIndexInTrackList(
        0, assets, pf::Value::dictionary({{"parentalControlsDisabled", true}}));
    auto first = pf::dynamicCast<KRXAppAVAsset>(assets.front().object());
    _configurePlayerHooks(true, first && first->scenesTimeline());
}

void KRXAppPlayerViewController::_showNothingToPlay(const char* description) {
    if (auto parent = _parentController.strongRef())
        parent->showErrorAlert(
            pf::Error::withDescription(KRXAppDocumentErrorDomain, kKRXAppDocumentErrorNothingToShow, description));
}

void KRXAppPlayerViewController::_configurePlayerHooks(bool on, bool handleScenes) {
    if (_playerHooksConfigured == on) return;
    auto center = pf::NotificationCenter::defaultCenter();
    if (on) {
        pf::Ref<GXMediaPlayer> player = GXMediaPlayerManager::sharedInstance()->videoPlayer();
        using Self = KRXAppPlayerViewController;
        center->addObserverSelectorNameObject(this, &Self::_playerStateChanged, GXMPStateChanged, player.get());
        center->addObserverSelectorNameObject(this, &Self::_playerAssetWillChange, GXMPCurrentAssetWillChange,
                                              player.get());
        center->addObserverSelectorNameObject(this, &Self::_playerAssetWillChange, GXMPWillStop, player.get());
        if (handleScenes) {
            center->addObserverSelectorNameObject(this, &Self::_playerAssetChanged, GXMPCurrentAssetChanged,
                                                  player.get());
            center->addObserverSelectorNameObject(this, &Self::_playerProgressChanged, GXMPPlaybackProgressChanged,
                                                  player.get());
            center->addObserverSelectorNameObject(this, &Self::_playerTimeSkipped, kGXMediaPlayerTimeSkipped,
                                                  player.get());
        }
    } else {
        for (const char* name : {GXMPStateChanged, GXMPCurrentAssetWillChange, GXMPWillStop, GXMPCurrentAssetChanged,
                                 GXMPPlaybackProgressChanged, kGXMediaPlayerTimeSkipped})
            center->removeObserverNameObject(this, name, nullptr);
    }
    _playerHooksConfigured = on;
}

pf::Ref<KRXAppAVAsset> KRXAppPlayerViewController::_currentAppAsset() const {
    auto player = GXMediaPlayerManager::sharedInstance()->activePlayer();
    if (!player) return nullptr;
    auto media = player->media();
    return media ? pf::dynamicCast<KRXAppAVAsset>(media.object()) : nullptr;
}

pf::Ref<LKMediaElement> KRXAppPlayerViewController::currentAVMediaElementForPlayer(LKAppDOMPlayer*) {
    auto asset = _currentAppAsset();
    return asset ? asset->avElement() : nullptr;
}

void KRXAppPlayerViewController::_dispatch(const pf::Ref<LKViewElement>& element, int64_t type,
                                           const pf::Value& extraInfo) {
    if (element)
        element->dispatchEventOfTypeCanBubbleIsCancelableExtraInfoCompletionBlock(type, true, false, extraInfo, nullptr);
}

void KRXAppPlayerViewController::_playerStateChanged(pf::Notification* notification) {
    GXMediaPlayer* player = senderPlayer(notification);
    if (!player) return;
    pf::Ref<KRXAppPlayerViewController> keep(this);
    if (!_playerSessionActive) {
        _playerSessionActive = true;
        _dispatch(_playlistElement, kEventSessionBegan, pf::Value());
    }
    const int32_t state = player->playerState();
    if (state == kGXMediaPlayerStateStopped) {
        _playerSessionActive = false;
        _dispatch(_playlistElement, kEventSessionEnded, pf::Value());
        _configurePlayerHooks(false, false);
        _removeDocument();
        return;
    }
    if (const int64_t code = stateCode(state)) _sendPlayerStateChange(*player, code);
}

void KRXAppPlayerViewController::_playerAssetWillChange(pf::Notification* notification) {
    if (GXMediaPlayer* player = senderPlayer(notification)) _sendPlayerStateChange(*player, kCodeInactive);
}

void KRXAppPlayerViewController::_playerAssetChanged(pf::Notification*) {
    // Scenes belong to the first video only.
    auto center = pf::NotificationCenter::defaultCenter();
    for (const char* name : {GXMPCurrentAssetChanged, GXMPPlaybackProgressChanged, kGXMediaPlayerTimeSkipped})
        center->removeObserverNameObject(this, name, nullptr);
}

void KRXAppPlayerViewController::_sendPlayerStateChange(GXMediaPlayer& player, int64_t code) {
    pf::Ref<LKMediaElement> element = currentAVMediaElementForPlayer(_appPlayer.get());
    if (!element) return;
    const bool active = element->objectForKeyedSubscript(kIsActiveKey).boolValue();
    if (code == kCodeInactive && !active) return;
    auto send = [&](int64_t sent) {
        auto info = pf::make<LKPlayerStateChangeInfo>(sent);
        info->setDuration(player.duration());
        info->setElapsedTime(player.elapsedTime());
        _dispatch(element, kEventStateChanged, info->jsonValue());
    };
    if (code == kCodeInactive) {
        element->setObjectForKeyedSubscript(pf::Value(false), kIsActiveKey);
    } else if (!active) {
        send(kCodeActive);
        element->setObjectForKeyedSubscript(pf::Value(true), kIsActiveKey);
    }
    send(code);
}

void KRXAppPlayerViewController::_selectNewScene(GXMediaPlayer& player, KRXAppAVAsset& asset, bool forward) {
    const auto events = sceneEvents(asset);
    if (!forward && _activeSceneIndex == 0) return;
    const size_t next = forward ? _activeSceneIndex + 1 : _activeSceneIndex - 1;
    if (next >= events.size()) return;
    writeScene(*events[next], asset);
    _activeSceneIndex = next;
    player.setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
    player.setElapsedTime(KRXAppSceneOfEvent(*events[next]).offset);
    GXMediaPlayerManager::sharedInstance()->showPopupForPlayerTimeoutForceHideTransport(
        pf::Ref<GXMediaPlayer>(&player), kScenePopupSeconds, true);
}

void KRXAppPlayerViewController::_playerProgressChanged(pf::Notification* notification) {
    GXMediaPlayer* player = senderPlayer(notification);
    auto asset = _currentAppAsset();
    if (!player || !asset) return;
    const auto events = sceneEvents(*asset);
    if (_activeSceneIndex >= events.size()) return;
    pf::Ref<KRXAppPlayerViewController> keep(this);
    const double t = player->elapsedTime();
    _lastElapsedTime = t;
    const KRXAppScene scene = KRXAppSceneOfEvent(*events[_activeSceneIndex]);
    const bool hasSuccessor = _activeSceneIndex + 1 != events.size();
    const int32_t state = player->playerState();
    if (isForward(state)) {
        if (t + kSceneEdgeSeconds <= scene.end()) return;
        if (hasSuccessor) {
            _selectNewScene(*player, *asset, true);
        } else if (!_lastSceneStateChangedToPlaying) {
            player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
            _lastSceneStateChangedToPlaying = true;
        }
    } else if (isBackward(state)) {
        _lastSceneStateChangedToPlaying = false;
        if (t > scene.offset + kSceneEdgeSeconds) return;
        if (_activeSceneIndex > 0) {
            _selectNewScene(*player, *asset, false);
        } else {
            player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
            player->setElapsedTime(scene.offset);
        }
    } else if (state == kGXMediaPlayerStatePlaying) {
        if (t <= scene.end()) return;
        if (hasSuccessor) _selectNewScene(*player, *asset, true);
        else player->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
    }
}

void KRXAppPlayerViewController::_playerTimeSkipped(pf::Notification* notification) {
    GXMediaPlayer* player = senderPlayer(notification);
    auto asset = _currentAppAsset();
    if (!player || !asset) return;
    const auto events = sceneEvents(*asset);
    if (events.empty()) return;
    const double t = player->elapsedTime();
    if (_activeSceneIndex < events.size() && KRXAppSceneOfEvent(*events[_activeSceneIndex]).contains(t)) return;
    std::optional<size_t> candidate;
    double nearest = 0;
    for (size_t i = 0; i < events.size(); ++i) {
        const KRXAppScene scene = KRXAppSceneOfEvent(*events[i]);
        if (scene.contains(t)) {
            _activeSceneIndex = i;
            writeScene(*events[i], *asset);
            return;
        }
        // Whole seconds: a near tie goes to the earlier scene.
        const double distance = std::floor(std::fabs(t - scene.offset));
        if (!candidate || distance < nearest) {
            candidate = i;
            nearest = distance;
        }
    }
    if (!candidate) return;
    const KRXAppScene scene = KRXAppSceneOfEvent(*events[*candidate]);
    double time = scene.offset;
    if (*candidate == _activeSceneIndex && scene.contains(_lastElapsedTime)) time = _lastElapsedTime;
    player->setElapsedTime(time);
    _activeSceneIndex = *candidate;
    writeScene(*events[*candidate], *asset);
}

void KRXAppPlayerViewController::_removeDocument() {
    pf::Ref<KRXAppDocumentController> parent = _parentController.strongRef();
    if (parent && parent->stack()) parent->stack()->removeController(parent);
}
