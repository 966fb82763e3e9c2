#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// Text helpers over UTF-8 std::string. Anything that depends on what a character is (case, the
// user's collation, UTF-16 counts) goes through ICU; byte offsets are only used where a function
// says so.
namespace pf {

// "Not found" for indexes and offsets.
inline constexpr size_t kNotFound = SIZE_MAX;

// Comparison: -1, 0 or 1.
int compareCaseInsensitive(std::string_view a, std::string_view b);
bool equalsCaseInsensitive(std::string_view a, std::string_view b);
// In the collation of the current locale (ICU's default locale).
int localizedCompare(std::string_view a, std::string_view b);
int localizedCaseInsensitiveCompare(std::string_view a, std::string_view b);
// As the Finder sorts: case-insensitive, with runs of digits compared by their numeric value.
int localizedStandardCompare(std::string_view a, std::string_view b);

// Options of compareWithOptions and findWithOptions. Without `literal`, texts that are canonically
// equivalent (a precomposed "é" and "e" with a combining accent) match.
enum CompareOption : unsigned {
    kCompareCaseInsensitive = 1u << 0,
    kCompareLiteral = 1u << 1,
    kCompareBackwards = 1u << 2,  // find: the last occurrence
    kCompareAnchored = 1u << 3,   // find: only at the start (or, backwards, at the end)
    kCompareNumeric = 1u << 6,    // compare: runs of digits by their value
    kCompareDiacriticInsensitive = 1u << 7,
    kCompareWidthInsensitive = 1u << 8,  // full-width and half-width forms match
    kCompareLocalized = 1u << 9,         // compare: in the collation of the current locale
};
int compareWithOptions(std::string_view a, std::string_view b, unsigned options);
// The byte range of `needle` in `s` under the options: its offset (kNotFound when it does not
// occur) and, through `matchLength`, its length in `s`. An empty needle is never found.
size_t findWithOptions(std::string_view s, std::string_view needle, unsigned options,
                       size_t* matchLength = nullptr);

// UTF-16 code units, the unit in which the box's text APIs count and index characters.
size_t utf16Length(std::string_view s);
// The byte offset of UTF-16 index `index` (which may equal utf16Length); kNotFound when it is past
// the end or inside a surrogate pair.
size_t utf8OffsetForUTF16Index(std::string_view s, size_t index);
// The UTF-16 index of the character that starts at byte `offset` (clamped to the end).
size_t utf16IndexForUTF8Offset(std::string_view s, size_t offset);
// The text of a UTF-16 range; nullopt when the range is out of bounds or splits a character.
[[nodiscard]] std::optional<std::string> substringWithUTF16Range(std::string_view s, size_t location,
                                                                size_t length);

// The text cut into what a reader takes for one character each (a letter with its combining marks,
// a surrogate pair, an emoji sequence): ICU's extended grapheme clusters. Invalid UTF-8 bytes
// become U+FFFD each.
std::vector<std::string> composedCharacterSequences(std::string_view s);
// UTF-16 code units of the canonically decomposed (NFD) form: a precomposed "é" counts 2.
size_t decomposedLength(std::string_view s);

// Case mapping, independent of the user's language.
std::string uppercase(std::string_view s);
std::string lowercase(std::string_view s);
// Each word's first letter upper case and the rest lower case.
std::string capitalized(std::string_view s);

enum class CharacterSet {
    Whitespace,            // space separators and tab
    Newline,               // U+000A-U+000D, U+0085, U+2028, U+2029
    WhitespaceAndNewline,  // both
};
bool isInCharacterSet(uint32_t codePoint, CharacterSet set);
std::string trim(std::string_view s, CharacterSet set = CharacterSet::WhitespaceAndNewline);

// Pieces between separators; an empty text gives one empty piece, an empty separator the whole.
std::vector<std::string> split(std::string_view s, std::string_view separator);
std::string join(const std::vector<std::string>& parts, std::string_view separator);

bool hasPrefix(std::string_view s, std::string_view prefix);
bool hasSuffix(std::string_view s, std::string_view suffix);
bool hasPrefixCaseInsensitive(std::string_view s, std::string_view prefix);
bool hasSuffixCaseInsensitive(std::string_view s, std::string_view suffix);
bool contains(std::string_view s, std::string_view needle);
bool containsCaseInsensitive(std::string_view s, std::string_view needle);
// Byte offset of the first occurrence at or after `from`, or kNotFound.
size_t find(std::string_view s, std::string_view needle, size_t from = 0);
// Every occurrence, left to right, not overlapping; an empty `from` changes nothing.
std::string replaceAll(std::string_view s, std::string_view from, std::string_view to);

// The ASCII punctuation each part of a URL may carry as it is (letters and digits always may).
inline constexpr std::string_view kURLUnreservedAllowed = "-._~";
inline constexpr std::string_view kURLQueryAllowed = "!$&'()*+,-./:;=?@_~";
inline constexpr std::string_view kURLFragmentAllowed = "!$&'()*+,-./:;=?@_~";
inline constexpr std::string_view kURLPathAllowed = "!$&'()*+,-./:=@_~";
inline constexpr std::string_view kURLHostAllowed = "!$&'()*+,-.:;=[]_~";
inline constexpr std::string_view kURLUserAllowed = "!$&'()*+,-.;=_~";
inline constexpr std::string_view kURLPasswordAllowed = "!$&'()*+,-.;=_~";

// Keeps ASCII letters, digits and the characters of `allowed`; every other byte becomes "%XX".
std::string percentEncode(std::string_view s, std::string_view allowed = kURLUnreservedAllowed);
// nullopt for a "%" not followed by two hex digits, or when the bytes are not UTF-8.
[[nodiscard]] std::optional<std::string> percentDecode(std::string_view s);
// The same without the UTF-8 check, for binary payloads.
[[nodiscard]] std::optional<std::vector<uint8_t>> percentDecodeBytes(std::string_view s);

std::string base64Encode(const void* bytes, size_t length);
std::string base64Encode(std::string_view bytes);
std::string base64Encode(const std::vector<uint8_t>& bytes);
// Standard alphabet with "=" padding; nullopt on any other character, a bad length or bad padding.
// With `ignoreWhitespace`, spaces and line breaks between groups are skipped.
[[nodiscard]] std::optional<std::vector<uint8_t>> base64Decode(std::string_view text,
                                                             bool ignoreWhitespace = false);

// Strict parsing: the whole text must be the number (no blanks); nullopt otherwise or on overflow.
[[nodiscard]] std::optional<int64_t> parseInt(std::string_view s, int base = 10);
[[nodiscard]] std::optional<uint64_t> parseUnsigned(std::string_view s, int base = 10);
[[nodiscard]] std::optional<double> parseDouble(std::string_view s);
// Lenient reading of a number at the start of a text, as string-to-number properties do: leading
// blanks skipped, reading stops at the first character that does not fit, 0 when nothing fits,
// integers saturate.
int64_t intValue(std::string_view s);
double doubleValue(std::string_view s);
// True for a leading "Y", "y", "T", "t" or a digit 1-9 (after blanks, signs and zeros).
bool boolValue(std::string_view s);
template <typename T>
    requires std::is_integral_v<T>
std::string toString(T value) {
    return std::to_string(value);
}
// The shortest text that reads back as the same double.
std::string toString(double value);

// Appends one code point; surrogates and values past U+10FFFF become U+FFFD.
void appendUTF8(std::string& out, uint32_t codePoint);
bool isValidUTF8(std::string_view s);
// Every ill-formed sequence becomes U+FFFD.
std::string repairUTF8(std::string_view s);
// UTF-16 units of the text, each ill-formed sequence becoming U+FFFD; NULs are kept.
std::u16string utf16FromUTF8(std::string_view s);

}  // namespace pf
