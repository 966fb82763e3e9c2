/*
 * Holds text as UTF-16 in reference-counted buffers, with a UTF-8 copy made on demand, and fills
 * format templates. Copies of a string share buffers; each change builds a new buffer and swaps it
 * in, so other holders keep the old text. An empty string has no unit buffer. Formatting works on
 * UTF-8 in three steps: parseTemplate finds the directives and gives them argument positions,
 * readArguments reads a va_list by the types they imply, and fillTemplate writes the result. Calls
 * with string parameters skip the second step. A table of fixed English texts at the end supplies
 * many of the templates.
 */
#include "mediacore/runtime/LMString.h"

#include "mediacore/runtime/LMFoundationWrappers.h"
#include "mediacore/runtime/LMMemory.h"
#include "mediacore/runtime/LMUnicodeCompare.h"
#include "mediacore/runtime/LMUnicodeRepair.h"
#include "platform/base/Format.h"
#include "platform/base/Value.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

// A shared buffer: its count and length, then the units (or bytes) and a 0 terminator.
struct LMString::Buffer {
    // A new buffer starts with one reference, which belongs to whoever called make.
    std::atomic<int32_t> references{1};
    // Counts elements, units or bytes depending on the use, without the terminator.
    uint32_t length = 0;

    // The text lies directly behind the header in the same allocation, so `this + 1` is its first
    // element. A buffer holds either units or bytes and does not record which.
    UniChar* units() { return reinterpret_cast<UniChar*>(this + 1); }
    char* bytes() { return reinterpret_cast<char*>(this + 1); }

    // Only the terminator is written here; the caller must fill in the `length` elements before
    // it. Returns null when the allocation fails, which leaves the string that adopts it empty.
    static Buffer* make(size_t length, size_t elementSize) {
        void* storage = LMMemAlloc(sizeof(Buffer) + (length + 1) * elementSize);
        if (!storage) return nullptr;
        auto* buffer = new (storage) Buffer();
        buffer->length = uint32_t(length);
        std::memset(reinterpret_cast<char*>(buffer + 1) + length * elementSize, 0, elementSize);
        return buffer;
    }
    static Buffer* makeUnits(std::u16string_view units) {
        // No buffer is made for empty text, so the accessors must cope with a null pointer.
        if (units.empty()) return nullptr;
        Buffer* buffer = make(units.size(), sizeof(UniChar));
        if (buffer) std::memcpy(buffer->units(), units.data(), units.size() * sizeof(UniChar));
        return buffer;
    }
    static Buffer* retain(Buffer* buffer) {
        // Relaxed order is enough because the caller already reaches the buffer through a live
        // reference.
        if (buffer) buffer->references.fetch_add(1, std::memory_order_relaxed);
        return buffer;
    }
    static void release(Buffer* buffer) {
        // fetch_sub returns the earlier count, so 1 means that this was the last reference. The
        // acquire-release order makes what other threads did with the buffer visible before it is
        // freed.
        if (buffer && buffer->references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            // The header was built by placement new in LMMemAlloc storage, so it is destroyed by
            // hand and freed through the matching call.
            buffer->~Buffer();
            LMMemFree(buffer);
        }
    }
};

namespace {

// Gives empty strings a non-null pointer that ends in 0, so callers can read the text without a
// null check.
const UniChar kEmptyUnits[1] = {0};

std::u16string_view view(const UniChar* units, int64_t count) {
    return std::u16string_view(reinterpret_cast<const char16_t*>(units), size_t(count));
}

// Decodes UTF-8 with repair; short input goes through a stack area so only one buffer is made.
std::u16string decodeUTF8(const char* utf8, size_t length) {
    std::u16string out;
    if (!utf8 || length == 0) return out;
    UniChar small[512];
    UniChar* area = small;
    std::u16string large;
    // An area of `length` units is enough, since valid UTF-8 never yields more UTF-16 units than
    // it has bytes: four bytes make at most a surrogate pair.
    if (length > 512) {
        large.resize(length);
        area = reinterpret_cast<UniChar*>(large.data());
    }
    int64_t count = 0;
    LMUTF8ToUni(reinterpret_cast<const uint8_t*>(utf8), int64_t(length), area, int64_t(length), &count);
    out.assign(reinterpret_cast<const char16_t*>(area), size_t(count));
    return out;
}

std::u16string units(const LMString& s) { return std::u16string(view(s.getUniChars(), s.getLength())); }

}  // namespace

