#pragma once

#include "platform/services/KRXDMAPResponse.h"

// The DMAP answer to "content-codes": 'mccr' with 'mstt' 200 and one 'mdcl' per code the server
// writes ('mcnm' the code, 'mcna' its dotted name, 'mcty' its value type), so that a client that
// reads it first decodes every answer after it.
class KRXContentCodesResponse final : public KRXDMAPResponse {
public:
    KRXContentCodesResponse() = default;

    pf::Bytes responseBody() const override;

private:
    ~KRXContentCodesResponse() override = default;
};
