/*
 * Turns the image cache's notifications into a single callback for one picture. load() registers
 * for updates, puts the helper in a shared live set and asks the cache; a cached picture, a
 * matching notification or cancel() then all end in _imageLoadFinishedWasCancelled(). That method
 * stops observing, calls the block and takes the helper out of the set, which may release it.
 */
#include "channels/screens/GXURLImageProxyHelper.h"

#include "media/images/GXImageNotifications.h"
#include "media/images/GXURLImageProxy.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXLog.h"

#include <mutex>
#include <map>

namespace {

// Helpers own themselves here between load() and their answer; any thread may add or remove.
struct LiveHelpers {
    std::mutex lock;
    std::map<const GXURLImageProxyHelper*, pf::Ref<GXURLImageProxyHelper>> helpers;
};

// Allocated once and never deleted, so a helper that finishes while the process exits still finds
// the lock and the map.
LiveHelpers& liveHelpers() {
    static LiveHelpers* live = new LiveHelpers;
    return *live;
}

}  // namespace

// _imageProxy must stay declared before _imageID, which is computed from it. load() and cancel()
// use the proxy without a check, so a helper made directly needs one that is not null.
GXURLImageProxyHelper::GXURLImageProxyHelper(pf::Ref<GXURLImageProxy> proxy, CompletionBlock block)
    : _imageProxy(std::move(proxy)),
      _imageID(_imageProxy ? _imageProxy->imageIDForImageSize(GXImageSizeDefault) : std::nullopt),
      _completionBlock(std::move(block)) {}

GXURLImageProxyHelper::~GXURLImageProxyHelper() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

pf::Ref<GXURLImageProxyHelper> GXURLImageProxyHelper::initWithURLWithCompletionBlock(const pf::URL& url,
                                                                                     CompletionBlock block) {
    // A URL proxy without a URL can never name a picture: the caller hears at once.
    pf::Ref<GXURLImageProxy> proxy = url.isNull() ? nullptr : GXURLImageProxy::proxyWithURL(url);
    if (!proxy || !proxy->imageIDForImageSize(GXImageSizeDefault)) {
        _KRXLog(4, kKRXSystemLog, "Failed to create proxy helper. Calling back completion block immediately. URL is %@",
                url.isNull() ? std::string("(null)") : url.absoluteString());
        if (block) block(nullptr, false);
        return nullptr;
    }
    // Nothing is requested yet, and until load() only the caller's reference keeps the helper
    // alive.
    return pf::make<GXURLImageProxyHelper>(std::move(proxy), std::move(block));
}

// A missing string becomes a null URL and so takes the immediate failure path.
pf::Ref<GXURLImageProxyHelper> GXURLImageProxyHelper::initWithURLStringWithCompletionBlock(
    const std::optional<std::string>& url, CompletionBlock block) {
    return initWithURLWithCompletionBlock(url ? pf::URL::URLWithString(*url) : pf::URL(), std::move(block));
}

void GXURLImageProxyHelper::stopObserving() {
    auto center = pf::NotificationCenter::defaultCenter();
    center->removeObserverNameObject(this, GXImageUpdated, nullptr);
    center->removeObserverNameObject(this, GXImageNotAvailable, nullptr);
}

void GXURLImageProxyHelper::load() {
    pf::Ref<GXURLImageProxyHelper> keep(this);
    // Clears an earlier registration, so that a second load() does not observe twice.
    stopObserving();
    auto center = pf::NotificationCenter::defaultCenter();
    // Observing starts before the cache is asked, or an update arriving in between would be
    // missed. The null object means notifications for all pictures come in; the handlers pick out
    // their own.
    center->addObserverSelectorNameObject(this, &GXURLImageProxyHelper::_imageUpdated, GXImageUpdated, nullptr);
    center->addObserverSelectorNameObject(this, &GXURLImageProxyHelper::_imageNotAvailable, GXImageNotAvailable,
                                          nullptr);
    {
        auto& live = liveHelpers();
        // The helper must be in the set before the cache is asked, as an immediate answer erases
        // it again. The guard ends with this block because that answer takes the same lock, which
        // is not recursive.
        std::lock_guard guard(live.lock);
        live.helpers.emplace(this, keep);
    }
    if (pf::Ref<KRXImage> image = _imageProxy->imageForImageSize(GXImageSizeDefault))
        _imageLoadFinishedWasCancelled(image, false);
}

// After an answer the block is gone, so a late cancel() does not call back again.
void GXURLImageProxyHelper::cancel() {
    _imageProxy->cancelImageRequestsForImageSizes(GXImageSizeDefault);
    _imageLoadFinishedWasCancelled(nullptr, true);
}

void GXURLImageProxyHelper::_imageUpdated(pf::Notification* notification) {
    const pf::Value& id = notification->userInfo().objectForKey(GXImageIDKey);
    // An update for another picture is ignored; a helper without an image ID matches none.
    if (!id.isString() || id.stringValue() != _imageID) return;
    _imageLoadFinishedWasCancelled(notification->userInfo().objectForKey(GXImageKey).objectValueAs<KRXImage>(),
                                   false);
}

void GXURLImageProxyHelper::_imageNotAvailable(pf::Notification* notification) {
    // This notification carries the image ID in its object, not in its user info.
    auto* id = dynamic_cast<GXImageIDObject*>(notification->object());
    if (!id || id->imageID() != _imageID) return;
    _imageLoadFinishedWasCancelled(nullptr, false);
}

void GXURLImageProxyHelper::_imageLoadFinishedWasCancelled(const pf::Ref<KRXImage>& image, bool cancelled) {
    pf::Ref<GXURLImageProxyHelper> keep(this);  // the live set may hold the last reference
    stopObserving();
    // The block is moved out before it runs, so a cancel() from inside it finds nothing left to
    // call. A moved-from std::function has no specified content, hence the explicit null.
    if (CompletionBlock block = std::move(_completionBlock)) {
        _completionBlock = nullptr;
        block(image, cancelled);
    }
    // The lock is taken only after the block has run, so the block may itself load or cancel
    // helpers. `keep` outlives the guard, so the helper is not destroyed while the lock is held.
    auto& live = liveHelpers();
    std::lock_guard guard(live.lock);
    live.helpers.erase(this);
}

size_t GXURLImageProxyHelper::liveHelperCountForTesting() {
    auto& live = liveHelpers();
    std::lock_guard guard(live.lock);
    return live.helpers.size();
}
