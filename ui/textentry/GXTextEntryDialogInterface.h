#pragma once

#include <atomic>
#include <cstdint>
#include <string>

class PFColor;

// How a modal text-entry dialog is set up before it runs.
struct GXTextEntryDialogSettings {
    int32_t textEntryStyle = 0;
    bool displayTextEntryHistory = true;
    std::string title;
    std::string supplementaryText;
    PFColor* backgroundColor = nullptr;  // the theme's; null keeps the dialog's own
    bool allowAutoDismiss = true;
    int32_t autoDismissResult = 0;
};

// What other parts ask of the modal text-entry dialog. GXTextEntryDialog implements it and
// installs itself with setShared(); while none is installed nothing can be typed and every
// dialog answers an empty text (as a cancelled one does).
class GXTextEntryDialogInterface {
public:
    virtual ~GXTextEntryDialogInterface() = default;

    // Runs the dialog modally; the entered text, empty when cancelled.
    virtual std::string runModal(const GXTextEntryDialogSettings& settings) = 0;

    static std::string runModalDialog(const GXTextEntryDialogSettings& settings) {
        auto* dialog = shared();
        return dialog ? dialog->runModal(settings) : std::string();
    }

    // Not owned.
    static GXTextEntryDialogInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(GXTextEntryDialogInterface* dialog) { sharedSlot().store(dialog, std::memory_order_release); }

private:
    static std::atomic<GXTextEntryDialogInterface*>& sharedSlot() {
        static std::atomic<GXTextEntryDialogInterface*> slot{nullptr};
        return slot;
    }
};
