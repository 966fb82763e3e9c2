#include "accounts/KRXPFUserNotificationViewController.h"

#include "accounts/GXUserPasswordAuthenticationResources.h"
#include "accounts/KRXPFUserNotificationCenter.h"
#include "platform/base/Format.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/store/KRXPFUserNotification.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVAccountStore.h"
#include "ui/controllers/GXDialog.h"
#include "ui/controls/GXOptionDialog.h"
#include "ui/controls/GXScrollingTextControl.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/textentry/GXTextEntryControl.h"
#include "ui/textentry/GXTextEntryDialog.h"
#include "ui/textentry/GXTextFieldControl.h"

#include <openssl/crypto.h>

// One question, woken on every pass of the main loop:
//
//   not alive ──▶ cancel (its dialog dismissed)
//   cancel, or the time-out passed since it was first shown ──▶ answer -1, once
//   not shown yet ──▶ shown (modal); the answer is sent when the dialog returns
//
// The first answer is the only one: a dialog that comes back after a time-out or a cancel sends
// nothing.

namespace {

constexpr int64_t kOptionAlert = 0;
constexpr int64_t kTextEntry = 1;
constexpr int64_t kLongText = 2;
constexpr int64_t kCancelAnswer = -1;
constexpr int32_t kLogInStyle = 4;
constexpr int32_t kPlainStyle = 5;

std::string resourceText(const std::string& key) {
    static pf::Ref<KRXMusicStoreAuthenticationResources> resources = pf::make<KRXMusicStoreAuthenticationResources>();
    std::optional<pf::Value> value = resources->valueForKey(key);
    return value ? value->stringValue() : std::string();
}

std::optional<std::string> nonEmpty(const std::string& text) {
    if (text.empty()) return std::nullopt;
    return text;
}

// The dialogs number only the buttons they show; the service numbers the three places, a button
// it left out included.
int64_t placeOfShownButton(int64_t shown, const std::optional<std::string> (&buttons)[3]) {
    if (shown < 0) return kCancelAnswer;
    int64_t seen = 0;
    for (int64_t place = 0; place < 3; ++place)
        if (buttons[place] && seen++ == shown) return place;
    return kCancelAnswer;
}

// The shown buttons moved up into the first places, and the focus with them: the long text's
// dialog is not shown at all without a first button, so a question with its default button only
// would otherwise never be asked.
struct ShownButtons {
    std::optional<std::string> titles[3];
    int32_t focus = -1;
};

ShownButtons shownButtons(const std::optional<std::string> (&buttons)[3], int64_t focusPlace) {
    ShownButtons shown;
    int32_t count = 0;
    for (int64_t place = 0; place < 3; ++place) {
        if (!buttons[place]) continue;
        if (place == focusPlace) shown.focus = count;
        shown.titles[count++] = buttons[place];
    }
    return shown;
}

void forget(std::string& secret) {
    OPENSSL_cleanse(secret.data(), secret.size());
    secret.clear();
}

}  // namespace

KRXPFUserNotificationViewController::KRXPFUserNotificationViewController(pf::Ref<KRXPFUserNotification> notification,
                                                                         pf::Weak<KRXPFUserNotificationCenter> center)
    : _notification(std::move(notification)), _center(std::move(center)) {}

KRXPFUserNotificationViewController::~KRXPFUserNotificationViewController() = default;

void KRXPFUserNotificationViewController::wakeup() {
    if (_responded) return;
    pf::Ref<KRXPFUserNotificationViewController> protectedThis(this);
    if (!_notification->isAlive()) {
        _shouldCancel = true;
        GXDialog::dismissDialogWithIdentifier(kModalIdentifier);
    }
    const double now = pf::Clock::currentUptime();
    const int64_t timeout = _notification->timeout();
    const bool timedOut = timeout >= 1 && _creationTime != 0 && now >= _creationTime + double(timeout);
    if (!_shouldCancel && !timedOut) {
        if (_activated) return;
        if (timeout >= 1) _creationTime = now;
        _activated = true;
        _activate();
        return;
    }
    // Whatever is still shown for it goes with the answer.
    if (_activated) GXDialog::dismissDialogWithIdentifier(kModalIdentifier);
    _activated = false;
    _sendResponse(kCancelAnswer);
}

