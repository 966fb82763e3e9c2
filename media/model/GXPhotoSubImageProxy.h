#pragma once

#include "media/model/GXKRXDataImageProxy.h"
#include "platform/base/Geometry.h"

#include <optional>

namespace pf {
class Notification;
}

// A rectangle (a face) cut out of a data-server photo's artwork, cached and announced under an id
// of its own. The rectangle is normalised to the image (0 to 1) with its origin at the image's
// lower-left corner. The photo itself is requested, filed and cancelled under the data-server
// ids; only between a request that found nothing cached and its answer does the proxy watch the
// image notices. Main thread.
class GXPhotoSubImageProxy final : public GXKRXDataImageProxy {
public:
    GXPhotoSubImageProxy(pf::Ref<KRXDataObject> object, pf::Ref<KRXDataClient> client, const pf::Rect& rect);
    // Null when the object has no data client (the client given is that of the object).
    static pf::Ref<GXPhotoSubImageProxy> subImageProxyWithMediaObjectDataClientRect(
        const pf::Ref<KRXDataObject>& object, const pf::Ref<KRXDataClient>& client, const pf::Rect& rect);

    std::optional<std::string> imageIDForImageSize(GXImageSize size) const override;
    pf::Ref<KRXImage> imageForImageSize(GXImageSize size) const override;
    const std::string& _rectString() const;

private:
    ~GXPhotoSubImageProxy() override;
    void observe() const;
    void stopObserving() const;
    void _imageLoaded(pf::Notification* notification);
    void _imageLoadFailed(pf::Notification* notification);
    bool answersRequest(const pf::Value& imageID) const;

    const pf::Rect _rect;
    mutable std::string _rectStringValue;
    // The size code of the request waiting for its photo.
    mutable std::optional<GXImageSize> _requestedImageSize;
};
