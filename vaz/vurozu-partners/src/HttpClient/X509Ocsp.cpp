/*
 * Asks an OCSP responder about one certificate and judges the answer. The constructor opens the
 * connection, downloadAndInitialize sends the request and stores the response with its responder's
 * certificate, and validate, isRevoked and checkResponderRevocationStatus then read that stored
 * state. validate has to succeed before the status from isRevoked can be relied on, as isRevoked
 * checks only dates and status. A failed download releases what it stored, so the later calls
 * return DZErr_SSLCrlOcsp.
 */
#include "vaz/vurozu-partners/src/HttpClient/X509Ocsp.h"

#include "vaz/vurozu-partners/src/HttpClient/CertEntry.h"
#include "vaz/vurozu-partners/src/HttpClient/X509Cert.h"

#include <openssl/bio.h>
#include <openssl/http.h>
#include <openssl/ocsp.h>
#include <openssl/sha.h>
#include <openssl/x509.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>

namespace duzuraz::certstatus {

namespace {

// With a pause after each attempt but the last, the pauses add up to at most 99 * 100 ms = 9.9 s.
constexpr int kConnectAttempts = 100;
constexpr auto kConnectPause = std::chrono::milliseconds(100);
constexpr auto kExchangePause = std::chrono::milliseconds(10);
constexpr auto kExchangeDeadline = std::chrono::seconds(60);
// Both limits are in seconds: 600 is 10 minutes, and 2678400 is 31 days of 86400.
constexpr long kClockSkew = 600;
constexpr long kMaxAge = 2678400;

bool keyHashMatches(const ASN1_OCTET_STRING* keyHash, X509* certificate) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // The SHA-1 digest covers the public key bits, the same input an OCSP responder id by key is
    // made from. Lengths are compared first so that memcmp stays within the hash. keyHash must not
    // be null.
    return certificate && X509_pubkey_digest(certificate, EVP_sha1(), digest, &length) == 1 &&
           static_cast<int>(length) == ASN1_STRING_length(keyHash) &&
           std::memcmp(digest, ASN1_STRING_get0_data(keyHash), length) == 0;
}

// A time as seconds since the epoch; false when it cannot be read.
bool secondsOf(const ASN1_GENERALIZEDTIME* time, int64_t& seconds) {
    struct tm parts {};
    // The null test matters: ASN1_TIME_to_tm would fill in the current time for a null pointer.
    if (!time || ASN1_TIME_to_tm(time, &parts) != 1) return false;
    // timegm reads the parts as UTC; mktime would shift them by the local time zone.
    seconds = static_cast<int64_t>(timegm(&parts));
    return true;
}

// The validity window of a single response, on the kernel's clock rather than the system's.
bool withinValidity(const ASN1_GENERALIZEDTIME* thisUpdate, const ASN1_GENERALIZEDTIME* nextUpdate) {
    // With now at 10000000, thisUpdate may lie between 7321600 and 10000600, and nextUpdate must
    // be at least 9999400.
    const int64_t now = Utils::getLocalTime();
    int64_t from = 0;
    if (!secondsOf(thisUpdate, from)) return false;
    if (from > now + kClockSkew) return false;
    if (from < now - kMaxAge) return false;
    // Without nextUpdate only the 31-day limit on thisUpdate bounds the response's age.
    if (!nextUpdate) return true;
    int64_t until = 0;
    if (!secondsOf(nextUpdate, until)) return false;
    if (until < now - kClockSkew) return false;
    return until >= from;
}

}  // namespace

X509Ocsp::X509Ocsp(const std::string& url) {
    if (url.empty()) return;
    int tls = 0;
    char* host = nullptr;
    char* port = nullptr;
    char* path = nullptr;
    // An address that cannot be parsed or that asks for TLS leaves connection_ null, and
    // downloadAndInitialize then refuses.
    if (OSSL_HTTP_parse_url(url.c_str(), &tls, nullptr, &host, &port, nullptr, &path, nullptr, nullptr) == 1 &&
        !tls) {
        path_ = path;
        hostHeader_ = std::string(host) + ":" + port;
        connection_ = BIO_new_connect(host);
        // In non-blocking mode BIO_do_connect returns at once while the connection is pending, so
        // the loop below can limit the wait.
        if (connection_ && BIO_set_conn_port(connection_, port) == 1 && BIO_set_nbio(connection_, 1) == 1) {
            for (int attempt = 1; attempt <= kConnectAttempts; ++attempt) {
                if (BIO_do_connect(connection_) > 0) break;
                if (!BIO_should_retry(connection_)) {
                    BIO_free_all(connection_);
                    connection_ = nullptr;
                    break;
                }
                // After the last attempt the connection stays; the exchange finds out.
                if (attempt < kConnectAttempts) std::this_thread::sleep_for(kConnectPause);
            }
        } else {
            BIO_free_all(connection_);
            connection_ = nullptr;
        }
    }
    // Freed outside the condition because a parsed TLS address has allocated them too; after a
    // failed parse they are null, which OPENSSL_free accepts.
    OPENSSL_free(host);
    OPENSSL_free(port);
    OPENSSL_free(path);
}

