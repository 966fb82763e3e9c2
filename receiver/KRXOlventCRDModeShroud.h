#pragma once

#include "platform/base/Object.h"
#include "ui/controllers/GXController.h"

#include <atomic>

class GXControl;

// What the screen saver asks of the wireless receiver's conference-room mode: its full-screen
// shroud, and the small control that tells people how to show their screens. The receiver
// installs itself with setShared(); without it the mode has nothing to show.
class KRXOlventCRDModeShroud {
public:
    virtual ~KRXOlventCRDModeShroud() = default;

    // Shows the shroud when the mode wants it now.
    virtual void autoshowIfNeeded() = 0;
    // A new message control; style 3 is the small one the saver moves around.
    virtual pf::Ref<GXControl> newMessageControlWithStyle(int style) = 0;
    // A new full-screen conference-room display screen; null while the receiver has none to
    // show, and the countdown that would have shown it then ends without it.
    virtual pf::Ref<GXController> makeShroudController() { return nullptr; }

    // Not owned; null while no receiver exists.
    static KRXOlventCRDModeShroud* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXOlventCRDModeShroud* shroud) { sharedSlot().store(shroud, std::memory_order_release); }

private:
    static std::atomic<KRXOlventCRDModeShroud*>& sharedSlot() {
        static std::atomic<KRXOlventCRDModeShroud*> slot{nullptr};
        return slot;
    }
};