void KRXPFUserNotificationViewController::_activate() {
    pf::Ref<KRXPFUserNotificationViewController> protectedThis(this);
    int64_t answer = kCancelAnswer;
    const std::optional<std::string> buttons[] = {nonEmpty(_notification->alternateButtonTitle()),
                                                  nonEmpty(_notification->otherButtonTitle()),
                                                  nonEmpty(_notification->defaultButtonTitle())};
    switch (_notification->notificationType()) {
    case kTextEntry:
        answer = activateTextEntry();
        break;
    case kLongText: {
        const ShownButtons shown = shownButtons(buttons, _notification->dialogDefaultButtonIndex());
        const int32_t chosen = GXScrollingTextControl::
            postControlAsDialogWithTitleTextFirstButtonSecondButtonThirdButtonDefaultFocusAllowAutodismissModalIdentifier(
                _notification->alertHeader(), _notification->alertMessage(), shown.titles[0], shown.titles[1],
                shown.titles[2], shown.focus, true, std::string(kModalIdentifier));
        answer = placeOfShownButton(chosen, buttons);
        break;
    }
    case kOptionAlert: {
        const int64_t chosen = GXOptionAlertControl::
            postAlertWithTitleAndCancelPrimaryTextSecondaryTextFirstButtonSecondButtonThirdButtonDefaultFocusIdentifierCancelIndexAllowAutoDismissAutoDismissIndex(
                std::nullopt, _notification->alertHeader(), _notification->alertMessage(), buttons[0], buttons[1],
                buttons[2], _notification->dialogDefaultButtonIndex(), std::string(kModalIdentifier), kCancelAnswer,
                true, kCancelAnswer);
        answer = placeOfShownButton(chosen, buttons);
        break;
    }
    default:
        break;
    }
    _sendResponse(answer);
}

int64_t KRXPFUserNotificationViewController::activateTextEntry() {
    const std::vector<std::string> titles = _notification->textFieldTitles();
    const std::vector<std::string> initialValues = _notification->textFieldInitialValues();
    const size_t fields = titles.size();
    int64_t answer = kCancelAnswer;
    std::vector<std::string> entered;
    for (size_t i = 0; i < fields && !_shouldCancel; ++i) {
        const bool secure = _notification->isSecureTextField(i);
        auto dialog = GXTextEntryDialog::initWithTextEntryStyle(kLogInStyle);
        dialog->setDialogID(kModalIdentifier);
        dialog->setAllowAutoDismissWithResult(true, kCancelAnswer);
        // A secret field never starts with a text the service sent.
        if (!secure && i < initialValues.size() && !initialValues[i].empty())
            dialog->setInitialTextEntryText(initialValues[i]);
        std::optional<std::string> text;
        if (i == 0 && fields == 2 && _notification->isSecureTextField(1)) {
            _configureUsernameTextEntryDialog(*dialog);
            text = runEntry(*dialog);
        } else if (secure) {
            text = _configurePasswordTextEntryDialog(*dialog);
            if (!text && !_shouldCancel) text = runEntry(*dialog);
        } else {
            configurePlainTextEntryDialog(*dialog);
            text = runEntry(*dialog);
        }
        if (!text || text->empty()) {
            answer = kCancelAnswer;
            break;
        }
        entered.push_back(std::move(*text));
        answer = _notification->defaultButtonIndex();
    }
    if (!entered.empty()) _notification->setTextFieldEnteredValues(entered);
    for (auto& value : entered) forget(value);
    return answer;
}

std::optional<std::string> KRXPFUserNotificationViewController::runEntry(GXTextEntryDialog& dialog) {
    std::optional<std::string> text = dialog.runModal();
    // Closed for the question (it died or timed out) rather than by the user: nothing was entered.
    if (_shouldCancel || _responded) return std::nullopt;
    return text;
}

