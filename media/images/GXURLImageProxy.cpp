/*
 * Serves the picture behind a URL. A file URL is read directly from an allowed path; for other
 * URLs the chosen image manager is asked for a cached copy first, and on a miss a fetch is started
 * and null returned, so the caller has to watch for the notification under the image id. Header
 * fields and the default-image settings share one lock, while the id is worked out once and then
 * kept.
 */
#include "media/images/GXURLImageProxy.h"

#include "media/images/GXImageManager.h"
#include "media/images/GXImageNotifications.h"
#include "media/images/GXURLImageProxyFactory.h"
#include "media/images/ImageFileAccess.h"
#include "media/model/GXMediaType.h"
#include "platform/foundation/Notification.h"
#include "platform/services/KRXImage.h"
#include "ui/core/foundation/GXThreadNotificationManager.h"

namespace {

class URLImageProxyFactory final : public GXURLImageProxyFactory {
public:
    pf::IRef<GXImageProxy> proxyWithURL(const pf::URL& url) override {
        return GXURLImageProxy::proxyWithURL(url);
    }
};

}  // namespace

// The last initializer tests the member _url because the parameter has been moved from by then;
// this relies on _url being declared before _writeToDisk.
GXURLImageProxy::GXURLImageProxy(pf::URL url, pf::Value headerFields)
    : _url(std::move(url)), _headerFields(std::move(headerFields)), _writeToDisk(bool(_url)) {}

GXURLImageProxy::~GXURLImageProxy() = default;

pf::Ref<GXURLImageProxy> GXURLImageProxy::proxyWithURL(const pf::URL& url) {
    return pf::make<GXURLImageProxy>(url, pf::Value());
}

pf::Ref<GXURLImageProxy> GXURLImageProxy::proxyWithURLHeaderFields(const pf::URL& url,
                                                                   const pf::Value& headerFields) {
    return pf::make<GXURLImageProxy>(url, headerFields);
}

pf::Ref<GXURLImageProxy> GXURLImageProxy::proxyWithURLHeaderFieldsDecryptionAgent(
    const pf::URL& url, const pf::Value& headerFields, const pf::Ref<pf::Object>&) {
    return proxyWithURLHeaderFields(url, headerFields);
}

void GXURLImageProxy::installFactory() {
    // A function-local static lasts until the program exits, so the address handed over stays
    // valid, and repeated calls pass the same object.
    static URLImageProxyFactory factory;
    GXURLImageProxyFactory::setShared(&factory);
}

pf::Ref<GXImageManager> GXURLImageProxy::imageManager() const {
    return usesScreenSaverImageManager() ? GXImageManager::screenSaverManager()
                                         : GXImageManager::generalPurposeManager();
}

std::optional<std::string> GXURLImageProxy::imageIDForImageSize(GXImageSize) const {
    if (!_url) return std::nullopt;
    // Threads that arrive together wait for a single computation, after which _imageID is read
    // without a lock. The id comes from the manager selected at the first call; switching managers
    // later does not recompute it.
    std::call_once(_imageIDLazyInitializationGuard,
                   [this] { _imageID = imageManager()->imageNameFromURL(_url); });
    return _imageID;
}

pf::Ref<KRXImage> GXURLImageProxy::imageForImageSize(GXImageSize size) const {
    if (!_url) return nullptr;
    std::optional<std::string> imageID = imageIDForImageSize(size);
    if (!imageID) return nullptr;
    if (_url.isFileURL()) {
        // File URLs come from pages and feeds: only the shell's own folders are read.
        std::string path = allowedImageFilePathForURL(_url);
        pf::Ref<KRXImage> image = path.empty() ? nullptr : KRXImage::imageWithPath(path);
        // A refused path and a file that does not load end the same way: the id is announced as
        // not available and the caller gets null.
        if (!image) {
            postNotificationOnMainThread(pf::Notification::notificationWithNameObjectUserInfo(
                GXImageNotAvailable, pf::make<GXImageIDObject>(*imageID),
                pf::Value::dictionary({{GXImageIDKey, *imageID}})));
        }
        return image;
    }
    pf::Ref<GXImageManager> manager = imageManager();
    if (pf::Ref<KRXImage> image = manager->imageNamed(*imageID)) return image;
    // Read through the getter, which releases _lock on return, so the lock is not held while the
    // manager starts the fetch.
    pf::Value fields = headerFields();
    if (writeToDisk()) (void)manager->writeImageFromURLHeaderFields(_url, fields);
    else (void)manager->loadImageFromURLHeaderFields(_url, fields);
    return nullptr;
}

std::optional<bool> GXURLImageProxy::imageForImageSizeIsAvailable(GXImageSize size) const {
    std::optional<std::string> imageID = imageIDForImageSize(size);
    // Without an id the answer is a definite false, not an empty optional.
    return imageID && imageManager()->isImageAvailable(*imageID);
}

pf::Ref<KRXImage> GXURLImageProxy::defaultImageForImageSize(GXImageSize size) const {
    std::lock_guard lock(_lock);
    // An image set explicitly wins over the media type's placeholder; with neither set the result
    // is null.
    if (_defaultImage) return _defaultImage;
    if (!_mediaTypeForDefaultImage) return nullptr;
    return GXMediaType::defaultImageForMediaTypeForImageSize(_mediaTypeForDefaultImage.get(), size);
}

pf::Value GXURLImageProxy::headerFields() const {
    std::lock_guard lock(_lock);
    return _headerFields;
}

void GXURLImageProxy::setHeaderFields(pf::Value headerFields) {
    std::lock_guard lock(_lock);
    _headerFields = std::move(headerFields);
}

void GXURLImageProxy::setMediaTypeForDefaultImage(pf::Ref<GXMediaType> type) {
    std::lock_guard lock(_lock);
    _mediaTypeForDefaultImage = std::move(type);
}

void GXURLImageProxy::setDefaultImage(pf::Ref<KRXImage> image) {
    std::lock_guard lock(_lock);
    _defaultImage = std::move(image);
}
