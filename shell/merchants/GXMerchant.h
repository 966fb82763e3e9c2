#pragma once

#include "platform/base/Object.h"

// A content provider: the media store or a channel. Page building needs only the merchant a
// loaded response belongs to; the shell gives merchants the rest of their behaviour.
class GXMerchant : public pf::Object {
public:
    GXMerchant() = default;

    // The merchant assigned to an object (a URL document so far); null when none.
    static pf::Ref<GXMerchant> merchantForObject(const pf::Object& object);

protected:
    ~GXMerchant() override = default;
};
