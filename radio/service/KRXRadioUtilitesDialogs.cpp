// The radio's dialogs: confirmations, failure dialogs and dialogs a service dictionary describes.
#include "radio/service/KRXRadioUtilites.h"

#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/player/GXMediaPlayerManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/services/KRXServicesErrorDomain.h"
#include "radio/service/KRXRadioDataClient.h"
#include "ui/controllers/GXDialog.h"
#include "ui/controllers/GXPopupDialogControl.h"
#include "ui/controls/GXMessagePopupOptionContentControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <memory>

namespace {

// Domain and code are compared together, because the same number can mean something else in
// another error domain. A null error matches no code, so callers need no null check first.
bool isRadioError(const pf::Ref<pf::Error>& error, int64_t code) {
    return error && error->domain() == KRXServicesErrorDomain && error->code() == code;
}

// Makes sure a handler is answered once, whichever way the dialog goes (a button, Menu, or an
// automatic dismissal).
template <typename Handler> class AnswerOnce {
public:
    // The handler sits behind a shared pointer because each dialog callback captures its own copy
    // of this object. All copies point at the same handler, so an answer given through one
    // silences the others.
    explicit AnswerOnce(Handler handler) : _handler(std::make_shared<Handler>(std::move(handler))) {}
    template <typename... Args> void operator()(Args&&... args) const {
        if (!*_handler) return;
        // The handler is moved out and the shared slot cleared before the call, so a handler that
        // leads back into another copy finds the slot empty. The explicit null is needed because a
        // moved-from std::function has no guaranteed state. An empty handler makes the whole call
        // a no-op.
        Handler handler = std::move(*_handler);
        *_handler = nullptr;
        handler(std::forward<Args>(args)...);
    }

private:
    std::shared_ptr<Handler> _handler;
};

}  // namespace

// Posts the dialog and returns at once; the answer arrives later through the handler, as true for
// the confirmation button and false for every other way out handled here. The callbacks capture
// the identifier and not the popup, so the popup does not end up holding a reference to itself.
void KRXRadioUtilites::presentConfirmationDialogWithIdentifierTitleMessageCancelButtonTitleConfirmationButtonTitleSelectionHandler(
    const std::string& identifier, const std::string& title, const std::optional<std::string>& message,
    const std::string& cancelTitle, const std::string& confirmationTitle, SelectionHandler handler) {
    AnswerOnce<SelectionHandler> answer(std::move(handler));
    auto content = GXMessagePopupOptionContentControl::control();
    content->setTitle(title);
    if (message) content->setPrimaryText(*message);
    content->setButtonTitles({cancelTitle, confirmationTitle});
    content->setActionHandler([identifier, answer](GXMessagePopupOptionContentControl&, uint32_t index) {
        GXDialog::dismissDialogWithIdentifier(identifier);
        // The index follows the order of the titles set above: 0 is cancel and 1 is confirm.
        // Reordering the titles without changing this test would turn a refusal into a consent.
        answer(index == 1);
    });
    auto popup = pf::make<GXPopupDialogControl>(identifier);
    popup->setContentView(content);
    popup->setEventHandlerBlock([identifier, answer](GXEvent& event) {
        // Menu counts as cancel. Other events are reported as not handled here, so the button
        // control can still act on them.
        if (event.remoteAction() != kGXRemoteMenuButton) return false;
        GXDialog::dismissDialogWithIdentifier(identifier);
        answer(false);
        return true;
    });
    // A dialog taken down by the system is a refusal too: the caller hears once either way.
    popup->setAutoDismissHandler([answer] {
        answer(false);
        return true;
    });
    GXDialog::postDialogWithControlIdentifierStyleOpaque(popup, identifier, kGXDialogStyleZoom, false);
}

// Posting and teardown both take the identifier from here, which is what lets
// teardownServiceUnavailableDialog find the dialog that displayFailureDialogForError put up.
std::string KRXRadioUtilites::_dialogIdentifierForError(const pf::Ref<pf::Error>& error) {
    return isRadioError(error, kServiceUnavailable) ? kServiceUnavailableDialogIdentifier : kGenericDialogIdentifier;
}

