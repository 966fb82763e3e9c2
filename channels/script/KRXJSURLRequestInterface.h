#pragma once

#include "platform/foundation/JavaScriptCoreEntries.h"

#include <atomic>
#include <memory>

namespace pf {
class URLRequest;
}
class QVMutableURLRequestProperties;

// The script objects over a request the channel builds ("krx.onGenerateRequest" gets one): the
// script networking installs its makers (KRXInstallScriptNetworking); without them requests go
// undecorated. Made and used inside the context only.
class KRXJSURLRequestInterface {
public:
    using RequestMaker = JSValueRef (*)(JSContextRef js, std::shared_ptr<pf::URLRequest> request);
    using PropertiesMaker = JSValueRef (*)(JSContextRef js, QVMutableURLRequestProperties* properties);

    static RequestMaker requestMaker() { return requestSlot().load(std::memory_order_acquire); }
    static void setRequestMaker(RequestMaker maker) { requestSlot().store(maker, std::memory_order_release); }
    static PropertiesMaker propertiesMaker() { return propertiesSlot().load(std::memory_order_acquire); }
    static void setPropertiesMaker(PropertiesMaker maker) { propertiesSlot().store(maker, std::memory_order_release); }

private:
    static std::atomic<RequestMaker>& requestSlot() {
        static std::atomic<RequestMaker> slot{nullptr};
        return slot;
    }
    static std::atomic<PropertiesMaker>& propertiesSlot() {
        static std::atomic<PropertiesMaker> slot{nullptr};
        return slot;
    }
};
