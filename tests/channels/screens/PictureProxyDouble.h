/*
 * Lets a test play the image cache by hand. A PictureProxyDouble answers with a fixed ID and an
 * optional picture, and the two post functions send the notifications that announce the outcome
 * for an ID. The proxy and the notification are linked only by that ID, so post with the one the
 * proxy was given.
 */
#pragma once

#include "media/images/GXImageNotifications.h"
#include "media/images/GXImageProxy.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"

#include <string>

// A picture source that the cache either has already or has not yet; the test then says that the
// picture arrived or cannot be had.
class PictureProxyDouble final : public pf::Object, public GXImageProxy {
public:
    explicit PictureProxyDouble(std::string id, pf::Ref<KRXImage> cached = nullptr)
        : _id(std::move(id)), _cached(std::move(cached)) {}
    std::optional<std::string> imageIDForImageSize(GXImageSize) const override { return _id; }
    // Stays as constructed: posting an arrival does not change it, so a proxy made without a
    // picture keeps answering null and the picture travels in the notification alone.
    pf::Ref<KRXImage> imageForImageSize(GXImageSize) const override { return _cached; }
    pf::Ref<KRXImage> defaultImageForImageSize(GXImageSize) const override { return nullptr; }
    bool supportsImageForImageSize(GXImageSize) const override { return true; }
    void cancelImageRequestsForImageSizes(GXImageSize) override {}
    // Null although the class is itself a pf::Object, so code that looks behind the interface
    // finds nothing to cast.
    pf::Ref<pf::Object> object() const override { return nullptr; }
    const std::string& id() const { return _id; }

private:
    ~PictureProxyDouble() override = default;
    std::string _id;
    pf::Ref<KRXImage> _cached;
};

inline pf::Ref<KRXImage> redPicture(int side = 40) {
    auto context = pf::GraphicsContext::bitmapContext(side, side, true);
    context->setFillColor(PFColor::colorWithRGBA(1, 0, 0, 1).get());
    // The casts are needed because braces reject narrowing a variable int to double.
    context->fillRect({0, 0, double(side), double(side)});
    return KRXImage::imageWithCGImageRefPreserveAlpha(context->makeImage(), false);
}

// The notification's object is null; listeners find the ID and the picture in the user info.
inline void postPictureArrived(const std::string& id, const pf::Ref<KRXImage>& image) {
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        GXImageUpdated, nullptr,
        pf::Value::dictionary({{GXImageIDKey, id}, {GXImageKey, pf::Value(pf::Ref<pf::Object>(image))}}));
}

// Here the ID travels twice, as the notification's object and in the user info. The local
// reference keeps that object alive during the post.
inline void postPictureUnavailable(const std::string& id) {
    auto object = pf::make<GXImageIDObject>(id);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        GXImageNotAvailable, object.get(), pf::Value::dictionary({{GXImageIDKey, id}}));
}
