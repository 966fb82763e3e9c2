#pragma once

#include "vaz/vurozu-core/src/Base/DZErr.h"
#include "vaz/vurozu-partners/src/HttpClient/CertStatusLog.h"

#include <list>

namespace duzuraz::certstatus {

class X509Cert;
class X509Crl;

// Records a failed check in the certificate-error cache: DZErr_OK and DZErr_SSLFailure pass
// unchanged; any other error is recorded, and answers DZErr_SSLFailure when enforced, when the
// entry has outlived the permissive window or when there is no record, else DZErr_SSLCrlOcsp.
DZErrors processError(CertStatusTags tags, const X509Cert& certificate, DZErrors error,
                      const CertStatusVerify_* record);

// The per-certificate questions of the revocation check: has a CRL of the issuer revoked the
// certificate, and does its OCSP responder call it revoked. Each answers DZErr_OK, DZErr_SSLFailure
// (revoked or malformed) or DZErr_SSLCrlOcsp (undeterminable, now recorded in the error cache).
class CertStatusUtils {
public:
    static DZErrors checkCRL(CertStatusTags& tags, const X509Cert& certificate, const X509Cert& issuer,
                             bool rootIssuer, const CertStatusVerify_* record);
    static DZErrors checkOCSP(CertStatusTags& tags, const X509Cert& certificate, const X509Cert& issuer,
                              bool rootIssuer, const std::list<X509Cert>& chain, const CertStatusVerify_* record);

    // For tests: answers the CRL search in place of X509Crl::isRevoked; null restores it.
    using CrlSearch = DZErrors (*)(const X509Crl& crl, const X509Cert& certificate);
    static void setCrlSearchForTesting(CrlSearch search);
};

}  // namespace duzuraz::certstatus
