/*
 * Fetches a certificate revocation list, decodes it, and answers whether it can be believed and
 * whether it lists a certificate. downloadAndInitialize gets the body through downloadCrl and
 * passes it to initialize, which fills crl_; the later checks read that list. isRevoked does not
 * verify the list, so validate has to succeed first for its answer to mean anything. Without a
 * decoded list the checks refuse instead of passing.
 */
#include "vaz/vurozu-partners/src/HttpClient/X509Crl.h"

#include "vaz/vurozu-partners/src/HttpClient/CertEntry.h"
#include "vaz/vurozu-partners/src/HttpClient/X509Cert.h"

#include <curl/curl.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <ctime>
#include <new>

namespace duzuraz::certstatus {

namespace {

constexpr long kDownloadTimeoutMs = 60000;
constexpr long kMaxRedirects = 10;

// libcurl passes size * count bytes per call and fails the transfer when another number is
// returned, which downloadCrl reports as DZErr_SSLCrlOcsp. The cap is 16777216 bytes: with
// 16777000 stored, a block of 1000 aborts.
size_t appendBlock(char* data, size_t size, size_t count, void* context) {
    auto* body = static_cast<std::string*>(context);
    const size_t length = size * count;
    // A body beyond the cap, or one that cannot grow, aborts the transfer.
    if (body->size() + length > X509Crl::kMaxCrlSize) {
        body->clear();
        return 0;
    }
    // An exception must not travel through libcurl's C code, so it ends here. The swap gives the
    // memory back, which clear() need not do.
    try {
        body->append(data, length);
    } catch (const std::bad_alloc&) {
        std::string().swap(*body);
        return 0;
    }
    return length;
}

bool beforeNow(const ASN1_TIME* time) {
    // The time is passed explicitly because a null pointer would make OpenSSL use the system
    // clock. A time equal to now already counts as before it.
    time_t now = static_cast<time_t>(Utils::getLocalTime());
    return X509_cmp_time(time, &now) < 0;
}

}  // namespace

DZErrors downloadCrl(const std::string& url, std::string& body) {
    body.clear();
    CURL* curl = curl_easy_init();
    if (!curl) return DZErr_SSLCrlOcsp;
    // Data is collected here and swapped into body only on success, so a caller never sees part of
    // a list.
    std::string received;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps a redirect from leading to another scheme, such as a local file.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, kDownloadTimeoutMs);
    // Keeps libcurl from using signals for its timeouts, which matters in a program with threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Refuses a transfer whose announced size is too large; appendBlock enforces the same cap on
    // the bytes that arrive.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(X509Crl::kMaxCrlSize));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBlock);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received);
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    // The status is not looked at: whatever arrives goes to the decoder, and only a list whose
    // signature verifies against its issuer is ever believed.
    if (code != CURLE_OK) return DZErr_SSLCrlOcsp;
    body.swap(received);
    return DZErr_OK;
}

X509Crl::X509Crl(std::string url) : url_(std::move(url)) {}

X509Crl::~X509Crl() { X509_CRL_free(crl_); }

DZErrors X509Crl::downloadAndInitialize() {
    std::string body;
    if (downloadCrl(url_, body) != DZErr_OK || body.empty()) return DZErr_SSLCrlOcsp;
    return initialize(body);
}

DZErrors X509Crl::initialize(const std::string& body) {
    // The old list goes first, so a failed decode leaves no list behind: isExpired is then true,
    // and validate and isRevoked return DZErr_SSLCrlOcsp.
    X509_CRL_free(crl_);
    crl_ = nullptr;
    if (body.empty() || body.size() > kMaxCrlSize) return DZErr_SSLCrlOcsp;
    const size_t begin = body.find("-----BEGIN X509 CRL-----");
    const bool pem = begin != std::string::npos && body.find("-----END X509 CRL-----", begin) != std::string::npos;
    if (pem) {
        // The BIO reads straight from body without copying it. The size cap above keeps the casts
        // to int and long in range.
        BIO* memory = BIO_new_mem_buf(body.data(), static_cast<int>(body.size()));
        if (memory) crl_ = PEM_read_bio_X509_CRL(memory, nullptr, nullptr, nullptr);
        BIO_free(memory);
    } else {
        // d2i_X509_CRL advances the pointer it is given, hence a separate variable.
        const unsigned char* der = reinterpret_cast<const unsigned char*>(body.data());
        crl_ = d2i_X509_CRL(nullptr, &der, static_cast<long>(body.size()));
    }
    return crl_ ? DZErr_OK : DZErr_SSLCrlOcsp;
}

DZErrors X509Crl::validate(const X509Cert& issuer) const {
    // The comparison of names comes before the costlier signature check, and the date is read only
    // from a list whose signature holds.
    if (!crl_ || !isIssuedBy(issuer) || !issuer.signedCrl(crl_) || isExpired()) return DZErr_SSLCrlOcsp;
    return DZErr_OK;
}

bool X509Crl::isIssuedBy(const X509Cert& issuer) const {
    const X509_NAME* crlIssuer = crl_ ? X509_CRL_get_issuer(crl_) : nullptr;
    const X509_NAME* subject = issuer.getSubjectName();
    return crlIssuer && subject && X509_NAME_cmp(crlIssuer, subject) == 0;
}

bool X509Crl::isExpired() const {
    const ASN1_TIME* nextUpdate = crl_ ? X509_CRL_get0_nextUpdate(crl_) : nullptr;
    // A list without a next update time counts as expired, as nothing bounds its age.
    return !nextUpdate || beforeNow(nextUpdate);
}

DZErrors X509Crl::isRevoked(const X509Cert& certificate) const {
    const X509_NAME* crlIssuer = crl_ ? X509_CRL_get_issuer(crl_) : nullptr;
    const X509_NAME* certIssuer = certificate.getIssuerName();
    if (!crlIssuer || !certIssuer) return DZErr_SSLCrlOcsp;
    // Another issuer's list says nothing about this certificate, so DZErr_OK here means "not
    // listed", not "confirmed good".
    if (X509_NAME_cmp(crlIssuer, certIssuer) != 0) return DZErr_OK;
    const ASN1_INTEGER* serial = certificate.getSerialNumber();
    if (!serial) return DZErr_SSLCrlOcsp;
    STACK_OF(X509_REVOKED)* revoked = X509_CRL_get_REVOKED(crl_);
    // A list with no revoked certificates may leave the whole sequence out.
    if (!revoked) return DZErr_OK;
    for (int i = 0; i < sk_X509_REVOKED_num(revoked); ++i) {
        const X509_REVOKED* entry = sk_X509_REVOKED_value(revoked, i);
        const ASN1_INTEGER* entrySerial = entry ? X509_REVOKED_get0_serialNumber(entry) : nullptr;
        const ASN1_TIME* date = entry ? X509_REVOKED_get0_revocationDate(entry) : nullptr;
        if (!entrySerial || !date) return DZErr_SSLCrlOcsp;
        // DZErr_SSLFailure is the answer "revoked", while DZErr_SSLCrlOcsp means that the list
        // gave no answer. A matching entry dated tomorrow does not count yet, and the search goes
        // on.
        if (ASN1_INTEGER_cmp(entrySerial, serial) == 0 && beforeNow(date)) return DZErr_SSLFailure;
    }
    return DZErr_OK;
}

}  // namespace duzuraz::certstatus
