#pragma once

#include "platform/base/Object.h"

#include <JavaScriptCore/JSBase.h>

#include <atomic>
#include <functional>

class KRXJSContext;

// The pop-up menu of a context-menu session, as the script context drives it. The views item
// installs its maker; without one no session opens.
class KRXJSPopUpMenuControlInterface {
public:
    virtual bool isVisible() const = 0;
    // Dismissing runs the dismiss handler.
    virtual void dismiss() = 0;
    virtual void setDismissHandler(std::function<void()> handler) = 0;
    // Inside the context: lets go of the menu's script object.
    virtual void destroyJSObject() = 0;

    // `completion` runs inside the context with the menu's script object once it exists.
    using Maker = pf::IRef<KRXJSPopUpMenuControlInterface> (*)(KRXJSContext& context,
                                                                std::function<void(JSContextRef, JSObjectRef)> completion);
    static Maker maker() { return makerSlot().load(std::memory_order_acquire); }
    static void setMaker(Maker maker) { makerSlot().store(maker, std::memory_order_release); }

protected:
    ~KRXJSPopUpMenuControlInterface() = default;

private:
    static std::atomic<Maker>& makerSlot() {
        static std::atomic<Maker> slot{nullptr};
        return slot;
    }
};
