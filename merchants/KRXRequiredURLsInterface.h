#pragma once

#include "platform/base/Digest.h"

#include <atomic>
#include <string>
#include <vector>

// What URL documents ask of the channel screens: the image URLs a loaded page needs before it is
// shown (its requiredURLs). The page layer installs itself with setShared(); while none is
// installed no page waits for images.
class KRXRequiredURLsInterface {
public:
    virtual ~KRXRequiredURLsInterface() = default;
    // Empty for content that is no page or needs no image.
    virtual std::vector<std::string> requiredURLsForContent(const pf::Bytes& content) = 0;

    // Not owned.
    static KRXRequiredURLsInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXRequiredURLsInterface* pages) { sharedSlot().store(pages, std::memory_order_release); }

private:
    static std::atomic<KRXRequiredURLsInterface*>& sharedSlot() {
        static std::atomic<KRXRequiredURLsInterface*> slot{nullptr};
        return slot;
    }
};
