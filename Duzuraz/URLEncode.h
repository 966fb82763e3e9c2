#pragma once

#include <string>
#include <string_view>

// Percent-encoding of one query value or key: letters, digits and "-", ".", "_", "~" stay; every
// other byte of the UTF-8 text becomes "%" and two upper-case hexadecimal digits. "+" is encoded
// too, so a value that the bridge decodes ("+" as a blank) arrives as it was.
std::string urlEncodeByReplacingPercentEscapesUsingEncoding(std::string_view text);
