#include "vaz/vurozu-core/src/RODO/OpenSSLLib.h"

#include "vaz/vurozu-core/src/RODO/RodoSupport.h"
#include "vaz/vurozu-partners/src/Kernel/Mutex.h"
#include "vaz/vurozu-partners/src/Kernel/Thread.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>

namespace duzuraz::crypto {

bool OpenSSLLib::init_crypto_ = false;
bool OpenSSLLib::init_ssl_ = false;
DURAdiroz::Mutex* OpenSSLLib::locks_ = nullptr;
int OpenSSLLib::numLocks_ = 0;

namespace {
constexpr uint32_t kMinimumSeed = 64;
// OpenSSL 3 reports a single lock and takes care of its threads itself.
constexpr int kOpenSSLLocks = 1;
}  // namespace

DZErrors OpenSSLLib::init(std::vector<uint8_t> seed) {
    const DZErrors result = init_crypto(seed.data(), static_cast<uint32_t>(seed.size()));
    if (result != DZErr_OK) return result;
    return init_ssl();
}

DZErrors OpenSSLLib::initSelfSeeded() {
    const DZErrors result = setUpCrypto(nullptr, 0, false);
    if (result != DZErr_OK) return result;
    return init_ssl();
}

DZErrors OpenSSLLib::init_crypto(const uint8_t* seed, uint32_t length) { return setUpCrypto(seed, length, true); }

DZErrors OpenSSLLib::setUpCrypto(const uint8_t* seed, uint32_t length, bool seeded) {
    if (init_crypto_) return DZErr_InvalidStateTransition;
    const DZErrors locked = thread_init();
    if (locked != DZErr_OK) return locked;
    OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
    if (seeded) {
        if (length < kMinimumSeed) return DZErr_BadParameter;
        RAND_seed(seed, static_cast<int>(length));
    }
    rodo::Random::init_ = true;
    // Algorithms are fetched on demand in OpenSSL 3; asking for them without the configuration
    // file keeps the old "noconf" behaviour.
    OPENSSL_init_crypto(OPENSSL_INIT_ADD_ALL_CIPHERS | OPENSSL_INIT_ADD_ALL_DIGESTS | OPENSSL_INIT_NO_LOAD_CONFIG,
                        nullptr);
    init_crypto_ = true;
    return DZErr_OK;
}

DZErrors OpenSSLLib::init_ssl() {
    if (init_ssl_) return DZErr_InvalidStateTransition;
    if (!init_crypto_) return DZErr_Uninitialized;
    OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS, nullptr);
    init_ssl_ = true;
    return DZErr_OK;
}

DZErrors OpenSSLLib::thread_init() {
    if (locks_) return DZErr_InvalidStateTransition;
    numLocks_ = kOpenSSLLocks;
    locks_ = new DURAdiroz::Mutex[static_cast<size_t>(numLocks_)];
    return DZErr_OK;
}

DZErrors OpenSSLLib::cleanup() {
    init_ssl_ = false;
    return cleanup_crypto();
}

DZErrors OpenSSLLib::cleanup_crypto() {
    if (init_ssl_) return DZErr_InvalidStateTransition;
    thread_cleanup();
    ERR_clear_error();
    init_crypto_ = false;
    return DZErr_OK;
}

void OpenSSLLib::thread_cleanup() {
    if (!locks_) return;
    delete[] locks_;
    locks_ = nullptr;
    numLocks_ = 0;
}

void OpenSSLLib::lockingCallback(int mode, int n, const char*, int) {
    if (!locks_ || n < 0 || n >= numLocks_) return;
    if (mode & 1)
        locks_[n].lock();
    else
        locks_[n].unlock();
}

unsigned long OpenSSLLib::threadIdCallback() {
    return static_cast<unsigned long>(DURAdiroz::Thread::CurrentThreadId());
}

DURAdiroz::Mutex* OpenSSLLib::lockFor(int n) {
    if (!locks_ || n < 0 || n >= numLocks_) return nullptr;
    return &locks_[n];
}

}  // namespace duzuraz::crypto
