/*
 * Adds a second button to the text-entry dialog and lets a delegate title both buttons, hear of
 * their selection and decide whether they close the dialog. Index 0 stands for the submit button
 * and 1 for the other one throughout. For other parts of the program, install() registers a shared
 * object that takes plain settings, makes a dialog, wraps the caller's delegate in an adapter and
 * runs the dialog until it yields a text or nothing.
 */
#include "ui/textentry/GXTextEntryButtonsDialog.h"

#include "platform/graphics/PFColor.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/lists/GXInvocationSelectionHandler.h"
#include "ui/textentry/GXTextControlWithWiderFocusFrame.h"
#include "ui/textentry/GXTextEntryControl.h"
#include "ui/textentry/GXTextFieldBackgroundLayer.h"

#include <cmath>

namespace {

// The buttons' titles: centred on one line, cut at the end when too long.
pf::Value buttonAttributes() { return GXTextAttributesForFontStyle(38, 0, nullptr, 2, 3); }

// Hands the questions of the dialog to the delegate the other parts give.
class DelegateAdapter final : public pf::Object, public GXTextEntryDelegate {
public:
    // The adapter stores a bare reference, so the caller's delegate has to outlive it; runModal()
    // below uses both within one call.
    explicit DelegateAdapter(GXTextEntryButtonsDialogDelegate& delegate) : _delegate(delegate) {}
    std::optional<std::string> textEntryTitleForButton(GXTextEntryButtonsDialog&, int64_t index) override {
        return _delegate.textEntryTitleForButton(index);
    }
    void textEntryDidSelectButton(GXTextEntryButtonsDialog&, int64_t index) override {
        _delegate.textEntryDidSelectButton(index);
    }
    std::optional<bool> textEntryShouldDismissOnButton(GXTextEntryButtonsDialog&, int64_t index) override {
        return _delegate.textEntryShouldDismissOnButton(index);
    }

private:
    GXTextEntryButtonsDialogDelegate& _delegate;
};

// What other parts ask to have typed with buttons: a dialog made for each request.
class SharedTextEntryButtonsDialog final : public GXTextEntryButtonsDialogInterface {
public:
    std::optional<std::string> runModal(const GXTextEntryButtonsDialogSettings& settings,
                                        GXTextEntryButtonsDialogDelegate& delegate) override {
        auto dialog = GXTextEntryButtonsDialog::initWithTextEntryStyle(settings.textEntryStyle);
        dialog->setDisplayTextEntryHistory(settings.displayTextEntryHistory);
        // An empty title or text is not passed on, so whatever the dialog starts with stays in
        // place.
        if (!settings.title.empty()) dialog->setTitle(settings.title);
        if (!settings.primaryText.empty()) dialog->setPrimaryInfoText(settings.primaryText);
        if (settings.backgroundColor) dialog->setBackgroundColor(pf::Ref<PFColor>(settings.backgroundColor));
        dialog->setAllowAutoDismissWithResult(settings.allowAutoDismiss, settings.autoDismissResult);
        // The dialog refers to its delegate weakly, so this local variable is what keeps the
        // adapter alive while the dialog runs.
        auto adapter = pf::make<DelegateAdapter>(delegate);
        dialog->setDelegate(pf::IWeak<GXTextEntryDelegate>(adapter.get()));
        std::optional<std::string> text = dialog->runModal();
        // Detaching also takes the other button out of the dialog, and it happens while the
        // adapter still exists.
        dialog->setDelegate(nullptr);
        return text;
    }
};

}  // namespace

GXTextEntryButtonsDialog::GXTextEntryButtonsDialog(int32_t textEntryStyle) : GXTextEntryDialog(textEntryStyle) {
    _otherButton = pf::make<GXTextControlWithWiderFocusFrame>();
    // The button starts out of reach of the focus, until _switchFocusToSubmitButton() opens it.
    _otherButton->setAcceptsFocus(false);
    // The dialog owns the button and the button its handler; a strong reference back would keep
    // all three alive for good.
    pf::Weak<GXTextEntryButtonsDialog> weakThis(this);
    _otherButton->setSelectionHandler(pf::IRef<GXSelectionHandler>(
        GXInvocationSelectionHandler::handlerWithInvocation([weakThis](GXControl& button) {
            if (auto dialog = weakThis.strongRef()) return dialog->_otherButtonClick(button);
            return true;
        })));
}

GXTextEntryButtonsDialog::~GXTextEntryButtonsDialog() = default;

pf::Ref<GXTextEntryButtonsDialog> GXTextEntryButtonsDialog::initWithTextEntryStyle(int32_t textEntryStyle) {
    return pf::make<GXTextEntryButtonsDialog>(textEntryStyle);
}

