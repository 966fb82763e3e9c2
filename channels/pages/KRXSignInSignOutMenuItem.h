#pragma once

#include "ui/lists/GXMenuItem.h"

#include <optional>
#include <string>

class KRXMerchant;
namespace pf {
class Notification;
}

// The menu row of a channel page that signs the channel's account in or out: it reads "SignIn",
// or "SignOut" with the account's name, signs out (asking first when the page gives both texts)
// and signs in through the channel's sign-in page or its authenticator.
class KRXSignInSignOutMenuItem final : public GXMenuItem {
public:
    KRXSignInSignOutMenuItem() = default;

    bool signOutExitsApp() const { return _signOutExitsApp; }
    void setSignOutExitsApp(bool exits) { _signOutExitsApp = exits; }
    const pf::Ref<KRXMerchant>& merchant() const { return _merchant; }
    void setMerchant(pf::Ref<KRXMerchant> merchant);
    const std::optional<std::string>& confirmationTitle() const { return _confirmationTitle; }
    void setConfirmationTitle(std::optional<std::string> title) { _confirmationTitle = std::move(title); }
    // A format with the account name as its one argument.
    const std::optional<std::string>& confirmationDescription() const { return _confirmationDescription; }
    void setConfirmationDescription(std::optional<std::string> text) { _confirmationDescription = std::move(text); }
    const std::optional<std::string>& signInPageURL() const { return _signInPageURL; }
    void setSignInPageURL(std::optional<std::string> url) { _signInPageURL = std::move(url); }

    void _update();
    void _accountDidDelete(pf::Notification* notification);
    void controlWasActivated() override;
    void controlWasDeactivated() override;
    bool gxEventAction(GXEvent& event) override;

private:
    ~KRXSignInSignOutMenuItem() override;
    void stopObserving();
    void signOut(const std::string& accountName);
    void signIn();

    bool _signOutExitsApp = false;
    pf::Ref<KRXMerchant> _merchant;
    std::optional<std::string> _confirmationTitle;
    std::optional<std::string> _confirmationDescription;
    std::optional<std::string> _signInPageURL;
    pf::Ref<pf::Object> _removalToken;
};
