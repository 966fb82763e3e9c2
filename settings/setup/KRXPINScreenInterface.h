#pragma once

#include "platform/base/Object.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class GXViewController;

// The Settings application's screen for entering or showing a numeric code, for the screens below
// it (set-up, pairing). It keeps no code and checks nothing: the caller's blocks get the typed
// code or the user's confirmation of a shown one, and the caller asks for another try. The
// Settings application installs it; without one no code screen can be made. Main thread.
class KRXPINScreenInterface {
public:
    struct Request {
        uint32_t numDigits = 4;
        bool userEditable = true;
        std::string title, prompt;
        std::optional<std::string> initialPINCode;
        bool hideDigits = false;
        std::function<void(const std::string& code)> pinEntryComplete;
        std::function<void()> pinVerifiedByUser;
    };

    virtual ~KRXPINScreenInterface() = default;
    // A new screen, to be pushed by the caller.
    virtual pf::Ref<GXViewController> pinScreen(Request request) = 0;
    // After a wrong code: the new texts, the initial code back in the digits, a shake. Nothing for
    // a screen this did not make.
    virtual void pinFailedTryAgain(GXViewController& screen, const std::string& title, const std::string& prompt) = 0;

    // Not owned.
    static KRXPINScreenInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXPINScreenInterface* screens) { sharedSlot().store(screens, std::memory_order_release); }

private:
    static std::atomic<KRXPINScreenInterface*>& sharedSlot() {
        static std::atomic<KRXPINScreenInterface*> slot{nullptr};
        return slot;
    }
};
