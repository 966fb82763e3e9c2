/*
 * Answers whether a certificate is revoked, through the CRLs it names and, separately, through its
 * OCSP responder. Both checks stop at the first step that fails, log that step and hand the error
 * to processError, which decides whether it is tolerated for now or counts as a refusal. A
 * certificate that names no CRL or OCSP point passes that check. The OCSP check reuses the CRL
 * check for the responder's own certificate, under separate tags.
 */
#include "vaz/vurozu-partners/src/HttpClient/CertStatusUtils.h"

#include "vaz/vurozu-partners/src/HttpClient/CertCache.h"
#include "vaz/vurozu-partners/src/HttpClient/X509Cert.h"
#include "vaz/vurozu-partners/src/HttpClient/X509Crl.h"
#include "vaz/vurozu-partners/src/HttpClient/X509Ocsp.h"

#include <atomic>

namespace duzuraz::certstatus {

namespace {

std::atomic<CertStatusUtils::CrlSearch> sCrlSearch{nullptr};

// The hook is loaded once, so a change on another thread cannot come between the null test and the
// call.
DZErrors searchCrl(const X509Crl& crl, const X509Cert& certificate) {
    const CertStatusUtils::CrlSearch search = sCrlSearch.load();
    return search ? search(crl, certificate) : crl.isRevoked(certificate);
}

}  // namespace

void CertStatusUtils::setCrlSearchForTesting(CrlSearch search) { sCrlSearch.store(search); }

// The tags come by value, so what is added here reaches the log but not the caller's map.
DZErrors processError(CertStatusTags tags, const X509Cert& certificate, DZErrors error,
                      const CertStatusVerify_* record) {
    if (error == DZErr_OK || error == DZErr_SSLFailure) return error;
    std::shared_ptr<CertCache> errorCache = record ? record->certErrorCache : nullptr;
    CertEntry entry = certificate.createCertEntry();
    if (errorCache) errorCache->insert(entry);
    CertStatusLog::log(record, certificate, tags, CertStatusLog::SavedToCec);
    // With neither enforce nor an error cache there is no age to test, and the answer is
    // DZErr_SSLCrlOcsp.
    if (!record || record->enforce || (errorCache && errorCache->isStale(entry.getId()))) {
        CertStatusLog::log(record, certificate, tags, CertStatusLog::PermissiveWindowPassed);
        return DZErr_SSLFailure;
    }
    return DZErr_SSLCrlOcsp;
}

DZErrors CertStatusUtils::checkCRL(CertStatusTags& tags, const X509Cert& certificate, const X509Cert& issuer,
                                   bool rootIssuer, const CertStatusVerify_* record) {
    std::list<std::string> points;
    DZErrors result = certificate.getCrlDistributionPoint(points);
    if (result != DZErr_OK) {
        CertStatusLog::log(record, certificate, tags, CertStatusLog::CrlPointParsing);
        return processError(tags, certificate, result, record);
    }
    if (points.empty()) return DZErr_OK;
    CertStatusLog::logInfoUrls(record, certificate, tags, points, UrlTypeCrl);

    bool signer = false;
    result = issuer.isCrlSigner(signer);
    if (result != DZErr_OK) {
        CertStatusLog::log(record, certificate, tags, CertStatusLog::CrlIssuerUnknownSigner);
        // The failure concerns the issuer, so the issuer's entry goes into the error cache rather
        // than the certificate's.
        return processError(tags, issuer, result, record);
    }
    // A root issuer may lack the signer property, though the query itself has to succeed for it
    // too.
    if (!signer && !rootIssuer) {
        CertStatusLog::log(record, certificate, tags, CertStatusLog::CrlIssuerNotSigner);
        return processError(tags, issuer, DZErr_SSLCrlOcsp, record);
    }

    // Every listed CRL has to pass; the first that fails to load, to validate or to clear the
    // certificate ends the check.
    for (const std::string& url : points) {
        X509Crl crl(url);
        result = crl.downloadAndInitialize();
        if (result != DZErr_OK) {
            CertStatusLog::log(record, certificate, tags, CertStatusLog::CrlDownload);
            return processError(tags, certificate, result, record);
        }
        // Validated against the issuer before it is searched, so no answer is taken from a list
        // that failed validation.
        result = crl.validate(issuer);
        if (result != DZErr_OK) {
            CertStatusLog::log(record, certificate, tags, CertStatusLog::CrlValidation);
            return processError(tags, certificate, result, record);
        }
        result = searchCrl(crl, certificate);
        if (result != DZErr_OK) {
            // A list that cannot be searched is a validation failure, not a revocation.
            CertStatusLog::log(record, certificate, tags,
                               result == DZErr_SSLFailure ? CertStatusLog::CrlRevoked : CertStatusLog::CrlValidation);
            // DZErr_SSLFailure goes through processError unchanged, so a revoked certificate is
            // not recorded in the error cache.
            return processError(tags, certificate, result, record);
        }
    }
    return DZErr_OK;
}

DZErrors CertStatusUtils::checkOCSP(CertStatusTags& tags, const X509Cert& certificate, const X509Cert& issuer,
                                    bool rootIssuer, const std::list<X509Cert>& chain,
                                    const CertStatusVerify_* record) {
    std::string url;
    DZErrors result = certificate.getOcspPoint(url);
    if (result != DZErr_OK) {
        CertStatusLog::log(record, certificate, tags, CertStatusLog::OcspPointParsing);
        return processError(tags, certificate, result, record);
    }
    if (url.empty()) return DZErr_OK;
    CertStatusLog::logInfoUrls(record, certificate, tags, {url}, UrlTypeOcsp);

    X509Ocsp ocsp(url);
    result = ocsp.downloadAndInitialize(certificate, issuer);
    if (result != DZErr_OK) {
        CertStatusLog::log(record, certificate, tags, CertStatusLog::OcspDownload);
        return processError(tags, certificate, result, record);
    }
    result = ocsp.validate(issuer, chain);
    if (result != DZErr_OK) {
        CertStatusLog::log(record, certificate, tags, CertStatusLog::OcspValidation);
        return processError(tags, certificate, result, record);
    }
    bool needCheck = true;
    result = ocsp.checkResponderRevocationStatus(issuer, needCheck);
    if (result != DZErr_OK) {
        CertStatusLog::log(record, certificate, tags, CertStatusLog::OcspResponderCheck);
        return processError(tags, certificate, result, record);
    }

    if (needCheck) {
        const std::shared_ptr<X509Cert> responder = ocsp.getResponderX509Cert();
        // A fresh map keeps the responder's reasons out of the certificate's records.
        CertStatusTags responderTags = CertStatusLog::initResponderLogTags(tags, *responder);
        CertEntry entry = responder->createCertEntry();
        std::shared_ptr<CertCache> validCache = record ? record->validCertCache : nullptr;
        std::shared_ptr<CertCache> errorCache = record ? record->certErrorCache : nullptr;
        if (validCache && validCache->contains(entry.getId())) {
            CertStatusLog::log(record, *responder, responderTags, CertStatusLog::FoundInVcc);
        } else {
            std::string responderUrl;
            // A responder that names an OCSP point of its own is refused instead of followed, so
            // checkOCSP does not call itself and cannot recurse without end.
            if (responder->getOcspPoint(responderUrl) == DZErr_OK && !responderUrl.empty()) {
                CertStatusLog::log(record, certificate, tags, CertStatusLog::OcspResponderRecursiveCheck);
                return processError(tags, certificate, DZErr_SSLCrlOcsp, record);
            }
            // Both a revoked and an undeterminable responder leave the certificate undeterminable:
            // DZErr_SSLFailure from this call becomes DZErr_SSLCrlOcsp, and processError then
            // decides on the certificate.
            if (checkCRL(responderTags, *responder, issuer, rootIssuer, record) != DZErr_OK) {
                CertStatusLog::log(record, certificate, tags, CertStatusLog::OcspResponderCrlRevoked);
                return processError(tags, certificate, DZErr_SSLCrlOcsp, record);
            }
            // The responder has passed, so it moves from the error cache to the valid one, where
            // the lookup above can find it next time.
            if (errorCache) errorCache->remove(entry.getId());
            if (validCache) validCache->insert(entry);
            CertStatusLog::log(record, certificate, responderTags, CertStatusLog::SavedToVcc);
        }
    }

    // Asked last, since the response counts only after it validated and its responder passed.
    result = ocsp.isRevoked();
    if (result == DZErr_SSLFailure) {
        CertStatusLog::log(record, certificate, tags, CertStatusLog::OcspRevoked);
        return processError(tags, certificate, DZErr_SSLFailure, record);
    }
    // Anything other than a clear yes or no is turned into DZErr_SSLCrlOcsp, whatever error came
    // back.
    if (result != DZErr_OK) {
        CertStatusLog::log(record, certificate, tags, CertStatusLog::OcspResponseFail);
        return processError(tags, certificate, DZErr_SSLCrlOcsp, record);
    }
    return DZErr_OK;
}

}  // namespace duzuraz::certstatus
