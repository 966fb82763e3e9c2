/*
 * Verifies a signed store bag and hands back its property list only if each step succeeds. The
 * path runs from urlBagFromStoreBag() to verifiedBag(), which checks the entry types, decodes the
 * certificates, has evaluateChain() judge the chain, checks the signature with the first
 * certificate's key, and only then parses the bytes. A failure at any step yields null. The shared
 * instance and the weakly held listener enabler are separate state, each behind its own lock.
 */
#include "merchants/GXSentinel.h"

#include "merchants/KRXSignatureCheck.h"
#include "merchants/KRXTrustMaterial.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/KRXLog.h"

#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <vector>

namespace {

// Outcomes of a chain evaluation, as the log line reports them.
constexpr unsigned kTrustResultProceed = 1;
// Each failure in evaluateChain() gives this one result; the status code tells them apart.
constexpr unsigned kTrustResultRecoverableTrustFailure = 5;

// Lets unique_ptr release certificates through OpenSSL, so early returns leak nothing.
struct X509Deleter {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
using Certificate = std::unique_ptr<X509, X509Deleter>;

Certificate certificateFromDER(const pf::Bytes& der) {
    const unsigned char* cursor = der.data();
    // d2i_X509 advances cursor past what it consumed, which is what makes the length comparison
    // below possible.
    Certificate certificate(d2i_X509(nullptr, &cursor, long(der.size())));
    // Trailing bytes mean the entry is not one certificate.
    if (certificate && cursor != der.data() + der.size()) return nullptr;
    return certificate;
}

// Evaluates the chain against the program's issuing authorities only. Answers the trust result;
// `status` is the verifier's error code.
unsigned evaluateChain(const std::vector<Certificate>& chain, long* status) {
    // The context is declared after the store, so it is released before the store it refers to.
    std::unique_ptr<X509_STORE, void (*)(X509_STORE*)> store(X509_STORE_new(), X509_STORE_free);
    std::unique_ptr<X509_STORE_CTX, void (*)(X509_STORE_CTX*)> context(X509_STORE_CTX_new(), X509_STORE_CTX_free);
    // sk_X509_free releases the stack but not its certificates, which remain owned by chain.
    std::unique_ptr<STACK_OF(X509), void (*)(STACK_OF(X509)*)> intermediates(sk_X509_new_null(),
                                                                            [](STACK_OF(X509)* s) { sk_X509_free(s); });
    *status = X509_V_ERR_UNSPECIFIED;
    // The status already holds the unspecified error, so this return and the one after a failed
    // initialisation still report a code.
    if (!store || !context || !intermediates) return kTrustResultRecoverableTrustFailure;
    for (const auto& der : KRXTrustMaterial::storeIssuingCertificates()) {
        Certificate authority = certificateFromDER(der);
        // The store takes its own reference, so authority may be released at the end of each
        // round. An entry that does not decode is passed over.
        if (authority) X509_STORE_add_cert(store.get(), authority.get());
    }
    // Starts at 1 because chain[0] is the certificate being verified. The others are only offered
    // for path building; being sent along does not make them authorities.
    for (size_t i = 1; i < chain.size(); ++i) sk_X509_push(intermediates.get(), chain[i].get());
    // Needs a non-empty chain; verifiedBag() ensures that by rejecting an empty "certs" array.
    if (X509_STORE_CTX_init(context.get(), store.get(), chain[0].get(), intermediates.get()) != 1) {
        return kTrustResultRecoverableTrustFailure;
    }
    if (X509_verify_cert(context.get()) != 1) {
        *status = X509_STORE_CTX_get_error(context.get());
        return kTrustResultRecoverableTrustFailure;
    }
    // A signing certificate whose key usage leaves out signatures may not vouch for a bag.
    X509* signer = chain[0].get();
    // The restriction applies only if the certificate carries a key usage extension; one without
    // it passes.
    if ((X509_get_extension_flags(signer) & EXFLAG_KUSAGE) && !(X509_get_key_usage(signer) & KU_DIGITAL_SIGNATURE)) {
        *status = X509_V_ERR_KEYUSAGE_NO_DIGITAL_SIGNATURE;
        return kTrustResultRecoverableTrustFailure;
    }
    *status = 0;
    return kTrustResultProceed;
}

std::mutex& sentinelLock() {
    static std::mutex lock;
    return lock;
}
// Callers must hold sentinelLock() while they use the returned reference.
pf::Ref<GXSentinel>& sentinelSlot() {
    static pf::Ref<GXSentinel>& slot = pf::neverDestroyed<GXSentinel>();
    return slot;
}

}  // namespace

pf::Ref<GXSentinel> GXSentinel::sharedInstance() {
    std::lock_guard guard(sentinelLock());
    // Test and creation happen under one lock, so two simultaneous first callers get the same
    // instance.
    if (!sentinelSlot()) sentinelSlot() = pf::make<GXSentinel>();
    return sentinelSlot();
}

void GXSentinel::setSingleton(pf::Ref<GXSentinel> sentinel) {
    std::lock_guard guard(sentinelLock());
    sentinelSlot() = std::move(sentinel);
}

pf::Ref<pf::Object> GXSentinel::daapListenerEnabler() const {
    std::lock_guard guard(_lock);
    // The strong reference is taken under the lock and keeps the enabler alive for the caller.
    return _daapListenerEnabler.strongRef();
}

void GXSentinel::setDAAPListenerEnabler(pf::Object* enabler) {
    std::lock_guard guard(_lock);
    _daapListenerEnabler = enabler;
}

pf::Value GXSentinel::urlBagFromStoreBag(const pf::Value& signedBag) {
    bool certificateFailed = false;
    pf::Value bag = verifiedBag(signedBag, &certificateFailed);
    // An undecodable certificate sets certificateFailed and so skips this message; other failures
    // are reported here, some after a more specific line from verifiedBag().
    if (bag.isNull() && !certificateFailed) {
        _KRXLog(3, kKRXSystemLog,
                "Authenticity of the URL Bag could not be verified, music store functionality will be disabled "
                "temporarily");
    }
    return bag;
}

pf::Value GXSentinel::verifiedBag(const pf::Value& signedBag, bool* certificateFailed) {
    const pf::Value& bagData = signedBag["bag"];
    const pf::Value& certificates = signedBag["certs"];
    const pf::Value& signature = signedBag["signature"];
    if (!bagData.isData() || bagData.dataValue().empty() || !signature.isData() || signature.dataValue().empty() ||
        !certificates.isArray() || certificates.count() == 0) {
        return pf::Value();
    }
    std::vector<Certificate> chain;
    for (const auto& entry : certificates.arrayValue()) {
        // One bad entry rejects the whole bag, even if the remaining certificates would form a
        // valid chain.
        Certificate certificate = entry.isData() ? certificateFromDER(entry.dataValue()) : nullptr;
        if (!certificate) {
            *certificateFailed = true;
            return pf::Value();
        }
        chain.push_back(std::move(certificate));
    }
    long status = 0;
    unsigned result = evaluateChain(chain, &status);
    if (result != kTrustResultProceed) {
        _KRXLog(3, kKRXSystemLog, "Trust evaluation failed (trustStatus: %ld; trustResult: %u)", status, result);
        return pf::Value();
    }
    // The key is borrowed from chain[0], so chain must stay alive until the signature has been
    // checked.
    EVP_PKEY* key = X509_get0_pubkey(chain[0].get());
    if (!key) return pf::Value();
    const pf::Bytes& data = bagData.dataValue();
    // A view of the exact bytes received, without copying. The signature covers these bytes, so
    // they are checked before parsing and the same bytes are parsed afterwards.
    std::string_view message(reinterpret_cast<const char*>(data.data()), data.size());
    if (!KRXSignatureCheck::verifySHA1Signature(key, message, signature.dataValue())) {
        _KRXLog(3, kKRXSystemLog, "Invalid bag signature .");
        return pf::Value();
    }
    return pf::propertyListWithData(data);
}