// Shows the error's description as the title and its failure reason as the text, with a single OK
// button. A null error shows nothing. The freeloader error has two more effects: a playing radio
// station is stopped right away, and the account is opted out when the dialog closes.
void KRXRadioUtilites::displayFailureDialogForError(const pf::Ref<pf::Error>& error) {
    if (!error) return;
    const bool freeloader = isRadioError(error, kFreeloader);
    if (freeloader && KRXRadioDataClient::radioDataClient()->currentPlayingStation()) {
        if (auto player = GXMediaPlayerManager::sharedInstance()->activePlayer())
            (void)player->setStateWithError(kGXMediaPlayerStateStopped, nullptr);  // the dialog says why it stopped
    }
    const std::string identifier = _dialogIdentifierForError(error);
    auto content = GXMessagePopupOptionContentControl::control();
    content->setTitle(error->localizedDescription());
    content->setPrimaryText(error->userInfo()[pf::PFLocalizedFailureReasonErrorKey].stringValue());
    content->setButtonTitles({localizedStoreString("OK")});
    // The flag is shared by the copies of the lambda below, which go to the button, the remote and
    // the automatic dismissal.
    auto close = std::make_shared<bool>(false);
    // The account leaves the radio service when the freeloader dialog goes, once.
    auto dismiss = [identifier, freeloader, close] {
        if (*close) return;
        *close = true;
        if (freeloader) KRXRadioDataClient::radioDataClient()->optOut();
        GXDialog::dismissDialogWithIdentifier(identifier);
    };
    content->setActionHandler([dismiss](GXMessagePopupOptionContentControl&, uint32_t) { dismiss(); });
    auto popup = pf::make<GXPopupDialogControl>(identifier);
    popup->setContentView(content);
    popup->setEventHandlerBlock([dismiss](GXEvent& event) {
        int32_t action = event.remoteAction();
        // With a single button there is nothing to choose, so Menu and the play/pause/select
        // button both close the dialog in the same way.
        if (action != kGXRemoteMenuButton && action != kGXRemotePlayPauseSelectButton) return false;
        dismiss();
        return true;
    });
    popup->setAutoDismissHandler([dismiss] {
        dismiss();
        return true;
    });
    // The popup is built now but posted after the delay; the captured reference keeps it alive
    // until then.
    pf::DispatchQueue::main()->after(kFailureDialogDelay, [popup, identifier] {
        GXDialog::postDialogWithControlIdentifierStyleOpaque(popup, identifier, kGXDialogStyleZoom, false);
    });
}

void KRXRadioUtilites::teardownServiceUnavailableDialog() {
    GXDialog::dismissDialogWithIdentifier(_dialogIdentifierForError(serviceUnavailableError()));
}

// Answers with the action dictionary of the chosen button, or with a null value when the dialog is
// left without a choice. Both titles must be non-empty strings and both actions dictionaries;
// otherwise no dialog appears and the null answer comes before this method returns.
void KRXRadioUtilites::displayDialogWithDictionaryCompletionHandler(const pf::Value& dictionary, DialogCompletion completion) {
    AnswerOnce<DialogCompletion> answer(std::move(completion));
    auto nonEmpty = [&](const char* key) {
        const pf::Value& value = dictionary[key];
        return value.isString() && !value.stringValue().empty() ? std::optional(value.stringValue()) : std::nullopt;
    };
    std::vector<std::string> titles;
    if (auto ok = nonEmpty("okButtonString")) titles.push_back(*ok);
    if (auto other = nonEmpty("otherButtonString")) titles.push_back(*other);
    const pf::Value& okAction = dictionary["okButtonAction"];
    const pf::Value& otherAction = dictionary["otherButtonAction"];
    if (!okAction.isDictionary() || !otherAction.isDictionary() || titles.size() != 2) {
        answer(pf::Value());
        return;
    }
    pf::Value actions[2];
    const std::string defaultButton = dictionary["defaultButton"].stringValue();
    if (defaultButton == "ok") {
        actions[0] = okAction;
        actions[1] = otherAction;
    } else if (defaultButton == "other") {
        // The default button comes first, so titles and actions have to change places together.
        // With the titles "Yes" (ok) and "No" (other) and "other" as the default, the buttons read
        // "No", "Yes", and index 0 answers with otherAction.
        std::swap(titles[0], titles[1]);
        actions[0] = otherAction;
        actions[1] = okAction;
    }
    auto content = GXMessagePopupOptionContentControl::control();
    if (auto title = nonEmpty("message")) content->setTitle(*title);
    if (auto text = nonEmpty("explanation")) content->setPrimaryText(*text);
    content->setButtonTitles(titles);
    // The actions are captured by value because the button is pressed after this method has
    // returned, when the references into the caller's dictionary may no longer be valid.
    content->setActionHandler([answer, first = actions[0], second = actions[1]](GXMessagePopupOptionContentControl&, uint32_t index) {
        GXDialog::dismissDialogWithIdentifier(kDictionaryDialogIdentifier);
        answer(index == 0 ? first : index == 1 ? second : pf::Value());
    });
    auto popup = pf::make<GXPopupDialogControl>(kDictionaryDialogIdentifier);
    popup->setContentView(content);
    popup->setEventHandlerBlock([answer](GXEvent& event) {
        if (event.remoteAction() != kGXRemoteMenuButton) return false;
        GXDialog::dismissDialogWithIdentifier(kDictionaryDialogIdentifier);
        answer(pf::Value());
        return true;
    });
    popup->setAutoDismissHandler([answer] {
        GXDialog::dismissDialogWithIdentifier(kDictionaryDialogIdentifier);
        answer(pf::Value());
        return true;
    });
    GXDialog::postDialogWithControlIdentifierStyleOpaque(popup, kDictionaryDialogIdentifier, kGXDialogStyleZoom, false);
}
