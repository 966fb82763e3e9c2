/*
 * Answers what CRL and OCSP checks ask of one certificate: who issued it, where its revocation
 * data lives, and whether its key signed a given list or response. The extension getters share one
 * path: lookUpExtension decodes the extension, an absent one ends the question with DZErr_OK, and
 * a decoded one is read and then freed by the getter. The only state is one counted reference to
 * an OpenSSL certificate, taken on construction or copy and dropped on destruction. An object may
 * be empty, so the methods test for that before they read the certificate.
 */
#include "vaz/vurozu-partners/src/HttpClient/X509Cert.h"

#include "vaz/vurozu-partners/src/HttpClient/CertEntry.h"

#include <openssl/bn.h>
#include <openssl/ocsp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <strings.h>

#include <cstring>

namespace duzuraz::certstatus {

namespace {

// Shares the presence rule of every extension look-up: absent is fine (nullptr, DZErr_OK), more
// than once or undecodable is malformed.
template <typename T> DZErrors lookUpExtension(const X509* certificate, int nid, T*& value) {
    value = nullptr;
    if (!certificate) return DZErr_SSLFailure;
    int critical = -1;
    // When the result is null, critical tells why: -1 for absent, -2 for present more than once, 0
    // or 1 for present once but not decodable. Only -1 becomes DZErr_OK below. A non-null value
    // belongs to the caller, who must free it with the function for its type.
    value = static_cast<T*>(X509_get_ext_d2i(certificate, nid, &critical, nullptr));
    if (value) return DZErr_OK;
    return critical == -1 ? DZErr_OK : DZErr_SSLFailure;
}

std::string oneLine(const X509_NAME* name) {
    if (!name) return {};
    // Given no buffer, OpenSSL allocates the text itself, hence the copy into a std::string and
    // the OPENSSL_free.
    char* text = X509_NAME_oneline(name, nullptr, 0);
    if (!text) return {};
    std::string result(text);
    OPENSSL_free(text);
    return result;
}

bool isWebUri(const ASN1_IA5STRING* uri) {
    const char* data = reinterpret_cast<const char*>(ASN1_STRING_get0_data(uri));
    const size_t length = static_cast<size_t>(ASN1_STRING_length(uri));
    auto startsWith = [&](const char* scheme) {
        const size_t n = std::strlen(scheme);
        return length > n && strncasecmp(data, scheme, n) == 0;
    };
    return startsWith("http://") || startsWith("https://");
}

}  // namespace

namespace {

// Certificates are never changed through an X509Cert, so a copy shares the certificate by its
// reference count: a deep copy decodes the public key again through OpenSSL's decoders, which
// made the duplicates cost more than the whole chain verification they serve.
X509* shared(const X509* certificate) {
    // The cast is needed only because taking a reference writes the counter. A null certificate,
    // or a count that cannot be raised, gives an empty X509Cert.
    X509* mutableCertificate = const_cast<X509*>(certificate);
    if (!mutableCertificate || X509_up_ref(mutableCertificate) != 1) return nullptr;
    return mutableCertificate;
}

}  // namespace

// The caller keeps its own reference and still has to free it; this object holds a further one.
X509Cert::X509Cert(const X509* certificate) : cert_(shared(certificate)) {}

X509Cert::X509Cert(const X509Cert& other) : cert_(shared(other.cert_)) {}

X509Cert& X509Cert::operator=(const X509Cert& other) {
    if (this == &other) return *this;
    // Both sides may already share one certificate: its count then goes from 2 to 3 here and back
    // to 2 after the X509_free.
    X509* copy = shared(other.cert_);
    X509_free(cert_);
    cert_ = copy;
    return *this;
}

X509Cert& X509Cert::operator=(X509Cert&& other) noexcept {
    if (this == &other) return *this;
    X509_free(cert_);
    cert_ = other.cert_;
    // Without this both destructors would drop the same reference.
    other.cert_ = nullptr;
    return *this;
}

X509Cert::~X509Cert() { X509_free(cert_); }

bool X509Cert::operator==(const X509Cert& other) const {
    // Two empty objects are equal, an empty and a filled one are not. Otherwise the ids of the
    // CertEntry objects decide, so certificates decoded separately can compare equal although
    // their pointers differ.
    if (!cert_ || !other.cert_) return !cert_ && !other.cert_;
    return createCertEntry().getId() == other.createCertEntry().getId();
}

CertEntry X509Cert::createCertEntry() const {
    if (!cert_) return CertEntry();
    return CertEntry(cert_, X509_get0_notAfter(cert_));
}

// The names and the serial number point into the certificate: callers must not free them, nor use
// them once the last reference to the certificate is gone.
X509_NAME* X509Cert::getSubjectName() const { return cert_ ? X509_get_subject_name(cert_) : nullptr; }
X509_NAME* X509Cert::getIssuerName() const { return cert_ ? X509_get_issuer_name(cert_) : nullptr; }
const ASN1_INTEGER* X509Cert::getSerialNumber() const { return cert_ ? X509_get0_serialNumber(cert_) : nullptr; }

std::string X509Cert::getCommonName() const {
    X509_NAME* name = getSubjectName();
    if (!name) return {};
    // Starting at -1 searches from the first entry, so with several common names the first one
    // wins. The bytes are returned as stored, without conversion from the string's ASN.1 type.
    const int index = X509_NAME_get_index_by_NID(name, NID_commonName, -1);
    if (index < 0) return {};
    const ASN1_STRING* data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, index));
    if (!data) return {};
    return std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(data)),
                       static_cast<size_t>(ASN1_STRING_length(data)));
}

