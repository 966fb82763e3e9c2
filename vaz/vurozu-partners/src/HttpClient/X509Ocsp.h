#pragma once

#include "vaz/vurozu-core/src/Base/DZErr.h"

#include <cstddef>
#include <list>
#include <memory>
#include <string>

typedef struct bio_st BIO;
typedef struct ocsp_cert_id_st OCSP_CERTID;
typedef struct ocsp_request_st OCSP_REQUEST;
typedef struct ocsp_response_st OCSP_RESPONSE;
typedef struct ocsp_basic_response_st OCSP_BASICRESP;

namespace duzuraz::certstatus {

class X509Cert;

// One exchange with an OCSP responder over plain http: a request with a nonce, the signed
// response, the responder's certificate and the certificate's status. The connect attempts, the
// exchange's pauses and its 60 s deadline are counted in real time, as they wait on a socket.
class X509Ocsp {
public:
    static constexpr size_t kMaxResponseSize = 1024 * 1024;

    explicit X509Ocsp(const std::string& url);
    ~X509Ocsp();
    X509Ocsp(const X509Ocsp&) = delete;
    X509Ocsp& operator=(const X509Ocsp&) = delete;

    DZErrors downloadAndInitialize(const X509Cert& certificate, const X509Cert& issuer);
    DZErrors validate(const X509Cert& issuer, const std::list<X509Cert>& chain);
    DZErrors isRevoked();
    DZErrors checkResponderRevocationStatus(const X509Cert& issuer, bool& needCheck);
    std::shared_ptr<X509Cert> getResponderX509Cert() const { return responder_; }

private:
    void release();
    bool findResponder(const X509Cert& issuer);

    std::string path_;
    std::string hostHeader_;
    BIO* connection_ = nullptr;
    OCSP_CERTID* certId_ = nullptr;
    OCSP_REQUEST* request_ = nullptr;
    OCSP_RESPONSE* response_ = nullptr;
    OCSP_BASICRESP* basic_ = nullptr;
    std::shared_ptr<X509Cert> responder_;
};

}  // namespace duzuraz::certstatus
