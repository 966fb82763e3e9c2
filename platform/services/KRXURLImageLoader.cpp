/*
 * Fetches a picture over HTTP, decodes it and reports the image or an error, either asynchronously
 * with a cancellable token or blocking the calling thread. An asynchronous load goes from
 * startLoad to fetch, whose answer handler calls fetch again for a checked redirect or else
 * finishes the Load. That Load is both the caller's token and the shared state: its finished flag,
 * guarded by the lock, settles the race between an answer and a cancellation. The blocking path
 * shares requestFor and redirectOf but loops over the hops itself and returns the picture
 * unscaled.
 */
#include "platform/services/KRXURLImageLoader.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/HTTPHeaderFields.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/URLError.h"
#include "platform/foundation/URLLoader.h"
#include "platform/foundation/URLRequest.h"
#include "platform/foundation/URLTask.h"
#include "platform/services/KRXImage.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

// One load: its transfer and the handler that runs once, whichever of the answer and a
// cancellation comes first.
class Load final : public pf::Object {
public:
    explicit Load(KRXImageLoadCompletion completion) : _completion(std::move(completion)) {}

    // A transfer started after the load was cancelled (the next hop of a redirect) is stopped.
    void setTask(pf::Ref<pf::URLTask> task) {
        {
            std::lock_guard guard(_lock);
            if (!_finished) {
                _task = std::move(task);
                return;
            }
        }
        if (task) task->cancel();
    }
    void cancel() {
        pf::Ref<pf::URLTask> task;
        {
            std::lock_guard guard(_lock);
            // Copied under the lock and cancelled outside it: the mutex is not recursive, so a
            // cancel that ran the answer handler at once would deadlock in finish().
            task = _task;
        }
        if (task) task->cancel();
        // If the answer has already finished the load, this call does nothing; otherwise it sets
        // the flag that makes setTask stop a later hop.
        finish(nullptr, pf::Error::errorWithDomainCodeUserInfo(pf::PFURLErrorDomain, pf::PFURLErrorCancelled, {}));
    }
    // Hands the outcome to the main queue; only the first outcome is delivered.
    void finish(pf::Ref<KRXImage> image, pf::Ref<pf::Error> error) {
        KRXImageLoadCompletion completion;
        {
            std::lock_guard guard(_lock);
            if (_finished) return;
            _finished = true;
            // Moved out so that what the handler captured goes away with the queued block, even if
            // the caller keeps the token for long.
            completion = std::move(_completion);
            _task = nullptr;
        }
        if (!completion) return;
        pf::DispatchQueue::main()->async([completion = std::move(completion), image, error] {
            completion(image, std::nullopt, std::nullopt, error);
        });
    }

private:
    ~Load() override = default;
    std::mutex _lock;
    bool _finished = false;
    KRXImageLoadCompletion _completion;
    pf::Ref<pf::URLTask> _task;
};

pf::Ref<pf::Error> urlError(int64_t code) {
    return pf::Error::errorWithDomainCodeUserInfo(pf::PFURLErrorDomain, code, {});
}

pf::URLRequest requestFor(const pf::URL& url, const pf::Value& headers, const KRXURLImageRequest::RedirectCheck& check) {
    pf::URLRequest request(url);
    if (headers.isDictionary()) request.setAllHTTPHeaderFields(pf::HTTPHeaderFields::fromDictionary(headers));
    // With a check the redirects are followed here, each target looked at before it is asked.
    if (check) request.setHTTPShouldFollowRedirects(false);
    return request;
}

