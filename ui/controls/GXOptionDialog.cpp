/*
 * Implements a menu of text options and two modal forms of it, which turn a key press or a forced
 * close into a returned index. The dialog is the data source of its own list, and
 * _currentSelection carries the result: it starts as the default row and is overwritten by a
 * choice, a cancel or an auto-dismiss. The modal forms store the index first and then dismiss by
 * tag, which ends the posting call that reads it. The tag must therefore equal the identifier
 * given to GXDialog when posting.
 */
#include "ui/controls/GXOptionDialog.h"

#include "platform/base/Error.h"
#include "platform/base/Format.h"
#include "platform/base/UUID.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXDialog.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXListControl.h"
#include "ui/lists/GXMenuItem.h"

namespace {

constexpr int32_t kSelectSound = 1;
constexpr int32_t kExitSound = 2;
constexpr int32_t kRefusedSound = 18;

// Matches the press only, so the release of the same button is not taken for a second one.
bool isMenuPress(const GXEvent& event) {
    return event.remoteAction() == kGXRemoteMenuButton && event.value() == kGXEventValueButtonDown;
}

}  // namespace

// Random, so that dismissing one dialog by its tag does not hit another that is open.
std::string GXFreshDialogIdentifier() { return pf::UUID::random().UUIDString(); }

// Option dialog.

GXOptionDialog::GXOptionDialog() {
    setOpaque(true);
    setUseCenteredLayout(true);
    setBackgroundColor(pf::Ref<PFColor>(GXColorBlack()));
    // The reference is weak because the dialog is the provider for its own list; a strong one
    // could keep both alive.
    list()->setDatasource(pf::IWeak<GXMenuListItemProvider>(this));
}

GXOptionDialog::~GXOptionDialog() = default;

void GXOptionDialog::addOptionText(const std::string& text) { addOptionTextIsDefault(text, false); }

void GXOptionDialog::addOptionTextIsDefault(const std::string& text, bool isDefault) {
    _options.push_back(text);
    // The list has to learn of the new row before that row can be selected. Adding a third option
    // as the default, for instance, reloads to three rows and then selects index 2.
    list()->reload();
    if (!isDefault) return;
    _currentSelection = int64_t(_options.size()) - 1;
    list()->setSelection(_currentSelection);
}

std::optional<std::string> GXOptionDialog::selectedText() const {
    // The index may lie outside the rows, since a cancel or auto-dismiss result such as -1 is
    // stored in the same field. The sign is tested before the cast, which would turn -1 into a
    // huge value.
    if (_currentSelection < 0 || size_t(_currentSelection) >= _options.size()) return std::nullopt;
    return _options[size_t(_currentSelection)];
}

float GXOptionDialog::listVerticalOffset() {
    // Without either info text the list is shifted by 60; one text is enough to bring the offset
    // to 0.
    return primaryInfoTextControl() || secondaryInfoTextControl() ? 0.0f : 60.0f;
}

std::optional<std::string> GXOptionDialog::titleForRow(int64_t row) {
    if (row < 0 || size_t(row) >= _options.size()) return std::nullopt;
    return _options[size_t(row)];
}

pf::Ref<GXControl> GXOptionDialog::itemForRow(int64_t row) {
    auto item = GXMenuItem::control();
    auto title = titleForRow(row);
    // A row out of range gives an item with empty text rather than no item.
    item->setTextWithAttributes(title.value_or(""), item->centeredTextAttributes());
    return item;
}

void GXOptionDialog::sendAction() {
    pf::Ref<GXOptionDialog> protectedThis(this);
    // Calls a copy, so an action that sets another target, or clears it, does not destroy the
    // function while it runs.
    Action action = _actionSelector;
    if (action) action(*this);
}

bool GXOptionDialog::_itemSelected(GXControl&) {
    pf::Ref<GXOptionDialog> protectedThis(this);
    // Stored before the action is sent, so the receiver can read selectedIndex() or
    // selectedText().
    _currentSelection = list()->selection();
    GXSoundHandler::playSound(kSelectSound);
    if (_actionSelector) {
        sendAction();
    } else if (GXControllerStack* stack = this->stack(); stack && topOfStack()) {
        stack->popController();
    }
    return true;
}

// Modal option dialog.

GXModalOptionDialog::GXModalOptionDialog(bool allowMenuButton) : _allowMenuButton(allowMenuButton) {}

GXModalOptionDialog::~GXModalOptionDialog() = default;

