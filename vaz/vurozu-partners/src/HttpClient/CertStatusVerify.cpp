/*
 * Walks a chain that OpenSSL has accepted and lets the revocation checks veto it. Once record,
 * context, chain and trust anchor are found present, each certificate below the top one is looked
 * up in the valid cache, then in the error cache, and otherwise put through the CRL and then the
 * OCSP check. The caches in the record carry results from one call to the next. One
 * DZErr_SSLFailure rejects the whole chain; a tolerated certificate lets the walk go on.
 */
#include "vaz/vurozu-partners/src/HttpClient/CertStatusVerify.h"

#include "vaz/vurozu-partners/src/HttpClient/CertCache.h"
#include "vaz/vurozu-partners/src/HttpClient/CertStatusLog.h"
#include "vaz/vurozu-partners/src/HttpClient/CertStatusUtils.h"
#include "vaz/vurozu-partners/src/HttpClient/X509Cert.h"

#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <memory>
#include <vector>

namespace duzuraz::certstatus {

namespace {

// How long an undeterminable certificate is taken from the error cache before it is examined again.
constexpr int64_t kErrorRecheckSeconds = 300;

// Tests only the callback, so the record must not be null. The arguments go on to a C variadic
// function and have to be plain values such as char pointers and integers, not std::string.
template <typename... Args> void say(const CertStatusVerify_* record, const char* format, Args... args) {
    if (record->logCallback) record->logCallback({}, CertStatusLoggingMessage, format, args...);
}

void sayAbout(const CertStatusVerify_* record, const X509Cert& certificate, const char* format) {
    const std::string serial = certificate.getSerialNumberHex();
    const std::string subject = certificate.getSubjectCommonName();
    say(record, format, kCertStatusPrefix, serial.c_str(), subject.c_str());
}

// Owns the object for the scope, so that each return after the lookup releases it.
struct StoreObject {
    X509_OBJECT* object = X509_OBJECT_new();
    ~StoreObject() { X509_OBJECT_free(object); }
};

}  // namespace

// Reduces the results of both checks to use or refuse: DZErr_SSLCrlOcsp becomes DZErr_OK here, as
// processError has already weighed enforcement and age. The record must not be null.
DZErrors checkCertStatus(std::string commonName, const X509Cert& certificate, const X509Cert& issuer,
                         bool rootIssuer, const std::list<X509Cert>& above, const CertStatusVerify_* record) {
    CertStatusTags tags = CertStatusLog::initCertLogTags(commonName, certificate);
    const std::shared_ptr<CertCache> validCache = record->validCertCache;
    const std::shared_ptr<CertCache> errorCache = record->certErrorCache;
    CertEntry entry = certificate.createCertEntry();
    const std::string id = entry.getId();
    sayAbout(record, certificate, "%s - [%s - %s] : check status.\n");

    if (validCache && validCache->contains(id)) {
        CertStatusLog::log(record, certificate, tags, CertStatusLog::FoundInVcc);
        validCache->insert(entry);
        return DZErr_OK;
    }
    // Enforced, the error cache never vouches for a certificate.
    if (!record->enforce && errorCache && errorCache->contains(id)) {
        const int64_t now = Utils::getLocalTime();
        const int64_t staleAge = errorCache->getStaleAge();
        const CertEntry stored = errorCache->get(id);
        // Stored wall dates: a touch or creation later than now means the clock was set back,
        // and such an entry vouches for nothing until the certificate is checked again.
        const int64_t touched = stored.getLastTouch();
        const int64_t created = stored.getTimeOfCreation();
        const int64_t recheckAt = touched + kErrorRecheckSeconds;
        // The entry counts for 300 seconds after its last touch, and only if that span ends before
        // the entry goes stale. With created 0 and a stale age of 1000, a touch at 600 gives
        // recheckAt 900, so it counts up to 899; a touch at 800 gives 1100 and leads to a new
        // check at once.
        if (touched <= now && created <= now && now < recheckAt && recheckAt < created + staleAge) {
            CertStatusLog::log(record, certificate, tags, CertStatusLog::FoundInCec);
            return DZErr_OK;
        }
    }

    sayAbout(record, certificate, "%s - [%s - %s] : check CRL.\n");
    DZErrors result = CertStatusUtils::checkCRL(tags, certificate, issuer, rootIssuer, record);
    if (result == DZErr_SSLFailure) return DZErr_SSLFailure;
    // A tolerated CRL failure ends the check here: OCSP is not asked and the certificate does not
    // enter the valid cache.
    if (result == DZErr_SSLCrlOcsp) return DZErr_OK;

    sayAbout(record, certificate, "%s - [%s - %s] : check OCSP.\n");
    result = CertStatusUtils::checkOCSP(tags, certificate, issuer, rootIssuer, above, record);
    if (result == DZErr_SSLFailure) return DZErr_SSLFailure;
    if (result == DZErr_SSLCrlOcsp) return DZErr_OK;

    // Reached only when both checks passed. Dropping the entry also drops its creation time, so an
    // old failure does not shorten the window of a later one.
    if (errorCache && errorCache->contains(id)) {
        sayAbout(record, certificate, "%s - [%s - %s] : removed from CEC.\n");
        errorCache->remove(id);
    }
    CertStatusLog::log(record, certificate, tags, CertStatusLog::SavedToVcc);
    if (validCache) validCache->insert(entry);
    return DZErr_OK;
}

int CertStatusVerify(int preverified, X509_STORE_CTX* context, const CertStatusVerify_* record) {
    if (!record) return 0;
    if (!context) {
        say(record, "%s : NULL params, x509 store ctx ( %p ).\n", kCertStatusPrefix, static_cast<void*>(nullptr));
        return 0;
    }
    if (preverified == 0) {
        if (record->logCallback) record->logCallback(CertStatusLog::logSSLError(context), CertStatusLoggingSSLError, "");
        return 0;
    }
    STACK_OF(X509)* stack = X509_STORE_CTX_get0_chain(context);
    if (!stack) {
        say(record, "%s : X509 chain in the X509 store is null.\n", kCertStatusPrefix);
        return 0;
    }
    const int length = sk_X509_num(stack);
    // A chain of one holds no issuer to check against, so it ends here with OpenSSL's own
    // acceptance.
    if (length < 2) {
        X509_STORE_CTX_set_error(context, X509_V_OK);
        say(record, "Self signed X509 cert, skip CRL/OCSP check.\n", kCertStatusPrefix);
        return 1;
    }

    std::vector<X509Cert> chain;
    chain.reserve(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i) {
        X509Cert certificate(sk_X509_value(stack, i));
        const std::string serial = certificate.getSerialNumberHex();
        const std::string subject = certificate.getSubjectCommonName();
        const std::string issuer = certificate.getIssuerCommonName();
        say(record, "%s - [%s - %s] : number %i in the x509 chain issued by %s.\n", kCertStatusPrefix, serial.c_str(),
            subject.c_str(), i, issuer.c_str());
        chain.push_back(std::move(certificate));
    }

    const X509Cert& top = chain.back();
    X509_NAME* topName = top.getSubjectName();
    if (!topName) {
        sayAbout(record, top, "%s - [%s - %s] : x509 chain root has no subject name.\n");
        return 0;
    }
    StoreObject anchor;
    // Looked up by subject name; 1 means found, and any other result, like a failed allocation,
    // rejects the chain.
    if (!anchor.object || X509_STORE_CTX_get_by_subject(context, X509_LU_X509, topName, anchor.object) != 1) {
        say(record, "%s : x509 store does not contain a root of trust.\n", kCertStatusPrefix);
        return 0;
    }

    say(record, "%s : start check of the X509 cert chain of size %d.\n", kCertStatusPrefix, length);
    // Flushed before the lookups, so that an expired entry does not answer for a certificate in
    // this walk.
    if (record->validCertCache) record->validCertCache->flushExpiredEntries();

    const std::string commonName = chain.front().getCommonName();
    // k - 1 is the issuer and k - 2 the certificate under check. With length 3, k = 3 checks
    // chain[1] against the root chain[2] with nothing above; k = 2 checks chain[0] against
    // chain[1] with chain[2] above. The top certificate itself is not checked.
    for (int k = length; k >= 2; --k) {
        std::list<X509Cert> above(chain.begin() + k, chain.end());
        const X509Cert& certificate = chain[static_cast<size_t>(k - 2)];
        if (checkCertStatus(commonName, certificate, chain[static_cast<size_t>(k - 1)], k == length, above, record) ==
            DZErr_SSLFailure) {
            sayAbout(record, certificate, "%s - [%s - %s] : cert is considered revoked.\n");
            return 0;
        }
    }

    X509_STORE_CTX_set_error(context, X509_V_OK);
    say(record, "%s : end check of the X509 cert chain.\n", kCertStatusPrefix);
    return 1;
}

}  // namespace duzuraz::certstatus
