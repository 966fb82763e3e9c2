// CDN URLs from any text: parsing never crashes or reads outside the text, a valid URL keeps the
// text's length and its parts lie inside it, and the ordering is irreflexive.
#include "platform/base/Check.h"
#include "vaz/vurozu-core/src/Streaming/AseUrl.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    duzuraz::ase::AseUrl url;
    bool valid = url.Parse(text);
    PF_CHECK(valid == url.IsValid());
    if (valid) {
        PF_CHECK(url.str().size() == text.size());
        PF_CHECK(url.GetScheme().size() <= text.size());
        PF_CHECK(url.GetHost().size() <= text.size());
        PF_CHECK(url.GetPort().size() <= text.size());
    } else {
        PF_CHECK(url.str().empty() && url.GetScheme().empty() && url.GetPort().empty());
    }
    PF_CHECK(!(url < url));
    duzuraz::ase::AseUrl other("http://h/x");
    PF_CHECK(!(url < other && other < url));
    return 0;
}
