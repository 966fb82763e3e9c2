#pragma once

#include "accounts/KRXChannelTokenIssuerInterface.h"
#include "accounts/KRXParvelAccount.h"
#include "platform/base/Object.h"
#include "platform/prefs/PreferenceStore.h"

#include <map>
#include <string>
#include <vector>

// The cloud account's issuer of channel tokens. The first time a channel asks for an account,
// the user is asked whether that channel may use it (an alert under the channel's name); the
// answer is kept per account and channel, so a channel is asked about once. Allowed, the cloud
// service mints a token bound to the channel that lives a few minutes (KRXChannelTokenRequest);
// the account's own token never reaches the channel. A refusal, an account that is not the
// cloud account or not signed in, a question left with Menu and a failed request all answer none.
class KRXParvelChannelTokenIssuer final : public pf::Object, public KRXChannelTokenIssuerInterface {
public:
    // Where the answers are kept.
    static constexpr const char* kPreferencesDomain = "com.zelto.vimmera.channel-tokens";
    // The alert's identifier, then ":" and the channel's (two channels may ask at once).
    static constexpr const char* kDialogIdentifier = "ParvelChannelTokenConsent";

    // The answers live in `preferences` (the shared store when null).
    explicit KRXParvelChannelTokenIssuer(pf::Ref<pf::PreferenceStore> preferences = nullptr);

    void requestTokenForAccountMerchant(GXAccount& account, const std::string& merchantIdentifier,
                                        const std::string& merchantName, Completion completion) override;

    // The user's kept answer for the account's person and the channel: none when never asked.
    std::optional<bool> consentForPersonChannel(const std::string& personID, const std::string& channel) const;

private:
    ~KRXParvelChannelTokenIssuer() override = default;
    // On the main thread.
    void askThenIssue(const std::string& personID, const std::string& channel, const std::string& name);
    void keepConsent(const std::string& personID, const std::string& channel, bool allowed);

    struct Waiting {
        pf::Ref<KRXParvelAccount> account;
        std::string channel;
        Completion completion;
    };
    void finish(const std::string& key, bool allowed);

    pf::Ref<pf::PreferenceStore> _preferences;
    // Main thread only: the requests waiting for the user's answer, by person and channel.
    std::map<std::string, std::vector<Waiting>> _waiting;
};
