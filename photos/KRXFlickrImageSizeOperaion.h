#pragma once

#include "platform/foundation/Operation.h"

#include <functional>
#include <mutex>

// One asynchronous image load of the photo-sharing service's image loader: it fetches the
// photo's sizes, picks one and hands the image request to the shared URL image loader, keeping
// that request's token so that the load can be cancelled. (The name is spelled so.)
class KRXFlickrImageSizeOperaion final : public pf::Operation {
public:
    using Work = std::function<void(KRXFlickrImageSizeOperaion& operation)>;
    explicit KRXFlickrImageSizeOperaion(Work work) : _work(std::move(work)) {}

    pf::Ref<pf::Object> loadRequestToken() const {
        std::lock_guard lock(_lock);
        return _loadRequestToken;
    }
    void setLoadRequestToken(pf::Ref<pf::Object> token) {
        std::lock_guard lock(_lock);
        _loadRequestToken = std::move(token);
    }

protected:
    void main() override {
        if (!isCancelled() && _work) _work(*this);
    }

private:
    ~KRXFlickrImageSizeOperaion() override = default;

    Work _work;
    mutable std::mutex _lock;
    pf::Ref<pf::Object> _loadRequestToken;
};
