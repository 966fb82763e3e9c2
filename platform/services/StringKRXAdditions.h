#pragma once

#include <string>

// The text as one file name: "%", "/", bytes below 0x20 and 0x7F become "%XX" (upper-case hex),
// and "." and ".." become "%2E" and "%2E%2E". The mapping is one to one, so distinct texts give
// distinct names.
std::string krx_filenameSafeString(const std::string& text);

enum class KRXCharacterSet {
    // The characters whose Unicode general category is Cc: U+0000-U+001F and U+007F-U+009F.
    Control,
    // Tab and the space separators (category Zs: the space, U+00A0, U+1680, U+2000-U+200A,
    // U+202F, U+205F, U+3000); line breaks are not in it.
    Whitespace,
};
// Each character of the set becomes `replacement` (an empty one removes it); other text, and
// bytes that are not UTF-8, stay byte for byte.
std::string krx_stringByReplacingCharactersInSet(const std::string& text, KRXCharacterSet set,
                                                 const std::string& replacement);
// One pass over the text decoding "&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&nbsp;" (U+00A0)
// and decimal ("&#233;") or hex ("&#xE9;") references to a Unicode scalar other than NUL. Any
// other "&...;" stays as written, so text that merely looks like markup survives.
std::string krx_stringByDecodingFriendlyHTMLCodes(const std::string& text);