// Despite the method names these give the whole name on one line, such as "/O=Org/CN=Name"; the
// common name alone comes from getCommonName.
std::string X509Cert::getSubjectCommonName() const { return oneLine(getSubjectName()); }
std::string X509Cert::getIssuerCommonName() const { return oneLine(getIssuerName()); }

std::string X509Cert::getSerialNumberHex() const {
    const ASN1_INTEGER* serial = getSerialNumber();
    if (!serial) return {};
    BIGNUM* number = ASN1_INTEGER_to_BN(serial, nullptr);
    if (!number) return {};
    // The digits are upper case and come in pairs: serial 10 gives "0A", 255 gives "FF".
    char* hex = BN_bn2hex(number);
    std::string result = hex ? hex : "";
    OPENSSL_free(hex);
    BN_free(number);
    return result;
}

bool X509Cert::signedCrl(X509_CRL* crl) const {
    if (!cert_ || !crl) return false;
    EVP_PKEY* key = X509_get0_pubkey(cert_);
    // The key is borrowed from the certificate and not freed. X509_CRL_verify can return a
    // negative value on error, so only 1 counts as signed. Names are not compared here;
    // X509Crl::isIssuedBy does that.
    return key && X509_CRL_verify(crl, key) == 1;
}

DZErrors X509Cert::getCrlDistributionPoint(std::list<std::string>& urls) const {
    CRL_DIST_POINTS* points = nullptr;
    const DZErrors found = lookUpExtension(cert_, NID_crl_distribution_points, points);
    // Without the extension the caller's list stays as it was; it is cleared only once at least
    // one point is found. After a failure further down it may hold the URLs of the earlier points.
    if (found != DZErr_OK || !points) return found;
    DZErrors result = DZErr_OK;
    if (sk_DIST_POINT_num(points) <= 0) result = DZErr_SSLFailure;
    if (result == DZErr_OK) urls.clear();
    for (int i = 0; result == DZErr_OK && i < sk_DIST_POINT_num(points); ++i) {
        const DIST_POINT* point = sk_DIST_POINT_value(points, i);
        // Type 0 is the full name form. A point that gives only a name relative to the issuer, or
        // no name, is treated as malformed.
        if (!point || !point->distpoint || point->distpoint->type != 0 || !point->distpoint->name.fullname) {
            result = DZErr_SSLFailure;
            break;
        }
        const GENERAL_NAMES* names = point->distpoint->name.fullname;
        if (sk_GENERAL_NAME_num(names) <= 0) {
            result = DZErr_SSLFailure;
            break;
        }
        // Other names (ldap, directory names) are ignored; a point that names no web address
        // cannot be used by this client.
        std::string url;
        for (int j = 0; j < sk_GENERAL_NAME_num(names); ++j) {
            const GENERAL_NAME* name = sk_GENERAL_NAME_value(names, j);
            if (!name) {
                result = DZErr_SSLFailure;
                break;
            }
            if (name->type != GEN_URI) continue;
            const ASN1_IA5STRING* uri = name->d.uniformResourceIdentifier;
            if (!uri || ASN1_STRING_length(uri) <= 0 || !ASN1_STRING_get0_data(uri)) {
                result = DZErr_SSLFailure;
                break;
            }
            if (isWebUri(uri)) {
                url.assign(reinterpret_cast<const char*>(ASN1_STRING_get0_data(uri)),
                           static_cast<size_t>(ASN1_STRING_length(uri)));
                break;
            }
        }
        if (result != DZErr_OK) break;
        if (url.empty()) {
            result = DZErr_SSLCrlOcsp;
            break;
        }
        urls.push_back(url);
    }
    // Errors in the loops break out instead of returning, so that the decoded points are freed on
    // each path.
    CRL_DIST_POINTS_free(points);
    return result;
}

