#pragma once

#include "platform/base/Object.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class GXController;

// The PIN screen a script's `PINEntry` pushes. The settings application's PIN screen lives above
// the channels, so the program installs it through this slot; without one a script's PIN entry
// is answered as cancelled.
class KRXJSPINEntryScreenInterface {
public:
    struct Request {
        uint32_t numDigits = 4;
        bool userEditable = false;
        std::string title;
        std::string prompt;
        std::optional<std::string> initialPINCode;
        bool hideDigits = false;
    };
    using EnteredHandler = std::function<void(const std::string& code)>;

    // Main thread: a screen asking for the code; `entered` runs with each code the user enters.
    // The caller pushes it and learns of the user leaving from its popped block.
    virtual pf::Ref<GXController> pinEntryScreen(const Request& request, EnteredHandler entered) = 0;

    static KRXJSPINEntryScreenInterface* shared() { return slot().load(std::memory_order_acquire); }
    static void setShared(KRXJSPINEntryScreenInterface* screens) { slot().store(screens, std::memory_order_release); }

protected:
    ~KRXJSPINEntryScreenInterface() = default;

private:
    static std::atomic<KRXJSPINEntryScreenInterface*>& slot() {
        static std::atomic<KRXJSPINEntryScreenInterface*> shared{nullptr};
        return shared;
    }
};
