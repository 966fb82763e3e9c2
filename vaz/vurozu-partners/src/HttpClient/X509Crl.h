#pragma once

#include "vaz/vurozu-core/src/Base/DZErr.h"

#include <cstddef>
#include <string>

typedef struct X509_crl_st X509_CRL;

namespace duzuraz::certstatus {

class X509Cert;

// Fetches a CRL over http or https (redirects too, at most 10; https against the system CA
// store). Whatever its status, an answer of at most kMaxCrlSize bytes received within 60 s is a
// body: only a list whose signature verifies against its issuer is believed.
DZErrors downloadCrl(const std::string& url, std::string& body);

// One revocation list: fetched from a distribution point, validated against its issuer and
// searched for a certificate's serial number.
class X509Crl {
public:
    static constexpr size_t kMaxCrlSize = 16 * 1024 * 1024;

    explicit X509Crl(std::string url);
    ~X509Crl();
    X509Crl(const X509Crl&) = delete;
    X509Crl& operator=(const X509Crl&) = delete;

    DZErrors downloadAndInitialize();
    // Decodes a fetched body: the first PEM CRL when the markers stand in order, else DER.
    DZErrors initialize(const std::string& body);
    DZErrors validate(const X509Cert& issuer) const;
    bool isIssuedBy(const X509Cert& issuer) const;
    bool isExpired() const;
    DZErrors isRevoked(const X509Cert& certificate) const;

private:
    std::string url_;
    X509_CRL* crl_ = nullptr;
};

}  // namespace duzuraz::certstatus
