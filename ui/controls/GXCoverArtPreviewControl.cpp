/*
 * Shows cover art in two ways: a control that cycles through several reflected, turned pictures,
 * and a simpler layer for a single picture. The control collects what its proxies already have,
 * then adds pictures as image notifications arrive, and a repeating timer fades between them once
 * there are two. Deactivating drops the pictures but keeps the proxies, from which activation
 * collects them again. The picture list and its index change under a lock that is released before
 * child controls are rebuilt. The layer follows one proxy and falls back to default art after a
 * delay.
 */
#include "ui/controls/GXCoverArtPreviewControl.h"

#include "media/images/GXImageManagerInterface.h"
#include "media/images/GXImageNotifications.h"
#include "media/images/GXImageProxy.h"
#include "media/model/GXMediaType.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/TransitionAnimation.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXReflectionControl.h"
#include "ui/core/foundation/TimerGXAdditions.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXThemeInfo.h"

#include <cmath>

namespace {

constexpr GXImageSize kCoverArtSize = GXImageSizeMedium;

pf::NotificationCenter& notifications() { return *pf::NotificationCenter::defaultCenter(); }

// A missing proxy and a proxy without an id both give nullopt. Two such results compare equal, but
// neither equals an announced id string.
std::optional<std::string> coverArtID(const pf::IRef<GXImageProxy>& proxy) {
    return proxy ? proxy->imageIDForImageSize(kCoverArtSize) : std::nullopt;
}

// Downsampled to the theme's size without being written; the picture itself where no manager
// can scale it.
pf::Ref<KRXImage> downsampledCoverArt(const pf::Ref<KRXImage>& image) {
    auto* manager = GXImageManagerInterface::generalPurposeManager();
    pf::Ref<KRXImage> scaled;
    if (manager)
        scaled = manager->downSampleImageNameScaledToSizeWriteToDisk(
            image, "", GXThemeInfo::sharedTheme()->downsampleSize(), false);
    return scaled ? scaled : image;
}

}  // namespace

GXCoverArtPreviewControl::GXCoverArtPreviewControl() : _mediaType(GXMediaType::song()) {
    // A negative m34 makes depth visible, so a child turned about the y axis is foreshortened
    // instead of merely looking narrower. It is set as the sublayer transform because the children
    // are turned, not this layer. The viewing distance scales with the screen.
    pf::Transform3D perspective = pf::Transform3D::identity();
    perspective.m34 = -1.0 / GXScaleWidthToScreen(1000);
    layer()->setSublayerTransform(perspective);
}

GXCoverArtPreviewControl::~GXCoverArtPreviewControl() {
    notifications().removeObserver(this);
    if (_crossfadeTimer) _crossfadeTimer->invalidate();
}

// A null proxy becomes an empty list, which takes the missing-asset path in the setter.
void GXCoverArtPreviewControl::setImageProxy(pf::IRef<GXImageProxy> proxy) {
    std::vector<pf::IRef<GXImageProxy>> proxies;
    if (proxy) proxies.push_back(std::move(proxy));
    setImageProxies(std::move(proxies));
}

void GXCoverArtPreviewControl::setImageProxies(std::vector<pf::IRef<GXImageProxy>> proxies) {
    setImageProxiesImmedateLoad(std::move(proxies), true);
}

// Only stores the type. It takes effect the next time a default picture is looked up, and a
// picture already showing stays.
void GXCoverArtPreviewControl::setMissingAssetType(pf::Ref<GXMediaType> type) { _mediaType = std::move(type); }

size_t GXCoverArtPreviewControl::availableImageCount() const {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    return _availableImages.size();
}