void KRXPFUserNotificationViewController::_configureUsernameTextEntryDialog(GXTextEntryDialog& dialog) {
    dialog.setTitle(resourceText("accountNameTitle"));
    dialog.setSupplementaryText(resourceText("accountNameInstructions"));
    dialog.setTextEntryTextFieldLabel(resourceText("accountNameLabel"));
    dialog.setFootnoteTextWithAttributes(resourceText("accountNameFootnote"), GXThemeInfo::sharedTheme()->smallTextAttributes());
    const std::string client = resourceText("clientIdentifierForTextHistoryStorage");
    const std::string behavior = resourceText("behaviorIdentifierForTextHistoryStorage");
    dialog.setTextEntryHistoryClientTextEntryBehavior(client, behavior);
    dialog.displayTextEntryHistoryForClientsTextEntryBehaviors({client}, {behavior});
}

std::optional<std::string> KRXPFUserNotificationViewController::_configurePasswordTextEntryDialog(GXTextEntryDialog& dialog) {
    dialog.setTitle(resourceText("accountPasswordTitle"));
    dialog.setShowUserEnteredText(false);
    dialog.setDisplayTextEntryHistory(false);
    dialog.setTextEntryHistoryClientTextEntryBehavior(std::nullopt, std::nullopt);
    dialog.setTextEntryTextFieldLabel(resourceText("accountPasswordLabel"));
    const std::string accountName = _notification->accountName();
    if (accountName.empty()) return std::nullopt;
    const std::string instructions = pf::format(resourceText("accountPasswordInstructions"), _notification->alertMessage());
    dialog.setSupplementaryText(instructions);
    if (_notification->attemptNumber() != 0) return std::nullopt;
    pf::Ref<QVAccount> account = QVAccountStore::defaultStore()->accountWithAccountName(accountName);
    pf::Ref<KRXPFUserNotificationCenter> center = _center.strongRef();
    if (!account || !center || !center->_notificationViewControllerShouldAutoSubmitPasswordForAccount(*this, *account))
        return std::nullopt;
    std::optional<std::string> password = _passwordForAccount(*account);
    if (!password || password->empty()) return std::nullopt;
    // The request is shown before any stored secret leaves the box.
    const int64_t choice = GXOptionAlertControl::
        postAlertWithTitleAndCancelPrimaryTextSecondaryTextFirstButtonSecondButtonThirdButtonDefaultFocusIdentifierCancelIndexAllowAutoDismissAutoDismissIndex(
            resourceText("accountPasswordTitle"), instructions, std::nullopt, GXLocalizedString("OK"),
            GXLocalizedString("Cancel"), std::nullopt, 0, std::string(kModalIdentifier), kCancelAnswer, true, kCancelAnswer);
    if (choice != 0 || _shouldCancel || _responded) {
        forget(*password);
        return std::nullopt;
    }
    center->_notificationViewControllerWillAutoSubmitPasswordForAccount(*this, *account);
    return password;
}

void KRXPFUserNotificationViewController::configurePlainTextEntryDialog(GXTextEntryDialog& dialog) {
    dialog.setTextEntryStyle(kPlainStyle);
    dialog.setTitle(_notification->alertHeader());
    dialog.setSupplementaryText(_notification->alertHeader());
    dialog.setFootnoteTextWithAttributes(_notification->alertMessage(), GXThemeInfo::sharedTheme()->smallTextAttributes());
}

std::optional<std::string> KRXPFUserNotificationViewController::_passwordForAccount(const QVAccount& account) const {
    if (!account.uniqueIdentifier()) return std::nullopt;
    if (_passwordAutofillRequiresOneClick && !account.isOneClickEnabled()) return std::nullopt;
    return account.password();
}

void KRXPFUserNotificationViewController::_sendResponse(int64_t index) {
    if (_responded) return;
    _responded = true;
    pf::Ref<KRXPFUserNotificationViewController> protectedThis(this);
    if (index == kCancelAnswer)
        _notification->cancel();
    else
        _notification->didSelectButtonAtIndex(index);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(KRXUserNotificationDoneNotification, this);
}
