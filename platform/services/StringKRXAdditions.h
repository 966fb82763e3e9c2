#pragma once

#include <string>

// The text as one file name: "%", "/", bytes below 0x20 and 0x7F become "%XX" (upper-case hex),
// and "." and ".." become "%2E" and "%2E%2E". The mapping is one to one, so distinct texts give
// distinct names.
std::string krx_filenameSafeString(const std::string& text);
