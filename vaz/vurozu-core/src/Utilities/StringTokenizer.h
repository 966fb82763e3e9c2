#pragma once

#include <string>
#include <vector>

namespace duzuraz::util {

class StringTokenizer {
public:
    // Appends every maximal run of non-delimiter characters; never an empty token.
    static void tokenize(const std::string& text, std::vector<std::string>& tokens,
                         const std::string& delimiters);
};

}  // namespace duzuraz::util
