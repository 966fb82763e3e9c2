#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

// What other parts ask of the option alert: post it modally and learn which button was chosen.
// GXOptionAlertControl implements it and installs itself with setShared(); while none is
// installed an alert is closed at once without a choice (-1).
class GXOptionAlertControlInterface {
public:
    virtual ~GXOptionAlertControlInterface() = default;

    // The index of the chosen button (0, 1 or 2), or -1 when the alert closed without a choice.
    virtual int32_t postAlertWithTitlePrimaryTextSecondaryTextFirstButtonSecondButtonThirdButtonDefaultFocusIdentifier(
        const std::optional<std::string>& title, const std::optional<std::string>& primaryText,
        const std::optional<std::string>& secondaryText, const std::optional<std::string>& firstButton,
        const std::optional<std::string>& secondButton, const std::optional<std::string>& thirdButton,
        int32_t defaultFocus, const std::string& identifier) = 0;

    static int32_t postAlert(const std::optional<std::string>& title, const std::optional<std::string>& primaryText,
                             const std::optional<std::string>& secondaryText,
                             const std::optional<std::string>& firstButton,
                             const std::optional<std::string>& secondButton,
                             const std::optional<std::string>& thirdButton, int32_t defaultFocus,
                             const std::string& identifier) {
        auto* alert = shared();
        if (!alert) return -1;
        return alert->postAlertWithTitlePrimaryTextSecondaryTextFirstButtonSecondButtonThirdButtonDefaultFocusIdentifier(
            title, primaryText, secondaryText, firstButton, secondButton, thirdButton, defaultFocus, identifier);
    }

    // Not owned.
    static GXOptionAlertControlInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(GXOptionAlertControlInterface* alert) { sharedSlot().store(alert, std::memory_order_release); }

private:
    static std::atomic<GXOptionAlertControlInterface*>& sharedSlot() {
        static std::atomic<GXOptionAlertControlInterface*> slot{nullptr};
        return slot;
    }
};
