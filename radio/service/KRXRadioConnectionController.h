#pragma once

#include "platform/base/Object.h"

#include <atomic>
#include <functional>

class GXController;

// The radio's connection screens. Here only the terms check a track request may ask for: the
// screen's maker installs itself with setTermsCheckMaker(); until then there is no screen, and a
// request that needs the terms accepted ends as if they were refused.
class KRXRadioConnectionController {
public:
    KRXRadioConnectionController() = delete;

    using TermsCompletion = std::function<void(bool accepted)>;
    using TermsCheckMaker = pf::Ref<GXController> (*)(TermsCompletion completion);

    static pf::Ref<GXController> termsCheckConnectionControllerWithCompletionHandler(TermsCompletion completion) {
        TermsCheckMaker maker = makerSlot().load(std::memory_order_acquire);
        return maker ? maker(std::move(completion)) : nullptr;
    }
    static void setTermsCheckMaker(TermsCheckMaker maker) { makerSlot().store(maker, std::memory_order_release); }

private:
    static std::atomic<TermsCheckMaker>& makerSlot() {
        static std::atomic<TermsCheckMaker> slot{nullptr};
        return slot;
    }
};
