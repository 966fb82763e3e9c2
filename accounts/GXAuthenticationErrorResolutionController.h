#pragma once

#include "ui/controllers/GXController.h"

#include <string>

class GXAccountType;

// Shown when a sign-in that ran with no screen of its own found the account refused: it offers
// a new sign-in to the current account of the type.
class GXAuthenticationErrorResolutionController final : public GXController {
public:
    GXAuthenticationErrorResolutionController(pf::Ref<GXAccountType> accountType, std::string title,
                                              std::string instructions);
    static pf::Ref<GXAuthenticationErrorResolutionController> errorResolutionControllerWithAccountTypeTitleInstructions(
        pf::Ref<GXAccountType> accountType, std::string title, std::string instructions);

    // Makes refused background sign-ins push this screen on the application's stack.
    static void installAsPresenter();

    GXAccountType* accountType() const { return _accountType.get(); }
    const std::string& instructions() const { return _instructions; }

    void controlWasActivated() override;

private:
    ~GXAuthenticationErrorResolutionController() override;
    void ask();

    pf::Ref<GXAccountType> _accountType;
    std::string _instructions;
    bool _asked = false;
};