DZErrors X509Cert::isCrlSigner(bool& signer) const {
    signer = false;
    ASN1_BIT_STRING* usage = nullptr;
    const DZErrors found = lookUpExtension(cert_, NID_key_usage, usage);
    if (found != DZErr_OK || !usage) return found;
    // In X.509 key usage, bit 6 is cRLSign. A certificate without the extension has already
    // returned DZErr_OK with signer false.
    signer = ASN1_BIT_STRING_get_bit(usage, 6) == 1;
    ASN1_BIT_STRING_free(usage);
    return DZErr_OK;
}

bool X509Cert::signedOcsp(OCSP_BASICRESP* response, const std::list<X509Cert>& chain) const {
    if (!cert_ || !response) return false;
    X509_STORE* store = X509_STORE_new();
    STACK_OF(X509)* extra = sk_X509_new_null();
    // This certificate and those in the chain become the trust anchors of a store that lives for
    // this call only. The store takes its own references, which X509_STORE_free drops.
    bool ready = store && extra && X509_STORE_add_cert(store, cert_) == 1;
    for (const X509Cert& above : chain) {
        if (!ready) break;
        if (above != *this && above.cert_) ready = X509_STORE_add_cert(store, above.cert_) == 1;
    }
    // The issuing CA may sign its own responses without carrying itself in them.
    ready = ready && sk_X509_push(extra, cert_) > 0;
    bool verified = false;
    if (ready) {
        // The limit grows with the chain: two certificates above this one give a depth of 3.
        X509_STORE_set_depth(store, static_cast<int>(chain.size()) + 1);
        // The result is negative on some errors, so a plain test for non-zero would accept them.
        verified = OCSP_basic_verify(response, extra, store, 0) > 0;
    }
    // Frees the stack but not its element: cert_ was pushed without a reference of its own, so
    // sk_X509_pop_free would release a certificate this object still holds.
    sk_X509_free(extra);
    X509_STORE_free(store);
    return verified;
}

DZErrors X509Cert::getOcspPoint(std::string& url) const {
    url.clear();
    AUTHORITY_INFO_ACCESS* access = nullptr;
    const DZErrors found = lookUpExtension(cert_, NID_info_access, access);
    if (found != DZErr_OK || !access) return found;
    DZErrors result = DZErr_OK;
    for (int i = 0; i < sk_ACCESS_DESCRIPTION_num(access); ++i) {
        const ACCESS_DESCRIPTION* description = sk_ACCESS_DESCRIPTION_value(access, i);
        // Other access methods, such as the address of the issuer's certificate, are passed over.
        // If none is for OCSP, the result is DZErr_OK with an empty url.
        if (!description || OBJ_obj2nid(description->method) != NID_ad_OCSP) continue;
        const GENERAL_NAME* location = description->location;
        const ASN1_STRING* data = location && location->type == GEN_URI ? location->d.uniformResourceIdentifier : nullptr;
        if (data && ASN1_STRING_length(data) > 0 && ASN1_STRING_get0_data(data))
            url.assign(reinterpret_cast<const char*>(ASN1_STRING_get0_data(data)),
                       static_cast<size_t>(ASN1_STRING_length(data)));
        else
            result = DZErr_SSLFailure;
        // The first OCSP entry decides, even when its location is unusable; later ones are not
        // tried.
        break;
    }
    AUTHORITY_INFO_ACCESS_free(access);
    return result;
}

DZErrors X509Cert::isOcspSigner(bool& signer) const {
    signer = false;
    EXTENDED_KEY_USAGE* usage = nullptr;
    const DZErrors found = lookUpExtension(cert_, NID_ext_key_usage, usage);
    // Without the extension signer stays false, and X509Ocsp::validate then refuses the
    // certificate as a delegated responder.
    if (found != DZErr_OK || !usage) return found;
    char text[1024];
    for (int i = 0; i < sk_ASN1_OBJECT_num(usage) && !signer; ++i) {
        // With 0 as the last argument OpenSSL writes the purpose's long name where it knows one,
        // which is what the comparison relies on.
        if (OBJ_obj2txt(text, sizeof text, sk_ASN1_OBJECT_value(usage, i), 0) > 0)
            signer = std::strncmp(text, "OCSP Signing", 12) == 0;
    }
    EXTENDED_KEY_USAGE_free(usage);
    return DZErr_OK;
}

DZErrors X509Cert::hasOcspNoCheck(bool& noCheck) const {
    noCheck = false;
    ASN1_NULL* marker = nullptr;
    const DZErrors found = lookUpExtension(cert_, NID_id_pkix_OCSP_noCheck, marker);
    if (found != DZErr_OK || !marker) return found;
    // The extension carries no content, so its presence is the whole answer.
    noCheck = true;
    ASN1_NULL_free(marker);
    return DZErr_OK;
}

}  // namespace duzuraz::certstatus
