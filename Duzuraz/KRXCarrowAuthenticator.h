#pragma once

#include "accounts/GXUserPasswordAuthenticator.h"

class GXDefaultAuthenticationManager;
namespace pf {
class Notification;
}

// Signs the Duzuraz channel's account in: asks the service whether a sign-in is needed and, when
// it is, signs in with the typed user name and password. Failures carry the service's code in
// "CarrowErrorDomain".
class KRXCarrowAuthenticator : public GXUserPasswordAuthenticator {
public:
    // The name the coordinator registers the channel's manager by.
    static constexpr const char* kManagerClassName = "KRXCarrowAuthenticationManager";
    // The manager of the channel's account type, whose authenticators are of this class.
    static pf::Ref<GXDefaultAuthenticationManager> makeManager();

    explicit KRXCarrowAuthenticator(pf::Ref<GXAccount> account);

    // Results of the facade; handled on the main thread.
    void _loginRequiredFinished(pf::Notification* notification);
    void _loginFinished(pf::Notification* notification);
    // Signs out of the service when the account's options were set.
    void _cleanupAuthentication() override;
    void _logout();

protected:
    ~KRXCarrowAuthenticator() override;

    void _sendAuthenticationRequest() override;
};
