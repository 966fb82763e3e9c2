#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Object.h"

#include <atomic>
#include <string>

class KRXImage;

// What the screens framework asks of the theme. The theme implements it and installs itself
// with setShared() when it is created; until then the defaults below stand.
class GXThemeInfoInterface {
public:
    virtual ~GXThemeInfoInterface() = default;

    virtual void setSize(pf::Size size) = 0;
    virtual void purgeCache() = 0;
    virtual std::string truncationEllipsis() { return "\xE2\x80\xA6"; }  // U+2026
    virtual pf::Ref<KRXImage> ratingImageForString(const std::string& rating) = 0;

    static GXThemeInfoInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(GXThemeInfoInterface* theme) {
        sharedSlot().store(theme, std::memory_order_release);
    }

private:
    static std::atomic<GXThemeInfoInterface*>& sharedSlot() {
        static std::atomic<GXThemeInfoInterface*> slot{nullptr};
        return slot;
    }
};