// Where a response sends the load next: nothing when it is no redirect to follow; an error when
// it is one the check refuses, or one too many.
struct NextHop {
    std::optional<pf::URL> url;
    pf::Ref<pf::Error> error;
};
// `hops` is the number this redirect would have, counted from 1. Without a check the answer is
// empty, because the URL loader was left to follow redirects itself.
NextHop redirectOf(const pf::URL& from, const pf::Ref<pf::HTTPURLResponse>& response,
                   const KRXURLImageRequest::RedirectCheck& check, int hops) {
    const int status = response ? response->statusCode() : 0;
    // Any 3xx status counts as a redirect once there is a check, so a 304 without a Location ends
    // as PFURLErrorBadServerResponse.
    if (!check || status < 300 || status > 399) return {};
    std::optional<std::string> location = response->valueForHTTPHeaderField("Location");
    // A relative Location is resolved against the hop that sent it, not against the first URL, so
    // `from` must advance with each hop.
    pf::URL target = location ? from.resolve(*location) : pf::URL();
    if (target.isNull() || !check(target)) return {std::nullopt, urlError(pf::PFURLErrorBadServerResponse)};
    // With a maximum of 5, redirects 1 to 4 are followed and the fifth fails. A target the check
    // refuses reports its own error first.
    if (hops >= pf::URLLoader::kMaximumRedirects) return {std::nullopt, urlError(pf::PFURLErrorHTTPTooManyRedirects)};
    return {target, nullptr};
}

// Runs one hop. The handler's captured reference keeps the load alive even if the caller drops the
// token, and the same headers go out again with every hop, to whichever host the check accepts.
void fetch(const pf::Ref<Load>& load, const pf::URL& url, const pf::Value& headers, pf::Size size, bool crop,
           const KRXURLImageRequest::RedirectCheck& check, int hops) {
    // Decoding and scaling stay off the main thread; only the handler runs there.
    auto task = pf::URLLoader::sharedLoader()->loadRequest(
        requestFor(url, headers, check),
        [load, url, headers, size, crop, check, hops](pf::Bytes data, pf::Ref<pf::HTTPURLResponse> response,
                                                     pf::Ref<pf::Error> error) {
            if (error) return load->finish(nullptr, error);
            NextHop next = redirectOf(url, response, check, hops + 1);
            if (next.error) return load->finish(nullptr, next.error);
            if (next.url) return fetch(load, *next.url, headers, size, crop, check, hops + 1);
            const int status = response ? response->statusCode() : 0;
            // Tested before decoding, so a picture sent as the body of an error page is not taken
            // for the one asked for.
            if (status < 200 || status > 299) return load->finish(nullptr, urlError(pf::PFURLErrorBadServerResponse));
            pf::Ref<KRXImage> image = KRXImage::initWithData(data);
            if (!image) return load->finish(nullptr, urlError(pf::PFURLErrorCannotDecodeContentData));
            load->finish(KRXURLImageLoaderSizedImage(image, size, crop), nullptr);
        },
        pf::DispatchQueue::global());
    load->setTask(std::move(task));
}

pf::Ref<pf::Object> startLoad(const pf::URL& url, const pf::Value& headers, pf::Size size, bool crop,
                              KRXImageLoadCompletion completion, const KRXURLImageRequest::RedirectCheck& check = {}) {
    auto load = pf::make<Load>(std::move(completion));
    // The caller still gets a token and the handler still runs through the main queue, so a bad
    // URL needs no special treatment; cancelling that token later does nothing.
    if (url.isNull()) {
        load->finish(nullptr, urlError(pf::PFURLErrorBadURL));
        return load;
    }
    fetch(load, url, headers, size, crop, check, 0);
    return load;
}

}  // namespace

pf::Ref<KRXURLImageLoader> KRXURLImageLoader::sharedInstance() {
    static pf::Ref<KRXURLImageLoader>& shared = pf::neverDestroyed(pf::make<KRXURLImageLoader>());
    return shared;
}

pf::Ref<pf::Object> KRXURLImageLoader::loadImageForObjectSizeCropCompletionHandler(
    const pf::URL& url, pf::Size size, bool crop, KRXImageLoadCompletion completion) {
    return startLoad(url, pf::Value(), size, crop, std::move(completion));
}

