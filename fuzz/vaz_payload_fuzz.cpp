// Protected payloads from any bytes, as a reply of the service carries them: decrypting never
// crashes (a wrong key or padding may only raise the library's exception), refuses every wrapper
// but the full one, and what does decrypt encrypts and decrypts back to itself.
#include "platform/base/Check.h"
#include "vaz/vurozu-core/src/RODO/Cipher.h"
#include "vaz/vurozu-core/src/RODO/CipherWrapper.h"
#include "vaz/vurozu-core/src/RODO/OpenSSLLib.h"
#include "vaz/vurozu-core/src/RODO/RODOLib.h"
#include "vaz/vurozu-core/src/RODO/RodoSupport.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        (void)duzuraz::crypto::OpenSSLLib::init(rodo::Bytes(64, 0x2A));
        rodo::RODOLib::init();
        return true;
    }();
    (void)ready;
    const rodo::Bytes payload(data, data + size);
    const rodo::Bytes key(16, 0x11);
    rodo::SoftwareKeyCipher cbc(rodo::CipherSpec::AES_128_CBC_PKCS5(), key);
    rodo::SoftwareKeyCipher ecb(rodo::CipherSpec::AES_128_ECB_PKCS5(), key);
    rodo::NullCipher none;
    PF_CHECK(rodo::CipherWrapper::decrypt(payload, ecb).empty());
    PF_CHECK(rodo::CipherWrapper::decrypt(payload, none).empty());
    try {
        const rodo::Bytes plain = rodo::CipherWrapper::decrypt(payload, cbc);
        if (!plain.empty()) {
            PF_CHECK(!payload.empty() && payload[0] == 0x02);
            const rodo::Bytes again = rodo::CipherWrapper::FULL_CIPHER()->encrypt(plain, cbc);
            PF_CHECK(rodo::CipherWrapper::decrypt(again, cbc) == plain);
        }
    } catch (const rodo::OpenSSLException&) {
    }
    return 0;
}
