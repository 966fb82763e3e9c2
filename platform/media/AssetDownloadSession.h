#pragma once

#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <functional>

namespace pf {

class URLTask;

// Fills an asset's cache ahead of playback: the download token of a URL asset names the asset,
// whose options name the cache and how its data is keyed. Main-thread object; the completion
// runs once on the main thread (with an error, or cancelled when stopped).
class AssetDownloadSession final : public Object {
public:
    using Completion = std::function<void(Ref<Error> error)>;

    // Null when the token names no asset with a cache.
    static Ref<AssetDownloadSession> sessionWithDownloadToken(const Value& token);

    void startWithCompletion(Completion completion);
    void stop();
    bool isFinished() const { return _finished; }

private:
    explicit AssetDownloadSession(Value token);
    template <typename T, typename... Args> friend Ref<T> make(Args&&... args);
    ~AssetDownloadSession() override;
    void finish(Ref<Error> error);

    Value _token;
    Ref<URLTask> _task;
    Completion _completion;
    bool _finished = false;
};

}  // namespace pf