void GXCoverArtPreviewControl::setImageProxiesImmedateLoad(std::vector<pf::IRef<GXImageProxy>> proxies,
                                                          bool load) {
    auto sameIDs = [&] {
        if (proxies.size() != _imageProxies.size()) return false;
        for (size_t i = 0; i < proxies.size(); ++i)
            if (coverArtID(proxies[i]) != coverArtID(_imageProxies[i])) return false;
        return true;
    };
    // The same ids in the same order need no work while a child is showing. After a deactivation
    // there are no children, so the same proxies pass this test and their pictures are collected
    // again.
    if (!subviews().empty() && sameIDs()) return;
    // An inactive control only collects pictures, as controlWasActivated loads the current one
    // later. The same single id gets this far on reactivation, where controlWasActivated also does
    // the loading, so loading here would build the child twice.
    if (active()) {
        if (proxies.size() == 1 && _imageProxies.size() == 1 &&
            coverArtID(proxies[0]) == coverArtID(_imageProxies[0]))
            load = false;
    } else {
        load = false;
    }
    std::unique_lock<std::recursive_mutex> guard(_lock);
    _availableImages.clear();
    _receivedImageIDs.clear();
    _onlyDefaultsAvailable = false;
    if (!proxies.empty()) {
        _imageProxies = std::move(proxies);
        // A picture the cache already had counts as received, so that its later announcement does
        // not add it a second time.
        for (const auto& proxy : _imageProxies)
            if (auto image = proxy->imageForImageSize(kCoverArtSize)) {
                _availableImages.push_back(image);
                if (auto id = coverArtID(proxy)) _receivedImageIDs.push_back(*id);
            }
        // An index of -1 means that no picture has arrived yet. Incrementing it gives 0, the first
        // valid position.
        _imageIndex = _availableImages.empty() ? -1 : 0;
        pf::Ref<KRXImage> first = _availableImages.empty() ? nullptr : _availableImages[0];
        guard.unlock();
        if (first && load) _loadImage(first);
    } else if (auto fallback = GXMediaType::defaultImageForMediaTypeForImageSize(_mediaType.get(), kCoverArtSize)) {
        _availableImages.push_back(fallback);
        guard.unlock();
    } else {
        guard.unlock();
    }
    if (active()) {
        // The old timer goes in every case, since it belonged to the previous list. A new one
        // starts only when there are two pictures to alternate between.
        _cleanupTimer();
        if (availableImageCount() >= 2) _scheduleTimerOnMainThread();
    }
}

// Builds a new child for each picture and replaces the old one, so that the change of sublayers
// can be animated. A null picture leaves the current child in place.
void GXCoverArtPreviewControl::_loadImage(const pf::Ref<KRXImage>& image) {
    if (!image) return;
    pf::Ref<KRXImage> picture = downsampledCoverArt(image);
    if (_artworkNeedsDeletterboxing) picture = picture->deletterboxedImage();
    auto child = pf::make<GXReflectedImageControl>();
    child->setImageAsContents(picture);
    // The rotation is kept in degrees and the transform takes radians: 30 becomes about 0.524.
    child->layer()->setTransform(pf::Transform3D::makeRotation(_rotation * M_PI / 180, 0, 1, 0));
    setControls({child});
    // The fade is installed once, after the first child is in place, so it applies to later
    // replacements and the first picture does not fade in through it.
    if (!_actionAdded) {
        _actionAdded = true;
        auto fade = pf::TransitionAnimation::animation();
        fade->setType(kPFTransitionFade);
        fade->setDuration(1.0);
        setActions(pf::Value::dictionary({{"sublayers", pf::Value(pf::Ref<pf::Object>(fade))}}));
    }
    setNeedsLayout();
}

// Overwrites the timer pointer without stopping an earlier timer, so callers run _cleanupTimer
// first. The block holds a weak reference, which keeps the repeating timer from keeping the
// control alive.
void GXCoverArtPreviewControl::_scheduleTimerOnMainThread() {
    pf::Weak<GXCoverArtPreviewControl> weakThis(this);
    _crossfadeTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        kCycleInterval, true, [weakThis](pf::Timer*) {
            if (auto strong = weakThis.strongRef()) strong->_crossFadeToNextImage();
        });
}

void GXCoverArtPreviewControl::_cleanupTimer() {
    if (!_crossfadeTimer) return;
    invalidateWithObject(_crossfadeTimer.get(), pf::Ref<pf::Object>(this));
    _crossfadeTimer = nullptr;
}

// Advances and wraps the index: with three pictures it runs 0, 1, 2, 0. The picture is chosen
// under the lock and loaded after its release. A tick that finds the control inactive ends the
// cycle.
void GXCoverArtPreviewControl::_crossFadeToNextImage() {
    if (!active()) {
        _cleanupTimer();
        return;
    }
    pf::Ref<KRXImage> next;
    {
        std::lock_guard<std::recursive_mutex> guard(_lock);
        if (_availableImages.empty()) return;
        ++_imageIndex;
        if (_imageIndex >= long(_availableImages.size())) _imageIndex = 0;
        next = _availableImages[size_t(_imageIndex)];
    }
    _loadImage(next);
}

bool GXCoverArtPreviewControl::storesProxyWithImageID(const std::string& imageID) const {
    for (const auto& proxy : _imageProxies)
        if (coverArtID(proxy) == imageID) return true;
    return false;
}

