// certstatus CAFILE CHAIN.pem: verifies the chain (its first certificate the peer's, the rest its
// intermediates) against the CA file with the revocation check hooked in, as a fresh device runs
// it: in-memory caches. Prints every log message, then "accepted" (exit 0) or
// "rejected" (exit 1).
#include "vaz/vurozu-partners/src/HttpClient/CertCache.h"
#include "vaz/vurozu-partners/src/HttpClient/CertStatusLog.h"
#include "vaz/vurozu-partners/src/HttpClient/CertStatusVerify.h"

#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <cstdarg>
#include <cstdio>

using namespace duzuraz::certstatus;

namespace {

// The store's verify callback is a plain function without an argument for user data, so the record
// it needs lives at file level.
CertStatusVerify_ sRecord;

// Messages are printed from the format and its arguments, and their tags are ignored. For any
// other kind it is the reverse: only the tags are printed, as "record N: key=value".
int printLog(CertStatusTags tags, CertStatusLogging kind, const char* format, ...) {
    if (kind == CertStatusLoggingMessage) {
        va_list args;
        va_start(args, format);
        std::vprintf(format, args);
        va_end(args);
        std::printf("\n");
        return 0;
    }
    std::printf("record %d:", static_cast<int>(kind));
    for (const auto& [key, value] : tags) std::printf(" %s=%s", key.c_str(), value.c_str());
    std::printf("\n");
    return 0;
}

// OpenSSL passes its own verdict in and goes by the value returned: 0 ends the verification as
// failed, 1 lets it go on.
int verifyCallback(int preverified, X509_STORE_CTX* context) { return CertStatusVerify(preverified, context, &sRecord); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: certstatus CAFILE CHAIN.pem\n");
        return 2;
    }
    // The record is filled before X509_verify_cert() runs, since that call is what invokes the
    // callback using it.
    sRecord.validCertCache = CertCacheFactory::createValidCertCache(nullptr, nullptr);
    sRecord.certErrorCache = CertCacheFactory::createCertErrorCache(nullptr, nullptr);
    sRecord.logCallback = printLog;

    X509_STORE* store = X509_STORE_new();
    if (!store || X509_STORE_load_file(store, argv[1]) != 1) {
        std::fprintf(stderr, "certstatus: cannot read %s\n", argv[1]);
        return 2;
    }
    X509_STORE_set_verify_cb(store, verifyCallback);
    FILE* file = std::fopen(argv[2], "r");
    if (!file) {
        std::fprintf(stderr, "certstatus: cannot read %s\n", argv[2]);
        return 2;
    }
    // Each read continues where the last one stopped, so this takes the first certificate and the
    // loop below the rest.
    X509* peer = PEM_read_X509(file, nullptr, nullptr, nullptr);
    STACK_OF(X509)* intermediates = sk_X509_new_null();
    while (X509* next = PEM_read_X509(file, nullptr, nullptr, nullptr)) sk_X509_push(intermediates, next);
    std::fclose(file);
    if (!peer) {
        std::fprintf(stderr, "certstatus: no certificate in %s\n", argv[2]);
        return 2;
    }
    X509_STORE_CTX* context = X509_STORE_CTX_new();
    // X509_verify_cert() can also return a negative value on errors, so only exactly 1 counts as
    // accepted.
    const bool accepted = context && X509_STORE_CTX_init(context, store, peer, intermediates) == 1 &&
                          X509_verify_cert(context) == 1;
    std::printf("%s\n", accepted ? "accepted" : "rejected");
    // The context only borrows the store, the peer and the intermediates, so it is freed before
    // them.
    X509_STORE_CTX_free(context);
    sk_X509_pop_free(intermediates, X509_free);
    X509_free(peer);
    X509_STORE_free(store);
    return accepted ? 0 : 1;
}
