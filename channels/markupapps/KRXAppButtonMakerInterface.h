#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <atomic>

namespace pf {
class AttributedString;
}
class GXControl;

// Makes the buttons of document banners, which belong to the photo screens above this library.
// The photos library installs its maker at start-up; with none installed a button element
// makes no control and a banner shows no buttons.
class KRXAppButtonMakerInterface {
public:
    virtual ~KRXAppButtonMakerInterface() = default;

    virtual pf::Ref<GXControl> makeButton() = 0;
    // Whether the control is one of the maker's buttons.
    virtual bool isButton(const GXControl& control) const = 0;
    virtual pf::Value defaultTextAttributes() const = 0;
    // `button` is one the maker made.
    virtual void setAttributedText(GXControl& button, pf::Ref<pf::AttributedString> text) = 0;

    // Not owned; may be none.
    static KRXAppButtonMakerInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXAppButtonMakerInterface* maker) { sharedSlot().store(maker, std::memory_order_release); }

private:
    static std::atomic<KRXAppButtonMakerInterface*>& sharedSlot() {
        static std::atomic<KRXAppButtonMakerInterface*> slot{nullptr};
        return slot;
    }
};
