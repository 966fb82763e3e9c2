/*
 * Shows one collection's photos full screen by keeping three slides as its children: the photo
 * before _currentIndex, the one at it and the one after. A step goes through
 * _switchToImageControlForIndexUsingSwipeTransition, which builds or reuses the slides and returns
 * the new index, and then _setImageLayerTargetBounds places them with the current drag offset.
 * Choosing a photo asks the shared player manager for a slideshow, and the browser leaves the
 * stack once that player reports that it plays. Beside this runs a prefetch chain: activation
 * starts it, and a cached image or a finished write moves it on until the walk comes round to
 * _startIndex.
 */
#include "media/playback-ui/GXFullScreenPhotoController.h"

#include "media/images/GXImageNotifications.h"
#include "media/images/GXImageProxy.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXPhotoMediaCollection.h"
#include "media/model/GXPhotoProviderForCollection.h"
#include "media/player/GXMediaPlayerManager.h"
#include "media/playback-ui/GXSwipeSlides.h"
#include "platform/base/Error.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/graphics/Transaction.h"
#include "platform/services/KRXImage.h"
#include "ui/core/accessibility/GXAXFocusContext.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/lists/GXProviderGroup.h"
#include "ui/widgets/KRXResourceImageProxy.h"

namespace {

pf::NotificationCenter& notifications() { return *pf::NotificationCenter::defaultCenter(); }

// A touch move of this many units drags the photos by one screen width.
constexpr double kTouchUnitsPerScreen = 300;
constexpr int32_t kMaximumPrefetches = 4;

// The returned reference holds the datum's object while pointing at its GXMediaAsset side, so the
// asset outlives the datum. An object of another class gives null, which the callers test for.
pf::IRef<GXMediaAsset> assetOf(const pf::Value& datum) {
    pf::Ref<pf::Object> object = datum.objectValue();
    auto* asset = dynamic_cast<GXMediaAsset*>(object.get());
    return asset ? pf::IRef<GXMediaAsset>(object, asset) : nullptr;
}

// An asset without a media type counts as a photo.
bool isMovie(const GXMediaAsset& asset) {
    pf::Ref<GXMediaType> type = asset.mediaType();
    return type && type->isKindOfMediaType(GXMediaType::movie().get());
}

}  // namespace

// The start index is kept twice: _startIndex stays fixed and marks where the prefetch walk ends,
// while _currentIndex moves with the steps.
GXFullScreenPhotoController::GXFullScreenPhotoController(pf::IRef<GXPhotoProviderForCollection> provider,
                                                         int32_t startIndex)
    : _provider(std::move(provider)), _startIndex(startIndex), _currentIndex(startIndex) {
    setAcceptsFocus(true);
    // With no sender named, this hears of image writes that others asked for too, so the handler
    // has to filter by image id.
    notifications().addObserverSelectorNameObject(this, &GXFullScreenPhotoController::_prefetchImageWritten,
                                                  GXImageWriteCompleteNotification, nullptr);
}

GXFullScreenPhotoController::~GXFullScreenPhotoController() { notifications().removeObserver(this); }

pf::Ref<GXFullScreenPhotoController> GXFullScreenPhotoController::fullScreenPhotoControllerForProviderStartIndex(
    pf::IRef<GXPhotoProviderForCollection> provider, int32_t startIndex) {
    return pf::make<GXFullScreenPhotoController>(std::move(provider), startIndex);
}

