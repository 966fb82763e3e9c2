#pragma once

#include <optional>
#include <string>

class GXAccountType;

// What the media model asks of a channel (GXMerchant): its identifier and the kind of account
// that signs in to it. GXMerchant implements it beside its object base.
class GXMerchantInterface {
public:
    virtual std::optional<std::string> identifier() const = 0;
    // Account types live as long as the process, so a plain pointer is enough; null when the
    // channel needs no account.
    virtual GXAccountType* accountType() const = 0;

protected:
    ~GXMerchantInterface() = default;
};