// Takes in a picture announced for one of the stored proxies and ignores other ids. The first
// picture is shown at once, while later ones wait for their turn in the cycle.
void GXCoverArtPreviewControl::_updateCoverArt(pf::Notification* notification) {
    const pf::Value& imageID = notification->userInfo()[GXImageIDKey];
    if (!imageID.isString() || !storesProxyWithImageID(imageID.stringValue())) return;
    auto image = notification->userInfo()[GXImageKey].objectValueAs<KRXImage>();
    if (!image) return;
    pf::Ref<KRXImage> show;
    size_t count = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(_lock);
        // An id announced twice adds its picture once.
        for (const auto& received : _receivedImageIDs)
            if (received == imageID.stringValue()) return;
        // Default art only fills in until a real picture arrives. With one default listed,
        // clearing it and adding the new picture gives a count of 1, so the real picture replaces
        // the default immediately.
        if (_onlyDefaultsAvailable) {
            _availableImages.clear();
            _onlyDefaultsAvailable = false;
        }
        _receivedImageIDs.push_back(imageID.stringValue());
        _availableImages.push_back(image);
        count = _availableImages.size();
        if (count == 1) {
            _imageIndex = 0;
            show = image;
        }
    }
    // Exactly two, not two or more: a third picture joins the running cycle without restarting its
    // interval.
    if (count == 2) {
        _cleanupTimer();
        _scheduleTimerOnMainThread();
    }
    if (show) _loadImage(show);
}

// Uses default art only while the list is empty, so one failed picture among several does not
// disturb those that arrived. The first proxy's default is preferred, then the one for the media
// type.
void GXCoverArtPreviewControl::_imageUnavailable(pf::Notification* notification) {
    auto* imageID = dynamic_cast<GXImageIDObject*>(notification->object());
    if (!imageID || !storesProxyWithImageID(imageID->imageID())) return;
    pf::Ref<KRXImage> fallback;
    {
        std::lock_guard<std::recursive_mutex> guard(_lock);
        if (!_availableImages.empty()) return;
        if (!_imageProxies.empty()) fallback = _imageProxies[0]->defaultImageForImageSize(kCoverArtSize);
        if (!fallback) fallback = GXMediaType::defaultImageForMediaTypeForImageSize(_mediaType.get(), kCoverArtSize);
        if (!fallback) return;
        _availableImages.push_back(fallback);
        // Marks the entry as a default so that _updateCoverArt discards it when a real picture
        // comes.
        _onlyDefaultsAvailable = true;
        _imageIndex = 0;
    }
    _loadImage(fallback);
}

void GXCoverArtPreviewControl::controlWasActivated() {
    GXControl::controlWasActivated();
    // Observing starts before the proxies are asked again, so that a picture announced in between
    // is still heard.
    notifications().addObserverSelectorNameObject(this, &GXCoverArtPreviewControl::_updateCoverArt, GXImageUpdated,
                                                  nullptr);
    notifications().addObserverSelectorNameObject(this, &GXCoverArtPreviewControl::_imageUnavailable,
                                                  GXImageNotAvailable, nullptr);
    if (_controlWasDeactivated) {
        _controlWasDeactivated = false;
        // The list is passed by value, so the setter works on a copy and can move it back into
        // this same member.
        setImageProxies(_imageProxies);
    }
    pf::Ref<KRXImage> show;
    {
        std::lock_guard<std::recursive_mutex> guard(_lock);
        if (!_availableImages.empty()) {
            if (_imageIndex >= long(_availableImages.size())) _imageIndex = 0;
            if (_imageIndex >= 0) show = _availableImages[size_t(_imageIndex)];
        }
    }
    if (show) _loadImage(show);
    _cleanupTimer();
    if (availableImageCount() >= 2) _scheduleTimerOnMainThread();
}

// Releases the pictures and the child but keeps the proxies. The flag tells the next activation to
// collect the pictures again.
void GXCoverArtPreviewControl::controlWasDeactivated() {
    GXControl::controlWasDeactivated();
    notifications().removeObserverNameObject(this, GXImageUpdated, nullptr);
    notifications().removeObserverNameObject(this, GXImageNotAvailable, nullptr);
    _cleanupTimer();
    {
        std::lock_guard<std::recursive_mutex> guard(_lock);
        _availableImages.clear();
        _receivedImageIDs.clear();
    }
    setControls({});
    _controlWasDeactivated = true;
}

// Fits each child into the width left after a 3% margin. For a square picture in 200 by 200, m is
// 6 and U is 194, so w and h are about 129; x is floor(6 + 32.5) = 38, and the height grows by
// floor(35.5) = 35 to about 164. The child starts at the top edge.
void GXCoverArtPreviewControl::layoutSubcontrols() {
    const double W = bounds().size.width, H = bounds().size.height;
    const double m = std::ceil(0.03f * W);
    const double U = W - m;
    for (const auto& child : subviews()) {
        auto* picture = dynamic_cast<GXReflectedImageControl*>(child.get());
        KRXImage* image = picture ? picture->image() : nullptr;
        double pw = image ? image->pixelBounds().size.width : 0;
        double ph = image ? image->pixelBounds().size.height : 0;
        // Zero sizes would lead to a division by zero in the aspect ratio or to a meaningless
        // frame, so such a child gets an empty one.
        if (pw == 0 || ph == 0 || H == 0 || U == 0) {
            child->setFrame(pf::Rect());
            continue;
        }
        const double a = pw / ph, k = 0.665f;
        double w, h;
        // The longer side decides the scale. A 300 by 600 picture in a height of 200 has a = 0.5,
        // giving h = 133 and w = 66.5.
        if (a >= 1) {
            w = k * U;
            h = w / a;
        } else {
            h = k * H;
            w = a * h;
        }
        // By bounds and centre: the frame of a turned layer is only its outline.
        const pf::Rect frame{std::floor(m + (U - w) / 2), 0, w, h + std::floor((H - h) / 2)};
        child->setBounds({0, 0, frame.size.width, frame.size.height});
        child->setCenter({frame.midX(), frame.midY()});
    }
}

