/*
 * Skips storing a response when the request's URL path ends in an image extension and passes the
 * rest to the base cache.
 */
#include "shell/app/NoImageURLCache.h"

#include "platform/foundation/URL.h"
#include "platform/foundation/URLRequest.h"

const std::set<std::string>& NoImageURLCache::extensionsToIgnore() {
    static const auto* extensions = new std::set<std::string>{"jpg", "JPG", "jpeg", "JPEG", "png", "PNG"};
    return *extensions;
}

void NoImageURLCache::storeCachedResponseForRequest(const pf::Ref<pf::CachedURLResponse>& response,
                                                    const pf::URLRequest& request) {
    // For example, photo.png is refused, while photo.Png matches no entry and is passed on.
    if (extensionsToIgnore().contains(request.url().pathExtension())) return;
    pf::URLCache::storeCachedResponseForRequest(response, request);
}
