/*
 * Keeps three pictures as children (previous, current, next) and rebuilds that triple whenever the
 * displayed index changes. Buttons and finished drags go through _showItemAtIndex, which lets
 * _displayItemAtIndex pick the pictures and then lays them out; reload takes the same path without
 * moving. Drags in progress only change the touch offset and lay out again. Beside this runs a
 * prefetch chain: activation requests one large image, and each completed write that matches a
 * pending id requests the next. Both parts read photos from the data source on demand and keep no
 * list of their own.
 */
#include "photos/KRXPhotoFullScreenView.h"

#include "media/images/GXImageNotifications.h"
#include "media/model/GXKRXDataImageProxy.h"
#include "media/playback-ui/GXSwipeSlides.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/services/KRXDataObject.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/core/accessibility/GXAXFocusContext.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

#include <algorithm>
#include <optional>

namespace {

// Touch-surface units that drag a photo one screen width.
constexpr double kTouchUnitsPerWidth = 300;
// Limits the ids waiting in _requestedImages, not the total number of photos prefetched.
constexpr size_t kMaximumRequestedImages = 5;

// Compares type objects by identity. An item without a media type counts as a photo.
bool isMovie(const KRXDataObject& object) {
    auto type = object.valueForProperty(kKRXDataPropertyMediaType).objectValueAs<KRXDataType>();
    return type && type.get() == kKRXDataTypeMovie.get();
}

// Wraps a single step past either end and is no modulo: with 5 items, -1 gives 4 and 5 gives 0,
// but 7 also gives 0.
int32_t wrapped(int32_t index, int32_t count) { return index < 0 ? count - 1 : index >= count ? 0 : index; }

// Reads the first touch point only; an event without a readable point counts as x = 0.
int32_t touchX(GXEvent& event) {
    std::optional<pf::Point> point = pf::pointFromValue(event.eventDictionary()["TouchEvent_PositionArray"][0]);
    return point ? int32_t(point->x) : 0;
}

pf::NotificationCenter& notifications() { return *pf::NotificationCenter::defaultCenter(); }

}  // namespace

// The prefetch position is unsigned, so a negative start index is clamped to 0 for it, while the
// other two indexes keep the value as given.
KRXPhotoFullScreenView::KRXPhotoFullScreenView(int32_t startIndex)
    : _startIndex(startIndex), _displayedItemIndex(startIndex), _lastRequestedItemIndex(uint32_t(std::max(0, startIndex))) {
    setAcceptsFocus(true);
    _requestedImages.reserve(kMaximumRequestedImages);
    // The null object subscribes to image writes from every sender, so the handler has to pick out
    // its own by id.
    notifications().addObserverSelectorNameObject(this, &KRXPhotoFullScreenView::_imageWriteComplete,
                                                  GXImageWriteCompleteNotification, nullptr);
}

pf::Ref<KRXPhotoFullScreenView> KRXPhotoFullScreenView::fullScreenWithStartIndex(int32_t startIndex) {
    return pf::make<KRXPhotoFullScreenView>(startIndex);
}

KRXPhotoFullScreenView::~KRXPhotoFullScreenView() { notifications().removeObserver(this); }

// Returns the index now shown: the wrapped one on success, or the old one if there are no items or
// a picture is lacking. Callers store the result, so a failed step leaves both index and children
// as they were.
int32_t KRXPhotoFullScreenView::_displayItemAtIndex(int32_t index) {
    auto source = dataSource();
    const int32_t count = source ? source->numberOfItemsInFullScreenView(*this) : 0;
    if (count <= 0) return _displayedItemIndex;
    const int32_t wanted = wrapped(index, count);
    const std::vector<pf::Ref<GXControl>> old = subviews();
    // Compared with the unwrapped index, so a step across an end still counts as a step by one.
    // With 5 items, going forward from 4 asks for 5: the old pictures 3, 4, 0 become 4, 0, 1, and
    // the last two are reused. A reload matches neither case and builds all three anew.
    const bool back = old.size() == 3 && _displayedItemIndex == index + 1;
    const bool forward = old.size() == 3 && index == _displayedItemIndex + 1;
    std::vector<pf::Ref<GXControl>> controls;
    for (int32_t slot = 0; slot < 3; ++slot) {
        pf::Ref<KRXDataObject> object = source->fullScreenViewObjectAtIndex(*this, wrapped(wanted - 1 + slot, count));
        pf::Ref<GXKRXDataImageProxy> proxy = object ? GXKRXDataImageProxy::imageProxyWithMediaObject(object) : nullptr;
        // Nothing changes unless all three pictures can be shown.
        if (!proxy) return _displayedItemIndex;
        pf::Ref<GXControl> control;
        // A step by one keeps two of the three pictures; they slide to their new places.
        if (back && slot >= 1) control = old[size_t(slot - 1)];
        if (forward && slot <= 1) control = old[size_t(slot + 1)];
        if (!control) control = GXMakeSwipeSlide(pf::IRef<GXImageProxy>(proxy), isMovie(*object));
        GXGiveSwipeSlideActions(*control);
        controls.push_back(control);
    }
    setControls(controls);
    return wanted;
}

void KRXPhotoFullScreenView::layoutSubcontrols() { GXLayoutSwipeSlides(*this, _curTouchOffset, _initialLayoutCompleted); }

// Accepts an index one past either end. The layout runs even when the index stays put, which
// brings dragged pictures back to their places.
void KRXPhotoFullScreenView::_showItemAtIndex(int32_t index) {
    _displayedItemIndex = _displayItemAtIndex(index);
    layoutSubcontrols();
    GXAXPostFocusContextChange(this);
}

