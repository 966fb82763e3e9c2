#pragma once

#include "platform/base/Digest.h"

#include <string_view>

typedef struct evp_pkey_st EVP_PKEY;

namespace KRXSignatureCheck {

// Whether `signature` is an RSASSA-PKCS1-v1_5 signature of the SHA-1 digest of `message` under
// `key` (an RSA public key).
bool verifySHA1Signature(EVP_PKEY* key, std::string_view message, const pf::Bytes& signature);

}  // namespace KRXSignatureCheck
