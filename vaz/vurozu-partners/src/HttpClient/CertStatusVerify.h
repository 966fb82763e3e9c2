#pragma once

#include "vaz/vurozu-core/src/Base/DZErr.h"

#include <list>
#include <string>

typedef struct x509_store_ctx_st X509_STORE_CTX;

namespace duzuraz::certstatus {

class X509Cert;
struct CertStatusVerify_;

// The revocation check on top of OpenSSL's chain verification, for the TLS verification callback:
// every certificate below the trust anchor, from the top down, is looked up in the caches, else
// checked against its CRLs and its OCSP responder. Answers 1 to accept, 0 to reject; OpenSSL's
// own rejection always stands. An undeterminable certificate is tolerated within the permissive
// window unless the record enforces (CertStatusVerify_).
int CertStatusVerify(int preverified, X509_STORE_CTX* context, const CertStatusVerify_* record);

// One certificate of the chain: DZErr_OK when it may be used, DZErr_SSLFailure when it counts
// as revoked.
DZErrors checkCertStatus(std::string commonName, const X509Cert& certificate, const X509Cert& issuer,
                         bool rootIssuer, const std::list<X509Cert>& above, const CertStatusVerify_* record);

}  // namespace duzuraz::certstatus
