#pragma once

#include "platform/base/Object.h"

#include <atomic>
#include <string>

// What the theme asks of the widget library's resource image proxies: a new proxy for an image
// of the primary resource bundle, loaded only when a view asks for it. The widget library
// installs it with setShared(); until then there is no proxy.
class KRXResourceImageProxyInterface {
public:
    virtual ~KRXResourceImageProxyInterface() = default;
    virtual pf::Ref<pf::Object> imageProxyWithImageNameImageType(const std::string& name,
                                                                 const std::string& type) = 0;

    static KRXResourceImageProxyInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXResourceImageProxyInterface* proxies) {
        sharedSlot().store(proxies, std::memory_order_release);
    }

private:
    static std::atomic<KRXResourceImageProxyInterface*>& sharedSlot() {
        static std::atomic<KRXResourceImageProxyInterface*> slot{nullptr};
        return slot;
    }
};