void GXTextEntryButtonsDialog::install() {
    // The static object lives until the program ends, so the registered pointer stays valid, and
    // calling install() again registers the same one.
    static SharedTextEntryButtonsDialog shared;
    GXTextEntryButtonsDialogInterface::setShared(&shared);
}

void GXTextEntryButtonsDialog::setDelegate(pf::IWeak<GXTextEntryDelegate> delegate) {
    _textEntryDelegate = std::move(delegate);
    // Without a delegate nobody can title the other button, so it leaves the dialog.
    if (_textEntryDelegate.isNull()) {
        _otherButton->removeFromSuperview();
        setNeedsLayout();
        return;
    }
    // Titles are read here and not during layout, so a delegate whose titles change has to be set
    // again to show them.
    if (std::optional<std::string> title = _otherButtonTitle()) {
        _otherButton->setTextWithAttributes(*title, buttonAttributes());
        // A button that is already in place just gets its new text; inserting it again would be
        // needless.
        if (_otherButton->superview() != this) insertSubviewBelowSubview(_otherButton, submitButton());
    } else {
        _otherButton->removeFromSuperview();
    }
    submitButton()->setTextWithAttributes(_submitButtonTitle(), buttonAttributes());
    setNeedsLayout();
}

std::string GXTextEntryButtonsDialog::_submitButtonTitle() {
    // An empty title counts as none here and gives the localized "Submit". The other button
    // differs: an empty title still shows it, and the absence of a value is what removes it.
    if (auto delegate = _textEntryDelegate.strongRef())
        if (std::optional<std::string> title = delegate->textEntryTitleForButton(*this, 0); title && !title->empty())
            return *title;
    return GXLocalizedString("Submit");
}

std::optional<std::string> GXTextEntryButtonsDialog::_otherButtonTitle() {
    if (auto delegate = _textEntryDelegate.strongRef()) return delegate->textEntryTitleForButton(*this, 1);
    return std::nullopt;
}

// Submit closes the dialog unless the delegate objects; the other button keeps it open unless
// the delegate asks otherwise.
bool GXTextEntryButtonsDialog::_submitButtonClick(GXControl&) { return chooseButton(0, true); }
bool GXTextEntryButtonsDialog::_otherButtonClick(GXControl&) { return chooseButton(1, false); }

bool GXTextEntryButtonsDialog::chooseButton(int64_t index, bool dismissUnlessAsked) {
    // The delegate's callbacks and the completion may let go of the dialog, which has to last
    // until the method returns.
    pf::Ref<GXTextEntryButtonsDialog> protectedThis(this);
    bool dismiss = dismissUnlessAsked;
    if (auto delegate = _textEntryDelegate.strongRef()) {
        delegate->textEntryDidSelectButton(*this, index);
        // The delegate hears of the selection before it is asked about closing, so its answer can
        // depend on what it just did. No answer leaves the default: close for index 0, stay open
        // for index 1.
        dismiss = delegate->textEntryShouldDismissOnButton(*this, index).value_or(dismissUnlessAsked);
    }
    if (dismiss) editor()->completeTextEntry();
    return true;
}

void GXTextEntryButtonsDialog::layoutSubcontrols() {
    // The inherited layout runs first, because the frames of the submit button and the field
    // background are read below.
    GXTextEntryDialog::layoutSubcontrols();
    if (_otherButton->superview() != this) return;
    const pf::Size size = _otherButton->sizeThatFits({0, 0});
    const pf::Rect background = textFieldBackground()->frame();
    const double submitBottom = submitButton()->frame().origin.y;
    // The button is centred on the field background and kept 30 design pixels from the submit
    // button's y. At scale 1, with that y at 600, a background at x 100 and 500 wide, and a button
    // 200 by 40, it lands at x 250, y 530.
    _otherButton->setFrame(pf::Rect{background.origin.x + (background.size.width - size.width) * 0.5,
                                    submitBottom - size.height - GXScaleHeightToScreen(30), size.width, size.height}
                               .integral());
}

// The other button is reachable exactly while the focus is among the buttons under the field.

void GXTextEntryButtonsDialog::_switchFocusToSubmitButton() {
    GXTextEntryDialog::_switchFocusToSubmitButton();
    _otherButton->setAcceptsFocus(true);
}

void GXTextEntryButtonsDialog::_removeFocusFromSubmitButton() {
    GXTextEntryDialog::_removeFocusFromSubmitButton();
    _otherButton->setAcceptsFocus(false);
}

// Both buttons count as one area, so moving from submit to the other button does not look like
// leaving the buttons.
bool GXTextEntryButtonsDialog::_isSubmitButtonFocused() {
    return GXTextEntryDialog::_isSubmitButtonFocused() || focusedControl() == _otherButton.get();
}
