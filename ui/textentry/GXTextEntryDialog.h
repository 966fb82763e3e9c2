#pragma once

#include "ui/textentry/GXTextEntryController.h"
#include "ui/textentry/GXTextEntryDialogInterface.h"

#include <optional>
#include <string>

class GXOptionDialog;

// The text-entry screen as a modal dialog: runModal answers the text once the entry ends, or
// nothing when the user leaves with Menu or the dialog is closed without the user. Installed as
// the shared GXTextEntryDialogInterface, it answers what other parts ask to have typed.
class GXTextEntryDialog : public GXTextEntryController, public GXTextFieldDelegate {
public:
    explicit GXTextEntryDialog(int32_t textEntryStyle);
    static pf::Ref<GXTextEntryDialog> initWithTextEntryStyle(int32_t textEntryStyle);

    const std::string& dialogID() const { return _dialogID; }
    // The identifier the dialog is posted and dismissed by (a fresh one unless set).
    void setDialogID(std::string identifier) { _dialogID = std::move(identifier); }
    bool canceled() const { return _canceled; }
    GXOptionDialog* errorDialog() const { return _errorDialog.get(); }
    void setErrorDialog(pf::Ref<GXOptionDialog> dialog);
    // An opaque dialog shows black around itself in place of the screen beneath; off unless set.
    // A dialog with an error dialog is always opaque.
    bool opaque() const { return _opaque; }
    void setOpaque(bool opaque) { _opaque = opaque; }
    // Blocks in a nested run loop on the main thread until the dialog is dismissed.
    std::optional<std::string> runModal();

    bool autoDismiss() override;
    bool gxEventAction(GXEvent& event) override;
    // Left empty on the box: the dialog hands on the text once editing ends, so a keystroke asks nothing.
    void textDidChange(GXTextFieldControl&) override {}
    void textDidEndEditing(GXTextFieldControl& field) override;

    // Makes the dialog the shared GXTextEntryDialogInterface, for the program's lifetime.
    static void install();

protected:
    ~GXTextEntryDialog() override;

private:
    std::string _dialogID;
    bool _canceled = false;
    bool _opaque = false;
    pf::Ref<GXOptionDialog> _errorDialog;
};
