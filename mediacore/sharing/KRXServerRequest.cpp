#include "mediacore/sharing/KRXServerRequest.h"

OSStatus KRXServerRequest::getProperty(uint32_t, void*, size_t*, uint32_t*) { return kLMParamErr; }

void KRXServerRequest::complete(int32_t, const pf::Value&, const pf::Value&, const pf::Value&, bool) {}

bool KRXServerRequest::getIndexRange(int32_t*, int32_t*) { return false; }

void KRXServerRequest::setSelfReference(const std::shared_ptr<KRXServerRequest>& self) {
    std::lock_guard lock(_keepAliveMutex);
    _self = self;
}

void KRXServerRequest::pushKeepAlive() {
    std::lock_guard lock(_keepAliveMutex);
    _keepAlive.push_back(_self.lock());
}

void KRXServerRequest::popKeepAlive() {
    std::shared_ptr<KRXServerRequest> last;
    {
        std::lock_guard lock(_keepAliveMutex);
        if (_keepAlive.empty()) return;
        last = std::move(_keepAlive.back());
        _keepAlive.pop_back();
    }
    // `last` goes here, outside the lock: it may be the one that ends the request.
}

size_t KRXServerRequest::keepAliveCount() {
    std::lock_guard lock(_keepAliveMutex);
    return _keepAlive.size();
}
