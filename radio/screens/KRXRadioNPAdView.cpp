/*
 * Shows the picture of the ad that is playing, with a round indicator of how far it has got. The
 * player is held weakly and reaches the view through notifications: an asset change looks up the
 * picture anew, while state and progress changes move the indicator. A picture that is not at hand
 * at once is awaited under _adImageID, which the two image handlers compare before they act.
 * Activation creates the indicator and registers with the player; deactivation undoes both and
 * lets go of the picture, so the view can be activated again later.
 */
#include "radio/screens/KRXRadioNPAdView.h"

#include "media/images/GXImageManager.h"
#include "media/images/GXImageNotifications.h"
#include "media/images/GXURLImageProxy.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXImage.h"
#include "radio/screens/KRXRadioNPSupport.h"
#include "ui/controls/GXImageControl.h"
#include "ui/widgets/KRXRoundProgressView.h"

#include <algorithm>
#include <cmath>

namespace {

// Scaled to fit, the aspect kept.
constexpr int kContentModeFit = 1;
constexpr uint32_t kProgressStyle = 1;

}  // namespace

// The acquire load pairs with the release store in setMaker, so a maker installed on another
// thread is seen complete.
pf::Ref<KRXRadioNPAdView> KRXRadioNPAdView::make() {
    if (Maker maker = makerSlot().load(std::memory_order_acquire)) return maker();
    return pf::make<KRXRadioNPAdView>();
}

// The image view lives as long as this view, unlike the progress view, which is made at each
// activation.
KRXRadioNPAdView::KRXRadioNPAdView() {
    _adImageView = GXImageControl::imageControl();
    _adImageView->setContentMode(kContentModeFit);
    addSubview(_adImageView);
    setBackgroundColor(PFColor::colorWithRGBA(0, 0, 0, 1));
}

// Needed besides controlWasDeactivated because setPlayer registers observers even on a view that
// is not active.
KRXRadioNPAdView::~KRXRadioNPAdView() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

// Switches the observers to the new player at once; the picture is looked up on activation or at
// the next asset change.
void KRXRadioNPAdView::setPlayer(const pf::Ref<GXMediaPlayer>& player) {
    _player = player;
    _registerPlayerNotifications();
}

void KRXRadioNPAdView::_registerPlayerNotifications() {
    auto center = pf::NotificationCenter::defaultCenter();
    // Removing with a null object drops the registrations whatever player they were made for, so a
    // repeated call neither doubles them nor leaves a former player reporting here.
    for (const char* name : {GXMediaPlayerHighFrequencyPlaybackProgressChanged, GXMPStateChanged, GXMPCurrentAssetChanged})
        center->removeObserverNameObject(this, name, nullptr);
    auto player = _player.strongRef();
    if (!player) return;
    center->addObserverSelectorNameObject(this, &KRXRadioNPAdView::_playbackProgressChanged,
                                          GXMediaPlayerHighFrequencyPlaybackProgressChanged, player.get());
    center->addObserverSelectorNameObject(this, &KRXRadioNPAdView::_playerStateChanged, GXMPStateChanged, player.get());
    center->addObserverSelectorNameObject(this, &KRXRadioNPAdView::_playerCurrentAssetChanged, GXMPCurrentAssetChanged,
                                          player.get());
}

void KRXRadioNPAdView::controlWasActivated() {
    GXControl::controlWasActivated();
    _progressView = pf::make<KRXRoundProgressView>(kProgressStyle);
    addSubview(_progressView);
    // Deactivation removed these observers, so a view that is shown again has to register anew
    // even with the same player.
    _registerPlayerNotifications();
    auto player = _player.strongRef();
    // If the player is not playing yet, the circle waits for the first state or progress
    // notification.
    if (player && player->playerState() == kGXMediaPlayerStatePlaying) _updateProgressView();
    _updateImageView();
    setNeedsLayout();
}

void KRXRadioNPAdView::controlWasDeactivated() {
    GXControl::controlWasDeactivated();
    _adImageView->setImageAsContents(nullptr);
    _adImageProxy = nullptr;
    _adImageID.reset();
    auto center = pf::NotificationCenter::defaultCenter();
    for (const char* name : {GXImageUpdated, GXImageNotAvailable, GXMediaPlayerHighFrequencyPlaybackProgressChanged,
                             GXMPStateChanged, GXMPCurrentAssetChanged})
        center->removeObserverNameObject(this, name, nullptr);
    if (_progressView) _progressView->removeFromSuperview();
    // With the pointer null, _updateProgressView and the layout pass over the indicator until the
    // next activation.
    _progressView = nullptr;
}

// The image.

