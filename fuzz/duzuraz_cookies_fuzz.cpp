// The facade's reading of the control protocol's cookie strings: any bytes, never a crash, and
// a cookie made only for the service's domains, never sent in the clear.
#include "Duzuraz/HttpCookieManager.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    pf::Ref<pf::HTTPCookie> cookie = HttpCookieManager::sharedInstance()->cookieWithString(text);
    if (cookie && (!cookie->isSecure() || !HttpCookieManager::isServiceDomain(cookie->domain()))) __builtin_trap();
    return 0;
}
