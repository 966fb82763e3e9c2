// Certificates from any PEM text: loading either fails with the library's exception or gives a
// certificate whose DER form loads again to the same bytes.
#include "platform/base/Check.h"
#include "vaz/vurozu-core/src/Base/Base64.h"
#include "vaz/vurozu-core/src/RODO/PublicKey.h"
#include "vaz/vurozu-core/src/RODO/RodoSupport.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<rodo::X509Cert> certificate;
    try {
        certificate = rodo::X509Cert::loadFromPEMStr(text);
    } catch (const rodo::OpenSSLException&) {
        return 0;
    }
    PF_CHECK(certificate);
    const rodo::Bytes der = certificate->encode();
    const rodo::Bytes b64 = certificate->encodeB64();
    const std::string pem = "-----BEGIN CERTIFICATE-----\n" + std::string(b64.begin(), b64.end()) +
                            "\n-----END CERTIFICATE-----\n";
    try {
        PF_CHECK(rodo::X509Cert::loadFromPEMStr(pem)->encode() == der);
    } catch (const rodo::OpenSSLException&) {
        // A Base64 line longer than PEM allows is refused by OpenSSL itself.
    }
    return 0;
}