void KRXRadioNPAdView::_stopObservingImages() {
    auto center = pf::NotificationCenter::defaultCenter();
    center->removeObserverNameObject(this, GXImageUpdated, nullptr);
    center->removeObserverNameObject(this, GXImageNotAvailable, nullptr);
}

// Takes the picture straight from the proxy when it has it; otherwise remembers the image's ID and
// waits for one of the two image notifications.
void KRXRadioNPAdView::_updateImageView() {
    pf::Ref<KRXDataItem> item = KRXRadioNPCurrentItem(_player.strongRef().get());
    const std::string url = item ? item->valueForProperty(kKRXDataPropertyRadioAdImageURL).stringValue() : std::string();
    // Waiting for the previous ad's picture ends first, so its late arrival cannot replace the new
    // one.
    _stopObservingImages();
    _adImageID.reset();
    _adImageProxy = url.empty() ? nullptr : GXURLImageProxy::proxyWithURL(pf::URL::URLWithString(url));
    if (!_adImageProxy) return;
    if (pf::Ref<KRXImage> image = _adImageProxy->imageForImageSize(GXImageSizeLarge)) {
        _adImageProxy = nullptr;
        _adImageView->setImageAsContents(image);
        setNeedsLayout();
        return;
    }
    _adImageID = _adImageProxy->imageIDForImageSize(GXImageSizeLarge);
    if (!_adImageID) return;
    auto center = pf::NotificationCenter::defaultCenter();
    // The null object brings in notifications about other images as well, which is why the
    // handlers compare the ID.
    center->addObserverSelectorNameObject(this, &KRXRadioNPAdView::_imageUpdated, GXImageUpdated, nullptr);
    center->addObserverSelectorNameObject(this, &KRXRadioNPAdView::_imageUnavailable, GXImageNotAvailable, nullptr);
}

void KRXRadioNPAdView::_imageUpdated(pf::Notification* notification) {
    if (!_adImageID || notification->userInfo()[GXImageIDKey].stringValue() != *_adImageID) return;
    _adImageView->setImageAsContents(GXImageManager::generalPurposeManager()->imageNamed(*_adImageID));
    setNeedsLayout();
    // Reset only after the lookup above, which still reads the ID. From here on further
    // notifications are ignored.
    _adImageID.reset();
    _adImageProxy = nullptr;
    _stopObservingImages();
}

// Ends the wait and leaves the image view as it is.
void KRXRadioNPAdView::_imageUnavailable(pf::Notification* notification) {
    if (!_adImageID || notification->userInfo()[GXImageIDKey].stringValue() != *_adImageID) return;
    _adImageID.reset();
    _adImageProxy = nullptr;
    _stopObservingImages();
}

void KRXRadioNPAdView::_playerCurrentAssetChanged(pf::Notification*) { _updateImageView(); }

// The progress.

void KRXRadioNPAdView::_updateProgressView() {
    auto player = _player.strongRef();
    if (!_progressView || !player) return;
    const double duration = player->duration();
    // Only a known length gives a share; a stray elapsed time stays within the circle.
    const double progress = duration > 0 ? std::clamp(player->elapsedTime() / duration, 0.0, 1.0) : 0.0;
    _progressView->setProgress(float(progress));
}

void KRXRadioNPAdView::_playerStateChanged(pf::Notification*) {
    auto player = _player.strongRef();
    // The check for an active view matters because setPlayer may have registered before
    // activation.
    if (active() && player && player->playerState() == kGXMediaPlayerStatePlaying) _updateProgressView();
}

void KRXRadioNPAdView::_playbackProgressChanged(pf::Notification*) {
    if (active()) _updateProgressView();
}

void KRXRadioNPAdView::layoutSubcontrols() {
    const pf::Rect bounds = this->bounds();
    const double width = bounds.size.width, height = bounds.size.height;
    // Before the view has a size, the margins would make the inner frame negative.
    if (width == 0 || height == 0) return;
    const double margin = KRXRadioNPHeight(108);
    KRXImage* image = _adImageView->image();
    const pf::Size pixels = image ? image->pixelBounds().size : pf::Size{};
    // A picture that fits inside the margins both ways gets the inset frame, a larger one the full
    // bounds. With unscaled sizes on 1920 by 1080 the inset is 1704 by 864: a 1280 by 720 picture
    // stays inside it, one of 1920 by 1080 fills the view.
    if (pixels.width <= width - 2 * margin && pixels.height <= height - 2 * margin)
        _adImageView->setFrame({margin, margin, width - 2 * margin, height - 2 * margin});
    else
        _adImageView->setFrame(bounds);
    if (_progressView)
        _progressView->setFrame({KRXRadioNPWidth(1764), KRXRadioNPHeight(966), KRXRadioNPWidth(58), KRXRadioNPHeight(58)});
}
