#include "channels/markupapps/KRXAppPlayerViewController.h"

#include "channels/markupapps/KRXAppBackgroundPlayer.h"
#include "channels/markupapps/KRXAppDocumentController.h"
#include "channels/script/KRXAppAVAsset.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXStreamingMediaAsset.h"
#include "media/player/GXMediaPlayerManager.h"
#include "platform/base/Error.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/markupkit/LKElementClasses.h"
#include "platform/markupkit/LKPlayerStateChangeInfo.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXLog.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXControllerStack.h"

#include <algorithm>
#include <charconv>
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
// Where the store's item keeps the application asset it was acquired for, so that the player's
// streaming asset leads back to it.
constexpr const char* kDataItemAppAVAssetKey = "DataItemAppAVAssetKey";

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

// A store item is a video that names an offer of the store in one of its assets: the first such
// asset is its store asset.
pf::Ref<LKAssetElement> storeAssetOf(const LKMediaElement& item) {
    if (item.elementType() != kVideoElementType) return nullptr;
    for (const auto& child : item.children()) {
        auto asset = pf::dynamicCast<LKAssetElement>(child);
        if (asset && !asset->attributeValueForName("actionParams").value_or("").empty()) return asset;
    }
    return nullptr;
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

std::string imageURLOf(const LKViewElement& lockup) {
    auto image = pf::dynamicCast<LKImageElement>(lockup.elementForProperty("image"));
    return image ? image->url().absoluteString() : std::string();
}

pf::Value suppressedNotifications() {
    return pf::Value::dictionary(
        {{kKRXDataItemSuppressItemUpdatedNotification, true}, {kKRXDataItemSuppressPropertySetNotification, true}});
}

// The scene's texts and times go to the store's item (what the player's information reads of a
// store video) and its texts to the asset. The item keeps what it had for a text the scene lacks;
// the asset's are set even when empty, so that one scene's text never stays on the next.
void writeScene(const LKTimelineEventElement& event, KRXAppAVAsset& asset, KRXDataItem* dataItem) {
    auto lockup = sceneLockup(event);
    if (!lockup) return;
    const std::string title = textOf(*lockup, "title");
    const std::string subtitle = textOf(*lockup, "subtitle");
    const std::string description = textOf(*lockup, "descriptionText");
    const std::string imageURL = imageURLOf(*lockup);
    if (dataItem) {
        const KRXAppScene scene = KRXAppSceneOfEvent(event);
        dataItem->beginUpdateTransaction();
        if (!title.empty()) dataItem->setValueForProperty(title, kKRXDataPropertyMovieSceneName);
        if (!subtitle.empty()) dataItem->setValueForProperty(subtitle, kKRXDataPropertyMovieSceneSummary);
        if (!description.empty()) dataItem->setValueForProperty(description, kKRXDataPropertyDescription);
        if (!imageURL.empty()) dataItem->setValueForProperty(imageURL, kKRXDataPropertyArtworkURL);
        if (scene.offset > 0 || scene.duration > 0) {
            dataItem->setValueForProperty(scene.offset, kKRXDataPropertySceneStartTime);
            dataItem->setValueForProperty(scene.end(), kKRXDataPropertySceneEndTime);
        }
        dataItem->commitUpdateTransactionWithOptions(suppressedNotifications());
    }
    asset.setSceneTitle(title);
    asset.setSceneSummary(subtitle);
    asset.setSceneDescription(description);
    asset.setSceneImageURL(imageURL);
}

// The store's item identifier as a number; none for a string that is not one.
pf::Value storeItemIdentifier(const std::string& text) {
    const char* end = text.data() + text.size();
    int64_t whole = 0;
    auto [wholeEnd, wholeError] = std::from_chars(text.data(), end, whole);
    if (wholeError == std::errc() && wholeEnd == end && !text.empty()) return pf::Value(whole);
    double real = 0;
    auto [realEnd, realError] = std::from_chars(text.data(), end, real);
    if (realError == std::errc() && realEnd == end && !text.empty() && std::isfinite(real)) return pf::Value(real);
    return pf::Value();
}

// What the store's acquisition screen is asked to acquire for a store item: the texts of its
// first scene when it has scenes, else its own, each empty when missing.
pf::Value storeOffer(const KRXAppAVAsset& asset, const LKAssetElement& storeAsset) {
    std::string title, subtitle, description, imageURL;
    auto timeline = asset.scenesTimeline();
    if (timeline) {
        auto events = timeline->elementsForProperty("events");
        auto first = events.empty() ? nullptr : pf::dynamicCast<LKTimelineEventElement>(events.front());
        auto lockup = first ? sceneLockup(*first) : nullptr;
        if (lockup) {
            title = textOf(*lockup, "title");
            subtitle = textOf(*lockup, "subtitle");
            description = textOf(*lockup, "descriptionText");
            imageURL = imageURLOf(*lockup);
        }
        if (title.empty()) title = asset.title().value_or("");
        if (description.empty()) description = asset.mediaDescription().value_or("");
    } else {
        title = asset.title().value_or("");
        subtitle = asset.sceneSummary().value_or("");
        description = asset.mediaDescription().value_or("");
        imageURL = asset.imageURL().value_or("");
    }
    pf::Value parent = pf::Value::dictionary({{"description", description}});
    // An identifier that is no number is left out rather than sent as something else.
    pf::Value identifier = storeItemIdentifier(storeAsset.attributeValueForName("adamID").value_or("0"));
    if (!identifier.isNull()) parent.setObjectForKey(identifier, "item-id");
    return pf::Value::dictionary({
        {"title", title},
        {"subtitle", subtitle},
        {"type", "dorvane-item-store-offer"},
        {"rating", pf::Value::dictionary({{"label", ""}})},
        {"artwork-urls", pf::Value::array({pf::Value::dictionary({{"url", imageURL}})})},
        {"KRXMusicStoreParentRef", parent},
        {"KRXMusicStoreItemActionStoreOffer", "HDRDL"},
        {"KRXMusicStoreItemActionType", int64_t(4)},
        {"KRXMusicStoreItemActionParams", storeAsset.attributeValueForName("actionParams").value_or("")},
    });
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
    if (auto acquisition = _acquisitionController.strongRef()) {
        // Leaving while the store's screen still runs takes it away too, once the stack that
        // frees this screen is done.
        pf::RunLoop::main()->perform([weak = pf::Weak<GXController>(acquisition.get())] {
            auto controller = weak.strongRef();
            if (controller && controller->stack()) controller->stack()->removeController(controller);
        });
    } else if (_playerHooksConfigured) {
        // Leaving while the video still plays ends its playback too.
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
    if (!_avItems.empty() && _avItems.front()) {
        if (auto storeAsset = storeAssetOf(*_avItems.front())) {
            _acquireStoreItem(_avItems.front(), *storeAsset);
            return;
        }
    }
    _playItems(_avItems);
}

void KRXAppPlayerViewController::_acquireStoreItem(const pf::Ref<LKMediaElement>& item,
                                                   const LKAssetElement& storeAsset) {
    KRXAppStoreAcquisitionInterface* store = KRXAppStoreAcquisitionInterface::shared();
    auto* stack = GXApplicationStackManager::sharedInstance()->stack();
    if (!store || !stack) {
        // Without the store's screens the item cannot be had: say so rather than stay blank.
        _showNothingToPlay("Store items cannot be acquired here");
        return;
    }
    auto asset = pf::make<KRXAppAVAsset>(item);
    pf::Weak<KRXAppPlayerViewController> weakThis(this);
    auto controller = store->acquisitionControllerForOffer(
        storeOffer(*asset, storeAsset), true, pf::IWeak<KRXMusicStoreAcquisitionControllerDelegate>(this), [weakThis] {
            // The store's screen is freed while its stack takes it off: the document follows
            // once that is done.
            pf::RunLoop::main()->perform([weakThis] {
                if (auto self = weakThis.strongRef()) self->_acquisitionControllerFreed();
            });
        });
    if (!controller) {
        _showNothingToPlay("The store cannot acquire this item");
        return;
    }
    _lumoraAssetBeingAcquired = asset;
    _acquisitionController = controller.get();
    stack->pushController(controller);
}

void KRXAppPlayerViewController::_acquisitionControllerFreed() {
    _acquisitionController = nullptr;
    // Freed before it presented the player: cancelled or failed, and nothing plays.
    if (!_lumoraAssetBeingAcquired) return;
    _lumoraAssetBeingAcquired = nullptr;
    _removeDocument();
}

pf::Value KRXAppPlayerViewController::acquisitionControllerWillPresentPlayerWithItemPlayerOptions(
    GXController&, const pf::Ref<KRXDataItem>& item, const pf::Value& options) {
    pf::Value presented = options.isDictionary() ? options : pf::Value::dictionary();
    presented.setObjectForKey(true, "ignoreParentalControlSettings");
    pf::Ref<KRXAppAVAsset> asset = std::move(_lumoraAssetBeingAcquired);
    if (!asset) return presented;
    if (item) item->setObjectForKey(pf::Value(asset), kDataItemAppAVAssetKey);
    const auto events = sceneEvents(*asset);
    if (events.empty()) {
        _configurePlayerHooks(true, false);
        return presented;
    }
    if (item) {
        // Scenes are chosen here, not by chapter or resume point.
        item->beginUpdateTransaction();
        item->setValueForProperty(false, kKRXDataPropertyBookmarksEnabled);
        item->setObjectForKey(false, kKRXDataPropertyShouldShowChapters);
        item->commitUpdateTransactionWithOptions(suppressedNotifications());
    }
    presented.setObjectForKey(true, "resumeMenuDisabled");
    presented.setObjectForKey(KRXAppSceneOfEvent(*events.front()).offset, "startTime");
    _activeSceneIndex = 0;
    writeScene(*events.front(), *asset, item.get());
    _configurePlayerHooks(true, true);
    return presented;
}

void KRXAppPlayerViewController::_playItems(const std::vector<pf::Ref<LKMediaElement>>& items) {
    GXMediaPlayer::AssetList assets;
    for (const auto& item : items) {
        if (!item || item->elementType() != kVideoElementType || !hasAsset(*item) || storeAssetOf(*item)) continue;
        assets.push_back(pf::IRef<GXMediaAsset>(pf::make<KRXAppAVAsset>(item)));
    }
    if (assets.empty()) {
        _KRXLog(4, "CPAPP", "Items not supported for playback");
        _showNothingToPlay("The playlist has nothing to play");
        return;
    }
    // The channel chooses what plays, never whether parental controls apply to it: a hidden item
    // stays refused and one that asks for the passcode asks.
    GXMediaPlayerManager::sharedInstance()->presentMediaAssetAtIndexInTrackList(0, assets);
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

KRXAppPlayerViewController::CurrentMedia KRXAppPlayerViewController::_currentMedia() const {
    auto player = GXMediaPlayerManager::sharedInstance()->activePlayer();
    if (!player) return {};
    auto media = player->media();
    if (!media) return {};
    if (auto streaming = pf::dynamicCast<GXStreamingMediaAsset>(media.object())) {
        // A store video plays as the store's item, which keeps the asset it was acquired for.
        pf::Ref<KRXDataItem> item = streaming->mediaItemRef();
        if (!item) return {};
        auto asset = item->objectForKey(kDataItemAppAVAssetKey).objectValueAs<KRXAppAVAsset>();
        return asset ? CurrentMedia{asset, item} : CurrentMedia{};
    }
    return {pf::dynamicCast<KRXAppAVAsset>(media.object()), nullptr};
}

pf::Ref<LKMediaElement> KRXAppPlayerViewController::currentAVMediaElementForPlayer(LKAppDOMPlayer*) {
    auto asset = _currentMedia().asset;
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

void KRXAppPlayerViewController::_selectNewScene(GXMediaPlayer& player, const CurrentMedia& media, bool forward) {
    const auto events = sceneEvents(*media.asset);
    if (!forward && _activeSceneIndex == 0) return;
    const size_t next = forward ? _activeSceneIndex + 1 : _activeSceneIndex - 1;
    if (next >= events.size()) return;
    writeScene(*events[next], *media.asset, media.dataItem.get());
    _activeSceneIndex = next;
    player.setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
    player.setElapsedTime(KRXAppSceneOfEvent(*events[next]).offset);
    GXMediaPlayerManager::sharedInstance()->showPopupForPlayerTimeoutForceHideTransport(
        pf::Ref<GXMediaPlayer>(&player), kScenePopupSeconds, true);
}

void KRXAppPlayerViewController::_playerProgressChanged(pf::Notification* notification) {
    GXMediaPlayer* player = senderPlayer(notification);
    const CurrentMedia media = _currentMedia();
    if (!player || !media.asset) return;
    const auto events = sceneEvents(*media.asset);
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
            _selectNewScene(*player, media, true);
        } else if (!_lastSceneStateChangedToPlaying) {
            player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
            _lastSceneStateChangedToPlaying = true;
        }
    } else if (isBackward(state)) {
        _lastSceneStateChangedToPlaying = false;
        if (t > scene.offset + kSceneEdgeSeconds) return;
        if (_activeSceneIndex > 0) {
            _selectNewScene(*player, media, false);
        } else {
            player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
            player->setElapsedTime(scene.offset);
        }
    } else if (state == kGXMediaPlayerStatePlaying) {
        if (t <= scene.end()) return;
        if (hasSuccessor) _selectNewScene(*player, media, true);
        else player->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
    }
}

void KRXAppPlayerViewController::_playerTimeSkipped(pf::Notification* notification) {
    GXMediaPlayer* player = senderPlayer(notification);
    const CurrentMedia media = _currentMedia();
    if (!player || !media.asset) return;
    const auto events = sceneEvents(*media.asset);
    if (events.empty()) return;
    const double t = player->elapsedTime();
    if (_activeSceneIndex < events.size() && KRXAppSceneOfEvent(*events[_activeSceneIndex]).contains(t)) return;
    std::optional<size_t> candidate;
    double nearest = 0;
    for (size_t i = 0; i < events.size(); ++i) {
        const KRXAppScene scene = KRXAppSceneOfEvent(*events[i]);
        if (scene.contains(t)) {
            _activeSceneIndex = i;
            writeScene(*events[i], *media.asset, media.dataItem.get());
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
    writeScene(*events[*candidate], *media.asset, media.dataItem.get());
}

void KRXAppPlayerViewController::_removeDocument() {
    pf::Ref<KRXAppDocumentController> parent = _parentController.strongRef();
    if (parent && parent->stack()) parent->stack()->removeController(parent);
}
