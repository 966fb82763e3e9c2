#pragma once

#include <atomic>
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
    // None when the account has no token to give.
    virtual std::optional<ChannelToken> tokenForAccountMerchant(GXAccount& account,
                                                                const std::string& merchantIdentifier) = 0;

    // Not owned.
    static KRXChannelTokenIssuerInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    // Left empty on the box: the cloud account service here issues no token scoped to one channel,
    // and a channel is never given the account's own, so every channel's request is refused.
    static void setShared(KRXChannelTokenIssuerInterface* issuer) { sharedSlot().store(issuer, std::memory_order_release); }

private:
    static std::atomic<KRXChannelTokenIssuerInterface*>& sharedSlot() {
        static std::atomic<KRXChannelTokenIssuerInterface*> slot{nullptr};
        return slot;
    }
};