pf::Ref<pf::Object> KRXURLImageLoader::loadImageForObjectSizeCropCompletionHandler(
    const pf::Ref<KRXURLImageRequest>& request, pf::Size size, bool crop, KRXImageLoadCompletion completion) {
    // A null request takes the null URL path and so reports PFURLErrorBadURL.
    if (!request) return startLoad(pf::URL(), pf::Value(), size, crop, std::move(completion));
    return startLoad(request->url(), request->headers(), size, crop, std::move(completion), request->redirectCheck());
}

pf::Ref<KRXImage> KRXURLImageLoader::imageForRequestSynchronously(const pf::Ref<KRXURLImageRequest>& request,
                                                                  pf::Ref<pf::Error>* error) {
    // Writes the error only if the caller passed a place for it; on success `*error` is left
    // untouched.
    auto failed = [error](pf::Ref<pf::Error> why) -> pf::Ref<KRXImage> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    if (!request || request->url().isNull()) return failed(urlError(pf::PFURLErrorBadURL));
    pf::URL url = request->url();
    // Ends because redirectOf turns too many hops into an error; without a check it yields no next
    // hop and the body runs once.
    for (int hops = 0;; ++hops) {
        pf::Ref<pf::HTTPURLResponse> response;
        pf::Ref<pf::Error> loadError;
        std::optional<pf::Bytes> data = pf::URLLoader::sharedLoader()->sendSynchronousRequest(
            requestFor(url, request->headers(), request->redirectCheck()), &response, &loadError);
        // No value means the transfer failed; an empty body is a value and goes on to the status
        // test and the decoder.
        if (!data) return failed(loadError ? loadError : urlError(pf::PFURLErrorUnknown));
        NextHop next = redirectOf(url, response, request->redirectCheck(), hops + 1);
        if (next.error) return failed(next.error);
        if (next.url) {
            url = *next.url;
            continue;
        }
        const int status = response ? response->statusCode() : 0;
        if (status < 200 || status > 299) return failed(urlError(pf::PFURLErrorBadServerResponse));
        pf::Ref<KRXImage> image = KRXImage::initWithData(*data);
        return image ? image : failed(urlError(pf::PFURLErrorCannotDecodeContentData));
    }
}

void KRXURLImageLoader::cancelLoad(const pf::Ref<pf::Object>& token) {
    // A null token or an object of another type fails the cast and is ignored.
    if (auto load = pf::dynamicCast<Load>(token)) load->cancel();
}

pf::Ref<KRXImage> KRXURLImageLoaderSizedImage(const pf::Ref<KRXImage>& image, pf::Size size, bool crop) {
    if (!image) return nullptr;
    const pf::Rect bounds = image->pixelBounds();
    const double w = bounds.size.width, h = bounds.size.height;
    // An asked width or height of zero or less returns the picture at its own size.
    if (w <= 0 || h <= 0 || size.width <= 0 || size.height <= 0) return image;
    if (crop) {
        // Cut to the asked shape, at most at the picture's own resolution.
        const double cover = std::max(size.width / w, size.height / h);
        pf::Size target = size;
        // A 400x300 picture asked for 800x400 has cover max(2, 1.33) = 2, so the target becomes
        // 400x200: the asked shape without enlarging.
        if (cover > 1) target = {std::floor(size.width / cover), std::floor(size.height / cover)};
        // Extreme shapes can round to nothing: 10x10 asked for 1000x1 gives a height of
        // floor(0.01) = 0, and the uncut picture is returned.
        if (target.width < 1 || target.height < 1) return image;
        if (target.width == w && target.height == h) return image;
        pf::Ref<KRXImage> cropped = image->croppedImageForSize(target);
        return cropped ? cropped : image;
    }
    const double fit = std::min(size.width / w, size.height / h);
    if (fit >= 1) return image;
    // 400x300 into 200x200 has fit 0.5 and becomes 200x150. The floor of 1 keeps thin pictures
    // visible: 1000x2 into 100x100 would otherwise get height 0.
    const pf::Size target{std::max(1.0, std::floor(w * fit)), std::max(1.0, std::floor(h * fit))};
    pf::Ref<KRXImage> scaled = image->mapImageWithSourceRectToSize(bounds, target);
    return scaled ? scaled : image;
}
