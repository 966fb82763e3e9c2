#include "media/player/HNAVSessionData.h"

namespace {

constexpr std::string_view kTag = "#EXT-X-SESSION-DATA-LUMORA:";
constexpr std::string_view kURIAttribute = "URI=\"";

// A tag's text runs to the end of its line; a carriage return ends a line as a newline does.
std::string_view restOfLine(std::string_view text, size_t from) {
    const size_t end = text.find_first_of("\r\n", from);
    return text.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from);
}

}  // namespace

std::optional<std::string> HNAVSessionDataChapterURI(std::string_view playlist) {
    size_t tag = playlist.find(kTag);
    while (tag != std::string_view::npos) {
        const size_t from = tag + kTag.size();
        const std::string_view line = restOfLine(playlist, from);
        // The first URI=" after the tag, up to the next quote. Without a closing quote on the line
        // no later URI=" could have one either.
        const size_t attribute = line.find(kURIAttribute);
        const size_t start = attribute == std::string_view::npos ? attribute : attribute + kURIAttribute.size();
        const size_t close = start == std::string_view::npos ? start : line.find('"', start);
        if (close != std::string_view::npos) return std::string(line.substr(start, close - start));
        // Another tag later on this line reads a part of the same text, which has no URI either:
        // the search goes on from the next line, so each character is looked at a bounded number of times.
        tag = playlist.find(kTag, from + line.size());
    }
    return std::nullopt;
}
