#pragma once

#include "platform/base/Object.h"
#include "platform/foundation/URL.h"

#include <functional>
#include <optional>
#include <string>

class GXURLImageProxy;
class KRXImage;
namespace pf {
class Notification;
}

// Fetches one URL's picture through the image cache and calls back once: with the image, with
// none when it cannot be had, or with none and `cancelled` after cancel(). From load() on the
// helper keeps itself alive until it has called back, so callers need not hold it.
class GXURLImageProxyHelper final : public pf::Object {
public:
    using CompletionBlock = std::function<void(pf::Ref<KRXImage> image, bool cancelled)>;

    // Null when no proxy can be made of the URL; the block has then been called already with no
    // image, not cancelled.
    static pf::Ref<GXURLImageProxyHelper> initWithURLWithCompletionBlock(const pf::URL& url, CompletionBlock block);
    static pf::Ref<GXURLImageProxyHelper> initWithURLStringWithCompletionBlock(const std::optional<std::string>& url,
                                                                               CompletionBlock block);

    // A cached picture calls back before load() returns.
    void load();
    void cancel();

    const pf::Ref<GXURLImageProxy>& imageProxy() const { return _imageProxy; }
    const std::optional<std::string>& imageID() const { return _imageID; }

    // Helpers between load() and their answer.
    static size_t liveHelperCountForTesting();

    GXURLImageProxyHelper(pf::Ref<GXURLImageProxy> proxy, CompletionBlock block);

private:
    ~GXURLImageProxyHelper() override;

    void _imageLoadFinishedWasCancelled(const pf::Ref<KRXImage>& image, bool cancelled);
    void _imageUpdated(pf::Notification* notification);
    void _imageNotAvailable(pf::Notification* notification);
    void stopObserving();

    const pf::Ref<GXURLImageProxy> _imageProxy;
    const std::optional<std::string> _imageID;
    CompletionBlock _completionBlock;
};