// Returns the index that is on screen afterwards, for the caller to store. _currentIndex must
// still hold the old index during the call, because the reuse below compares against it.
int32_t GXFullScreenPhotoController::_switchToImageControlForIndexUsingSwipeTransition(int32_t index, bool, bool reuse) {
    const int32_t count = _provider ? _provider->dataCount() : 0;
    if (count <= 0) return _currentIndex;
    // An index past either end wraps: with 5 photos, 5 becomes 0 and -1 becomes 4.
    const int32_t wanted = index < 0 ? count - 1 : index >= count ? 0 : index;
    const std::vector<pf::Ref<GXControl>> old = subviews();
    std::vector<pf::Ref<GXControl>> controls;
    for (int32_t position = 0; position < 3; ++position) {
        int32_t at = wanted - 1 + position;
        // The neighbours wrap as well: with 5 photos and 0 wanted, the slides show 4, 0 and 1. A
        // single photo fills all three places.
        if (at < 0) at = count - 1;
        if (at > count - 1) at = 0;
        pf::IRef<GXMediaAsset> asset = assetOf(_provider->dataAtIndex(at));
        pf::IRef<GXImageProxy> proxy = asset ? asset->imageProxy() : nullptr;
        // A photo without an image proxy cancels the whole step. The children have not been
        // touched yet, so the old slides and the old index still match.
        if (!proxy) return _currentIndex;
        pf::Ref<GXControl> control;
        // A step by one keeps two of the three pictures.
        if (reuse && old.size() == 3) {
            // The test uses the unwrapped index, so a step from the last photo to the first counts
            // as a step by one too. Going from 2 to 3, the old slides 1, 2, 3 give their last two
            // to the first two places, and only photo 4 is built.
            if (index == _currentIndex - 1 && position >= 1) control = old[size_t(position - 1)];
            if (index == _currentIndex + 1 && position <= 1) control = old[size_t(position + 1)];
        }
        if (!control) control = GXMakeSwipeSlide(proxy, isMovie(*asset));
        GXGiveSwipeSlideActions(*control);
        controls.push_back(control);
    }
    setControls(controls);
    return wanted;
}

// Passing the current index through the switch also wraps it when the list has shrunk: index 9 in
// a list of 5 becomes 0. Reuse is off because the old slides may show photos that have since
// changed.
void GXFullScreenPhotoController::reload() {
    _currentIndex = _switchToImageControlForIndexUsingSwipeTransition(_currentIndex, false, false);
    _setImageLayerTargetBounds();
}

void GXFullScreenPhotoController::layoutSubcontrols() { _setImageLayerTargetBounds(); }

void GXFullScreenPhotoController::_setImageLayerTargetBounds() {
    // The first layout shows the photos in place; later ones slide them.
    GXLayoutSwipeSlides(*this, _curTouchOffset, _initialLayoutCompleted);
}

// The post comes after the step, so that accessibilityLabel already describes the new photo when
// it is asked for.
void GXFullScreenPhotoController::_nextSlide() {
    _nextSlideWithTransition();
    GXAXPostFocusContextChange(this);
}

void GXFullScreenPhotoController::_previousSlide() {
    _previousSlideWithTransition();
    GXAXPostFocusContextChange(this);
}

void GXFullScreenPhotoController::_nextSlideWithTransition() {
    _currentIndex = _switchToImageControlForIndexUsingSwipeTransition(_currentIndex + 1, true);
    _setImageLayerTargetBounds();
}

void GXFullScreenPhotoController::_previousSlideWithTransition() {
    _currentIndex = _switchToImageControlForIndexUsingSwipeTransition(_currentIndex - 1, true);
    _setImageLayerTargetBounds();
}

