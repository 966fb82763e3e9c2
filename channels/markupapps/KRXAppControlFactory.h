#pragma once

#include "platform/base/Object.h"

#include <atomic>

class KRXAppViewController;
class LKViewElement;

// Turns a template element into the control or template screen that shows it. The markup
// control factory installs itself at start-up; until one is installed no template makes a
// control.
class KRXAppControlFactory {
public:
    virtual ~KRXAppControlFactory() = default;

    // `control` is what the element made last time, offered for reuse; `forceRefresh` asks for
    // a new one even when it would do. None when the element makes no control.
    virtual pf::Ref<pf::Object> controlForElementUsingControlForceRefresh(const pf::Ref<LKViewElement>& element,
                                                                         const pf::Ref<pf::Object>& control,
                                                                         bool forceRefresh) = 0;
    // The template screen of a control the factory made (a bare control gets a stand-in screen).
    virtual pf::IRef<KRXAppViewController> toAppViewController(const pf::Ref<pf::Object>& control) = 0;

    // Not owned; may be none.
    static KRXAppControlFactory* sharedInstance() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXAppControlFactory* factory) { sharedSlot().store(factory, std::memory_order_release); }

private:
    static std::atomic<KRXAppControlFactory*>& sharedSlot() {
        static std::atomic<KRXAppControlFactory*> slot{nullptr};
        return slot;
    }
};
