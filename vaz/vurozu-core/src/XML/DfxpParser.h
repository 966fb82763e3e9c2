#pragma once

#include <cstdint>
#include <string>

namespace duzuraz::xml {

// Timed-text documents. On this box the platform's player reads the subtitle streams itself, so
// only the record of one timed subtitle is needed here: the media control hands such records to
// listeners that draw subtitles of their own.
class DfxpParser {
public:
    struct Subtitle {
        uint32_t id = 0;
        uint64_t beginMs = 0;
        uint64_t endMs = 0;
        std::string text;
    };
};

}  // namespace duzuraz::xml
