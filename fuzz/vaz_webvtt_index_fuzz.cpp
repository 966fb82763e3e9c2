// The segment index of a WebVTT file from any text: reading ends, never crashes, a closed block
// opens after the file's start, and no note is kept from a text that failed.
#include "platform/base/Check.h"
#include "vaz/vurozu-core/src/MediaControl/ContentHeaderDownloader.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> notes;
    int64_t offset = 0;
    const bool read = duzuraz::mediacontrol::ContentHeaderDownloader::readWebVttIndex(text, notes, offset);
    if (read) PF_CHECK(offset > 0 && static_cast<size_t>(offset) < size);
    if (!read) PF_CHECK(notes.empty());
    for (const auto& note : notes) PF_CHECK(note.size() < size);
    return 0;
}
