#pragma once

#include <optional>
#include <string>
#include <string_view>

// Replaces every "%" followed by two hexadecimal digits by that byte ("+" stays "+"); none for a
// "%" without two digits after it or when the bytes are not valid UTF-8.
std::optional<std::string> urlDecodeByReplacingPercentEscapesUsingEncoding(std::string_view text);
