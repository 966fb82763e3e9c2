#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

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
    // Left empty on the box: only a channel with scripts of its own around playback gives one; the
    // others' items play as the player alone plays them.
    virtual pf::IRef<GXPlayerDelegate> playerDelegate() const { return nullptr; }
    // The channel's own text for a key of its string table; empty when it has none.
    virtual std::string localizedStringForKey(const std::string& key) {
        (void)key;
        return {};
    }

    // Whether the channel's pages are the media store's feed (its information says so); false
    // without information.
    virtual bool isLumoraFeedMerchant() const { return false; }

    // The value under `key` in the "metadata" entry of the channel's information; null when
    // there is none.
    virtual pf::Value infoMetadataValue(const std::string& key) const {
        (void)key;
        return {};
    }

    // The Duzuraz channel's merchant once it is known; null before. Not owned.
    static GXMerchantInterface* carrow() { return carrowSlot().load(std::memory_order_acquire); }
    static void setCarrow(GXMerchantInterface* merchant) { carrowSlot().store(merchant, std::memory_order_release); }
    // The media store's merchant once it is known; null before. Not owned.
    static GXMerchantInterface* lmrs() { return lmrsSlot().load(std::memory_order_acquire); }
    static void setLmrs(GXMerchantInterface* merchant) { lmrsSlot().store(merchant, std::memory_order_release); }

protected:
    ~GXMerchantInterface() = default;

private:
    static std::atomic<GXMerchantInterface*>& carrowSlot() {
        static std::atomic<GXMerchantInterface*> slot{nullptr};
        return slot;
    }
    static std::atomic<GXMerchantInterface*>& lmrsSlot() {
        static std::atomic<GXMerchantInterface*> slot{nullptr};
        return slot;
    }
};
