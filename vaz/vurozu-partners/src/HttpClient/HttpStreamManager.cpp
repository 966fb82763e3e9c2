#include "vaz/vurozu-partners/src/HttpClient/HttpStreamManager.h"

#include "vaz/vurozu-partners/src/HttpClient/HttpStream.h"

namespace duzuraz::http {

using DURAdiroz::ScopedLock;

HttpStreamManager::HttpStreamManager(int32_t capacity, Factory build)
    : capacity(capacity), build(build ? std::move(build) : Factory([] { return std::make_shared<HttpStream>(); })) {}

HttpStreamManager::~HttpStreamManager() = default;

void HttpStreamManager::init() {
    ScopedLock guard(lock);
    while (static_cast<int32_t>(streams.size()) < capacity) streams.push_back(build());
}

std::shared_ptr<IHttpStream> HttpStreamManager::get() {
    ScopedLock guard(lock);
    if (streams.empty()) return build();
    std::shared_ptr<IHttpStream> stream = std::move(streams.back());
    streams.pop_back();
    return stream;
}

void HttpStreamManager::cleanup() {
    std::vector<std::shared_ptr<IHttpStream>> released;
    ScopedLock guard(lock);
    released.swap(streams);
}

size_t HttpStreamManager::pooled() {
    ScopedLock guard(lock);
    return streams.size();
}

}  // namespace duzuraz::http
