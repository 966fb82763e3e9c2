/*
 * Splits a string at a set of delimiter characters and appends the pieces to the caller's vector.
 */
#include "vaz/vurozu-core/src/Utilities/StringTokenizer.h"

namespace duzuraz::util {

void StringTokenizer::tokenize(const std::string& text, std::vector<std::string>& tokens,
                               const std::string& delimiters) {
    size_t start = text.find_first_not_of(delimiters);
    while (start != std::string::npos) {
        // With "," as delimiter, "a,,b" gives start 0 and end 1, then start 3 and no end: "a" and
        // "b".
        const size_t end = text.find_first_of(delimiters, start);
        tokens.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = text.find_first_not_of(delimiters, end);
    }
}

}  // namespace duzuraz::util
