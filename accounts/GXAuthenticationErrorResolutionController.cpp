#include "accounts/GXAuthenticationErrorResolutionController.h"

#include "accounts/GXAccount.h"
#include "accounts/GXAccountType.h"
#include "accounts/GXAuthenticationManager.h"
#include "accounts/GXAuthenticator.h"
#include "platform/foundation/RunLoop.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXOptionDialog.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXColors.h"

GXAuthenticationErrorResolutionController::GXAuthenticationErrorResolutionController(pf::Ref<GXAccountType> accountType,
                                                                                     std::string title,
                                                                                     std::string instructions)
    : _accountType(std::move(accountType)), _instructions(std::move(instructions)) {
    setTitle(std::move(title));
    setBackgroundColor(pf::Ref<PFColor>(GXColorBlack()));
}

GXAuthenticationErrorResolutionController::~GXAuthenticationErrorResolutionController() = default;

pf::Ref<GXAuthenticationErrorResolutionController>
GXAuthenticationErrorResolutionController::errorResolutionControllerWithAccountTypeTitleInstructions(
    pf::Ref<GXAccountType> accountType, std::string title, std::string instructions) {
    return pf::make<GXAuthenticationErrorResolutionController>(std::move(accountType), std::move(title),
                                                               std::move(instructions));
}

void GXAuthenticationErrorResolutionController::installAsPresenter() {
    GXAuthenticator::setErrorResolutionPresenter(
        [](GXAccount& account, const std::string& title, const std::string& instructions) {
            GXControllerStack* stack = GXApplicationStackManager::sharedInstance()->stack();
            if (!stack) return;
            stack->pushController(errorResolutionControllerWithAccountTypeTitleInstructions(account.type(), title,
                                                                                            instructions));
        });
}

void GXAuthenticationErrorResolutionController::controlWasActivated() {
    GXController::controlWasActivated();
    if (_asked) return;
    _asked = true;
    // The question is a modal dialog of its own: it waits until the push has finished.
    pf::Ref<GXAuthenticationErrorResolutionController> self(this);
    pf::RunLoop::main()->perform([self] { self->ask(); });
}

void GXAuthenticationErrorResolutionController::ask() {
    GXControllerStack* owner = stack();
    if (!owner) return;
    auto dialog = pf::make<GXModalOptionDialog>(true);
    dialog->setTitle(title());
    dialog->setPrimaryInfoText(_instructions);
    dialog->setBackgroundColor(pf::Ref<PFColor>(GXColorBlack()));
    dialog->addOptionTextIsDefault(GXLocalizedString("OK"), true);
    dialog->addOptionText(GXLocalizedString("Cancel"));
    const int64_t choice = dialog->runModal();
    owner = stack();
    if (!owner) return;
    pf::Ref<GXController> signIn;
    if (choice == 0) {
        pf::Ref<GXAuthenticationManager> manager = GXAuthenticationManager::managerForAccountType(_accountType.get());
        pf::Ref<GXAuthenticator> authenticator = manager ? manager->selectAuthenticator(nullptr) : nullptr;
        if (authenticator) signIn = authenticator->makeAuthenticationController();
    }
    if (signIn)
        owner->replaceController(pf::Ref<GXController>(this), signIn);
    else
        owner->removeController(pf::Ref<GXController>(this));
}
