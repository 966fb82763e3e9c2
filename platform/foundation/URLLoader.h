#pragma once

#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/HTTPCookieStorage.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/URLCache.h"
#include "platform/foundation/URLTask.h"

#include <functional>
#include <memory>
#include <optional>

namespace pf {

// Loads http and https URLs. Every transfer of the process runs on one network thread over
// libcurl's multi interface; a loader only says which cookie storage and cache its loads use.
// TLS peers are verified against the system's certificate store.
class URLLoader final : public Object {
public:
    // Redirects followed before a load fails with PFURLErrorHTTPTooManyRedirects.
    static constexpr int kMaximumRedirects = 16;

    using Completion = std::function<void(Bytes data, Ref<HTTPURLResponse> response, Ref<Error> error)>;

    // The shared cookie storage and whatever is the shared URL cache when a load starts.
    static Ref<URLLoader> sharedLoader();

    // Either may be null: no cookies handled, no cache used.
    URLLoader(Ref<HTTPCookieStorage> cookieStorage, Ref<URLCache> cache);

    const Ref<HTTPCookieStorage>& cookieStorage() const { return _cookieStorage; }
    Ref<URLCache> cache() const;

    // Starts loading at once. `completion` runs once on `queue` (the main queue when none is
    // named) with the body and response, or with an error and no data. An HTTP error status is
    // not an error: the response carries it.
    Ref<URLTask> loadRequest(const URLRequest& request, Completion completion, Ref<DispatchQueue> queue = nullptr);
    // The same with a client told of the response and each piece of the body as they arrive.
    Ref<URLTask> startTask(const URLRequest& request, std::shared_ptr<URLTaskClient> client);

    // Blocks until the load is done; for worker threads, never the network thread itself.
    [[nodiscard]] std::optional<Bytes> sendSynchronousRequest(const URLRequest& request, Ref<HTTPURLResponse>* response,
                                                Ref<Error>* error);

private:
    struct SharedTag {};

public:
    explicit URLLoader(SharedTag);  // only sharedLoader() can name the tag

private:
    ~URLLoader() override;

    Ref<HTTPCookieStorage> _cookieStorage;
    Ref<URLCache> _cache;
    bool _usesSharedCache = false;
};

}  // namespace pf
