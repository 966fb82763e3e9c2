// The stored playback reports from any text: reading never crashes, never reads past the text, and
// every report read writes a text that reads back to the same report.
#include "vaz/vurozu-core/src/ZADO/MoviePlaydata.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using duzuraz::zado::MoviePlaydata;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::string_view text = input;
    while (std::optional<MoviePlaydata> report = MoviePlaydata::fromText(text)) {
        const std::string written = report->toText();
        std::string_view again = written;
        std::optional<MoviePlaydata> reread = MoviePlaydata::fromText(again);
        if (!reread || !again.empty() || reread->toText() != written) std::abort();
    }
    return 0;
}
