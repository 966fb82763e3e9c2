#pragma once

#include "vaz/vurozu-partners/src/Kernel/Mutex.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace duzuraz::http {

class IHttpStream;

// Pre-built streams, handed out last built first. Streams never come back: once the pool is
// empty every request builds a new one.
class HttpStreamManager {
public:
    using Factory = std::function<std::shared_ptr<IHttpStream>()>;
    // `build` makes each stream, pooled or not (an HttpStream unless given).
    explicit HttpStreamManager(int32_t capacity, Factory build = nullptr);
    ~HttpStreamManager();
    HttpStreamManager(const HttpStreamManager&) = delete;
    HttpStreamManager& operator=(const HttpStreamManager&) = delete;

    void init();
    std::shared_ptr<IHttpStream> get();
    void cleanup();

    size_t pooled();

private:
    int32_t capacity;
    Factory build;
    std::vector<std::shared_ptr<IHttpStream>> streams;
    DURAdiroz::Mutex lock;
};

}  // namespace duzuraz::http
