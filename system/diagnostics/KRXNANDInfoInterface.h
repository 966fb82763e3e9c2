#pragma once

#include "platform/base/Value.h"

#include <atomic>

// Error keys of the flash statistics.
inline constexpr const char* kKRXNANDInfoErrorKey = "com.zelto.NANDInfo.Error";
inline constexpr const char* kKRXNANDInfoErrorMessageKey = "com.zelto.NANDInfo.ErrorMessage";

// The flash-storage statistics reader: string keys with number values, or a dictionary with the
// error keys above. The reader installs itself with setShared(); while none is, there are no
// statistics and the reports that use them say so.
class KRXNANDInfoInterface {
public:
    virtual ~KRXNANDInfoInterface() = default;
    virtual pf::Value copyNANDInfo() = 0;

    // Not owned.
    static KRXNANDInfoInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXNANDInfoInterface* reader) { sharedSlot().store(reader, std::memory_order_release); }

private:
    static std::atomic<KRXNANDInfoInterface*>& sharedSlot() {
        static std::atomic<KRXNANDInfoInterface*> slot{nullptr};
        return slot;
    }
};
