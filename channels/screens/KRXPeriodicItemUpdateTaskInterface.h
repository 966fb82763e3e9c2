#pragma once

#include "platform/base/Object.h"

#include <atomic>

class GXMerchant;
class KRXBackgroundTask;
class KRXUpdatable;
namespace pf {
class URL;
}

// The background task that reloads a page from its URL on an interval and hands the new page to
// the screen that shows it. The catalog road installs the maker; without one a page that only a
// URL could refresh is not refreshed.
class KRXPeriodicItemUpdateTaskInterface {
public:
    virtual void setMerchant(const pf::Ref<GXMerchant>& merchant) = 0;
    virtual void setUrl(const pf::URL& url) = 0;
    // Held weakly: the task never keeps its screen alive.
    virtual void setUpdatableItem(const pf::IWeak<KRXUpdatable>& item) = 0;
    // The task as the background task manager registers it.
    virtual pf::Ref<KRXBackgroundTask> backgroundTask() = 0;

    using Maker = pf::IRef<KRXPeriodicItemUpdateTaskInterface> (*)(int type, double interval, double delay);
    static Maker maker() { return makerSlot().load(std::memory_order_acquire); }
    static void setMaker(Maker maker) { makerSlot().store(maker, std::memory_order_release); }

protected:
    ~KRXPeriodicItemUpdateTaskInterface() = default;

private:
    static std::atomic<Maker>& makerSlot() {
        static std::atomic<Maker> slot{nullptr};
        return slot;
    }
};
