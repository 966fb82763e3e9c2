#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>

class GXAccount;

// Mints the token a channel's script gets for the user's cloud account: a token for that channel
// alone, never the account's own. Without an issuer no channel gets a token.
class KRXChannelTokenIssuerInterface {
public:
    virtual ~KRXChannelTokenIssuerInterface() = default;

    struct ChannelToken {
        std::string token;
        std::optional<std::string> personId;
    };
    // None when the account has no token to give the channel.
    using Completion = std::function<void(std::optional<ChannelToken> token)>;

    // Answers once, on any thread; the issuer may ask the user first, so the answer may take a
    // while. `merchantName` is what the user knows the channel by.
    virtual void requestTokenForAccountMerchant(GXAccount& account, const std::string& merchantIdentifier,
                                                const std::string& merchantName, Completion completion) = 0;

    // Not owned.
    static KRXChannelTokenIssuerInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    // Start-up installs the cloud account's issuer (KRXParvelChannelTokenIssuer).
    static void setShared(KRXChannelTokenIssuerInterface* issuer) { sharedSlot().store(issuer, std::memory_order_release); }

private:
    static std::atomic<KRXChannelTokenIssuerInterface*>& sharedSlot() {
        static std::atomic<KRXChannelTokenIssuerInterface*> slot{nullptr};
        return slot;
    }
};