LMString::LMString(const UniChar* units, int64_t count) { setUniChars(units, count); }
LMString::LMString(const char* utf8, size_t length) { setUTF8(utf8, length); }
LMString::LMString(const char* text) { setCString(text); }
LMString::LMString(const pf::Value& string) { setPFString(string); }

LMString::LMString(const uint8_t* bytes, int64_t count, LMTextEncoding encoding) {
    if (!bytes || count <= 0) return;
    auto decoded = LMDecodeBytes(bytes, size_t(count), encoding, true);
    // Bytes that cannot be decoded give a single replacement character instead of an empty string.
    adoptUnits(Buffer::makeUnits(decoded ? std::u16string_view(*decoded) : std::u16string_view(u"\uFFFD")));
}

LMString::LMString(const UStr255& ustr) { setUniChars(ustr + 1, std::min<int64_t>(ustr[0], 255)); }

// Both buffers are shared and no text is copied. A UTF-8 form made later belongs only to the
// string that asked for it.
LMString::LMString(const LMString& other) : _units(Buffer::retain(other._units)), _utf8(Buffer::retain(other._utf8)) {}

// The source is left without buffers, which makes it a valid empty string.
LMString::LMString(LMString&& other) noexcept
    : _units(std::exchange(other._units, nullptr)), _utf8(std::exchange(other._utf8, nullptr)) {}

LMString::~LMString() { release(); }

LMString& LMString::operator=(const LMString& other) {
    if (this == &other) return *this;
    // The new references are taken before the old ones are dropped, so the counts stay above zero
    // when both strings share a buffer.
    Buffer* units = Buffer::retain(other._units);
    Buffer* utf8 = Buffer::retain(other._utf8);
    release();
    _units = units;
    _utf8 = utf8;
    return *this;
}

LMString& LMString::operator=(LMString&& other) noexcept {
    // Without this test, a move onto itself would release the text before taking it over.
    if (this == &other) return *this;
    release();
    _units = std::exchange(other._units, nullptr);
    _utf8 = std::exchange(other._utf8, nullptr);
    return *this;
}

LMString& LMString::operator=(const char* text) {
    setCString(text);
    return *this;
}

// The members are set to null as their references are dropped, so a second call does nothing. Both
// go together because the UTF-8 form is derived from the units.
void LMString::release() {
    Buffer::release(std::exchange(_units, nullptr));
    Buffer::release(std::exchange(_utf8, nullptr));
}

// Takes over the caller's reference without adding one; null makes the string empty. The release
// also drops the cached UTF-8 form, which would otherwise still show the old text.
void LMString::adoptUnits(Buffer* units) {
    release();
    _units = units;
}

LMString LMString::concatenate(const LMString& a, const LMString& b) {
    // With one side empty, the other side's buffers are shared and nothing new is allocated.
    if (a.isEmpty()) return b;
    if (b.isEmpty()) return a;
    LMString result;
    result.adoptUnits(Buffer::makeUnits(units(a) + units(b)));
    return result;
}

void LMString::setUniChars(const UniChar* units, int64_t count) {
    release();
    if (!units || count <= 0) return;
    _units = Buffer::makeUnits(LMSanitizeUniChars(units, count));
}

// The input is decoded before the old buffers are released, so `utf8` may point into this string's
// own UTF-8 text.
void LMString::setUTF8(const char* utf8, size_t length) { adoptUnits(Buffer::makeUnits(decodeUTF8(utf8, length))); }
void LMString::setCString(const char* text) { setUTF8(text, text ? std::strlen(text) : 0); }

