/*
 * Drives a full-screen player screen: wasPushed builds the views that suit the player's item, and
 * the rest keeps them in step with the player and with image loading. The player can be set before
 * or after the push, because both setPlayer and wasPushed hand it to the video view and ask for
 * the progress binding. An ad picture that is not yet at hand is awaited through two
 * notifications, with _imageID as the sign that a wait is on. Remote presses toggle the player,
 * and a pop stops it.
 */
#include "radio/screens/KRXRadioPlayerViewController.h"

#include "media/images/GXImageManager.h"
#include "media/images/GXImageNotifications.h"
#include "media/images/GXURLImageProxy.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXBindingAdaptor.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXImage.h"
#include "radio/screens/KRXRadioNPSupport.h"
#include "radio/service/KRXRadioPlayer.h"
#include "radio/service/KRXRadioPlayerVideoView.h"
#include "ui/controls/GXImageControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/widgets/KRXRoundProgressView.h"

namespace {

constexpr const char* kProgressBinding = "progress";
constexpr uint32_t kProgressStyle = 1;

}  // namespace

KRXRadioPlayerViewController::~KRXRadioPlayerViewController() {
    // The adaptor comes into being with the first binding attempt after a push, so a screen that
    // was never pushed has none to release.
    if (_progressBinding) _progressBinding->releaseBindingAdaptor();
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

void KRXRadioPlayerViewController::setPlayer(pf::Ref<KRXRadioPlayer> player) {
    _player = std::move(player);
    if (_videoView) _videoView->setPlayer(_player);
    _bindProgressViewToPlayerIfNeeded();
}

void KRXRadioPlayerViewController::wasPushed() {
    GXViewController::wasPushed();
    if (!view()) {
        auto black = pf::make<GXControl>();
        black->setBackgroundColor(PFColor::colorWithRGBA(0, 0, 0, 1));
        setView(black);
    }
    pf::Ref<KRXDataItem> item = _player ? _player->radioDataItem() : nullptr;
    auto type = item ? item->valueForProperty(kKRXDataPropertyMediaType).objectValueAs<KRXDataType>() : nullptr;
    const bool musicVideo = type && kKRXDataTypeMusicVideo->includes(type.get());
    // Views are made only when absent, so a second push adds no duplicates. A missing player, item
    // or media type counts as not a music video and leads to the image branch.
    if (musicVideo && !_videoView) {
        _videoView = pf::make<KRXRadioPlayerVideoView>();
        _videoView->setPlayer(_player);
        view()->addSubview(_videoView);
    } else if (!musicVideo && !_imageView) {
        _imageView = GXImageControl::imageControl();
        const pf::Value url = item ? item->valueForProperty(kKRXDataPropertyRadioAdImageURL) : pf::Value();
        pf::Ref<GXURLImageProxy> proxy =
            url.isString() ? GXURLImageProxy::proxyWithURL(pf::URL::URLWithString(url.stringValue())) : nullptr;
        if (proxy) {
            if (pf::Ref<KRXImage> image = proxy->imageForImageSize(GXImageSizeLarge)) {
                _imageView->setImageAsContents(image);
            } else if (std::optional<std::string> imageID = proxy->imageIDForImageSize(GXImageSizeLarge)) {
                // The proxy has started loading it; the image manager says when it is there.
                auto center = pf::NotificationCenter::defaultCenter();
                // With no object given, the observers hear of other images too; the handlers sort
                // them out by comparing the notification's ID with _imageID.
                center->addObserverSelectorNameObject(this, &KRXRadioPlayerViewController::_imageUpdated, GXImageUpdated, nullptr);
                center->addObserverSelectorNameObject(this, &KRXRadioPlayerViewController::_imageUnavailable,
                                                      GXImageNotAvailable, nullptr);
                _imageID = imageID;
                // The proxy is kept for as long as the wait lasts and is dropped in
                // _stopListeningForImageLoading.
                _imageProxy = pf::IRef<GXImageProxy>(proxy);
            }
        }
        view()->addSubview(_imageView);
    }
    if (!_progressView) {
        _progressView = pf::make<KRXRoundProgressView>(kProgressStyle);
        view()->addSubview(_progressView);
        _bindProgressViewToPlayerIfNeeded();
    }
    setNeedsLayout();
}

void KRXRadioPlayerViewController::wasPopped() {
    if (_player) _player->stop();
    GXViewController::wasPopped();
}

void KRXRadioPlayerViewController::_bindProgressViewToPlayerIfNeeded() {
    // setPlayer may come before the first push, when there is no progress view yet; wasPushed
    // calls again once it has made one.
    if (!_progressView) return;
    if (!_progressBinding) _progressBinding = pf::make<KRXBindingAdaptor>();
    if (!_player) {
        _progressBinding->unbind(kProgressBinding);
        return;
    }
    // The adaptor holds the callback, so a strong reference to the adaptor inside it would form a
    // cycle and keep it alive. The weak ones are made strong for the length of the call, and a
    // callback after either object has gone does nothing.
    pf::Weak<KRXRoundProgressView> progress(_progressView.get());
    pf::Weak<KRXBindingAdaptor> binding(_progressBinding.get());
    _progressBinding->establishBinding(kProgressBinding, *_player, kProgressBinding, pf::Value(), [progress, binding] {
        auto view = progress.strongRef();
        auto adaptor = binding.strongRef();
        if (view && adaptor) view->setProgress(float(adaptor->valueForBinding(kProgressBinding).doubleValue()));
    });
    // Shows the present value at once instead of waiting for the first change in progress.
    _progressView->setProgress(_player->progress());
}

void KRXRadioPlayerViewController::layoutSubcontrols() {
    GXViewController::layoutSubcontrols();
    GXControl* shown = view();
    if (!shown) return;
    const pf::Rect whole = shown->bounds();
    if (_videoView) _videoView->setFrame(whole);
    if (_imageView) _imageView->setFrame(whole);
    // In the units passed to the scaling helpers, the circle spans 1764 to 1764 + 58 = 1822 across
    // and 966 to 966 + 58 = 1024 in height.
    if (_progressView)
        _progressView->setFrame({KRXRadioNPWidth(1764), KRXRadioNPHeight(966), KRXRadioNPWidth(58), KRXRadioNPHeight(58)});
}

bool KRXRadioPlayerViewController::gxEventAction(GXEvent& event) {
    // The base class goes first; an event it handles does not reach the player.
    if (GXViewController::gxEventAction(event)) return true;
    if (!_isEventTogglePlayPause(event)) return false;
    if (_player) _player->togglePlayPause();
    return true;
}

bool KRXRadioPlayerViewController::_isEventTogglePlayPause(const GXEvent& event) {
    if (event.value() != 1) return false;
    switch (event.remoteAction()) {
    case kGXRemotePlayPauseSelectButton:
    case kGXRemotePlayPauseButton:
    case kGXRemoteSelectButton:
    case kGXRemotePause:
    case kGXRemotePlay:
        return true;
    default:
        return false;
    }
}

bool KRXRadioPlayerViewController::_isRelevantImageLoadingNotification(const pf::Notification* notification) const {
    // With no image awaited, each notification is irrelevant. This also lets _imageUpdated
    // dereference _imageID once the check has passed.
    if (!_imageID || !notification) return false;
    const pf::Value& id = notification->userInfo()[GXImageIDKey];
    return id.isString() && id.stringValue() == *_imageID;
}

void KRXRadioPlayerViewController::_imageUpdated(pf::Notification* notification) {
    if (!_isRelevantImageLoadingNotification(notification)) return;
    // _imageID must be read before _stopListeningForImageLoading clears it.
    if (_imageView) _imageView->setImageAsContents(GXImageManager::generalPurposeManager()->imageNamed(*_imageID));
    setNeedsLayout();
    _stopListeningForImageLoading();
}

void KRXRadioPlayerViewController::_imageUnavailable(pf::Notification* notification) {
    if (!_isRelevantImageLoadingNotification(notification)) return;
    _stopListeningForImageLoading();
}

void KRXRadioPlayerViewController::_stopListeningForImageLoading() {
    _imageID.reset();
    _imageProxy = nullptr;
    auto center = pf::NotificationCenter::defaultCenter();
    center->removeObserverNameObject(this, GXImageUpdated, nullptr);
    center->removeObserverNameObject(this, GXImageNotAvailable, nullptr);
}
