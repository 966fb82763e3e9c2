/*
 * Turns the outcome of a sign-in attempt into changes of the stack the screen is on. Being pushed
 * binds the screen to its authenticator; a result then clears the cancelled flag and either swaps
 * in the screen that asked or removes this one. Failures and cancels share one path, which first
 * keeps an alert built from the error. The stack changes run through one helper that can switch
 * implicit animations off.
 */
#include "ui/controllers/GXAuthenticationController.h"

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Transaction.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXAlertController.h"
#include "ui/core/foundation/ErrorGXAdditions.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXColors.h"

#include <optional>

GXAuthenticationController::GXAuthenticationController()
    : GXAuthenticationController(pf::IRef<GXAuthenticatorInterface>()) {}

// The transaction state is sampled at construction, so a screen made while actions are disabled
// also leaves or is replaced without animation later, when that transaction has long ended.
GXAuthenticationController::GXAuthenticationController(pf::IRef<GXAuthenticatorInterface> authenticator)
    : _authenticator(std::move(authenticator)), _shouldDisableAction(pf::Transaction::disableActions()) {
    setBackgroundColor(pf::Ref<PFColor>(GXColorBlack()));
}

void GXAuthenticationController::_changeStack(const std::function<void()>& change) {
    if (!_shouldDisableAction) {
        change();
        return;
    }
    // The nested transaction limits the setting to this change; the stack reads disableActions()
    // when it picks its transition.
    pf::Transaction::begin();
    pf::Transaction::setDisableActions(true);
    change();
    pf::Transaction::commit();
}

void GXAuthenticationController::_removeSelf() {
    // The stack may hold the last reference, and the removal drops it.
    pf::Ref<GXAuthenticationController> protectedThis(this);
    GXControllerStack* owner = stack();
    if (!owner) return;
    _changeStack([&] { owner->removeController(pf::Ref<GXController>(this)); });
}

GXAuthenticationController::~GXAuthenticationController() = default;

void GXAuthenticationController::authenticationSucceeded(bool accountOptionsPreviouslySet) {
    (void)accountOptionsPreviouslySet;
    pf::Ref<GXAuthenticationController> protectedThis(this);
    // Cleared before the stack changes, because leaving the stack runs the popped callback, and by
    // then the attempt must no longer count as cancelled.
    _userCancelled = false;
    GXControllerStack* owner = stack();
    if (!owner) return;
    _changeStack([&] {
        if (_authenticatingController)
            owner->replaceController(pf::Ref<GXController>(this), _authenticatingController);
        else
            owner->removeController(pf::Ref<GXController>(this));
    });
}

void GXAuthenticationController::authenticationFailed(const pf::Ref<pf::Error>& error) {
    _userCancelled = false;
    _removeFromStackWithError(error);
}

void GXAuthenticationController::authenticationCancelled(const pf::Ref<pf::Error>& error) {
    _userCancelled = false;
    _removeFromStackWithError(error);
}

void GXAuthenticationController::_removeFromStackWithError(const pf::Ref<pf::Error>& error) {
    pf::Ref<GXAuthenticationController> protectedThis(this);
    // Set before the removal, so that code reacting to the removal already finds the alert. A null
    // error leaves an earlier alert in place.
    if (error) _failureController = _failureControllerWithError(*error);
    _removeSelf();
}

pf::Ref<GXController> GXAuthenticationController::_failureControllerWithError(const pf::Error& error) {
    const pf::Value& info = error.userInfo();
    std::optional<std::string> reason;
    std::optional<std::string> suggestion;
    // The suggestion is taken from the error only together with a reason. An error with a
    // suggestion alone gets both localized texts instead, so the two lines of the alert belong
    // together.
    if (info[pf::PFLocalizedFailureReasonErrorKey].isString()) {
        reason = info[pf::PFLocalizedFailureReasonErrorKey].stringValue();
        if (info[PFLocalizedRecoverySuggestionErrorKey].isString())
            suggestion = info[PFLocalizedRecoverySuggestionErrorKey].stringValue();
    } else {
        reason = GXLocalizedString("AccountAuthentictionFailureTitle");
        suggestion = GXLocalizedString("AccountAuthentictionFailureInstructions");
    }
    return GXAlertController::alertOfTypeTitledPrimaryTextSecondaryText(3, std::nullopt, reason, suggestion);
}

void GXAuthenticationController::wasPushed() {
    GXController::wasPushed();
    if (_shouldPopWhenPushed) {
        pf::Weak<GXAuthenticationController> weakThis(this);
        // Leaving waits for a later turn of the main run loop, after the push has finished. The
        // weak reference lets the screen go away in the meantime.
        pf::RunLoop::main()->perform([weakThis] {
            if (pf::Ref<GXAuthenticationController> self = weakThis.strongRef()) self->_removeSelf();
        });
        return;
    }
    if (_authenticator) _authenticator->setAuthenticationController(this);
}

void GXAuthenticationController::wasPopped() {
    pf::Ref<GXAuthenticationController> protectedThis(this);
    // The base runs the authenticator's popped callback: leaving before a result cancels.
    GXController::wasPopped();
    // Dropped after the base has run it, which releases whatever the callback captured.
    setWasPoppedBlock(nullptr);
}
