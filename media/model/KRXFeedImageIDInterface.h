#pragma once

#include "platform/base/Value.h"

#include <atomic>
#include <optional>
#include <string>

// The image id a channel's page gives the artwork at a URL (the channels name their images so
// that the page and the shell share one cache entry). The channel runtime installs it at start-up;
// without it a channel's server gives no image id.
class KRXFeedImageIDInterface {
public:
    virtual std::string feedImageIDForAsset(const std::optional<std::string>& merchantIdentifier,
                                            const pf::Value& owner, const std::optional<std::string>& url) = 0;

    // Not owned; the installer lives until exit.
    static KRXFeedImageIDInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXFeedImageIDInterface* shared) { sharedSlot().store(shared, std::memory_order_release); }

protected:
    ~KRXFeedImageIDInterface() = default;

private:
    static std::atomic<KRXFeedImageIDInterface*>& sharedSlot() {
        static std::atomic<KRXFeedImageIDInterface*> slot{nullptr};
        return slot;
    }
};
