#pragma once

#include <optional>
#include <string>
#include <string_view>

// Replaces every "%" followed by two hexadecimal digits by that byte ("+" stays "+", a "%" without
// two digits stays as it is); none when the bytes are not valid UTF-8.
std::optional<std::string> urlDecodeByReplacingPercentEscapesUsingEncoding(std::string_view text);
