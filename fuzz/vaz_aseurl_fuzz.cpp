// CDN URLs from any text: parsing never crashes or reads outside the text, a valid URL keeps the
// text's length and its parts lie inside it, the URL without its query is a prefix holding no "?"
// or "#", and the ordering is irreflexive.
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
        const std::string bare = url.GetWithoutQuery();
        PF_CHECK(url.str().compare(0, bare.size(), bare) == 0);
        PF_CHECK(bare.find_first_of("?#", url.GetScheme().empty() ? 0 : url.GetScheme().size()) == std::string::npos);
    } else {
        PF_CHECK(url.str().empty() && url.GetScheme().empty() && url.GetPort().empty());
    }
    PF_CHECK(!(url < url));
    duzuraz::ase::AseUrl other("http://h/x");
    PF_CHECK(!(url < other && other < url));
    return 0;
}
