// URLs from any text: parsing and resolving never crash, a parsed URL's text parses to the same
// URL, and resolving against a base gives a URL whose text parses again.
#include "platform/base/Check.h"
#include "platform/foundation/URL.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    pf::URL url = pf::URL::URLWithString(text);
    if (url) {
        pf::URL again = pf::URL::URLWithString(url.absoluteString());
        PF_CHECK(again && again.absoluteString() == url.absoluteString());
        (void)url.description();
    }
    static const pf::URL base = pf::URL::URLWithString("http://user:pw@a.example:8080/b/c/d;p?q#f");
    pf::URL resolved = base.resolve(text);
    if (resolved) PF_CHECK(pf::URL::URLWithString(resolved.absoluteString()));
    (void)pf::URL::percentDecode(text);
    return 0;
}
