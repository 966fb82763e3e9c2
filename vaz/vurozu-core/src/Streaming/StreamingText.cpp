/*
 * Trims and splits text for the MIME type and codec parsers, returning new strings.
 */
#include "vaz/vurozu-core/src/Streaming/StreamingText.h"

namespace duzuraz::ase {

std::string trimBlanks(const std::string& text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::vector<std::string> splitTrimmed(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    size_t start = 0;
    // The piece after the last separator is added before the loop ends, so "a,,b" gives "a", ""
    // and "b", and empty text gives one empty piece.
    while (true) {
        size_t end = text.find(separator, start);
        pieces.push_back(trimBlanks(text.substr(start, end == std::string::npos ? std::string::npos : end - start)));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return pieces;
}

}  // namespace duzuraz::ase