void LMString::setPFString(const pf::Value& string) { adoptUnits(Buffer::makeUnits(LMPFStringUnits(string))); }

void LMString::setSInt64(int64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    setCString(text);
}

void LMString::append(const LMString& other) {
    if (other.isEmpty()) return;
    if (isEmpty()) {
        *this = other;
        return;
    }
    // Both texts are copied before the old buffer is released, so a string can be appended to
    // itself.
    adoptUnits(Buffer::makeUnits(units(*this) + units(other)));
}

void LMString::clear() { release(); }

// The pointer belongs to the buffer and must not be used after the string is changed or destroyed,
// unless another string still shares that buffer.
const UniChar* LMString::getUniChars() const { return _units ? _units->units() : kEmptyUnits; }
int64_t LMString::getLength() const { return _units ? _units->length : 0; }
bool LMString::isEmpty() const { return getLength() == 0; }

// Although const, the first call on a non-empty string stores the converted text in the object;
// later calls return the same buffer until the string changes. If the allocation fails it returns
// "" and stores nothing, so the next call tries again.
const char* LMString::getUTF8CString() const {
    if (isEmpty()) return "";
    if (!_utf8) {
        std::string text = LMUniToUTF8Repaired(getUniChars(), getLength());
        Buffer* buffer = Buffer::make(text.size(), 1);
        if (!buffer) return "";
        std::memcpy(buffer->bytes(), text.data(), text.size());
        _utf8 = buffer;
    }
    return _utf8->bytes();
}

// The caller provides 256 units: the length and up to 255 of text. Longer strings are cut and no
// terminator is added.
void LMString::getUStr(UniChar* ustr) const {
    if (!ustr) return;
    int64_t n = std::min<int64_t>(getLength(), 255);
    std::memcpy(ustr + 1, getUniChars(), size_t(n) * sizeof(UniChar));
    ustr[0] = UniChar(n);
}

pf::Value LMString::copyPFString() const {
    return LMPFStringCreateWithCharacters(getUniChars(), getLength());
}

// The allocator argument is ignored; this and the autoreleased form return the same value as
// copyPFString.
pf::Value LMString::copyPFStringWithAllocator(const void*) const { return copyPFString(); }
pf::Value LMString::autoreleasedPFString() const { return copyPFString(); }

bool LMString::getSInt64(int64_t* value) const {
    if (isEmpty()) return false;
    char text[32];
    // Only the first 31 bytes are looked at, which is enough for any plain 64-bit decimal, as the
    // longest has 20 characters.
    std::strncpy(text, getUTF8CString(), 31);
    text[31] = '\0';
    const char* start = text;
    int base = 10;
    // "0x1F" is read as 31. Everything else is decimal, so a leading zero does not mean octal and
    // "010" gives 10.
    if (start[0] == '0' && (start[1] == 'x' || start[1] == 'X')) {
        start += 2;
        base = 16;
    }
    char* end = nullptr;
    errno = 0;
    long long parsed = std::strtoll(start, &end, base);
    // Text without digits and numbers out of range fail and leave `value` alone. Text after the
    // number is ignored, so "12 songs" gives 12.
    if (end == start || errno == ERANGE) return false;
    if (value) *value = parsed;
    return true;
}

int LMString::compare(const LMString& other, uint32_t options) const {
    return LMUniCompareWithOptions(getUniChars(), getLength(), other.getUniChars(), other.getLength(), options);
}

bool LMString::findAnchored(const LMString& other, uint32_t options) const {
    // Anchoring is forced on and backward search off, whatever the caller passes; the other
    // options are kept.
    options = (options | kLMCompareAnchored) & ~kLMCompareBackwards;
    return LMUniFindWithOptions(getUniChars(), getLength(), other.getUniChars(), other.getLength(), options, nullptr,
                                nullptr);
}

