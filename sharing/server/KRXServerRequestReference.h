#pragma once

#include "mediacore/runtime/LMServerInterface.h"

#include <utility>

class KRXServerRequest;

// One keep-alive reference on a sharing-server request: taken when made, dropped when it ends.
// A handler that answers after the delivering call has returned holds one of these until it has
// answered, so every path that leaves a request behind also lets it go.
class KRXServerRequestReference {
public:
    KRXServerRequestReference() = default;
    explicit KRXServerRequestReference(KRXServerRequest* request) : _request(request) {
        if (_request) LMServerRequestRetain(_request);
    }
    KRXServerRequestReference(KRXServerRequestReference&& other) noexcept
        : _request(std::exchange(other._request, nullptr)) {}
    KRXServerRequestReference& operator=(KRXServerRequestReference&& other) noexcept {
        if (this != &other) {
            reset();
            _request = std::exchange(other._request, nullptr);
        }
        return *this;
    }
    KRXServerRequestReference(const KRXServerRequestReference&) = delete;
    KRXServerRequestReference& operator=(const KRXServerRequestReference&) = delete;
    ~KRXServerRequestReference() { reset(); }

    KRXServerRequest* get() const { return _request; }
    explicit operator bool() const { return _request != nullptr; }
    void reset() {
        if (auto* request = std::exchange(_request, nullptr)) LMServerRequestRelease(request);
    }

private:
    KRXServerRequest* _request = nullptr;
};