void KRXPhotoFullScreenView::reload() {
    _displayedItemIndex = _displayItemAtIndex(_displayedItemIndex);
    layoutSubcontrols();
}

void KRXPhotoFullScreenView::controlWasActivated() {
    GXControl::controlWasActivated();
    reload();
    _requestNextImage();
}

void KRXPhotoFullScreenView::controlWasDeactivated() {
    GXControl::controlWasDeactivated();
    // Reported on leaving only, not on each step.
    if (auto delegate = this->delegate()) delegate->fullScreenViewDidDisplayItemAtIndex(*this, _displayedItemIndex);
}

bool KRXPhotoFullScreenView::gxEventAction(GXEvent& event) {
    if (GXControl::gxEventAction(event)) return true;
    switch (event.remoteAction()) {
    case kGXRemotePlayPauseSelectButton:
    case kGXRemotePlayPauseButton:
    case kGXRemoteSelectButton:
    case kGXRemotePlay:
        if (auto delegate = this->delegate()) delegate->fullScreenViewDidSelectItemAtIndex(*this, _displayedItemIndex);
        return true;
    case kGXRemoteLeftButton:
        // Repeats of a held button are swallowed: only presses move.
        if (event.value() == 1) _showItemAtIndex(_displayedItemIndex - 1);
        return true;
    case kGXRemoteRightButton:
        if (event.value() == 1) _showItemAtIndex(_displayedItemIndex + 1);
        return true;
    case kGXRemoteTouchStart:
        _curTouchOffset = 0;
        _startTouchXPosition = touchX(event);
        return true;
    case kGXRemoteTouchMove:
        // Scales finger travel to screen distance: on a view 1280 wide, moving from x = 100 to x =
        // 250 gives 150 / 300 * 1280 = 640, half a screen.
        _curTouchOffset = float(double(touchX(event) - _startTouchXPosition) / kTouchUnitsPerWidth * bounds().size.width);
        layoutSubcontrols();
        return true;
    case kGXRemoteTouchEnd: {
        // The offset is cleared before the step because the layout inside _showItemAtIndex reads
        // it. Its sign alone decides: any pull to the left shows the next photo, any pull to the
        // right the previous one, however short.
        const float offset = _curTouchOffset;
        _curTouchOffset = 0;
        if (offset < 0) _showItemAtIndex(_displayedItemIndex + 1);
        else if (offset > 0) _showItemAtIndex(_displayedItemIndex - 1);
        return true;
    }
    case kGXRemoteTouchSwipeInvalidated: return true;
    default: return false;
    }
}

std::string KRXPhotoFullScreenView::accessibilityLabel() const {
    auto source = dataSource();
    // The data source takes a non-const view, hence the cast in this const method.
    auto* self = const_cast<KRXPhotoFullScreenView*>(this);
    pf::Ref<KRXDataObject> object = source ? source->fullScreenViewObjectAtIndex(*self, _displayedItemIndex) : nullptr;
    if (!object) return {};
    const std::string kind =
        GXLocalizedStringManager::accessibilityLocalizedStringForKey(isMovie(*object) ? "mediaTypeVideo" : "mediaTypePhoto");
    const std::string name = object->valueForProperty(kKRXDataPropertyName).stringValue();
    return name.empty() ? kind : GXAXJoinLabels(name, kind);
}

// Starts at most one load per call, so each activation begins a chain that the completed writes
// carry on. With 5 photos and start index 3 it visits 4, 0, 1, 2 and stops on reaching 3. While
// the view is inactive the chain breaks off; the next activation resumes after
// _lastRequestedItemIndex.
void KRXPhotoFullScreenView::_requestNextImage() {
    if (!active() || !_prefetchImages || _requestedImages.size() >= kMaximumRequestedImages) return;
    auto source = dataSource();
    const int32_t count = source ? source->numberOfItemsInFullScreenView(*this) : 0;
    if (count <= 0) return;
    int32_t index = int32_t(_lastRequestedItemIndex);
    for (;;) {
        index = index + 1 >= count ? 0 : index + 1;
        // The walk ends where the view started: every photo after it has been asked for.
        if (index == _startIndex) return;
        pf::Ref<KRXDataObject> object = source->fullScreenViewObjectAtIndex(*this, index);
        pf::Ref<GXKRXDataImageProxy> proxy = object ? GXKRXDataImageProxy::imageProxyWithMediaObject(object) : nullptr;
        std::optional<std::string> imageID = proxy ? proxy->imageIDForImageSize(GXImageSizeLarge) : std::nullopt;
        // Items without a large image are passed over within the same call, since no write
        // notification would come to continue the chain.
        if (!imageID) continue;
        _lastRequestedItemIndex = uint32_t(index);
        if (proxy->imageForImageSize(GXImageSizeLarge)) {
            // Already cached: on to the following photo on the next turn of the run loop.
            pf::Weak<KRXPhotoFullScreenView> weak(this);
            // Posting instead of calling directly keeps a long run of cached photos from recursing
            // or holding up the main thread. The weak reference lets the view go away before the
            // block runs.
            pf::RunLoop::performOnMainThread([weak] {
                if (auto view = weak.strongRef()) view->_requestNextImage();
            });
        } else {
            // Asking for the image has started its load.
            _requestedImages.push_back(*imageID);
        }
        return;
    }
}

// Ids this view did not ask for are ignored. The entry is erased before the next request, because
// a full list would make _requestNextImage return at once.
void KRXPhotoFullScreenView::_imageWriteComplete(pf::Notification* notification) {
    const std::string imageID = notification->userInfo()[GXImageIDKey].stringValue();
    auto found = std::find(_requestedImages.begin(), _requestedImages.end(), imageID);
    if (found == _requestedImages.end()) return;
    _requestedImages.erase(found);
    _requestNextImage();
}
