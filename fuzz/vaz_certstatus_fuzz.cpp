// The revocation check's two readers of outside bytes: a certificate cache's stored form (from
// the protected store) and a CRL body (from a distribution point). A stored form loads whatever
// it holds whole and stores back a form no larger than the cache's limit that loads to the same
// bytes again; a CRL body decodes or is refused, and a decoded list answers every question.
#include "platform/base/Check.h"
#include "vaz/vurozu-partners/src/HttpClient/CertCache.h"
#include "vaz/vurozu-partners/src/HttpClient/X509Cert.h"
#include "vaz/vurozu-partners/src/HttpClient/X509Crl.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace duzuraz::certstatus;

namespace {

CertCacheBytes sLoaded;
CertCacheBytes sStored;

CertCacheBytes load() { return sLoaded; }
void store(CertCacheBytes& bytes) { sStored = bytes; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t* body = data + 1;
    const size_t length = size - 1;
    if (data[0] & 1) {
        X509Crl crl("fuzz");
        if (crl.initialize(std::string(reinterpret_cast<const char*>(body), length)) == duzuraz::DZErr_OK) {
            (void)crl.isRevoked(X509Cert());  // only the answer matters, never a crash
            (void)crl.validate(X509Cert());
            (void)crl.isExpired();
        }
        return 0;
    }
    sLoaded.assign(body, body + length);
    sStored.clear();
    // The valid-certificate version first so that most inputs reach the entries.
    sLoaded.insert(sLoaded.begin(), {0x00, 0x11, 0x23, 0x58});
    {
        auto cache = CertCacheFactory::createValidCertCache(store, load);
        cache->remove("");
    }
    PF_CHECK(sStored.size() >= 12 && sStored.size() <= 8192);
    const CertCacheBytes first = sStored;
    sLoaded = first;
    {
        auto cache = CertCacheFactory::createValidCertCache(store, load);
    }
    PF_CHECK(sStored == first);
    return 0;
}
