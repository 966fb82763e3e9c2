/*
 * Loads subtitle styles from a URL and reduces the transfer to one outcome, a property list or an
 * error. The load goes through the shared URL loader, and its result passes through answer, which
 * calls the completion. Callers reach a loader through sharedInstance, which reads an atomic slot
 * that setShared fills.
 */
#include "media/player/HNSubtitleStylesLoader.h"

#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLError.h"
#include "platform/foundation/URLLoader.h"
#include "platform/foundation/URLRequest.h"

#include <atomic>
#include <string>

namespace {

std::atomic<HNSubtitleStylesLoader*>& sharedSlot() {
    static std::atomic<HNSubtitleStylesLoader*> slot{nullptr};
    return slot;
}

}  // namespace

HNSubtitleStylesLoader::~HNSubtitleStylesLoader() = default;

void HNSubtitleStylesLoader::loadStylesAtURLCompletion(const pf::URL& url, Completion completion) {
    // The loader answers on the main queue.
    pf::URLLoader::sharedLoader()->loadRequest(
        pf::URLRequest(url), [completion](pf::Bytes data, pf::Ref<pf::HTTPURLResponse> response, pf::Ref<pf::Error> error) {
            // Without an HTTP response the status is 0, which passes the status check in answer.
            // Data is not parsed when the transfer failed.
            answer(completion, error, response ? response->statusCode() : 0,
                   error ? pf::Value() : pf::propertyListWithData(data));
        });
}

HNSubtitleStylesLoader* HNSubtitleStylesLoader::sharedInstance() {
    // Built on first use and kept until exit. Setting a null loader brings callers back to it.
    static HNSubtitleStylesLoader plain;
    HNSubtitleStylesLoader* installed = sharedSlot().load(std::memory_order_acquire);
    return installed ? installed : &plain;
}

void HNSubtitleStylesLoader::setShared(HNSubtitleStylesLoader* loader) {
    sharedSlot().store(loader, std::memory_order_release);
}

void HNSubtitleStylesLoader::answer(const Completion& completion, pf::Ref<pf::Error> error, int32_t statusCode,
                                    pf::Value styles) {
    // An earlier error wins, and the status is tested before the content, so a 404 with an
    // unreadable body is reported as a server failure.
    if (!error && statusCode >= 400)
        error = pf::Error::withDescription(pf::PFURLErrorDomain, pf::PFURLErrorBadServerResponse,
                                           "The styles server answered " + std::to_string(statusCode) + ".");
    if (!error && styles.isNull())
        error = pf::Error::withDescription(pf::PFURLErrorDomain, pf::PFURLErrorCannotDecodeContentData,
                                           "The styles are not a property list.");
    completion(error ? pf::Value() : std::move(styles), error);
}