bool GXFullScreenPhotoController::gxEventAction(GXEvent& event) {
    if (GXController::gxEventAction(event)) return true;
    // Starting playback can end in _playerStateChanged taking this controller off its stack, so a
    // reference is held until the event is done.
    pf::Ref<GXFullScreenPhotoController> protectedThis(this);
    switch (event.remoteAction()) {
    case kGXRemotePlayPauseSelectButton:
    case kGXRemotePlayPauseButton:
    case kGXRemoteSelectButton:
    case kGXRemotePlay: _handleSelection(); return true;
    case kGXRemoteLeftButton:
        // Only an event value of 1 steps. Other values are consumed without effect, so one press
        // does not step twice.
        if (event.value() == 1) _previousSlide();
        return true;
    case kGXRemoteRightButton:
        if (event.value() == 1) _nextSlide();
        return true;
    case kGXRemoteTouchStart: {
        std::optional<pf::Point> point = pf::pointFromValue(event.eventDictionary()["TouchEvent_PositionArray"][0]);
        _startTouchXPosition = point ? int32_t(point->x) : 0;
        _curTouchOffset = 0;
        return true;
    }
    case kGXRemoteTouchMove: {
        std::optional<pf::Point> point = pf::pointFromValue(event.eventDictionary()["TouchEvent_PositionArray"][0]);
        const int32_t moved = (point ? int32_t(point->x) : 0) - _startTouchXPosition;
        // The constant is a double, so the division keeps its fraction: a move of 150 units on a
        // 1280 wide screen shifts the slides by 640. A move to the left gives a negative offset.
        _curTouchOffset = float(moved / kTouchUnitsPerScreen * bounds().size.width);
        _setImageLayerTargetBounds();
        return true;
    }
    case kGXRemoteTouchEnd: {
        const float offset = _curTouchOffset;
        // Cleared before the step, because the step lays the slides out with this offset and they
        // have to come to rest in place. The sign alone picks the direction; an offset of 0 takes
        // no step.
        _curTouchOffset = 0;
        if (offset < 0) _nextSlideWithTransition();
        else if (offset > 0) _previousSlideWithTransition();
        return true;
    }
    case kGXRemoteTouchSwipeInvalidated: return true;
    default: return false;
    }
}

void GXFullScreenPhotoController::_handleSelection() {
    auto collection = _provider ? pf::dynamicCast<GXPhotoMediaCollection>(_provider->collection()) : nullptr;
    if (!collection) return;
    // The photo on screen is the provider's, whose list may leave the collection's videos out.
    pf::IRef<GXMediaAsset> asset = assetOf(_provider->dataAtIndex(_currentIndex));
    if (!asset) return;
    pf::Ref<GXMediaPlayerManager> manager = GXMediaPlayerManager::sharedInstance();
    if (isMovie(*asset)) {
        manager->presentMediaAsset(asset, {});
        return;
    }
    // The slideshow runs over the collection's photos, so the provider's index cannot be used as
    // it is. If the provider lists photo A, a video and photo B, choosing B at index 2 has to
    // start at 1 in the list A, B.
    std::vector<pf::IRef<GXMediaAsset>> photos = collection->photoAssets();
    int64_t start = -1;
    for (size_t i = 0; i < photos.size(); ++i) {
        if (photos[i] == asset) start = int64_t(i);
    }
    pf::Ref<pf::Error> error;
    pf::Ref<GXMediaPlayer> player = manager->playerForMediaAssetAtIndexInTrackList(start, photos, &error);
    if (!player) return;
    player->setShufflePlayback(false);
    // Registered before the player is presented, so that a change to playing during the
    // presentation is not missed.
    notifications().addObserverSelectorNameObject(this, &GXFullScreenPhotoController::_playerStateChanged,
                                                  GXMPStateChanged, player.get());
    manager->presentPlayer(player, {});
    if (_delegate) _delegate->photoPlaybackWillStartForPlayer(player.get());
}

void GXFullScreenPhotoController::_playerStateChanged(pf::Notification* notification) {
    auto* player = dynamic_cast<GXMediaPlayer*>(notification->object());
    // Other states, such as loading, leave the browser on the stack and the observer in place.
    if (!player || player->playerState() != kGXMediaPlayerStatePlaying) return;
    pf::Ref<GXFullScreenPhotoController> protectedThis(this);
    notifications().removeObserverNameObject(this, GXMPStateChanged, player);
    if (GXControllerStack* controllers = stack()) controllers->removeController(pf::Ref<GXController>(this));
}

void GXFullScreenPhotoController::controlWasActivated() {
    GXController::controlWasActivated();
    // Set before the prefetch starts, as _prefetchNextImage returns at once while this is false.
    _active = true;
    reload();
    _prefetchNextImage();
}

