/*
 * Reads images, transition and timing from a slideshow element, then hands them to a photo player
 * and follows that player until it stops. The element has to be applied before loading, because
 * loading builds the track list and the player options from the stored values. The player
 * reference doubles as the session flag: it is set just before the player is presented, cleared on
 * its stop, and empty after loading when no player could be had.
 */
#include "channels/markupapps/KRXAppSlideShowViewController.h"

#include "channels/markupapps/KRXAppBackgroundPlayer.h"
#include "channels/markupapps/KRXAppDocumentController.h"
#include "channels/markupapps/KRXAppPhotoAsset.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/player/GXMediaPlayerManager.h"
#include "platform/base/Error.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/markupkit/LKElementClasses.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/GXPhotoPlayerOptions.h"

#include <cstdlib>

namespace {
// The kit's element type of a background.
constexpr int64_t kBackgroundElementType = 7;

GXMediaPlayer::AssetList assetList(const std::vector<pf::Ref<KRXAppPhotoAsset>>& assets) {
    GXMediaPlayer::AssetList list;
    for (const auto& asset : assets) list.push_back(pf::IRef<GXMediaAsset>(asset));
    return list;
}
}  // namespace

KRXAppSlideShowViewController::KRXAppSlideShowViewController() = default;

KRXAppSlideShowViewController::~KRXAppSlideShowViewController() {
    // Observation ends before the player is stopped, so the stop cannot call back into an object
    // that is being destroyed.
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    if (_player) _player->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
}

pf::Ref<GXMediaPlayer> KRXAppSlideShowViewController::player() const { return _player; }

KRXAppDocumentController* KRXAppSlideShowViewController::parentController() const {
    return _parentController.strongRef().get();
}

void KRXAppSlideShowViewController::setParentController(KRXAppDocumentController* controller) {
    _parentController = controller;
}

void KRXAppSlideShowViewController::updateWithViewElement(const pf::Ref<LKViewElement>& element) {
    // Everything returns to its default first, so an element that lacks a property does not
    // inherit the value of the one before it. A null element leaves just these defaults and does
    // not touch a running player.
    _audioElement = nullptr;
    _transition = "Dissolve";
    _transitionInterval = 3.0;
    _photoAssets.clear();
    if (!element) return;
    for (const auto& child : element->children())
        if (child->elementType() == kBackgroundElementType)
            _audioElement = pf::Ref<pf::Object>(child->elementForProperty("audio"));
    const std::string transition = element->stringForProperty("transition");
    // The transition arrives as a number in text: "3" gives Push and "4" gives Wipe. Empty text,
    // text without a leading number and other codes keep Dissolve.
    const long code = transition.empty() ? 0 : std::strtol(transition.c_str(), nullptr, 10);
    if (code == 3) _transition = "Push";
    else if (code == 4) _transition = "Wipe";
    const double interval = element->numberForProperty("transitionInterval");
    // A missing, zero or negative interval keeps the 3 seconds set above.
    if (interval > 0) _transitionInterval = interval;
    for (const auto& image : element->elementsForProperty("images"))
        if (auto imageElement = pf::dynamicCast<LKImageElement>(image))
            _photoAssets.push_back(pf::make<KRXAppPhotoAsset>(imageElement));
    // An update during playback replaces the player's photos only; the transition and interval
    // reach the player when the slideshow is started.
    if (_player) _player->setMediaAsCurrentlyPlayingAppendingTrackList(assetList(_photoAssets));
}

void KRXAppSlideShowViewController::loadWithCompletion(std::function<void()> completion) {
    _initiateSlideshow();
    if (completion) completion();
    // Nothing to show would leave a blank document: say so, and Menu leaves it.
    if (!_player) {
        if (auto parent = _parentController.strongRef())
            parent->showErrorAlert(pf::Error::withDescription(KRXAppDocumentErrorDomain, kKRXAppDocumentErrorNothingToShow,
                                                              "The slideshow has no player"));
    }
}

void KRXAppSlideShowViewController::_initiateSlideshow() {
    auto manager = GXMediaPlayerManager::sharedInstance();
    pf::Ref<GXMediaPlayer> player = manager->playerForMediaAssetAtIndexInTrackList(0, assetList(_photoAssets), nullptr);
    if (!player) return;
    // The player's own options are kept and just three keys are overwritten; a dictionary is made
    // when it has none.
    pf::Value options = player->playerSpecificOptions();
    if (!options.isDictionary()) options = pf::Value::dictionary();
    options.setObjectForKey(pf::Value("Classic"), GXPhotoPlayerSlideshowStyle);
    options.setObjectForKey(pf::Value(_transition), kGXPhotoPlayerSlideTransitionStyleKey);
    options.setObjectForKey(pf::Value(_transitionInterval), kGXPhotoPlayerSecondsPerSlideKey);
    player->setPlayerSpecificOptions(options);
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &KRXAppSlideShowViewController::_playerStateChanged, GXMPStateChanged, player.get());
    // Set before presenting, because the state handler ignores notifications while there is no
    // player.
    _player = player;
    manager->presentPlayer(player);
}

void KRXAppSlideShowViewController::_playerStateChanged(pf::Notification* notification) {
    (void)notification;
    if (!_player || _player->playerState() != kGXMediaPlayerStateStopped) return;
    pf::NotificationCenter::defaultCenter()->removeObserverNameObject(this, GXMPStateChanged, _player.get());
    _player = nullptr;
    pf::Ref<KRXAppDocumentController> parent = _parentController.strongRef();
    // The local strong reference keeps the document alive while the stack lets go of it.
    if (parent && parent->stack()) parent->stack()->removeController(parent);
}
