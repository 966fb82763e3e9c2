/*
 * Turns the events of a revocation check into calls of the record's log callback. The event type
 * picks a table row with tags, an optional tagged record and a message; the tags are merged into
 * the caller's map, so one map gathers context while a certificate passes through its checks.
 * Tagged records go out with an empty format, readable messages with empty tags. Without a record
 * or a callback nothing is sent.
 */
#include "vaz/vurozu-partners/src/HttpClient/CertStatusLog.h"

#include "vaz/vurozu-partners/src/HttpClient/X509Cert.h"

#include <openssl/x509.h>

#include <utility>
#include <vector>

namespace duzuraz::certstatus {

namespace {

struct Event {
    std::vector<std::pair<const char*, const char*>> tags;
    // The kind of the record logged after the tags are added, or -1 for none.
    int record;
    const char* message;
};

// Uses the type as an array index, so the rows must stand in the order of LogType: CrlRevoked is 5
// and takes the sixth row. The 18 rows cover 0 to 17; PermissiveWindowPassed is 18 and has no row,
// which is why log() deals with it before it comes here.
const Event& eventOf(int type) {
    using namespace CertStatusReason;
    static const Event events[] = {
        {{{CommonTags::errreason, crlpointparsing}}, -1, "%s - [%s - %s] : failed to get a CRL distr point."},
        {{{CommonTags::errreason, crlissuernosign}}, -1, "%s - [%s - %s] : cannot determine if issuer is CRL signer."},
        {{{CommonTags::errreason, crlissuernosign}}, -1, "%s - [%s - %s] : issuer is NOT a CRL signer."},
        {{{CommonTags::errreason, crldownload}}, -1, "%s - [%s - %s] : failed to download the CRL."},
        {{{CommonTags::errreason, crlvalidation}}, -1, "%s - [%s - %s] : failed to validate the CRL."},
        {{{CommonTags::nwerr, NWErrTags::revokedcert}, {CommonTags::errreason, crlrevoked}, {CommonTags::cache, none}},
         CertStatusLoggingFailure,
         "%s - [%s - %s] : cert is CRL revoked."},
        {{{CommonTags::errreason, ocsppointparsing}}, -1, "%s - [%s - %s] : failed to get an OCSP point."},
        {{{CommonTags::errreason, ocspdownload}}, -1, "%s - [%s - %s] : failed to download the OCSP response."},
        {{{CommonTags::errreason, ocspvalidate}}, -1, "%s - [%s - %s] : failed to validate the OCSP response."},
        {{{CommonTags::errreason, ocsprespondercheck}},
         -1,
         "%s - [%s - %s] : cannot determine whether to check OCSP responder."},
        {{{CommonTags::errreason, ocspresponderrecursivecheck}},
         -1,
         "%s - [%s - %s] : OCSP responder has recursive OCSP check."},
        {{{CommonTags::errreason, ocsprespondercrlrevoked}}, -1, "%s - [%s - %s] : OCSP responder failed CRL check."},
        {{{CommonTags::nwerr, NWErrTags::revokedcert}, {CommonTags::errreason, ocsprevoked}, {CommonTags::cache, none}},
         CertStatusLoggingFailure,
         "%s - [%s - %s] : cert is OCSP revoked."},
        {{{CommonTags::errreason, ocspresponsefail}}, -1, "%s - [%s - %s] : cannot determine if cert is OCSP revoked."},
        {{{CommonTags::cache, foundinvcc}}, -1, "%s - [%s - %s] : found in VCC, skip check."},
        {{{CommonTags::cache, savedtovcc}}, CertStatusLoggingSuccess, "%s - [%s - %s] : save to VCC."},
        {{{CommonTags::cache, foundincec}}, CertStatusLoggingFailure, "%s - [%s - %s] : found in CEC."},
        {{{CommonTags::cache, savedtocec}}, CertStatusLoggingFailure, "%s - [%s - %s] : saved to CEC."},
    };
    static const Event unknown{{}, -1, "%s - [%s - %s] : unknown log type."};
    // Negative and too large types get the fallback row, which adds no tags and sends only a
    // message.
    if (type < 0 || type >= static_cast<int>(std::size(events))) return unknown;
    return events[type];
}

// A non-null detail becomes a fourth string argument, so it must come together with a format that
// has a fourth %s.
void message(const CertStatusVerify_* record, const X509Cert& certificate, const char* format, const char* detail) {
    // The callback gets bare pointers through its variadic arguments; these locals keep the text
    // alive until it returns.
    const std::string serial = certificate.getSerialNumberHex();
    const std::string subject = certificate.getSubjectCommonName();
    if (detail)
        record->logCallback({}, CertStatusLoggingMessage, format, kCertStatusPrefix, serial.c_str(), subject.c_str(),
                            detail);
    else
        record->logCallback({}, CertStatusLoggingMessage, format, kCertStatusPrefix, serial.c_str(), subject.c_str());
}

}  // namespace

CertStatusTags CertStatusLog::initCertLogTags(const std::string& commonName, const X509Cert& certificate) {
    return {
        {CommonTags::commonname, commonName},
        {CommonTags::certsernum, certificate.getSerialNumberHex()},
        {CommonTags::certsubjectname, certificate.getSubjectCommonName()},
        {CommonTags::certissuername, certificate.getIssuerCommonName()},
    };
}

// Only the common name is carried over. Reason and cache values gathered for the checked
// certificate are left behind, since log() would otherwise keep them in place of the responder's
// own.
CertStatusTags CertStatusLog::initResponderLogTags(CertStatusTags tags, const X509Cert& responder) {
    auto found = tags.find(CommonTags::commonname);
    return initCertLogTags(found != tags.end() ? found->second : std::string(), responder);
}

// Builds the tags but sends nothing. Element 0 of an OpenSSL chain is the peer certificate; with a
// null context or an empty chain the network error is the only tag. The chain is borrowed from the
// context and is not freed here.
CertStatusTags CertStatusLog::logSSLError(X509_STORE_CTX* context) {
    CertStatusTags tags{{CommonTags::nwerr, NWErrTags::untrustedcert}};
    STACK_OF(X509)* chain = context ? X509_STORE_CTX_get0_chain(context) : nullptr;
    X509* peer = chain && sk_X509_num(chain) > 0 ? sk_X509_value(chain, 0) : nullptr;
    if (peer) {
        const X509Cert certificate(peer);
        tags.emplace(CommonTags::certsubjectname, certificate.getSubjectCommonName());
        tags.emplace(CommonTags::certissuername, certificate.getIssuerCommonName());
        tags.emplace(CommonTags::certsernum, certificate.getSerialNumberHex());
    }
    return tags;
}

void CertStatusLog::log(const CertStatusVerify_* record, const X509Cert& certificate, CertStatusTags& tags, int type) {
    if (!record || !record->logCallback) return;
    if (type == PermissiveWindowPassed) {
        // The record speaks of the final verdict, whatever reason and cache value came before.
        CertStatusTags verdict = tags;
        // An nwerr value already present stays, while reason and cache are overwritten. All of it
        // happens on a copy, so the caller's map keeps its earlier values.
        verdict.emplace(CommonTags::nwerr, NWErrTags::revokedcert);
        verdict[CommonTags::errreason] = CertStatusReason::certpewrevoked;
        verdict[CommonTags::cache] = CertStatusReason::none;
        record->logCallback(verdict, CertStatusLoggingFailure, "");
        message(record, certificate, "%s - [%s - %s] : has passed its PEW; considered revoked.", nullptr);
        return;
    }
    const Event& event = eventOf(type);
    // emplace keeps a value that is already there, so the first reason wins: after CrlDownload has
    // set errreason, SavedToCec adds its cache value and leaves crldownload in place.
    for (const auto& [key, value] : event.tags) tags.emplace(key, value);
    if (event.record >= 0) record->logCallback(tags, static_cast<CertStatusLogging>(event.record), "");
    message(record, certificate, event.message, nullptr);
}

// The tag is set even without a callback and holds every URL, each followed by a space: "a" and
// "b" give "a b ". The message quotes just the first one.
void CertStatusLog::logInfoUrls(const CertStatusVerify_* record, const X509Cert& certificate, CertStatusTags& tags,
                                const std::list<std::string>& urls, int urlType) {
    std::string joined;
    for (const std::string& url : urls) joined += url + " ";
    if (urlType == UrlTypeOcsp) tags.emplace(CommonTags::ocsppoint, joined);
    if (urlType == UrlTypeCrl) tags.emplace(CommonTags::crlpoint, joined);
    if (!record || !record->logCallback || urls.empty()) return;
    message(record, certificate, "%s - [%s - %s] : advertised CRL/OCSP at ( %s ).", urls.front().c_str());
}

}  // namespace duzuraz::certstatus
