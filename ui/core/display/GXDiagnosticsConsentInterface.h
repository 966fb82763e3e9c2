#pragma once

#include <atomic>

// The user's consent to the box collecting and submitting diagnostics, which the settings keep.
// Start-up installs the settings' answer here. Without it nothing may be collected: the display
// services then record no television's identification.
class GXDiagnosticsConsentInterface {
public:
    virtual ~GXDiagnosticsConsentInterface() = default;
    virtual bool diagnosticsSubmissionAllowed() = 0;

    // Not owned.
    static GXDiagnosticsConsentInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(GXDiagnosticsConsentInterface* consent) {
        sharedSlot().store(consent, std::memory_order_release);
    }

private:
    static std::atomic<GXDiagnosticsConsentInterface*>& sharedSlot() {
        static std::atomic<GXDiagnosticsConsentInterface*> slot{nullptr};
        return slot;
    }
};
