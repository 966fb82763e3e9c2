#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

// One script context of a merchant, as the media store's merchant drives it.
class KRXScriptContextInterface {
public:
    virtual ~KRXScriptContextInterface() = default;
    // Each completion runs once, on the main thread, with whether the script ran.
    virtual void evaluateScriptAtURLCompletionHandler(const std::string& url, std::function<void(bool)> completion) = 0;
    virtual void evaluateScriptCompletionHandler(const std::string& script, std::function<void(bool)> completion) = 0;
    virtual void destroy() = 0;
};

// Makes the script contexts of merchants. The channel runtime installs its maker with setShared();
// while none is installed no script runs.
class KRXScriptContextFactoryInterface {
public:
    virtual ~KRXScriptContextFactoryInterface() = default;
    virtual std::shared_ptr<KRXScriptContextInterface> contextForMerchant(const std::string& merchantIdentifier) = 0;

    // Not owned.
    static KRXScriptContextFactoryInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXScriptContextFactoryInterface* factory) { sharedSlot().store(factory, std::memory_order_release); }

private:
    static std::atomic<KRXScriptContextFactoryInterface*>& sharedSlot() {
        static std::atomic<KRXScriptContextFactoryInterface*> slot{nullptr};
        return slot;
    }
};
