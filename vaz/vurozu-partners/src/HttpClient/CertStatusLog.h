#pragma once

#include <list>
#include <map>
#include <memory>
#include <string>

typedef struct x509_store_ctx_st X509_STORE_CTX;

namespace duzuraz::certstatus {

class CertCache;
class X509Cert;

using CertStatusTags = std::map<std::string, std::string>;

// The kind argument of the log callback.
enum CertStatusLogging : int {
    CertStatusLoggingSSLError = 0,
    CertStatusLoggingMessage = 1,
    CertStatusLoggingSuccess = 2,
    CertStatusLoggingFailure = 3,
};

// Tags, kind, printf-style format and its arguments; the answer is not read.
using CertStatusLogCallback = int (*)(CertStatusTags tags, CertStatusLogging kind, const char* format, ...);

// What one TLS verification hands to the revocation checks. A revoked certificate is always
// refused. A certificate whose status cannot be determined is recorded in the certificate-error
// cache and, without `enforce`, tolerated until that cache's stale age (14 days) has passed since
// its first failure; with `enforce` (the service has asked for it) it is refused at once and that
// cache never vouches for it. No setting turns the checks themselves off.
struct CertStatusVerify_ {
    std::shared_ptr<CertCache> validCertCache;
    std::shared_ptr<CertCache> certErrorCache;
    CertStatusLogCallback logCallback = nullptr;
    bool enforce = false;
};

namespace CommonTags {
inline constexpr const char* nwerr = "nwerr";
inline constexpr const char* commonname = "commonname";
inline constexpr const char* certsernum = "certsernum";
inline constexpr const char* certsubjectname = "certsubjectname";
inline constexpr const char* certissuername = "certissuername";
inline constexpr const char* crlpoint = "crlpoint";
inline constexpr const char* ocsppoint = "ocsppoint";
inline constexpr const char* cache = "cache";
inline constexpr const char* errreason = "errreason";
}  // namespace CommonTags

namespace NWErrTags {
inline constexpr const char* untrustedcert = "untrustedcert";
inline constexpr const char* revokedcert = "revokedcert";
}  // namespace NWErrTags

namespace CertStatusReason {
inline constexpr const char* foundinvcc = "foundinvcc";
inline constexpr const char* savedtovcc = "savedtovcc";
inline constexpr const char* foundincec = "foundincec";
inline constexpr const char* savedtocec = "savedtocec";
inline constexpr const char* none = "none";
inline constexpr const char* crlpointparsing = "crlpointparsing";
inline constexpr const char* crlissuernosign = "crlissuernosign";
inline constexpr const char* crldownload = "crldownload";
inline constexpr const char* crlvalidation = "crlvalidation";
inline constexpr const char* crlrevoked = "crlrevoked";
inline constexpr const char* ocsppointparsing = "ocsppointparsing";
inline constexpr const char* ocspdownload = "ocspdownload";
inline constexpr const char* ocspvalidate = "ocspvalidate";
inline constexpr const char* ocsprespondercheck = "ocsprespondercheck";
inline constexpr const char* ocspresponderrecursivecheck = "ocspresponderrecursivecheck";
inline constexpr const char* ocsprespondercrlrevoked = "ocsprespondercrlrevoked";
inline constexpr const char* ocsprevoked = "ocsprevoked";
inline constexpr const char* ocspresponsefail = "ocspresponsefail";
inline constexpr const char* certpewrevoked = "certpewrevoked";
}  // namespace CertStatusReason

enum UrlType : int { UrlTypeCrl = 0, UrlTypeOcsp = 1 };

// The prefix every certificate-status message starts with.
inline constexpr const char* kCertStatusPrefix = "[CERT STATUS]";

// The vocabulary of the certificate-status log: each check event's tags, record and message.
class CertStatusLog {
public:
    // Check events; the values are those the records and messages are keyed by.
    enum LogType : int {
        CrlPointParsing = 0,
        CrlIssuerUnknownSigner = 1,
        CrlIssuerNotSigner = 2,
        CrlDownload = 3,
        CrlValidation = 4,
        CrlRevoked = 5,
        OcspPointParsing = 6,
        OcspDownload = 7,
        OcspValidation = 8,
        OcspResponderCheck = 9,
        OcspResponderRecursiveCheck = 10,
        OcspResponderCrlRevoked = 11,
        OcspRevoked = 12,
        OcspResponseFail = 13,
        FoundInVcc = 14,
        SavedToVcc = 15,
        FoundInCec = 16,
        SavedToCec = 17,
        PermissiveWindowPassed = 18,
    };

    static CertStatusTags initCertLogTags(const std::string& commonName, const X509Cert& certificate);
    static CertStatusTags initResponderLogTags(CertStatusTags tags, const X509Cert& responder);
    static CertStatusTags logSSLError(X509_STORE_CTX* context);
    static void log(const CertStatusVerify_* record, const X509Cert& certificate, CertStatusTags& tags, int type);
    static void logInfoUrls(const CertStatusVerify_* record, const X509Cert& certificate, CertStatusTags& tags,
                            const std::list<std::string>& urls, int urlType);
};

}  // namespace duzuraz::certstatus
