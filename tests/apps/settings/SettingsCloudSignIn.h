/*
 * Lets a test decide who is signed in to the cloud account and count the sign-in screens that were
 * built. The account field is both what the test sets and what the manager reports or changes, and
 * the authenticators handed out all add to one counter in the manager.
 */
#pragma once

#include "accounts/GXAccount.h"
#include "accounts/GXAccountType.h"
#include "accounts/GXAuthenticationManager.h"
#include "ui/controllers/GXAuthenticationController.h"
#include "ui/core/foundation/GXAuthenticatorInterface.h"

namespace settingstest {

// The cloud account's sign-in: the account signed in now, and sign-in screens that are counted.
class ScriptedCloudSignIn final : public GXAuthenticationManager {
public:
    class Authenticator final : public pf::Object, public GXAuthenticatorInterface {
    public:
        explicit Authenticator(int& made) : _made(made) {}
        pf::Ref<GXAuthenticationController> makeAuthenticationController() override {
            ++_made;
            return pf::make<GXAuthenticationController>();
        }

    private:
        // Refers to the manager's own counter, so an authenticator must not make a screen after
        // its manager is gone.
        int& _made;
    };

    ScriptedCloudSignIn() : GXAuthenticationManager(GXAccountType::halvern(), nullptr) {}
    pf::IRef<GXAuthenticatorInterface> authenticatorWithAccount(GXAccount*) override {
        return pf::IRef<GXAuthenticatorInterface>(pf::make<Authenticator>(signInScreens));
    }
    pf::Ref<GXAccount> account;
    int signInScreens = 0;

protected:
    pf::Ref<GXAccount> _currentAccount() override { return account; }
    void _setCurrentAccount(GXAccount* newAccount) override { account = pf::Ref<GXAccount>(newAccount); }
    // There is no fallback account: with nobody set, the manager reports nobody.
    pf::Ref<GXAccount> _basicAccount() override { return nullptr; }
    void _accountRemoved(GXAccount*) override {}
};

}  // namespace settingstest
