#pragma once

#include "platform/base/Date.h"
#include "platform/base/Error.h"
#include "platform/base/Geometry.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/URL.h"

#include <functional>
#include <optional>
#include <string>

class KRXImage;

// What every image loader hands back: the image or none, the file it came from, when it was
// made, and the error of a failed load.
using KRXImageLoadCompletion = std::function<void(pf::Ref<KRXImage> image, std::optional<std::string> path,
                                                  std::optional<pf::Date> date, pf::Ref<pf::Error> error)>;

// A picture's URL with the header fields its server wants, and where a redirect may lead: a
// request with a check follows only the redirects whose target passes it (a service whose
// pictures come from its own hosts only); one without follows them all.
class KRXURLImageRequest final : public pf::Object {
public:
    using RedirectCheck = std::function<bool(const pf::URL& target)>;

    KRXURLImageRequest(pf::URL url, pf::Value headers, RedirectCheck redirectCheck = {})
        : _url(std::move(url)), _headers(std::move(headers)), _redirectCheck(std::move(redirectCheck)) {}
    const pf::URL& url() const { return _url; }
    const pf::Value& headers() const { return _headers; }
    const RedirectCheck& redirectCheck() const { return _redirectCheck; }

private:
    ~KRXURLImageRequest() override = default;
    const pf::URL _url;
    const pf::Value _headers;
    const RedirectCheck _redirectCheck;
};

// The box services' loader of network pictures: fetched through the foundation's URL loading
// (and so its response cache), decoded off the main thread, cut or fitted to the asked size and
// handed over on the main queue, exactly once per load. Pictures are never enlarged.
class KRXURLImageLoader final : public pf::Object {
public:
    static pf::Ref<KRXURLImageLoader> sharedInstance();

    // With `crop` the picture covers `size` and is cut to it, else it is scaled to fit inside.
    // A null URL fails with PFURLErrorBadURL without a request. The answer is the token for
    // cancelLoad().
    pf::Ref<pf::Object> loadImageForObjectSizeCropCompletionHandler(const pf::URL& url, pf::Size size, bool crop,
                                                                    KRXImageLoadCompletion completion);
    pf::Ref<pf::Object> loadImageForObjectSizeCropCompletionHandler(const pf::Ref<KRXURLImageRequest>& request,
                                                                    pf::Size size, bool crop,
                                                                    KRXImageLoadCompletion completion);
    // A load not yet finished completes with PFURLErrorCancelled; a finished one is left alone.
    void cancelLoad(const pf::Ref<pf::Object>& token);
    // The picture of the request at full size, loaded on the calling thread (a worker's, never
    // the main or the network thread); null when it cannot be had, `error` then saying why. A
    // redirect that the request's check refuses fails with PFURLErrorBadServerResponse.
    static pf::Ref<KRXImage> imageForRequestSynchronously(const pf::Ref<KRXURLImageRequest>& request,
                                                          pf::Ref<pf::Error>* error = nullptr);

    KRXURLImageLoader() = default;

private:
    ~KRXURLImageLoader() override = default;
};

// Fitted into `size` keeping the aspect ratio, or covering it and cut when `crop`; the picture
// itself when it is already no larger.
pf::Ref<KRXImage> KRXURLImageLoaderSizedImage(const pf::Ref<KRXImage>& image, pf::Size size, bool crop);