int64_t GXModalOptionDialog::runModal() {
    pf::Ref<GXModalOptionDialog> protectedThis(this);
    // A fresh tag replaces any set earlier, so each run is dismissed under its own identifier.
    setTag(GXFreshDialogIdentifier());
    // Choosing a row goes through the inherited _itemSelected, which stores the row and then calls
    // _done. This replaces any action the caller had set.
    setActionSelectorTarget(&GXModalOptionDialog::_done, this);
    setAllowAutoDismissWithResult(_allowAutoDismiss, _autoDismissIdx);
    GXDialog::postModalDialogWithControlIdentifier(protectedThis, tagString());
    // Read after the modal post returns, when _done has already been reached with the final index
    // in place.
    return selectedIndex();
}

bool GXModalOptionDialog::gxEventAction(GXEvent& event) {
    // With the Menu button disallowed the press is left to the base class. Otherwise it ends the
    // dialog with the cancel index, -1 unless one was set.
    if (_allowMenuButton && isMenuPress(event)) {
        pf::Ref<GXModalOptionDialog> protectedThis(this);
        _setSelectedIndex(_cancelIdx);
        _done(*this);
        return true;
    }
    return GXOptionDialog::gxEventAction(event);
}

void GXModalOptionDialog::setAllowAutoDismissWithResult(bool allow, int64_t result) {
    _allowAutoDismiss = allow;
    _autoDismissIdx = result;
}

bool GXModalOptionDialog::autoDismiss() {
    // False tells the caller that the dialog stays open; its selection is then untouched.
    if (!_allowAutoDismiss) return false;
    pf::Ref<GXModalOptionDialog> protectedThis(this);
    // The result replaces the highlighted row and must be in place before _done lets runModal
    // return.
    _setSelectedIndex(_autoDismissIdx);
    _done(*this);
    return true;
}

void GXModalOptionDialog::_done(GXOptionDialog&) { GXDialog::dismissDialogWithIdentifier(tagString()); }

// Option alert.

GXOptionAlertControl::GXOptionAlertControl() = default;

GXOptionAlertControl::~GXOptionAlertControl() = default;

int64_t GXOptionAlertControl::
    postAlertWithTitleAndCancelPrimaryTextSecondaryTextFirstButtonSecondButtonThirdButtonDefaultFocusIdentifierCancelIndexAllowAutoDismissAutoDismissIndex(
        const std::optional<std::string>& title, const std::optional<std::string>& primaryText,
        const std::optional<std::string>& secondaryText, const std::optional<std::string>& firstButton,
        const std::optional<std::string>& secondButton, const std::optional<std::string>& thirdButton,
        int64_t defaultFocus, const std::optional<std::string>& identifier, int64_t cancelIndex,
        bool allowAutoDismiss, int64_t autoDismissIndex) {
    auto alert = pf::make<GXOptionAlertControl>();
    if (title) alert->setTitle(*title);
    if (primaryText)
        alert->setPrimaryInfoTextWithAttributes(primaryText, GXTextAttributesForFontStyle(28, 0, nullptr, 2, 1));
    if (secondaryText) alert->setSecondaryInfoTextWithAttributes(secondaryText, pf::Value());
    // A button left out moves the later ones up: the result is the chosen row.
    const std::optional<std::string>* buttons[] = {&firstButton, &secondButton, &thirdButton};
    // The default is matched against the button's place among the arguments, not its row. With no
    // first button and a default focus of 2, the second button becomes row 0 and the third becomes
    // row 1, which is selected; choosing it returns 1. If the default button itself is absent, the
    // selection stays at 0.
    for (int64_t position = 0; position < 3; ++position)
        if (*buttons[position]) alert->addOptionTextIsDefault(**buttons[position], position == defaultFocus);
    alert->setCancelIndex(cancelIndex);
    // The same string serves as tag and as posting identifier, because the handlers dismiss by
    // tagString().
    std::string tag = identifier ? *identifier : GXFreshDialogIdentifier();
    alert->setAllowAutoDismissWithResult(allowAutoDismiss, autoDismissIndex);
    alert->setTag(tag);
    GXDialog::postModalDialogWithControlIdentifierStyleOpaque(alert, tag, kGXDialogStyleFadeThroughBlack,
                                                              true);
    // The local reference keeps the alert alive after its dismissal, so the index can still be
    // read.
    return alert->selectedIndex();
}

int64_t GXOptionAlertControl::
    postAlertWithTitlePrimaryTextSecondaryTextFirstButtonSecondButtonThirdButtonDefaultFocusIdentifier(
        const std::optional<std::string>& title, const std::optional<std::string>& primaryText,
        const std::optional<std::string>& secondaryText, const std::optional<std::string>& firstButton,
        const std::optional<std::string>& secondButton, const std::optional<std::string>& thirdButton,
        int64_t defaultFocus, const std::optional<std::string>& identifier) {
    // The cancel index -1 makes the alert refuse the Menu button, and auto-dismiss is off, so the
    // user has to pick a button.
    return postAlertWithTitleAndCancelPrimaryTextSecondaryTextFirstButtonSecondButtonThirdButtonDefaultFocusIdentifierCancelIndexAllowAutoDismissAutoDismissIndex(
        title, primaryText, secondaryText, firstButton, secondButton, thirdButton, defaultFocus,
        identifier, -1, false, -1);
}

