#pragma once

#include "accounts/GXUserPasswordAuthenticator.h"

#include <optional>
#include <string>

class KRXFeedMerchant;

// The error domain of a sign-in the channel's script refused with a message.
inline constexpr const char* KRXJSAuthenticationErrorDomain = "com.zelto.vimmera.js.auth";

// The sign-in of a channel whose script decides: the shell's user-name and password screens
// collect the two, "krx.onAuthenticate" (user, password, callback) answers through the callback.
class KRXJSUserPasswordAuthenticator final : public GXUserPasswordAuthenticator {
public:
    // Seconds the script has to answer; a later answer is dropped and the sign-in has failed.
    static constexpr double kAnswerTimeout = 60;

    // Null without a merchant.
    static pf::Ref<KRXJSUserPasswordAuthenticator> initWithAccountMerchant(pf::Ref<GXAccount> account,
                                                                           pf::Ref<KRXFeedMerchant> merchant);
    KRXJSUserPasswordAuthenticator(pf::Ref<GXAccount> account, pf::Ref<KRXFeedMerchant> merchant);

    const pf::Ref<KRXFeedMerchant>& merchant() const { return _merchant; }
    void _authenticationFinishedWithFailureMessage(bool success, const std::optional<std::string>& message);

protected:
    ~KRXJSUserPasswordAuthenticator() override;
    void _sendAuthenticationRequest() override;

private:
    const pf::Ref<KRXFeedMerchant> _merchant;
};
