#pragma once

#include "ui/core/foundation/GXType.h"

#include <atomic>
#include <string>

// What the UI framework asks of the media types, which live above it: the type a string names
// and a type's parent. GXMediaTypeLookup::install() puts the media model's answers in place;
// while none is installed every string is unknown.
class GXMediaTypeLookupInterface {
public:
    virtual ~GXMediaTypeLookupInterface() = default;

    // The media type of that string, or null when the string names none.
    virtual pf::Ref<GXType> mediaTypeForString(const std::string& typeString) = 0;
    // Null for a type without a parent.
    virtual pf::Ref<GXType> parentMediaType(const GXType& type) = 0;
    virtual pf::Ref<GXType> unknownMediaType() = 0;
    virtual std::string canonicalNameOfMediaType(const GXType& type) = 0;

    // Not owned.
    static GXMediaTypeLookupInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(GXMediaTypeLookupInterface* lookup) {
        sharedSlot().store(lookup, std::memory_order_release);
    }

private:
    static std::atomic<GXMediaTypeLookupInterface*>& sharedSlot() {
        static std::atomic<GXMediaTypeLookupInterface*> slot{nullptr};
        return slot;
    }
};
