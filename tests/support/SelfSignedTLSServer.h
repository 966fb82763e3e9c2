#pragma once

#include <thread>

typedef struct evp_pkey_st EVP_PKEY;
typedef struct x509_st X509;
typedef struct ssl_ctx_st SSL_CTX;

namespace vtest {

// A TLS server on 127.0.0.1 with a certificate made up on the spot, which no store trusts. It
// takes one connection and tries the handshake.
class SelfSignedTLSServer {
public:
    SelfSignedTLSServer();
    ~SelfSignedTLSServer();
    SelfSignedTLSServer(const SelfSignedTLSServer&) = delete;
    SelfSignedTLSServer& operator=(const SelfSignedTLSServer&) = delete;
    int port() const { return _port; }

private:
    EVP_PKEY* _key = nullptr;
    X509* _certificate = nullptr;
    SSL_CTX* _context = nullptr;
    int _listener = -1;
    int _port = 0;
    std::thread _thread;
};

}  // namespace vtest
