#pragma once

#include "platform/base/Object.h"

#include <atomic>
#include <optional>
#include <string>

class GXAccountType;
class GXPlayerDelegate;

// What the media model asks of a channel (GXMerchant): its identifier and the kind of account
// that signs in to it. GXMerchant implements it beside its object base.
class GXMerchantInterface {
public:
    virtual std::optional<std::string> identifier() const = 0;
    // Account types live as long as the process, so a plain pointer is enough; null when the
    // channel needs no account.
    virtual GXAccountType* accountType() const = 0;
    // The delegate a player of this channel's items gets when it has none; null for none.
    virtual pf::IRef<GXPlayerDelegate> playerDelegate() const { return nullptr; }
    // The channel's own text for a key of its string table; empty when it has none.
    virtual std::string localizedStringForKey(const std::string& key) {
        (void)key;
        return {};
    }

    // The Duzuraz channel's merchant once it is known; null before. Not owned.
    static GXMerchantInterface* carrow() { return carrowSlot().load(std::memory_order_acquire); }
    static void setCarrow(GXMerchantInterface* merchant) { carrowSlot().store(merchant, std::memory_order_release); }

protected:
    ~GXMerchantInterface() = default;

private:
    static std::atomic<GXMerchantInterface*>& carrowSlot() {
        static std::atomic<GXMerchantInterface*> slot{nullptr};
        return slot;
    }
};
