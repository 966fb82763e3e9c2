#pragma once

#include "platform/base/Object.h"

#include <mutex>

// The shared instance of a request handler: the one installed, else a base handler made once.
template <typename Handler> class SharedHandlerSlot {
public:
    pf::Ref<Handler> get() {
        std::lock_guard guard(_lock);
        if (!_handler) _handler = pf::make<Handler>();
        return _handler;
    }
    void set(pf::Ref<Handler> handler) {
        std::lock_guard guard(_lock);
        _handler = std::move(handler);
    }

private:
    std::mutex _lock;
    pf::Ref<Handler> _handler;
};