X509Ocsp::~X509Ocsp() {
    release();
    BIO_free_all(connection_);
}

// Drops the results of one exchange but keeps connection_, which only the constructor opens.
// Resetting the pointers lets the destructor or a later download call this again without a double
// free.
void X509Ocsp::release() {
    OCSP_BASICRESP_free(basic_);
    OCSP_RESPONSE_free(response_);
    OCSP_REQUEST_free(request_);
    OCSP_CERTID_free(certId_);
    basic_ = nullptr;
    response_ = nullptr;
    request_ = nullptr;
    certId_ = nullptr;
    responder_.reset();
}

DZErrors X509Ocsp::downloadAndInitialize(const X509Cert& certificate, const X509Cert& issuer) {
    release();
    if (!connection_ || !certificate.get() || !issuer.get()) return DZErr_SSLCrlOcsp;
    request_ = OCSP_REQUEST_new();
    certId_ = OCSP_cert_to_id(nullptr, certificate.get(), issuer.get());
    // The request takes ownership of the id added to it, while isRevoked still needs certId_ to
    // find the answer, hence the duplicate. If adding fails, the duplicate is still ours and is
    // freed below.
    OCSP_CERTID* added = certId_ ? OCSP_CERTID_dup(certId_) : nullptr;
    if (!request_ || !added || !OCSP_request_add0_id(request_, added)) {
        OCSP_CERTID_free(added);
        release();
        return DZErr_SSLCrlOcsp;
    }
    // With no value given, OpenSSL makes a random nonce, which validate later compares with the
    // one in the response.
    if (OCSP_request_add1_nonce(request_, nullptr, -1) != 1) {
        release();
        return DZErr_SSLCrlOcsp;
    }

    OSSL_HTTP_REQ_CTX* exchange = OSSL_HTTP_REQ_CTX_new(connection_, connection_, 0);
    // The 1 selects POST. The last two arguments of set_expected turn off OpenSSL's own timeout
    // and connection reuse, so the loop below keeps the deadline itself.
    bool ready = exchange && OSSL_HTTP_REQ_CTX_set_request_line(exchange, 1, nullptr, nullptr, path_.c_str()) == 1 &&
                 OSSL_HTTP_REQ_CTX_add1_header(exchange, "Host", hostHeader_.c_str()) == 1 &&
                 OSSL_HTTP_REQ_CTX_set_expected(exchange, "application/ocsp-response", 1, 0, 0) == 1 &&
                 OSSL_HTTP_REQ_CTX_set1_req(exchange, "application/ocsp-request", ASN1_ITEM_rptr(OCSP_REQUEST),
                                            reinterpret_cast<const ASN1_VALUE*>(request_)) == 1;
    if (ready) OSSL_HTTP_REQ_CTX_set_max_response_length(exchange, kMaxResponseSize);
    OCSP_RESPONSE* response = nullptr;
    const auto deadline = std::chrono::steady_clock::now() + kExchangeDeadline;
    // A step of -1 with a retry flag means the socket is not ready yet; other results end the
    // loop. On error or after the deadline response stays null, which the check below treats as a
    // failure.
    while (ready) {
        const int step = OSSL_HTTP_REQ_CTX_nbio_d2i(exchange, reinterpret_cast<ASN1_VALUE**>(&response),
                                                    ASN1_ITEM_rptr(OCSP_RESPONSE));
        if (step != -1 || !BIO_should_retry(connection_)) break;
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(kExchangePause);
    }
    // Frees the context only; the connection still belongs to this object.
    OSSL_HTTP_REQ_CTX_free(exchange);

    response_ = response;
    // Success here means that the responder answered, not that the certificate is good; its status
    // is read in isRevoked.
    if (!response_ || OCSP_response_status(response_) != OCSP_RESPONSE_STATUS_SUCCESSFUL) {
        release();
        return DZErr_SSLCrlOcsp;
    }
    basic_ = OCSP_response_get1_basic(response_);
    if (!basic_ || !findResponder(issuer)) {
        release();
        return DZErr_SSLCrlOcsp;
    }
    return DZErr_OK;
}

