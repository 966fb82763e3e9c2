/*
 * Replaces the HTML character references in a text with UTF-8 characters, working left to right.
 * The decoder finds each '&', measures the run that could be a reference and passes what lies
 * between '&' and ';' to a helper, which searches a sorted constant table for a name or parses a
 * number. The helper's optional result decides the next step: a code point is appended and the
 * whole reference skipped, while no result keeps the '&' as text and resumes right after it. No
 * state is kept between calls.
 */
#include "platform/base/HTMLEntities.h"

#include "platform/base/Strings.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>

namespace pf {

namespace {

struct NamedEntity {
    // Stored without '&' and ';'. Case matters: "Prime" and "prime" are separate entries.
    std::string_view name;
    uint32_t codePoint;
};

// HTML 4's named entities, sorted by name for the binary search.
constexpr NamedEntity kNamedEntities[] = {
    {"AElig", 0xC6}, {"Aacute", 0xC1}, {"Acirc", 0xC2}, {"Agrave", 0xC0}, {"Alpha", 0x391}, {"Aring", 0xC5},
    {"Atilde", 0xC3}, {"Auml", 0xC4}, {"Beta", 0x392}, {"Ccedil", 0xC7}, {"Chi", 0x3A7}, {"Dagger", 0x2021},
    {"Delta", 0x394}, {"ETH", 0xD0}, {"Eacute", 0xC9}, {"Ecirc", 0xCA}, {"Egrave", 0xC8}, {"Epsilon", 0x395},
    {"Eta", 0x397}, {"Euml", 0xCB}, {"Gamma", 0x393}, {"Iacute", 0xCD}, {"Icirc", 0xCE}, {"Igrave", 0xCC},
    {"Iota", 0x399}, {"Iuml", 0xCF}, {"Kappa", 0x39A}, {"Lambda", 0x39B}, {"Mu", 0x39C}, {"Ntilde", 0xD1},
    {"Nu", 0x39D}, {"OElig", 0x152}, {"Oacute", 0xD3}, {"Ocirc", 0xD4}, {"Ograve", 0xD2}, {"Omega", 0x3A9},
    {"Omicron", 0x39F}, {"Oslash", 0xD8}, {"Otilde", 0xD5}, {"Ouml", 0xD6}, {"Phi", 0x3A6}, {"Pi", 0x3A0},
    {"Prime", 0x2033}, {"Psi", 0x3A8}, {"Rho", 0x3A1}, {"Scaron", 0x160}, {"Sigma", 0x3A3}, {"THORN", 0xDE},
    {"Tau", 0x3A4}, {"Theta", 0x398}, {"Uacute", 0xDA}, {"Ucirc", 0xDB}, {"Ugrave", 0xD9},
    {"Upsilon", 0x3A5}, {"Uuml", 0xDC}, {"Xi", 0x39E}, {"Yacute", 0xDD}, {"Yuml", 0x178}, {"Zeta", 0x396},
    {"aacute", 0xE1}, {"acirc", 0xE2}, {"acute", 0xB4}, {"aelig", 0xE6}, {"agrave", 0xE0},
    {"alefsym", 0x2135}, {"alpha", 0x3B1}, {"amp", 0x26}, {"and", 0x2227}, {"ang", 0x2220}, {"aring", 0xE5},
    {"asymp", 0x2248}, {"atilde", 0xE3}, {"auml", 0xE4}, {"bdquo", 0x201E}, {"beta", 0x3B2},
    {"brvbar", 0xA6}, {"bull", 0x2022}, {"cap", 0x2229}, {"ccedil", 0xE7}, {"cedil", 0xB8}, {"cent", 0xA2},
    {"chi", 0x3C7}, {"circ", 0x2C6}, {"clubs", 0x2663}, {"cong", 0x2245}, {"copy", 0xA9}, {"crarr", 0x21B5},
    {"cup", 0x222A}, {"curren", 0xA4}, {"dArr", 0x21D3}, {"dagger", 0x2020}, {"darr", 0x2193}, {"deg", 0xB0},
    {"delta", 0x3B4}, {"diams", 0x2666}, {"divide", 0xF7}, {"eacute", 0xE9}, {"ecirc", 0xEA},
    {"egrave", 0xE8}, {"empty", 0x2205}, {"emsp", 0x2003}, {"ensp", 0x2002}, {"epsilon", 0x3B5},
    {"equiv", 0x2261}, {"eta", 0x3B7}, {"eth", 0xF0}, {"euml", 0xEB}, {"euro", 0x20AC}, {"exist", 0x2203},
    {"fnof", 0x192}, {"forall", 0x2200}, {"frac12", 0xBD}, {"frac14", 0xBC}, {"frac34", 0xBE},
    {"frasl", 0x2044}, {"gamma", 0x3B3}, {"ge", 0x2265}, {"gt", 0x3E}, {"hArr", 0x21D4}, {"harr", 0x2194},
    {"hearts", 0x2665}, {"hellip", 0x2026}, {"iacute", 0xED}, {"icirc", 0xEE}, {"iexcl", 0xA1},
    {"igrave", 0xEC}, {"image", 0x2111}, {"infin", 0x221E}, {"int", 0x222B}, {"iota", 0x3B9},
    {"iquest", 0xBF}, {"isin", 0x2208}, {"iuml", 0xEF}, {"kappa", 0x3BA}, {"lArr", 0x21D0},
    {"lambda", 0x3BB}, {"lang", 0x2329}, {"laquo", 0xAB}, {"larr", 0x2190}, {"lceil", 0x2308},
    {"ldquo", 0x201C}, {"le", 0x2264}, {"lfloor", 0x230A}, {"lowast", 0x2217}, {"loz", 0x25CA},
    {"lrm", 0x200E}, {"lsaquo", 0x2039}, {"lsquo", 0x2018}, {"lt", 0x3C}, {"macr", 0xAF}, {"mdash", 0x2014},
    {"micro", 0xB5}, {"middot", 0xB7}, {"minus", 0x2212}, {"mu", 0x3BC}, {"nabla", 0x2207}, {"nbsp", 0xA0},
    {"ndash", 0x2013}, {"ne", 0x2260}, {"ni", 0x220B}, {"not", 0xAC}, {"notin", 0x2209}, {"nsub", 0x2284},
    {"ntilde", 0xF1}, {"nu", 0x3BD}, {"oacute", 0xF3}, {"ocirc", 0xF4}, {"oelig", 0x153}, {"ograve", 0xF2},
    {"oline", 0x203E}, {"omega", 0x3C9}, {"omicron", 0x3BF}, {"oplus", 0x2295}, {"or", 0x2228},
    {"ordf", 0xAA}, {"ordm", 0xBA}, {"oslash", 0xF8}, {"otilde", 0xF5}, {"otimes", 0x2297}, {"ouml", 0xF6},
    {"para", 0xB6}, {"part", 0x2202}, {"permil", 0x2030}, {"perp", 0x22A5}, {"phi", 0x3C6}, {"pi", 0x3C0},
    {"piv", 0x3D6}, {"plusmn", 0xB1}, {"pound", 0xA3}, {"prime", 0x2032}, {"prod", 0x220F}, {"prop", 0x221D},
    {"psi", 0x3C8}, {"quot", 0x22}, {"rArr", 0x21D2}, {"radic", 0x221A}, {"rang", 0x232A}, {"raquo", 0xBB},
    {"rarr", 0x2192}, {"rceil", 0x2309}, {"rdquo", 0x201D}, {"real", 0x211C}, {"reg", 0xAE},
    {"rfloor", 0x230B}, {"rho", 0x3C1}, {"rlm", 0x200F}, {"rsaquo", 0x203A}, {"rsquo", 0x2019},
    {"sbquo", 0x201A}, {"scaron", 0x161}, {"sdot", 0x22C5}, {"sect", 0xA7}, {"shy", 0xAD}, {"sigma", 0x3C3},
    {"sigmaf", 0x3C2}, {"sim", 0x223C}, {"spades", 0x2660}, {"sub", 0x2282}, {"sube", 0x2286},
    {"sum", 0x2211}, {"sup", 0x2283}, {"sup1", 0xB9}, {"sup2", 0xB2}, {"sup3", 0xB3}, {"supe", 0x2287},
    {"szlig", 0xDF}, {"tau", 0x3C4}, {"there4", 0x2234}, {"theta", 0x3B8}, {"thetasym", 0x3D1},
    {"thinsp", 0x2009}, {"thorn", 0xFE}, {"tilde", 0x2DC}, {"times", 0xD7}, {"trade", 0x2122},
    {"uArr", 0x21D1}, {"uacute", 0xFA}, {"uarr", 0x2191}, {"ucirc", 0xFB}, {"ugrave", 0xF9}, {"uml", 0xA8},
    {"upsih", 0x3D2}, {"upsilon", 0x3C5}, {"uuml", 0xFC}, {"weierp", 0x2118}, {"xi", 0x3BE},
    {"yacute", 0xFD}, {"yen", 0xA5}, {"yuml", 0xFF}, {"zeta", 0x3B6}, {"zwj", 0x200D}, {"zwnj", 0x200C},
};

// The longest name is eight characters ("thetasym"); a longer run is no reference.
constexpr size_t kLongestReference = 10;

// Explicit ranges keep the test independent of the locale, and the bytes of a multi-byte UTF-8
// character fall outside them, so such a character ends a run.
bool isASCIIAlphanumeric(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Takes 64 bits so that the parsed value is checked before it is narrowed to 32.
bool isCharacter(uint64_t codePoint) {
    return codePoint > 0 && codePoint <= 0x10FFFF && !(codePoint >= 0xD800 && codePoint <= 0xDFFF);
}

// The character of the reference between '&' and ';', or nullopt when it names none.
std::optional<uint32_t> referencedCharacter(std::string_view body) {
    // Reached by "&;", and needed before body[0] is read.
    if (body.empty()) return std::nullopt;
    if (body[0] != '#') {
        // The search relies on the table being in byte order, where capitals sort before small
        // letters; an entry added out of place could make itself or others unfindable.
        auto found = std::lower_bound(std::begin(kNamedEntities), std::end(kNamedEntities), body,
                                      [](const NamedEntity& e, std::string_view n) { return e.name < n; });
        // lower_bound gives the first name not less than the body, which may be a different one:
        // "am" lands on "amp", so equality has to be checked as well.
        if (found == std::end(kNamedEntities) || found->name != body) return std::nullopt;
        return found->codePoint;
    }
    bool hex = body.size() > 1 && (body[1] == 'x' || body[1] == 'X');
    // Skips "#" or "#x". Nothing is left for "&#;" and "&#x;", which therefore stay as text
    // instead of becoming U+FFFD.
    std::string_view digits = body.substr(hex ? 2 : 1);
    if (digits.empty()) return std::nullopt;
    uint64_t value = 0;
    for (char c : digits) {
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return std::nullopt;
        // For "#xE9" the value goes from 14 to 14 * 16 + 9 = 233, which is U+00E9.
        value = value * (hex ? 16 : 10) + uint64_t(digit);
        // The loop goes on after clamping because a later bad digit must still reject the whole
        // reference.
        if (value > 0x10FFFF) value = 0x110000;  // stays out of range without overflowing
    }
    return isCharacter(value) ? uint32_t(value) : 0xFFFD;
}

}  // namespace

std::string stringByDecodingHTMLEntities(std::string_view text) {
    std::string out;
    // No reference is shorter than its UTF-8 form ("&ge;" is four bytes and gives three), so this
    // capacity is enough for the whole result.
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        size_t amp = text.find('&', i);
        if (amp == std::string_view::npos) break;
        out.append(text.substr(i, amp - i));
        // The reference runs over letters and digits (after '#' and 'x' for numbers) up to a
        // semicolon; scanning only that run keeps the pass linear.
        size_t end = amp + 1;
        // '#' is not alphanumeric, so it has to be stepped over here or the run would end at once.
        // The run may still hold wrong digits, as in "&#12G;"; referencedCharacter turns those
        // down.
        if (end < text.size() && text[end] == '#') {
            ++end;
            if (end < text.size() && (text[end] == 'x' || text[end] == 'X')) ++end;
        }
        while (end < text.size() && isASCIIAlphanumeric(text[end])) ++end;
        std::optional<uint32_t> character;
        bool numeric = amp + 1 < text.size() && text[amp + 1] == '#';
        // The length limit applies to names only, so a number padded with many zeros still
        // decodes. The bounds test comes first because the run may reach the end of the text.
        if (end < text.size() && text[end] == ';' && (numeric || end - amp - 1 <= kLongestReference))
            character = referencedCharacter(text.substr(amp + 1, end - amp - 1));
        // Marks a real semicolon only when a character was found, since that requires text[end] to
        // be ';'.
        size_t semicolon = end;
        if (character) {
            appendUTF8(out, *character);
            i = semicolon + 1;
        } else {
            out.push_back('&');
            // Only the '&' is consumed, so a reference right behind it is still seen: "&x&lt;"
            // gives "&x<".
            i = amp + 1;
        }
    }
    // Copies what follows the last '&' handled, or the whole text when it has none. If a reference
    // ended the text, i equals the size and nothing is left.
    if (i < text.size()) out.append(text.substr(i));
    return out;
}

}  // namespace pf
