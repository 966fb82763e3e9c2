#pragma once

#include "platform/base/Object.h"

#include <atomic>

class GXControlFactory;

// The control factory behind every photo provider: a photo or a photo collection as a row, a grid
// cell, a cycler item, a preview or a poster. The photo browsers install the standard factory's
// maker with setMaker(); until then there is none and providers leave their requesters' controls.
class GXPhotoControlFactory {
public:
    using Maker = pf::IRef<GXControlFactory> (*)();
    static pf::IRef<GXControlFactory> standardFactory() {
        Maker maker = makerSlot().load(std::memory_order_acquire);
        return maker ? maker() : nullptr;
    }
    static void setMaker(Maker maker) { makerSlot().store(maker, std::memory_order_release); }

private:
    static std::atomic<Maker>& makerSlot() {
        static std::atomic<Maker> slot{nullptr};
        return slot;
    }
};