bool X509Ocsp::findResponder(const X509Cert& issuer) {
    const ASN1_OCTET_STRING* keyHash = nullptr;
    const X509_NAME* name = nullptr;
    // A responder names itself either by key hash or by subject name, so one of the two pointers
    // stays null. This method only finds the certificate that fits; validate checks the signature.
    if (OCSP_resp_get0_id(basic_, &keyHash, &name) != 1) return false;
    const STACK_OF(X509)* carried = OCSP_resp_get0_certs(basic_);
    X509* found = nullptr;
    if (keyHash && ASN1_STRING_length(keyHash) == SHA_DIGEST_LENGTH) {
        // sk_X509_num gives -1 for a null stack, so a response without certificates skips the
        // loop.
        for (int i = 0; !found && i < sk_X509_num(carried); ++i)
            if (keyHashMatches(keyHash, sk_X509_value(carried, i))) found = sk_X509_value(carried, i);
    } else if (name && carried) {
        found = X509_find_by_subject(const_cast<STACK_OF(X509)*>(carried), const_cast<X509_NAME*>(name));
    }
    if (found) {
        // The X509Cert takes its own reference, so the pointer handed out by getResponderX509Cert
        // outlives the response.
        responder_ = std::make_shared<X509Cert>(found);
        return true;
    }
    // The issuing CA may sign the response itself without carrying its certificate.
    const bool issuerSigned = keyHash ? ASN1_STRING_length(keyHash) == SHA_DIGEST_LENGTH &&
                                            keyHashMatches(keyHash, issuer.get())
                                      : name && issuer.getSubjectName() && X509_NAME_cmp(name, issuer.getSubjectName()) == 0;
    if (!issuerSigned) return false;
    responder_ = std::make_shared<X509Cert>(issuer);
    return true;
}

DZErrors X509Ocsp::validate(const X509Cert& issuer, const std::list<X509Cert>& chain) {
    if (!certId_ || !request_ || !response_ || !basic_ || !responder_) return DZErr_SSLCrlOcsp;
    // 0 means that both nonces are present and differ. A response without a nonce gives -1 and
    // goes on to the signature check.
    if (OCSP_check_nonce(request_, basic_) == 0) return DZErr_SSLCrlOcsp;
    if (!issuer.signedOcsp(basic_, chain)) return DZErr_SSLCrlOcsp;
    // The issuer answering for its own certificates needs no delegation.
    if (*responder_ == issuer) return DZErr_OK;
    bool signer = false;
    const DZErrors result = responder_->isOcspSigner(signer);
    if (result != DZErr_OK) return result;
    // A delegated responder must carry the OCSP signing purpose; one without it is refused
    // although its signature verified.
    return signer ? DZErr_OK : DZErr_SSLCrlOcsp;
}

DZErrors X509Ocsp::isRevoked() {
    if (!certId_ || !basic_) return DZErr_SSLCrlOcsp;
    int status = -1, reason = -1;
    ASN1_GENERALIZEDTIME* revokedAt = nullptr;
    ASN1_GENERALIZEDTIME* thisUpdate = nullptr;
    ASN1_GENERALIZEDTIME* nextUpdate = nullptr;
    // The lookup fails when the response does not cover certId_. The times point into basic_ and
    // must not be freed.
    if (OCSP_resp_find_status(basic_, certId_, &status, &reason, &revokedAt, &thisUpdate, &nextUpdate) != 1)
        return DZErr_SSLCrlOcsp;
    // Dates come before status, so an outdated "revoked" gives DZErr_SSLCrlOcsp, not
    // DZErr_SSLFailure. The status "unknown" ends in DZErr_SSLCrlOcsp as well.
    if (!withinValidity(thisUpdate, nextUpdate)) return DZErr_SSLCrlOcsp;
    if (status == V_OCSP_CERTSTATUS_REVOKED) return DZErr_SSLFailure;
    if (status == V_OCSP_CERTSTATUS_GOOD) return DZErr_OK;
    return DZErr_SSLCrlOcsp;
}

DZErrors X509Ocsp::checkResponderRevocationStatus(const X509Cert& issuer, bool& needCheck) {
    // needCheck is written only when the result is DZErr_OK; after an error the caller's value is
    // unchanged.
    if (!certId_ || !request_ || !response_ || !basic_ || !responder_) return DZErr_SSLCrlOcsp;
    if (*responder_ == issuer) {
        needCheck = false;
        return DZErr_OK;
    }
    const X509_NAME* issuerSubject = issuer.getSubjectName();
    const X509_NAME* responderIssuer = responder_->getIssuerName();
    // A delegated responder must have been issued directly by the CA it answers for, judged here
    // by name.
    if (!issuerSubject || !responderIssuer || X509_NAME_cmp(issuerSubject, responderIssuer) != 0)
        return DZErr_SSLCrlOcsp;
    bool noCheck = false;
    const DZErrors result = responder_->hasOcspNoCheck(noCheck);
    if (result != DZErr_OK) return result;
    // The no-check extension exempts the responder's certificate from a revocation check of its
    // own; without it the caller is told to make one.
    needCheck = !noCheck;
    return DZErr_OK;
}

}  // namespace duzuraz::certstatus
