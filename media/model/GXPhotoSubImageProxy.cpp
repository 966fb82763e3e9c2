#include "media/model/GXPhotoSubImageProxy.h"

#include "media/images/GXImageManager.h"
#include "media/images/GXImageNotifications.h"
#include "platform/base/Format.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataObject.h"
#include "platform/services/KRXImage.h"

GXPhotoSubImageProxy::GXPhotoSubImageProxy(pf::Ref<KRXDataObject> object, pf::Ref<KRXDataClient> client,
                                           const pf::Rect& rect)
    : GXKRXDataImageProxy(std::move(object), std::move(client)), _rect(rect) {}

GXPhotoSubImageProxy::~GXPhotoSubImageProxy() { stopObserving(); }

pf::Ref<GXPhotoSubImageProxy> GXPhotoSubImageProxy::subImageProxyWithMediaObjectDataClientRect(
    const pf::Ref<KRXDataObject>& object, const pf::Ref<KRXDataClient>&, const pf::Rect& rect) {
    if (!object) return nullptr;
    pf::Ref<KRXDataClient> own = object->dataClient();
    if (!own) return nullptr;
    return pf::make<GXPhotoSubImageProxy>(object, std::move(own), rect);
}

const std::string& GXPhotoSubImageProxy::_rectString() const {
    if (_rectStringValue.empty()) {
        _rectStringValue = pf::format("_subImage_%.3f_%.3f_%.3f_%.3f", _rect.origin.x, _rect.origin.y,
                                      _rect.size.width, _rect.size.height);
    }
    return _rectStringValue;
}

std::optional<std::string> GXPhotoSubImageProxy::imageIDForImageSize(GXImageSize size) const {
    std::optional<std::string> base = _imageIDForImageSize(size);
    if (!base) return std::nullopt;
    const size_t jpg = base->find(".jpg");
    if (jpg == std::string::npos) return *base + _rectString();
    return base->substr(0, jpg) + _rectString() + base->substr(jpg);
}

void GXPhotoSubImageProxy::observe() const {
    auto* self = const_cast<GXPhotoSubImageProxy*>(this);
    auto* center = pf::NotificationCenter::defaultCenter().get();
    stopObserving();
    center->addObserverSelectorNameObject(self, &GXPhotoSubImageProxy::_imageLoaded, GXImageUpdated, nullptr);
    center->addObserverSelectorNameObject(self, &GXPhotoSubImageProxy::_imageLoadFailed, GXImageNotAvailable, nullptr);
}

void GXPhotoSubImageProxy::stopObserving() const { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

pf::Ref<KRXImage> GXPhotoSubImageProxy::imageForImageSize(GXImageSize size) const {
    if (!_imageIDForImageSize(size)) return nullptr;
    observe();
    _requestedImageSize = size;
    pf::Ref<KRXImage> image = GXKRXDataImageProxy::imageForImageSize(size);
    if (!image) return nullptr;
    stopObserving();
    _requestedImageSize.reset();
    if (_rect.size.width == 0 && _rect.size.height == 0) return image;
    const pf::Rect bounds = image->pixelBounds();
    const double W = bounds.size.width, H = bounds.size.height;
    if (_rect.size.width * W == W && _rect.size.height * H == H) return image;
    // The cut counts from the top-left corner; the rectangle from the bottom-left one.
    const pf::Rect cut{{_rect.origin.x * W, H - _rect.origin.y * H - _rect.size.height * H},
                       {_rect.size.width * W, _rect.size.height * H}};
    pf::Ref<pf::Image> pixels = image->image() ? image->image()->croppedToRect(cut) : nullptr;
    if (!pixels) return nullptr;
    return KRXImage::imageWithCGImageRefPreserveAlpha(pixels, false);
}

bool GXPhotoSubImageProxy::answersRequest(const pf::Value& imageID) const {
    if (!_requestedImageSize) return false;
    std::optional<std::string> base = _imageIDForImageSize(*_requestedImageSize);
    return base && imageID.isString() && imageID.stringValue() == *base;
}

void GXPhotoSubImageProxy::_imageLoaded(pf::Notification* notification) {
    if (!answersRequest(notification->userInfo()[GXImageIDKey])) return;
    pf::Ref<GXPhotoSubImageProxy> protectedThis(this);
    stopObserving();
    const GXImageSize size = *_requestedImageSize;
    std::optional<std::string> own = imageIDForImageSize(size);
    pf::Ref<KRXImage> image = imageForImageSize(size);
    if (!own || !image) return;
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        GXImageUpdated, imageManager().get(), pf::Value::dictionary({{GXImageIDKey, *own}, {GXImageKey, image}}));
}

void GXPhotoSubImageProxy::_imageLoadFailed(pf::Notification* notification) {
    if (!answersRequest(notification->userInfo()[GXImageIDKey])) return;
    pf::Ref<GXPhotoSubImageProxy> protectedThis(this);
    stopObserving();
    const GXImageSize size = *_requestedImageSize;
    _requestedImageSize.reset();
    std::optional<std::string> own = imageIDForImageSize(size);
    if (!own) return;
    pf::NotificationCenter::defaultCenter()->postNotification(pf::Notification::notificationWithNameObjectUserInfo(
        GXImageNotAvailable, pf::make<GXImageIDObject>(*own), pf::Value::dictionary({{GXImageIDKey, *own}})));
}
