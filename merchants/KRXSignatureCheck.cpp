/*
 * Checks an RSA signature by hashing the message itself and giving OpenSSL the finished digest.
 */
#include "merchants/KRXSignatureCheck.h"

#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <memory>

namespace KRXSignatureCheck {

bool verifySHA1Signature(EVP_PKEY* key, std::string_view message, const pf::Bytes& signature) {
    if (!key || signature.empty() || EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA) return false;
    pf::Bytes digest = pf::sha1(message);
    std::unique_ptr<EVP_PKEY_CTX, void (*)(EVP_PKEY_CTX*)> context(EVP_PKEY_CTX_new(key, nullptr),
                                                                   EVP_PKEY_CTX_free);
    if (!context || EVP_PKEY_verify_init(context.get()) != 1) return false;
    if (EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) != 1) return false;
    // Naming the digest makes OpenSSL also check the algorithm identifier inside the padding.
    if (EVP_PKEY_CTX_set_signature_md(context.get(), EVP_sha1()) != 1) return false;
    // A mismatch gives 0 and an error may give a negative value, so only 1 counts.
    return EVP_PKEY_verify(context.get(), signature.data(), signature.size(), digest.data(), digest.size()) == 1;
}

}  // namespace KRXSignatureCheck
