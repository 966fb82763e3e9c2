#pragma once

#include "platform/base/Object.h"

#include <atomic>

namespace pf {
class URL;
}
class GXImageProxy;

// Makes GXURLImageProxy objects (proxyWithURL:) for code below the image layer. The image layer
// installs itself with setShared(); without it no URL artwork is offered.
class GXURLImageProxyFactory {
public:
    virtual ~GXURLImageProxyFactory() = default;

    virtual pf::IRef<GXImageProxy> proxyWithURL(const pf::URL& url) = 0;

    static GXURLImageProxyFactory* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(GXURLImageProxyFactory* factory) {
        sharedSlot().store(factory, std::memory_order_release);
    }

private:
    static std::atomic<GXURLImageProxyFactory*>& sharedSlot() {
        static std::atomic<GXURLImageProxyFactory*> slot{nullptr};
        return slot;
    }
};
