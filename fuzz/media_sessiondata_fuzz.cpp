// Master playlists from any bytes: the session-data reader never crashes, hands over text of one
// line without quotes, and on inputs short enough for the standard library's regular expressions
// to run agrees with the expression it reads by hand.
#include "media/player/HNAVSessionData.h"
#include "platform/base/Check.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <regex>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::string> uri = HNAVSessionDataChapterURI(text);
    if (uri) PF_CHECK(uri->find_first_of("\"\r\n") == std::string::npos);
    // The expression recurses once a character: only short inputs are compared.
    if (size <= 2048) {
        static const std::regex tag("#EXT-X-SESSION-DATA-LUMORA:.*?URI=\"(.*?)\"");
        std::smatch match;
        const bool found = std::regex_search(text, match, tag);
        PF_CHECK(found == uri.has_value());
        if (found) PF_CHECK(match[1].str() == *uri);
    }
    return 0;
}
