/*
 * Draws one mix tile and keeps its picture up to date while artwork is fetched. Construction shows
 * whatever _loadArtwork can find at once; if that is the default picture for a mix with an image
 * ID, the tile listens for image notifications and swaps the artwork in when its ID arrives.
 * Deactivation drops a pending request and activation starts it again. _artworkRequestPending is
 * true exactly while the two observers are registered, so changes to it must go with registering
 * or removing them.
 */
#include "musicmenus/MerrowMixClusterView.h"

#include "media/images/GXImageManager.h"
#include "media/images/GXImageNotifications.h"
#include "media/model/GXKRXDataImageProxy.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXReflectionControl.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <cmath>

namespace {

constexpr GXImageSize kArtworkSize = GXImageSizeMedium;
constexpr double kGlyphFadeDuration = 0.75;

pf::Ref<KRXImage> defaultArtwork() { return imageFromPrimaryBundle("MerrowMixDefaultSmall", "png"); }

}  // namespace

// One size serves the scaled lookup and both downsampling calls, so a copy made by one path is
// looked up at the size it was made for.
pf::Size MerrowMixClusterView::clusterImageSize() {
    return pf::Size(GXScaleWidthToScreen(372), GXScaleHeightToScreen(372));
}

pf::Ref<MerrowMixClusterView> MerrowMixClusterView::clusterControlWithMerrowMix(const pf::Ref<KRXDataCollection>& mix) {
    return pf::make<MerrowMixClusterView>(mix);
}

MerrowMixClusterView::MerrowMixClusterView(const pf::Ref<KRXDataCollection>& mix)
    : _merrowMixCollectionProxy(GXKRXDataImageProxy::imageProxyWithMediaObject(mix)),
      _defaultImageControl(pf::make<GXImageControl>()),
      _reflectionControl(pf::make<GXReflectionControl>()),
      _playImageControl(pf::make<GXImageControl>()) {
    addSubview(_defaultImageControl);
    addSubview(_reflectionControl);
    _showArtwork(_loadArtwork());
    _playImageControl->setImage(imageFromPrimaryBundle("PlayGlyph", "png"));
    _playImageControl->setHidden(true);
    _playImageControl->setAlpha(0);
    // The glyph fades in and out with the focus.
    auto fade = PFBasicAnimation::animationWithKeyPath("opacity");
    fade->setTimingFunction(pf::TimingFunction::linear());
    fade->setDuration(kGlyphFadeDuration);
    _playImageControl->setActions(pf::Value::dictionary({{"opacity", pf::Value(fade)}}));
    addSubview(_playImageControl);
    // Does nothing while the tile still has empty bounds; layoutSubcontrols repeats it once there
    // is a size.
    _setImageControlFrames();
    setAcceptsFocus(true);
}

// Ends the observation and the image request, so neither goes on for a tile that no longer exists.
MerrowMixClusterView::~MerrowMixClusterView() {
    _stopObserving();
    if (_merrowMixCollectionProxy) _merrowMixCollectionProxy->cancelImageRequestsForImageSizes(kArtworkSize);
}

std::optional<std::string> MerrowMixClusterView::_imageID() const {
    return _merrowMixCollectionProxy ? _merrowMixCollectionProxy->imageIDForImageSize(kArtworkSize) : std::nullopt;
}

// Tries the cheapest source first: a copy already scaled to the tile, then the proxy's image
// scaled down now, and last the default picture while the tile waits for a notification. Without
// an image ID there is nothing to wait for, so no observer is added.
pf::Ref<KRXImage> MerrowMixClusterView::_loadArtwork() {
    std::optional<std::string> imageID = _imageID();
    if (!imageID) return defaultArtwork();
    pf::Ref<GXImageManager> images = GXImageManager::generalPurposeManager();
    if (pf::Ref<KRXImage> scaled = images->imageNamedScaledToSize(*imageID, clusterImageSize())) return scaled;
    if (pf::Ref<KRXImage> image = _merrowMixCollectionProxy->imageForImageSize(kArtworkSize))
        return images->downSampleImageNameScaledToSizeWriteToDisk(image, *imageID, clusterImageSize(), true);
    // The flag keeps a second call from registering the observers twice.
    if (!_artworkRequestPending) {
        _artworkRequestPending = true;
        auto* center = pf::NotificationCenter::defaultCenter().get();
        // A null object subscribes to the notifications of every image, which is why both handlers
        // compare IDs before acting.
        center->addObserverSelectorNameObject(this, &MerrowMixClusterView::_imageUpdated, GXImageUpdated, nullptr);
        center->addObserverSelectorNameObject(this, &MerrowMixClusterView::_imageUnavailable, GXImageNotAvailable,
                                              nullptr);
    }
    return defaultArtwork();
}

