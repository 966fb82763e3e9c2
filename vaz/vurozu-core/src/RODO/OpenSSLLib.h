#pragma once

#include "vaz/vurozu-core/src/Base/DZErr.h"

#include <cstdint>
#include <vector>

namespace duzuraz::DURAdiroz {
class Mutex;
}

namespace duzuraz::crypto {

// Prepares OpenSSL once per process: seeds its generator, keeps a lock table for its threads,
// loads its error strings and brings up TLS. OpenSSL 3 locks for itself, so the table and the
// callbacks are kept as the states of the set-up but nothing is handed to the library, and
// cleanup never ends OpenSSL for good, so that a later init works again.
class OpenSSLLib {
public:
    OpenSSLLib() = delete;

    static DZErrors init(std::vector<uint8_t> seed);
    // As init, without a seed of ours: OpenSSL 3 seeds its generator from the system itself, and
    // its draws fail rather than run unseeded when it cannot.
    static DZErrors initSelfSeeded();
    static DZErrors init_crypto(const uint8_t* seed, uint32_t length);
    static DZErrors init_ssl();
    static DZErrors thread_init();
    static DZErrors cleanup();
    static DZErrors cleanup_crypto();
    static void thread_cleanup();

    static void lockingCallback(int mode, int n, const char* file, int line);
    static unsigned long threadIdCallback();

    // For tests: the mutex behind lock number n, or none without a table.
    static DURAdiroz::Mutex* lockFor(int n);
    static bool cryptoReady() { return init_crypto_; }
    static bool sslReady() { return init_ssl_; }

private:
    // init_crypto, seeding only when `seeded`.
    static DZErrors setUpCrypto(const uint8_t* seed, uint32_t length, bool seeded);

    static bool init_crypto_;
    static bool init_ssl_;
    static DURAdiroz::Mutex* locks_;
    static int numLocks_;
};

}  // namespace duzuraz::crypto
