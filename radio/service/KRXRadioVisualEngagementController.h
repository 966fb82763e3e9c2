#pragma once

#include "platform/base/Object.h"

#include <atomic>

// Whether the user is watching while radio ads play: the screen saver's coming up means not, its
// going away means watching again; every change is told to the advertising engine. The client
// keeps one for its life, made by make(): the one a test installed with setMaker(), else the
// controller that follows the screen saver.
class KRXRadioVisualEngagementController {
public:
    virtual ~KRXRadioVisualEngagementController() = default;

    virtual bool isVisuallyEngaged() const = 0;
    virtual void setVisuallyEngaged(bool engaged) = 0;

    using Maker = pf::IRef<KRXRadioVisualEngagementController> (*)();
    static pf::IRef<KRXRadioVisualEngagementController> make();
    static void setMaker(Maker maker) { makerSlot().store(maker, std::memory_order_release); }  // Left empty on the box: a test's controllers stand in here; without a maker the screen saver's is made.

private:
    static std::atomic<Maker>& makerSlot() {
        static std::atomic<Maker> slot{nullptr};
        return slot;
    }
};
