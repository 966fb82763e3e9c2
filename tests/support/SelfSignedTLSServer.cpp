/*
 * Makes a certificate and a TLS context in memory, binds a loopback port and leaves one accept and
 * one handshake to a thread. The port is known and listening before the thread starts, so a client
 * that connects early waits in the listen queue. The destructor ends that thread before it frees
 * what the thread uses.
 */
#include "tests/support/SelfSignedTLSServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vtest {

SelfSignedTLSServer::SelfSignedTLSServer() {
    _key = EVP_EC_gen("prime256v1");
    _certificate = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(_certificate), 1);
    X509_gmtime_adj(X509_getm_notBefore(_certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(_certificate), 3600);
    X509_set_pubkey(_certificate, _key);
    X509_NAME* name = X509_get_subject_name(_certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(_certificate, name);
    // Signing comes last because the signature covers every field set above. Issuer and subject
    // are one name and the key is its own, which makes the certificate self-signed.
    X509_sign(_certificate, _key, EVP_sha256());

    _context = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(_context, _certificate);
    SSL_CTX_use_PrivateKey(_context, _key);

    _listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(_listener, 4);
    socklen_t length = sizeof address;
    getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length);
    _port = ntohs(address.sin_port);
    _thread = std::thread([this] {
        int client = accept(_listener, nullptr, nullptr);
        if (client < 0) return;
        SSL* ssl = SSL_new(_context);
        SSL_set_fd(ssl, client);
        // Fails once the client refuses the certificate; that is the point.
        (void)SSL_accept(ssl);
        SSL_free(ssl);
        close(client);
    });
}

SelfSignedTLSServer::~SelfSignedTLSServer() {
    // Wakes an accept that no client ever reached, so the join can return. The descriptor is
    // closed only after the join, while no thread can still be using its number.
    shutdown(_listener, SHUT_RDWR);
    _thread.join();
    close(_listener);
    SSL_CTX_free(_context);
    X509_free(_certificate);
    EVP_PKEY_free(_key);
}

}  // namespace vtest
