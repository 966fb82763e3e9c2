#pragma once

#include "platform/base/Object.h"

#include <atomic>

// Whether the user is watching while radio ads play (the screen saver's visuals). The client
// keeps one for its life; the real controller installs its maker with setMaker(), and until then
// the client gets one that only remembers the flag.
class KRXRadioVisualEngagementController {
public:
    virtual ~KRXRadioVisualEngagementController() = default;

    virtual bool isVisuallyEngaged() const = 0;
    virtual void setVisuallyEngaged(bool engaged) = 0;

    using Maker = pf::IRef<KRXRadioVisualEngagementController> (*)();
    static pf::IRef<KRXRadioVisualEngagementController> make();
    static void setMaker(Maker maker) { makerSlot().store(maker, std::memory_order_release); }

private:
    static std::atomic<Maker>& makerSlot() {
        static std::atomic<Maker> slot{nullptr};
        return slot;
    }
};