void GXOptionAlertControl::postError(const pf::Error& error) {
    postErrorIdentifier(error, GXFreshDialogIdentifier());
}

void GXOptionAlertControl::postErrorIdentifier(const pf::Error& error, const std::string& identifier) {
    auto theme = GXThemeInfo::sharedTheme();
    auto alert = pf::make<GXOptionAlertControl>();
    alert->setPrimaryInfoTextWithAttributes(GXAlertFailureReasonForError(error),
                                            theme->errorFailureReasonAttributes());
    // Without a suggestion the alert shows the failure reason alone.
    if (auto suggestion = GXAlertRecoverySuggestionForError(error))
        alert->setSecondaryInfoTextWithAttributes(suggestion, theme->errorSuggestionAttributes());
    alert->addOptionTextIsDefault(GXLocalizedString("OK"), true);
    alert->setTag(identifier);
    // Row 0 is the single OK button, so Menu closes the error just as OK does.
    alert->setCancelIndex(0);
    GXDialog::postModalDialogWithControlIdentifier(alert, identifier);
}

int64_t GXOptionAlertControl::postDeleteConfirmationWithName(const std::optional<std::string>& name) {
    // The name doubles as the identifier, so the alert can be dismissed by that name; an absent
    // name gets a fresh identifier in the method called here.
    return postDeleteConfirmationWithNameIdentifier(name, name);
}

int64_t GXOptionAlertControl::postDeleteConfirmationWithNameIdentifier(
    const std::optional<std::string>& name, const std::optional<std::string>& identifier) {
    std::string primary = pf::format(GXLocalizedString("DeleteWarningPrimaryText"),
                                     name.value_or(""));
    // Cancel is row 0 and delete is row 1. Default focus and cancel index are both 0, so deleting
    // takes a deliberate move to the second row.
    return postAlertWithTitleAndCancelPrimaryTextSecondaryTextFirstButtonSecondButtonThirdButtonDefaultFocusIdentifierCancelIndexAllowAutoDismissAutoDismissIndex(
        std::nullopt, primary, GXLocalizedString("DeleteWarningSecondaryText"),
        GXLocalizedString("Cancel"), GXLocalizedString("ResumeMenuDeleteItem"), std::nullopt, 0,
        identifier ? identifier : std::optional<std::string>(GXFreshDialogIdentifier()), 0, false, -1);
}

// Replaces the inherited handling: no action is sent and no stack is popped. The index is stored
// before the dismissal, since the posting call returns it afterwards.
bool GXOptionAlertControl::_itemSelected(GXControl&) {
    pf::Ref<GXOptionAlertControl> protectedThis(this);
    GXSoundHandler::playSound(kSelectSound);
    _setSelectedIndex(list()->selection());
    GXDialog::dismissDialogWithIdentifier(tagString());
    return true;
}

bool GXOptionAlertControl::gxEventAction(GXEvent& event) {
    if (event.remoteAction() != kGXRemoteMenuButton) return GXOptionDialog::gxEventAction(event);
    // The other Menu events, such as the release, are consumed here without effect and do not
    // reach the base class.
    if (event.value() != kGXEventValueButtonDown) return true;
    pf::Ref<GXOptionAlertControl> protectedThis(this);
    // -1 means the alert cannot be cancelled: the press is answered with a sound and the alert
    // stays open.
    if (_cancelIdx == -1) {
        GXSoundHandler::playSound(kRefusedSound);
        return true;
    }
    GXSoundHandler::playSound(kExitSound);
    _setSelectedIndex(_cancelIdx);
    GXDialog::dismissDialogWithIdentifier(tagString());
    return true;
}

void GXOptionAlertControl::setAllowAutoDismissWithResult(bool allow, int64_t result) {
    _allowAutoDismiss = allow;
    _autoDismissIdx = result;
}

bool GXOptionAlertControl::autoDismiss() {
    // Off unless the poster allowed it; the alert then stays open and the caller gets false.
    if (!_allowAutoDismiss) return false;
    pf::Ref<GXOptionAlertControl> protectedThis(this);
    _setSelectedIndex(_autoDismissIdx);
    GXDialog::dismissDialogWithIdentifier(tagString());
    return true;
}