bool LMString::contains(const LMString& other, uint32_t options) const {
    return LMUniFindWithOptions(getUniChars(), getLength(), other.getUniChars(), other.getLength(), options, nullptr,
                                nullptr);
}

bool LMString::containsCharacter(uint32_t codePoint) const {
    const UniChar* u = getUniChars();
    int64_t n = getLength();
    // Code points up to 0xFFFF fit in one unit and are searched for directly. Larger ones need the
    // loop, which joins surrogate pairs first.
    if (codePoint <= 0xFFFF) return std::find(u, u + n, UniChar(codePoint)) != u + n;
    for (int64_t i = 0; i < n; ++i) {
        uint32_t c = u[i];
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The increment inside the
        // expression skips the low half, and a half without its partner is compared as it stands.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (u[++i] - 0xDC00);
        if (c == codePoint) return true;
    }
    return false;
}

namespace {

// A template is literal text with two kinds of directive in it: the placeholders ^0 to ^4, which
// name a string argument by its position, and printf directives, which take the arguments that
// no placeholder names, in order (or the one a "%N$" names). Each directive is formatted on its
// own against an argument of known kind, so a template that mixes the two forms never reaches a
// formatter that cannot tell its positions apart; a directive whose argument is not there is
// printed as it stands.
struct Directive {
    // Byte offsets into the UTF-8 template; `end` is one past the directive, so the two delimit
    // the text that gets replaced.
    size_t begin = 0;
    size_t end = 0;
    bool placeholder = false;
    bool literalPercent = false;
    // Positions count from 0, and -1 means that no argument is used.
    int position = -1;
    int widthPosition = -1;      // a '*' width
    int precisionPosition = -1;  // a '*' precision
    std::string flags;
    std::string width;
    std::string precision;  // with its '.', unless taken from an argument
    std::string length;
    char conversion = 's';
};

// Each kind stands for one C type that readArguments passes to va_arg, so a new kind needs a case
// there as well. None marks a position that no directive has claimed.
enum class ArgumentKind { None, Int, Long, LongLong, Size, IntMax, PtrDiff, UInt, ULong, ULongLong,
                          UIntMax, Double, LongDouble, Text, Pointer, Object };

// Arguments narrower than int arrive promoted, so "hh" and "h" fall through to the plain int kinds
// and %c is read as an int. The default covers the floating-point conversions, the only ones left
// after parseDirective has checked the letter.
ArgumentKind kindOf(const Directive& d) {
    if (d.placeholder) return ArgumentKind::Text;
    const std::string& l = d.length;
    switch (d.conversion) {
    case 'd': case 'i':
        if (l == "l") return ArgumentKind::Long;
        if (l == "ll" || l == "q") return ArgumentKind::LongLong;
        if (l == "z") return ArgumentKind::Size;
        if (l == "j") return ArgumentKind::IntMax;
        if (l == "t") return ArgumentKind::PtrDiff;
        return ArgumentKind::Int;
    case 'u': case 'o': case 'x': case 'X':
        if (l == "l") return ArgumentKind::ULong;
        if (l == "ll" || l == "q") return ArgumentKind::ULongLong;
        if (l == "z") return ArgumentKind::Size;
        if (l == "j") return ArgumentKind::UIntMax;
        if (l == "t") return ArgumentKind::PtrDiff;
        return ArgumentKind::UInt;
    case 'c': return ArgumentKind::Int;
    case 's': return ArgumentKind::Text;
    case 'p': return ArgumentKind::Pointer;
    case '@': return ArgumentKind::Object;
    default: return l == "L" ? ArgumentKind::LongDouble : ArgumentKind::Double;
    }
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads "%..." at `i`; false when it is no directive (the '%' is then plain text).
bool parseDirective(const std::string& t, size_t i, Directive& d, const std::function<int()>& next) {
    size_t j = i + 1;
    // "%%" asks for no argument, so `next` is not called and the positions of later directives do
    // not move.
    if (j < t.size() && t[j] == '%') {
        d.literalPercent = true;
        d.end = j + 1;
        return true;
    }
    // Digits after '%' may be a position or a width, so they are read ahead with `k` and accepted
    // only if '$' follows. In "%05d" no '$' comes, `j` stays put, and the same digits are read
    // again as the flag 0 and the width 5.
    int explicitPosition = -1;
    size_t k = j;
    int number = 0;
    while (k < t.size() && isDigit(t[k]) && number < 1000) number = number * 10 + (t[k++] - '0');
    if (k > j && k < t.size() && t[k] == '$' && number > 0) {
        // Templates count from 1 and the argument list from 0, so "%2$s" takes position 1.
        explicitPosition = number - 1;
        j = k + 1;
    }
    while (j < t.size() && std::strchr("-+ 0#'", t[j])) d.flags += t[j++];
    bool starWidth = false, starPrecision = false;
    // A star only sets a mark here; its argument is claimed once the whole directive has proved
    // valid. A written width is limited to four digits, and a fifth makes the directive plain
    // text.
    if (j < t.size() && t[j] == '*') {
        starWidth = true;
        ++j;
    } else {
        while (j < t.size() && isDigit(t[j]) && d.width.size() < 4) d.width += t[j++];
    }
    if (j < t.size() && t[j] == '.') {
        ++j;
        if (j < t.size() && t[j] == '*') {
            starPrecision = true;
            ++j;
        } else {
            d.precision = ".";
            while (j < t.size() && isDigit(t[j]) && d.precision.size() < 5) d.precision += t[j++];
        }
    }
    // The two-letter forms must come first: with "l" tried before "ll", "%lld" would leave an 'l'
    // where the conversion is expected and be rejected.
    for (const char* l : {"hh", "ll", "h", "l", "q", "L", "z", "j", "t"}) {
        size_t n = std::strlen(l);
        if (t.compare(j, n, l) == 0) {
            d.length = l;
            j += n;
            break;
        }
    }
    // Fails before any call to `next`, so text such as "100% new" cannot use up an argument unless
    // a valid conversion follows.
    if (j >= t.size() || !std::strchr("diouxXcsfFeEgGaAp@", t[j])) return false;
    d.conversion = t[j];
    d.end = j + 1;
    // The order of these calls follows printf: width, then precision, then value. "%*.*f"
    // therefore takes positions 0, 1 and 2.
    if (starWidth) d.widthPosition = next();
    if (starPrecision) d.precisionPosition = next();
    d.position = explicitPosition >= 0 ? explicitPosition : next();
    return true;
}

std::vector<Directive> parseTemplate(const std::string& t) {
    // The placeholders are collected in a pass of their own because one may stand behind a printf
    // directive and still reserve its position. In "%s of ^0" the ^0 owns position 0, so %s takes
    // position 1.
    std::vector<bool> named(5, false);
    for (size_t i = 0; i + 1 < t.size(); ++i)
        if (t[i] == '^' && t[i + 1] >= '0' && t[i + 1] <= '4') named[size_t(t[i + 1] - '0')] = true;
    int following = 0;
    auto next = [&]() {
        while (following < 5 && named[size_t(following)]) ++following;
        // Behind the five positions a placeholder can name, numbers are handed out without a gap.
        return following++;
    };
    std::vector<Directive> directives;
    for (size_t i = 0; i < t.size(); ++i) {
        Directive d;
        d.begin = i;
        if (t[i] == '^' && i + 1 < t.size() && t[i + 1] >= '0' && t[i + 1] <= '4') {
            d.placeholder = true;
            d.position = t[i + 1] - '0';
            d.end = i + 2;
        } else if (t[i] != '%' || !parseDirective(t, i, d, next)) {
            // A '%' that starts no directive stays in the text, and the scan goes on with the
            // character right after it.
            continue;
        }
        // The loop adds one, so the scan continues just behind the directive.
        i = d.end - 1;
        directives.push_back(std::move(d));
    }
    return directives;
}

// The arguments a template asks for, read off the list in order of position. Reading stops at a
// position no directive gives a kind to: what lies behind it cannot be found.
std::vector<pf::FormatArg> readArguments(const std::vector<Directive>& directives, va_list list) {
    std::vector<ArgumentKind> kinds;
    auto want = [&](int position, ArgumentKind kind) {
        if (position < 0) return;
        if (size_t(position) >= kinds.size()) kinds.resize(size_t(position) + 1, ArgumentKind::None);
        // The first directive to use a position decides its type. A repeated ^0 is read from the
        // list once and can be printed many times.
        if (kinds[size_t(position)] == ArgumentKind::None) kinds[size_t(position)] = kind;
    };
    for (const auto& d : directives) {
        if (d.literalPercent) continue;
        want(d.widthPosition, ArgumentKind::Int);
        want(d.precisionPosition, ArgumentKind::Int);
        want(d.position, kindOf(d));
    }
    std::vector<pf::FormatArg> arguments;
    for (ArgumentKind kind : kinds) {
        switch (kind) {
        // The size of an unnamed argument is unknown, so va_arg cannot step over it. "^0 ^2"
        // therefore reads one argument, and ^2 appears as written.
        case ArgumentKind::None: return arguments;
        case ArgumentKind::Int: arguments.emplace_back(va_arg(list, int)); break;
        case ArgumentKind::Long: arguments.emplace_back(va_arg(list, long)); break;
        case ArgumentKind::LongLong: arguments.emplace_back(va_arg(list, long long)); break;
        case ArgumentKind::Size: arguments.emplace_back(va_arg(list, size_t)); break;
        case ArgumentKind::IntMax: arguments.emplace_back(va_arg(list, intmax_t)); break;
        case ArgumentKind::PtrDiff: arguments.emplace_back(va_arg(list, ptrdiff_t)); break;
        case ArgumentKind::UInt: arguments.emplace_back(va_arg(list, unsigned)); break;
        case ArgumentKind::ULong: arguments.emplace_back(va_arg(list, unsigned long)); break;
        case ArgumentKind::ULongLong: arguments.emplace_back(va_arg(list, unsigned long long)); break;
        case ArgumentKind::UIntMax: arguments.emplace_back(va_arg(list, uintmax_t)); break;
        case ArgumentKind::Double: arguments.emplace_back(va_arg(list, double)); break;
        // The argument must be fetched as long double, but it is stored as a double and loses the
        // extra precision.
        case ArgumentKind::LongDouble: arguments.emplace_back(double(va_arg(list, long double))); break;
        case ArgumentKind::Text: arguments.emplace_back(va_arg(list, const char*)); break;
        case ArgumentKind::Pointer: arguments.emplace_back(va_arg(list, const void*)); break;
        case ArgumentKind::Object: arguments.emplace_back(va_arg(list, const pf::Object*)); break;
        }
    }
    return arguments;
}

bool isText(const pf::FormatArg& a) {
    return a.kind == pf::FormatArg::Kind::CString || a.kind == pf::FormatArg::Kind::String;
}

std::string fillTemplate(const std::string& t, const std::vector<Directive>& directives,
                         const std::vector<pf::FormatArg>& arguments) {
    // Answers null for position -1 and for positions behind the last argument read, so the code
    // below tests for both in one way.
    auto argument = [&](int position) -> const pf::FormatArg* {
        return position >= 0 && size_t(position) < arguments.size() ? &arguments[size_t(position)] : nullptr;
    };
    std::string out;
    // Offset up to which the template has been dealt with; the text between it and the next
    // directive is copied unchanged.
    size_t copied = 0;
    for (const auto& d : directives) {
        out.append(t, copied, d.begin - copied);
        copied = d.end;
        const pf::FormatArg* value = argument(d.position);
        const pf::FormatArg* width = argument(d.widthPosition);
        const pf::FormatArg* precision = argument(d.precisionPosition);
        // Must come before the test for a missing value, because a literal percent has no position
        // and would be printed as "%%".
        if (d.literalPercent) {
            out += '%';
        } else if (!value || (d.widthPosition >= 0 && !width) || (d.precisionPosition >= 0 && !precision)) {
            // A value or star argument that is not there leaves the whole directive visible in the
            // output.
            out.append(t, d.begin, d.end - d.begin);
        } else if (d.placeholder || (isText(*value) && d.conversion != 's')) {
            // Placeholders, and templates filled with string arguments, take the text as it is.
            out += pf::formatArgs("%s", std::span<const pf::FormatArg>(value, 1));
        } else {
            // Rebuilds the directive for a single argument: the position is dropped and a star
            // becomes its number. "%2$05d" turns into "%05d", and "%-*d" with a width of 6 into
            // "%-6d".
            std::string single = "%" + d.flags;
            single += width ? std::to_string(width->integer) : d.width;
            single += precision ? "." + std::to_string(precision->integer) : d.precision;
            single += d.length;
            single += d.conversion;
            out += pf::formatArgs(single, std::span<const pf::FormatArg>(value, 1));
        }
    }
    // Adds what follows the last directive, which is the whole template when there is none.
    out.append(t, copied, std::string::npos);
    return out;
}

}  // namespace

LMString LMString::format(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    LMString result = formatVUTF8(format, arguments);
    va_end(arguments);
    return result;
}

LMString LMString::formatVUTF8(const char* format, va_list arguments) {
    if (!format) return {};
    return formatV(pf::Value(format), arguments);
}

LMString LMString::formatV(const pf::Value& templateString, va_list arguments) {
    // A value that is not a string gives an empty result, and no argument is read.
    if (!templateString.isString()) return {};
    const std::string& text = templateString.stringValue();
    auto directives = parseTemplate(text);
    va_list list;
    // Reading goes through a copy, so the caller's list is not advanced and the caller still has
    // to end it.
    va_copy(list, arguments);
    auto values = readArguments(directives, list);
    va_end(list);
    return LMString(fillTemplate(text, directives, values).c_str());
}

LMString LMString::formatParams(const LMString& templateString, const UniChar* const* arguments, int count) {
    std::string text = templateString.getUTF8CString();
    std::vector<std::string> strings;
    for (int i = 0; i < count; ++i) {
        // Each argument must end in 0, since no length is passed. A null one becomes an empty text
        // but keeps its position, so later placeholders still meet their own argument.
        const UniChar* a = arguments ? arguments[i] : nullptr;
        int64_t length = 0;
        while (a && a[length]) ++length;
        // Going through LMString turns the units into UTF-8, the form in which templates are
        // filled.
        strings.push_back(LMString(a ? a : kEmptyUnits, length).getUTF8CString());
    }
    std::vector<pf::FormatArg> values(strings.begin(), strings.end());
    // The arguments are already strings, so the types that directives imply are not needed and no
    // va_list is read.
    return LMString(fillTemplate(text, parseTemplate(text), values).c_str());
}

LMString LMString::formatParam1(const LMString& templateString, const LMString& a) {
    // The pointer is borrowed from `a`, which stays alive for the whole call. Text behind a zero
    // unit inside it would not be used.
    const UniChar* arguments[] = {a.getUniChars()};
    return formatParams(templateString, arguments, 1);
}

LMString LMString::formatParam2(const LMString& templateString, const LMString& a, const LMString& b) {
    // Filling "^0 of ^1" with "3" and "12" gives "3 of 12".
    const UniChar* arguments[] = {a.getUniChars(), b.getUniChars()};
    return formatParams(templateString, arguments, 2);
}

void LMStringWithUnknown(LMString& string) { string = "Unknown"; }

void LMUStrSetUnknown(UniChar* ustr) {
    if (!ustr) return;
    const char* text = "Unknown";
    // Seven units follow the length and no terminator is written, so the buffer needs at least
    // eight.
    for (int i = 0; i < 7; ++i) ustr[i + 1] = UniChar(text[i]);
    ustr[0] = 7;
}

pf::Value LMUnknownPFString() { return pf::Value("Unknown"); }

// Texts with ^0 or ^1 are templates for formatParam1 and formatParam2. An unknown number gives
// "Unknown" instead of an empty string, so a caller cannot tell a missing entry by testing for
// emptiness.
LMString LMCopyLocalizedString(uint32_t number) {
    switch (number) {
    case 0x27110001: return "Zero KB";
    case 0x27110002: return "^0 KB";
    case 0x27110003: return "^0 MB";
    case 0x27110004: return "^0 GB";
    case 0x23280010: return "^0 kbps";
    case 0x23280011: return "^0 kbps (VBR)";
    case 0x23280012: return "^0 kHz";
    case 0x23280019: case 0x2328001A: return "^0 of ^1";
    case 0x2328001B: return "^0 dB";
    case 0x2328001E: return "Season ^0";
    case 0x23280001: return "untitled playlist";
    // Names the second argument, so it needs formatParam2; with a single argument the ^1 would
    // stay in the text.
    case 0x23280002: return "untitled playlist ^1";
    // Kind descriptions: the file, stream and short forms of each.
    case 0x23290001: return "MPEG audio file";
    case 0x23290002: return "MPEG audio stream";
    case 0x23290003: return "MPEG audio";
    // Each kind takes three numbers in a row, file, stream and short form, so a kind's short form
    // is its file number plus 2.
    case 0x23290004: return "AAC audio file";
    case 0x23290005: return "AAC audio stream";
    case 0x23290006: return "AAC audio";
    case 0x23290007: return "Lossless audio file";
    case 0x23290008: return "Lossless audio stream";
    case 0x23290009: return "Lossless audio";
    case 0x2329000A: return "Purchased AAC audio file";
    case 0x2329000B: return "Purchased AAC audio stream";
    case 0x2329000C: return "Purchased AAC audio";
    case 0x2329000D: return "Audiobook file";
    case 0x2329000E: return "Audiobook stream";
    case 0x2329000F: return "Audiobook";
    case 0x23290010: return "MPEG-4 video file";
    case 0x23290011: return "MPEG-4 video stream";
    case 0x23290012: return "MPEG-4 video";
    case 0x23290013: return "Purchased video file";
    case 0x23290014: return "Purchased video stream";
    case 0x23290015: return "Purchased video";
    case 0x23290016: return "Movie file";
    case 0x23290017: return "Movie stream";
    case 0x23290018: return "Movie";
    case 0x23290019: return "3GPP video file";
    case 0x2329001A: return "3GPP video stream";
    case 0x2329001B: return "3GPP video";
    case 0x2329001C: return "AIFF audio file";
    case 0x2329001D: return "AIFF audio stream";
    case 0x2329001E: return "AIFF audio";
    case 0x2329001F: return "WAV audio file";
    case 0x23290020: return "WAV audio stream";
    case 0x23290021: return "WAV audio";
    case 0x23290022: return "Audio file";
    case 0x23290023: return "Audio stream";
    case 0x23290024: return "Audio";
    case 0x23290025: return "Playlist file";
    case 0x23290026: return "Playlist stream";
    case 0x23290027: return "Playlist";
    // Books and PDF documents keep the three numbers per kind but use one text for all of them.
    case 0x23290028: case 0x23290029: case 0x2329002A: return "Book";
    case 0x2329002B: case 0x2329002C: case 0x2329002D: return "PDF document";
    // Starts with a blank so that it can be appended directly to another text.
    case 0x23290031: return " (shared)";
    default: return "Unknown";
    }
}
