#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

// What other parts ask of the scrolling-text dialog: post a long text modally with up to three
// buttons and learn which one was chosen. GXScrollingTextControl implements it and installs
// itself with setShared(); while none is installed the dialog closes at once without a choice.
class GXScrollingTextControlInterface {
public:
    virtual ~GXScrollingTextControlInterface() = default;

    // The index of the chosen button (0, 1 or 2); -1 when the dialog closed without a choice or
    // was not shown (it is shown only with a first button).
    virtual int32_t postControlAsDialogWithTitleTextFirstButtonSecondButtonThirdButtonDefaultFocusAllowAutodismissModalIdentifier(
        const std::optional<std::string>& title, const std::string& text,
        const std::optional<std::string>& firstButton, const std::optional<std::string>& secondButton,
        const std::optional<std::string>& thirdButton, int32_t defaultFocus, bool allowAutodismiss,
        const std::string& modalIdentifier) = 0;

    static int32_t postControlAsDialog(const std::optional<std::string>& title, const std::string& text,
                                       const std::optional<std::string>& firstButton,
                                       const std::optional<std::string>& secondButton,
                                       const std::optional<std::string>& thirdButton, int32_t defaultFocus,
                                       bool allowAutodismiss, const std::string& modalIdentifier) {
        auto* dialog = shared();
        if (!dialog || !firstButton) return -1;
        return dialog
            ->postControlAsDialogWithTitleTextFirstButtonSecondButtonThirdButtonDefaultFocusAllowAutodismissModalIdentifier(
                title, text, firstButton, secondButton, thirdButton, defaultFocus, allowAutodismiss,
                modalIdentifier);
    }

    // Not owned.
    static GXScrollingTextControlInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(GXScrollingTextControlInterface* dialog) {
        sharedSlot().store(dialog, std::memory_order_release);
    }

private:
    static std::atomic<GXScrollingTextControlInterface*>& sharedSlot() {
        static std::atomic<GXScrollingTextControlInterface*> slot{nullptr};
        return slot;
    }
};
