#pragma once

#include <string>
#include <string_view>

namespace pf {

// The text with its character references replaced: the named entities of HTML 4 ("&amp;",
// "&eacute;" …) and decimal and hexadecimal references ("&#233;", "&#xE9;"), each ended by a
// semicolon. Anything else stays as it is, an unknown name included; a reference to no
// character (0, a surrogate, past U+10FFFF) becomes U+FFFD. One pass: "&amp;lt;" gives "&lt;".
std::string stringByDecodingHTMLEntities(std::string_view text);

}  // namespace pf