void MerrowMixClusterView::_showArtwork(const pf::Ref<KRXImage>& image) {
    _defaultImageControl->setImage(image);
    _reflectionControl->setImage(image);
}

void MerrowMixClusterView::_stopObserving() {
    // Makes the call harmless when nothing is registered, as in the destructor of a tile whose
    // artwork was found at once.
    if (!_artworkRequestPending) return;
    _artworkRequestPending = false;
    pf::NotificationCenter::defaultCenter()->removeObserverNameObject(this, GXImageUpdated, nullptr);
    pf::NotificationCenter::defaultCenter()->removeObserverNameObject(this, GXImageNotAvailable, nullptr);
}

void MerrowMixClusterView::_imageUpdated(pf::Notification* notification) {
    std::optional<std::string> imageID = _imageID();
    pf::Value arrived = notification->userInfo()[GXImageIDKey];
    if (!imageID || !arrived.isString() || arrived.stringValue() != *imageID) return;
    pf::Ref<GXImageManager> images = GXImageManager::generalPurposeManager();
    pf::Ref<KRXImage> image = images->imageNamed(*imageID);
    // The announced image may not be in the manager; the tile then keeps its observers and its
    // current picture.
    if (!image) return;
    _showArtwork(images->downSampleImageNameScaledToSizeWriteToDisk(image, *imageID, clusterImageSize(), true));
    setNeedsLayout();
    _stopObserving();
}

// Here the ID comes from the notification's object, not from its user info as in _imageUpdated.
// The default picture stays, and waiting ends because this image will not come.
void MerrowMixClusterView::_imageUnavailable(pf::Notification* notification) {
    std::optional<std::string> imageID = _imageID();
    auto* gone = dynamic_cast<const GXImageIDObject*>(notification->object());
    if (imageID && gone && gone->imageID() == *imageID) _stopObserving();
}

void MerrowMixClusterView::controlWasDeactivated() {
    // Only an unfinished request is marked for restart; a tile that already has its artwork is
    // left alone.
    if (_artworkRequestPending) {
        if (_merrowMixCollectionProxy) _merrowMixCollectionProxy->cancelImageRequestsForImageSizes(kArtworkSize);
        _stopObserving();
        _needToRestartImageRequest = true;
    }
    GXControl::controlWasDeactivated();
}

void MerrowMixClusterView::controlWasActivated() {
    GXControl::controlWasActivated();
    if (!_needToRestartImageRequest) return;
    // Cleared before loading. _stopObserving has already reset the pending flag, so _loadArtwork
    // is free to register the observers again.
    _needToRestartImageRequest = false;
    _showArtwork(_loadArtwork());
}

void MerrowMixClusterView::controlWasFocused() {
    GXControl::controlWasFocused();
    _playImageControl->setHidden(false);
    _playImageControl->setAlpha(1);
}

void MerrowMixClusterView::controlWasUnfocused() {
    GXControl::controlWasUnfocused();
    _playImageControl->setHidden(true);
    _playImageControl->setAlpha(0);
}

// In unscaled units the tile is 372 wide and 580 high: the reflection fills 0 to 208 from the
// bottom and the artwork 208 to 580. A glyph 72 high would start at 208 + (372 - 72) / 2 = 358.
void MerrowMixClusterView::_setImageControlFrames() {
    const pf::Rect B = bounds();
    if (B.size.width <= 0 || B.size.height <= 0) return;
    _defaultImageControl->setFrame(GXScaleRectToScreen(pf::Rect(0, 208, 372, 372)));
    _reflectionControl->setFrame(GXScaleRectToScreen(pf::Rect(0, 0, 372, 208)));
    // The glyph keeps its own pixel size, centred on the artwork.
    const pf::Size glyph = _playImageControl->pixelBounds();
    const pf::Rect art = _defaultImageControl->frame();
    _playImageControl->setFrame(pf::Rect(std::floor((B.size.width - glyph.width) / 2),
                                         std::floor(GXScaleHeightToScreen(208) + (art.size.height - glyph.height) / 2),
                                         glyph.width, glyph.height));
}

void MerrowMixClusterView::layoutSubcontrols() { _setImageControlFrames(); }

// The artwork's frame is relative to the tile, so the tile's origin is added to express it in the
// parent's coordinates. A tile at x = 400 with artwork at x = 0 gives a cursor at x = 400.
pf::Rect MerrowMixClusterView::focusCursorFrame() const {
    pf::Rect art = _defaultImageControl->frame();
    art.origin.x += frame().origin.x;
    art.origin.y += frame().origin.y;
    return art;
}

std::string MerrowMixClusterView::accessibilityLabel() const {
    return GXAXJoinLabels(_merrowMixName, GXLocalizedString("MerrowBasedOnLabel"), _merrowMixBasedOnArtists);
}