void GXFullScreenPhotoController::controlWasDeactivated() {
    GXController::controlWasDeactivated();
    // Stops the prefetch chain at its next link. Writes still under way are taken off the list
    // when they finish, and the next activation takes the walk up again.
    _active = false;
    if (_delegate) _delegate->setLastViewedSlideIndex(_currentIndex);
}

bool GXFullScreenPhotoController::isValidAfterDataUpdate() {
    return _provider && (_provider->canHaveZeroData() || _provider->dataCount() > 0);
}

void GXFullScreenPhotoController::_prefetchNextImage() {
    if (!_active || _imagePrefetchDisabled || _numPrefetchInProgress > kMaximumPrefetches || !_provider) return;
    const int32_t count = _provider->dataCount();
    if (count <= 0) return;
    int32_t index = _currentIndex;
    // The walk resumes from the last photo's asset id and not from a stored index, since the list
    // may have changed in between. If that photo is gone, it starts again from the one on screen.
    if (_lastPrefetchAssetID) {
        auto group = GXProviderGroup::groupWithProviders({pf::IRef<GXProvider>(_provider.object(), _provider.get())});
        const int32_t found = group->groupIndexForHash(*_lastPrefetchAssetID);
        if (found >= 0) index = found;
    }
    // With 5 photos and a start at 3, the walk visits 4, 0, 1 and 2 and stops on reaching 3.
    // Photos without a large image id or an asset id are passed over.
    for (;;) {
        index = index + 1 >= count ? 0 : index + 1;
        // The walk ends where the browser started: every photo after it has been fetched.
        if (index == _startIndex) return;
        pf::IRef<GXMediaAsset> asset = assetOf(_provider->dataAtIndex(index));
        pf::IRef<GXImageProxy> proxy = asset ? asset->imageProxy() : nullptr;
        std::optional<std::string> imageID = proxy ? proxy->imageIDForImageSize(GXImageSizeLarge) : std::nullopt;
        std::optional<std::string> assetID = asset ? asset->assetID() : std::nullopt;
        if (!imageID || !assetID) continue;
        _lastPrefetchAssetID = assetID;
        if (proxy->imageForImageSize(GXImageSizeLarge)) {
            // Already cached: on to the next photo on the next turn of the run loop.
            pf::Weak<GXFullScreenPhotoController> weak(this);
            // Going through the run loop keeps a long row of cached photos from recursing, and the
            // weak reference lets the browser go away in between.
            pf::RunLoop::performOnMainThread([weak] {
                if (auto controller = weak.strongRef()) controller->_prefetchNextImage();
            });
        } else {
            ++_numPrefetchInProgress;
            _prefetchImageIDs.push_back(*imageID);
        }
        return;
    }
}

void GXFullScreenPhotoController::_prefetchImageWritten(pf::Notification* notification) {
    const std::string& imageID = notification->userInfo()[GXImageIDKey].stringValue();
    auto found = std::find(_prefetchImageIDs.begin(), _prefetchImageIDs.end(), imageID);
    // Images that this browser did not ask for end here and leave the count alone.
    if (found == _prefetchImageIDs.end()) return;
    // Lowered before the next prefetch is tried, because that call checks the count first.
    --_numPrefetchInProgress;
    _prefetchImageIDs.erase(found);
    _prefetchNextImage();
}

std::string GXFullScreenPhotoController::accessibilityLabel() const {
    pf::IRef<GXMediaAsset> asset = _provider ? assetOf(_provider->dataAtIndex(_currentIndex)) : nullptr;
    if (!asset) return {};
    std::string title = asset->title().value_or("");
    // The asset id stands in for a title that is missing or empty.
    if (title.empty()) title = asset->assetID().value_or("");
    const char* kind = isMovie(*asset) ? "mediaTypeVideo" : "mediaTypePhoto";
    return GXAXJoinLabels({title, GXLocalizedStringManager::accessibilityLocalizedStringForKey(kind)});
}
