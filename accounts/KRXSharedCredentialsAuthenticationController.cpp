/*
 * Puts an allow-or-deny question before and after the ordinary user-name and password sign-in.
 * Both steps ask the authenticator whether sharing is possible, and are skipped when it is not or
 * when the authenticator is of another kind. Only "allow" makes the authenticator act.
 */
#include "accounts/KRXSharedCredentialsAuthenticationController.h"

#include "accounts/KRXSharedCredentialsAuthenticator.h"
#include "platform/base/Format.h"
#include "ui/controls/GXOptionDialog.h"
#include "ui/core/theme/GXColors.h"

namespace {

// Allow (0) or deny (1); -1 when left with Menu.
int64_t askAllowOrDeny(const std::string& title, const std::string& instructions, const std::string& allow,
                       const std::string& deny) {
    auto dialog = pf::make<GXModalOptionDialog>(true);
    dialog->setTitle(title);
    dialog->setPrimaryInfoText(instructions);
    dialog->setBackgroundColor(pf::Ref<PFColor>(GXColorBlack()));
    // The order of the two calls sets the results: the first option answers 0 and the second 1,
    // which the callers compare against.
    dialog->addOptionTextIsDefault(allow, true);
    dialog->addOptionText(deny);
    dialog->setAllowAutoDismissWithResult(false, -1);
    return dialog->runModal();
}

}  // namespace

bool KRXSharedCredentialsAuthenticationController::configurePreUserPasswordOptions() {
    auto* sharing = dynamic_cast<KRXSharedCredentialsAuthenticator*>(_userPasswordAuthenticator());
    std::string otherName;
    // The call also fills in the other account's name, which the question then shows.
    if (!sharing || !sharing->canUseSharedCredentials(&otherName)) return true;
    const int64_t choice = askAllowOrDeny(text("useSharedCredentialsTitle"),
                                          pf::format(text("useSharedCredentialsInstructions"), otherName),
                                          text("useSharedCredentialsAllow"), text("useSharedCredentialsDeny"));
    if (choice == 0) sharing->useSharedCredentials();
    // Denying returns true, so the sign-in goes on with the user's own entries; only leaving with
    // Menu (-1) returns false.
    return choice != -1;
}

bool KRXSharedCredentialsAuthenticationController::performPostAuthenticationOperationsWithUserAccountOptionsPreviouslySet(
    const std::string& user, bool previouslySet) {
    (void)previouslySet;
    auto* sharing = dynamic_cast<KRXSharedCredentialsAuthenticator*>(_userPasswordAuthenticator());
    if (!sharing || !sharing->canSetSharedCredentials()) return true;
    const int64_t choice = askAllowOrDeny(text("setSharedCredentialsTitle"),
                                          pf::format(text("setSharedCredentialsInstructions"), user),
                                          text("setSharedCredentialsAllow"), text("setSharedCredentialsDeny"));
    if (choice == 0) sharing->setSharedCredentials();
    // True whatever the choice, even after Menu: the sign-in has already succeeded, and declining
    // to share does not undo it.
    return true;
}
