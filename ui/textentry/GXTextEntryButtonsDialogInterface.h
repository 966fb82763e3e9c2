#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

class PFColor;

// How a modal text-entry dialog with buttons is set up before it runs.
struct GXTextEntryButtonsDialogSettings {
    int32_t textEntryStyle = 0;
    bool displayTextEntryHistory = true;
    std::string title;
    std::string primaryText;
    PFColor* backgroundColor = nullptr;  // null keeps the dialog's own
    bool allowAutoDismiss = true;
    int32_t autoDismissResult = 0;
};

// Names the dialog's buttons and hears them: button 0 submits the text.
class GXTextEntryButtonsDialogDelegate {
public:
    // Null leaves the button out.
    virtual std::optional<std::string> textEntryTitleForButton(int64_t index) = 0;
    virtual bool textEntryShouldDismissOnButton(int64_t index) = 0;
    virtual void textEntryDidSelectButton(int64_t index) = 0;

protected:
    ~GXTextEntryButtonsDialogDelegate() = default;
};

// What other parts ask of the modal text-entry dialog with buttons. The dialog installs itself
// with setShared(); while none is installed nothing can be typed and every run answers no text.
class GXTextEntryButtonsDialogInterface {
public:
    virtual ~GXTextEntryButtonsDialogInterface() = default;

    // Runs the dialog modally; the text it ended with, or nullopt when it was left without one.
    virtual std::optional<std::string> runModal(const GXTextEntryButtonsDialogSettings& settings,
                                                GXTextEntryButtonsDialogDelegate& delegate) = 0;

    static std::optional<std::string> runModalDialog(const GXTextEntryButtonsDialogSettings& settings,
                                                     GXTextEntryButtonsDialogDelegate& delegate) {
        auto* dialog = shared();
        return dialog ? dialog->runModal(settings, delegate) : std::nullopt;
    }

    // Not owned.
    static GXTextEntryButtonsDialogInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(GXTextEntryButtonsDialogInterface* dialog) { sharedSlot().store(dialog, std::memory_order_release); }

private:
    static std::atomic<GXTextEntryButtonsDialogInterface*>& sharedSlot() {
        static std::atomic<GXTextEntryButtonsDialogInterface*> slot{nullptr};
        return slot;
    }
};