// The layer.

GXCoverArtImageLayer::GXCoverArtImageLayer() {
    // Unlike the control above, the layer listens from construction to destruction, whether or not
    // it is active.
    notifications().addObserverSelectorNameObject(this, &GXCoverArtImageLayer::_coverArtChanged, GXImageUpdated,
                                                  nullptr);
    layer()->setEdgeAntialiasingMask(15);
}

GXCoverArtImageLayer::~GXCoverArtImageLayer() {
    notifications().removeObserver(this);
    if (_setCoverArtTimer) _setCoverArtTimer->invalidate();
}

void GXCoverArtImageLayer::setImageProxy(pf::IRef<GXImageProxy> proxy) {
    _imageProxy = std::move(proxy);
    _updateCoverArt();
}

// The stored image has already been processed, so a change of this setting starts again from the
// proxy's picture.
void GXCoverArtImageLayer::setDeletterboxImage(bool deletterbox) {
    if (deletterbox == _deletterboxImage) return;
    _deletterboxImage = deletterbox;
    _updateCoverArt();
}

void GXCoverArtImageLayer::setShowsBorder(bool shows) {
    if (shows == _showsBorder) return;
    _showsBorder = shows;
    if (shows) {
        layer()->setBorderWidth(1.0);
        layer()->setBorderColor(PFColor::colorWithRGBA(1, 1, 1, 0.12f));
    } else {
        layer()->setBorderWidth(0);
    }
    setNeedsDisplay();
}

// Shows the proxy's picture if it is there. Otherwise it clears the old art at once and schedules
// the default, provided defaults are wanted or the proxy does not support this size. The delay
// gives a real picture time to arrive before the default appears.
void GXCoverArtImageLayer::_updateCoverArt() {
    pf::Ref<KRXImage> picture = _imageProxy ? _imageProxy->imageForImageSize(kCoverArtSize) : nullptr;
    if (picture) {
        _setCoverArtImage(std::move(picture));
        return;
    }
    _setCoverArtImage(nullptr);
    if (!_imageProxy || !(_showsDefaultCoverArt || !_imageProxy->supportsImageForImageSize(kCoverArtSize))) return;
    pf::Ref<KRXImage> fallback = _imageProxy->defaultImageForImageSize(kCoverArtSize);
    if (!fallback) return;
    pf::Weak<GXCoverArtImageLayer> weakThis(this);
    _setCoverArtTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        kDefaultArtDelay, false, [weakThis, fallback](pf::Timer*) {
            auto strong = weakThis.strongRef();
            if (!strong) return;
            // Cleared first, so that _setCoverArtImage does not invalidate the timer whose block
            // is still running.
            strong->_setCoverArtTimer = nullptr;
            strong->_setCoverArtImage(fallback);
        });
}

// Every change of picture passes through here. A pending default is cancelled first, or it would
// later overwrite the picture being set now. Null clears the contents.
void GXCoverArtImageLayer::_setCoverArtImage(pf::Ref<KRXImage> image) {
    if (_setCoverArtTimer) {
        invalidateWithObject(_setCoverArtTimer.get(), pf::Ref<pf::Object>(this));
        _setCoverArtTimer = nullptr;
    }
    if (image) {
        if (_deletterboxImage) image = image->deletterboxedImage();
        image = downsampledCoverArt(image);
    }
    _image = std::move(image);
    layer()->setContents(_image ? _image->image() : nullptr);
    // Posted after the image and the contents are in place, so observers read the new state. It is
    // also sent when the picture is cleared.
    notifications().postNotificationNameObject(GXCoverArtImageLayerUpdatedNotification, this);
}

void GXCoverArtImageLayer::_coverArtChanged(pf::Notification* notification) {
    const pf::Value& imageID = notification->userInfo()[GXImageIDKey];
    // Without a proxy the id is nullopt, which differs from every string, so the announcement is
    // ignored.
    if (!imageID.isString() || coverArtID(_imageProxy) != imageID.stringValue()) return;
    if (auto image = notification->userInfo()[GXImageKey].objectValueAs<KRXImage>()) _setCoverArtImage(image);
}
