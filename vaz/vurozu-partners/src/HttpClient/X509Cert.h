#pragma once

#include "vaz/vurozu-core/src/Base/DZErr.h"

#include <list>
#include <string>

typedef struct x509_st X509;
typedef struct X509_name_st X509_NAME;
typedef struct asn1_string_st ASN1_INTEGER;
typedef struct X509_crl_st X509_CRL;
typedef struct ocsp_basic_response_st OCSP_BASICRESP;

namespace duzuraz::certstatus {

class CertEntry;

// A certificate held by value (copies share the unchangeable OpenSSL certificate by its
// reference count) and the questions the revocation
// checks ask of it. Results follow the checks' convention: DZErr_OK, DZErr_SSLFailure for a
// malformed field, DZErr_SSLCrlOcsp for a point that cannot be used.
class X509Cert {
public:
    explicit X509Cert(const X509* certificate = nullptr);
    X509Cert(const X509Cert& other);
    X509Cert& operator=(const X509Cert& other);
    // Moving hands the owned copy over; only copies duplicate.
    X509Cert(X509Cert&& other) noexcept : cert_(other.cert_) { other.cert_ = nullptr; }
    X509Cert& operator=(X509Cert&& other) noexcept;
    ~X509Cert();

    bool operator==(const X509Cert& other) const;
    bool operator!=(const X509Cert& other) const { return !(*this == other); }

    X509* get() const { return cert_; }
    CertEntry createCertEntry() const;

    X509_NAME* getSubjectName() const;
    X509_NAME* getIssuerName() const;
    const ASN1_INTEGER* getSerialNumber() const;
    std::string getCommonName() const;
    std::string getSubjectCommonName() const;
    std::string getIssuerCommonName() const;
    std::string getSerialNumberHex() const;

    bool signedCrl(X509_CRL* crl) const;
    // Each distribution point gives the first http or https URI of its full name.
    DZErrors getCrlDistributionPoint(std::list<std::string>& urls) const;
    DZErrors isCrlSigner(bool& signer) const;
    // Whether this certificate, with `chain` above it, verifies the response's signature.
    bool signedOcsp(OCSP_BASICRESP* response, const std::list<X509Cert>& chain) const;
    DZErrors getOcspPoint(std::string& url) const;
    DZErrors isOcspSigner(bool& signer) const;
    DZErrors hasOcspNoCheck(bool& noCheck) const;

private:
    X509* cert_ = nullptr;
};

}  // namespace duzuraz::certstatus
