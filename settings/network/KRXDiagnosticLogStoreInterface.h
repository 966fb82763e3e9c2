#pragma once

#include "platform/base/Value.h"

#include <atomic>
#include <functional>
#include <string>

// Where the metrics uploader stores a diagnostic log: one item of the store's key-value service.
// The key-value client installs it at start-up; while none is, logs are not stored.
class KRXDiagnosticLogStoreInterface {
public:
    virtual ~KRXDiagnosticLogStoreInterface() = default;
    // Puts one item (no base version) in `domain`; `done` runs on the main queue with the reply's
    // values, null when the request failed.
    virtual void putItem(const std::string& key, pf::Bytes value, const std::string& domain,
                         std::function<void(pf::Value values)> done) = 0;

    // Not owned.
    static KRXDiagnosticLogStoreInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXDiagnosticLogStoreInterface* store) { sharedSlot().store(store, std::memory_order_release); }

private:
    static std::atomic<KRXDiagnosticLogStoreInterface*>& sharedSlot() {
        static std::atomic<KRXDiagnosticLogStoreInterface*> slot{nullptr};
        return slot;
    }
};
