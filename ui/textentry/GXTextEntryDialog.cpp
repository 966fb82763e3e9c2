/*
 * Runs the text-entry screen modally and turns the way it closed into a result. runModal posts the
 * dialog under _dialogID and waits there; the end of editing and the Menu button dismiss it by
 * that same identifier, so the identifier must not change while the dialog is up. The paths that
 * end without an answer set _canceled, which runModal reads once the post returns. Other parts
 * come in through a shared adapter that builds a new dialog for each request.
 */
#include "ui/textentry/GXTextEntryDialog.h"

#include "platform/base/UUID.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXDialog.h"
#include "ui/controls/GXOptionDialog.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/textentry/GXTextEntryControl.h"
#include "ui/textentry/GXTextFieldControl.h"

namespace {

// What the media core and other parts ask to have typed: a dialog made for each request.
class SharedTextEntryDialog final : public GXTextEntryDialogInterface {
public:
    std::string runModal(const GXTextEntryDialogSettings& settings) override {
        auto dialog = GXTextEntryDialog::initWithTextEntryStyle(settings.textEntryStyle);
        dialog->setDisplayTextEntryHistory(settings.displayTextEntryHistory);
        if (!settings.title.empty()) dialog->setTitle(settings.title);
        if (!settings.supplementaryText.empty()) dialog->setSupplementaryText(settings.supplementaryText);
        dialog->setAllowAutoDismissWithResult(settings.allowAutoDismiss, settings.autoDismissResult);
        // A cancelled dialog answers the empty text.
        return dialog->runModal().value_or(std::string());
    }
};

}  // namespace

GXTextEntryDialog::GXTextEntryDialog(int32_t textEntryStyle)
    : GXTextEntryController(textEntryStyle), _dialogID(pf::UUID::random().UUIDString()) {
    // Automatic dismissal is on from the start, with -1 as its result; a later call replaces both.
    // The adapter passes both from its settings, so a request left at the defaults runs with 0
    // instead.
    setAllowAutoDismissWithResult(true, -1);
}

GXTextEntryDialog::~GXTextEntryDialog() = default;

pf::Ref<GXTextEntryDialog> GXTextEntryDialog::initWithTextEntryStyle(int32_t textEntryStyle) {
    return pf::make<GXTextEntryDialog>(textEntryStyle);
}

void GXTextEntryDialog::setErrorDialog(pf::Ref<GXOptionDialog> dialog) { _errorDialog = std::move(dialog); }

void GXTextEntryDialog::install() {
    // The interface keeps a bare pointer, so the adapter has to be static; a second install stores
    // the same address again.
    static SharedTextEntryDialog shared;
    GXTextEntryDialogInterface::setShared(&shared);
}

std::optional<std::string> GXTextEntryDialog::runModal() {
    // The nested loop may drop the last other reference, and members are still read after it.
    pf::Ref<GXTextEntryDialog> protectedThis(this);
    // A dialog that is run again must not report the cancellation of its earlier run.
    _canceled = false;
    setTextFieldDelegate(pf::IWeak<GXTextFieldDelegate>(this));
    setAllowAutoDismissWithResult(allowAutoDismiss(), autoDismissIdx());
    if (allowAutoDismiss()) setTagString(_dialogID);
    if (_errorDialog) {
        auto stack = pf::make<GXControllerStack>();
        stack->pushController(pf::Ref<GXController>(this));
        stack->pushController(pf::Ref<GXController>(_errorDialog));
        GXDialog::postModalDialogWithControllerStackIdentifierStyleOpaque(stack, _dialogID, 0, true);
    } else {
        GXDialog::postModalDialogWithControllerIdentifierStyleOpaque(pf::Ref<GXController>(this), _dialogID,
                                                                     kGXDialogStyleFadeThroughBlack, _opaque);
    }
    if (_canceled) return std::nullopt;
    // Without a field the answer is an empty text, which differs from the nullopt of a cancelled
    // run.
    GXTextFieldControl* field = editor()->textField();
    return field ? field->stringValue() : std::string();
}

void GXTextEntryDialog::textDidEndEditing(GXTextFieldControl&) {
    GXDialog::dismissDialogWithIdentifier(_dialogID);
}

bool GXTextEntryDialog::autoDismiss() {
    // Closed without the user, the dialog answers nothing, as one left with Menu does: only the
    // end of the entry answers the text.
    if (!allowAutoDismiss()) return false;
    // Set before the base class acts, so that the flag is in place whatever the dismissal sets
    // off.
    _canceled = true;
    return GXTextEntryController::autoDismiss();
}

bool GXTextEntryDialog::gxEventAction(GXEvent& event) {
    pf::Ref<GXTextEntryDialog> protectedThis(this);
    // The base class sees the event first: a Menu press that it handles does not cancel the
    // dialog.
    if (GXTextEntryController::gxEventAction(event)) return true;
    if (event.remoteAction() != kGXRemoteMenuButton) return false;
    _canceled = true;
    GXDialog::dismissDialogWithIdentifier(_dialogID);
    return true;
}
