/*
 * Expands a printf-style format against a list of tagged arguments, checking an argument's kind
 * before its value reaches the C library. run copies literal text and calls directive at a percent
 * sign; directive parses position, flags, width, precision and length into a Directive, fetches
 * the argument and passes both to convert. Numbers then go through a rebuilt C directive and
 * snprintf, while strings and descriptions go through appendPadded. Everything is appended to
 * _out. Unnumbered arguments, stars included, are drawn in turn from _next, so a directive has to
 * be parsed strictly left to right.
 */
#include "platform/base/Format.h"

#include "platform/base/Strings.h"

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <locale.h>

#include <charconv>
#include <cstdio>
#include <cstring>

namespace pf {

namespace {

constexpr std::string_view kBad = "(bad)";
// Widths and precisions above this are clamped: a stray "*" argument must not allocate gigabytes.
constexpr int kMaxWidth = 1 << 16;

struct Directive {
    // Each of "-+ #0" at most once, in that order, whatever the format repeated.
    bool minus = false, plus = false, space = false, hash = false, zero = false;
    int width = -1;      // -1: none
    int precision = -1;  // -1: none
    enum class Length { None, Char, Short, Long, LongLong, Size, LongDouble } length = Length::None;
    char conversion = 0;
    bool leftAlign() const { return minus; }
};

// Numbers are written the C way ("1.5", never "1,5") whatever locale a library may have set for
// the process: formats end up in logs, protocols and files.
class CLocaleScope {
public:
    CLocaleScope() {
        // The locale object is created once and kept for the life of the process. uselocale
        // switches the calling thread alone, so other threads keep their own setting.
        static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
        // If newlocale failed, _previous stays zero and the destructor leaves the locale
        // untouched.
        _previous = c ? uselocale(c) : locale_t(0);
    }
    ~CLocaleScope() {
        if (_previous) uselocale(_previous);
    }
    // A copy would restore the previous locale twice, the first time while the original scope is
    // still in use.
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t _previous;
};

class Formatter {
public:
    Formatter(std::string_view fmt, std::span<const FormatArg> args) : _fmt(fmt), _args(args) {}

    // Good for one call: it moves _out away and does not rewind _next. formatArgs therefore makes
    // a new Formatter each time.
    std::string run() {
        // Stays in force for the whole run, including descriptions called for %@. A nested format
        // call there puts this same C locale back when it ends.
        CLocaleScope numbersInC;
        _out.reserve(_fmt.size() + 16 * _args.size());
        size_t i = 0;
        while (i < _fmt.size()) {
            size_t percent = _fmt.find('%', i);
            if (percent == std::string_view::npos) {
                _out.append(_fmt.substr(i));
                break;
            }
            _out.append(_fmt.substr(i, percent - i));
            // directive answers the index just after what it consumed, which lies beyond the
            // percent sign, so the loop moves forward even on malformed text.
            i = directive(percent);
        }
        return std::move(_out);
    }

private:
    // Reads digits at i; answers -1 when there are none. Large numbers saturate.
    int number(size_t& i) const {
        if (i >= _fmt.size() || _fmt[i] < '0' || _fmt[i] > '9') return -1;
        int64_t n = 0;
        while (i < _fmt.size() && _fmt[i] >= '0' && _fmt[i] <= '9') {
            n = n * 10 + (_fmt[i] - '0');
            // Clamping inside the loop keeps n from overflowing on a long run of digits, while the
            // remaining digits are still consumed: "99999999" becomes 65536.
            if (n > kMaxWidth) n = kMaxWidth;
            ++i;
        }
        return int(n);
    }

    // "n$" at i: the 1-based argument position, or 0 when the text is not a position.
    int position(size_t& i) const {
        // Works on a copy of the index, so that digits without a "$" are left in place. In "%12d"
        // the 12 is read here, rejected, and read again later as the width.
        size_t j = i;
        int n = number(j);
        if (n <= 0 || j >= _fmt.size() || _fmt[j] != '$') return 0;
        i = j + 1;
        return n;
    }

    // An explicit position is 1-based and leaves _next alone; position 0 means the next unnumbered
    // argument. Answers null past the end of the list, which directive turns into "(bad)".
    const FormatArg* take(int pos) {
        size_t index = pos > 0 ? size_t(pos - 1) : _next++;
        return index < _args.size() ? &_args[index] : nullptr;
    }

    // A "*" or "*n$" width or precision; false when its argument is missing or not an integer.
    bool starArgument(size_t& i, int& out) {
        ++i;  // the '*'
        // Without a position the star uses up an argument ahead of the one being converted: "%*d"
        // with 5 and 42 takes 5 as the width, then prints 42 as "   42".
        const FormatArg* arg = take(position(i));
        if (!arg || (arg->kind != FormatArg::Kind::Signed && arg->kind != FormatArg::Kind::Unsigned))
            return false;
        int64_t v = arg->integer;
        if (v > kMaxWidth) v = kMaxWidth;
        if (v < -kMaxWidth) v = -kMaxWidth;
        out = int(v);
        return true;
    }

    size_t directive(size_t start) {
        size_t i = start + 1;
        if (i >= _fmt.size()) {
            _out += '%';
            return i;
        }
        if (_fmt[i] == '%') {
            _out += '%';
            return i + 1;
        }
        Directive d;
        // The position has to be tried before the flags, since it comes first in the text. For
        // "%05d" it reads 5, finds no "$" and leaves the index on the 0, which then counts as a
        // flag.
        int pos = position(i);
        while (i < _fmt.size() && std::strchr("-+ #0'", _fmt[i])) {
            switch (_fmt[i]) {
            case '-': d.minus = true; break;
            case '+': d.plus = true; break;
            case ' ': d.space = true; break;
            case '#': d.hash = true; break;
            case '0': d.zero = true; break;
            default: break;  // the grouping flag is not honoured
            }
            ++i;
        }
        bool argumentsOk = true;
        if (i < _fmt.size() && _fmt[i] == '*') {
            argumentsOk &= starArgument(i, d.width);
            // As in C, a negative star width means left alignment: -6 gives the minus flag and
            // width 6. The clamp in starArgument keeps the negation in range.
            if (d.width < 0) {
                d.minus = true;
                d.width = -d.width;
            }
        } else {
            d.width = number(i);
        }
        if (i < _fmt.size() && _fmt[i] == '.') {
            ++i;
            if (i < _fmt.size() && _fmt[i] == '*') {
                argumentsOk &= starArgument(i, d.precision);
                // A negative star precision counts as none given, unlike a bare "." below, which
                // means precision 0.
                if (d.precision < 0) d.precision = -1;
            } else {
                d.precision = number(i);
                if (d.precision < 0) d.precision = 0;
            }
        }
        i = lengthModifier(i, d);
        if (i >= _fmt.size()) {
            // An unfinished directive at the end is written as it stands.
            _out.append(_fmt.substr(start));
            return i;
        }
        d.conversion = _fmt[i++];
        if (!std::strchr("diouxXcCsS@feEgGaAFpn", d.conversion)) {
            // An unknown conversion is copied as written and takes no value argument, so later
            // directives still line up with theirs.
            _out.append(_fmt.substr(start, i - start));
            return i;
        }
        // Taken before argumentsOk is tested, so a directive with a bad star still uses up its
        // value and the following directives keep their own arguments.
        const FormatArg* arg = take(pos);
        if (!argumentsOk || !arg) {
            _out += kBad;
            return i;
        }
        convert(d, *arg);
        return i;
    }

    // Answers the index after the modifier, or i itself when there is none. Integer widths come
    // from the argument's own size, so later code acts just on hh and h for integers, on l for %s,
    // and on the presence of a modifier for %c.
    size_t lengthModifier(size_t i, Directive& d) const {
        // Reads past the end yield NUL, so a format that stops after "%h" or "%l" takes the
        // one-letter case.
        auto at = [&](size_t k) { return k < _fmt.size() ? _fmt[k] : '\0'; };
        switch (at(i)) {
        case 'h':
            if (at(i + 1) == 'h') {
                d.length = Directive::Length::Char;
                return i + 2;
            }
            d.length = Directive::Length::Short;
            return i + 1;
        case 'l':
            if (at(i + 1) == 'l') {
                d.length = Directive::Length::LongLong;
                return i + 2;
            }
            d.length = Directive::Length::Long;
            return i + 1;
        case 'q': d.length = Directive::Length::LongLong; return i + 1;
        case 'z':
        case 'j':
        case 't': d.length = Directive::Length::Size; return i + 1;
        case 'L': d.length = Directive::Length::LongDouble; return i + 1;
        default: return i;
        }
    }

    static bool isInteger(const FormatArg& arg) {
        return arg.kind == FormatArg::Kind::Signed || arg.kind == FormatArg::Kind::Unsigned;
    }

    // The argument's value as a C integer of its own width, narrowed further by h and hh.
    static int64_t signedValue(const FormatArg& arg, Directive::Length length) {
        int64_t v = arg.integer;
        // hh and h override the argument's size; other modifiers do not. %hhd of 300 keeps the low
        // byte and prints 44, while plain %d of a 64-bit integer prints it in full.
        switch (length == Directive::Length::Char ? 1 : length == Directive::Length::Short ? 2 : arg.size) {
        case 1: return int8_t(v);
        case 2: return int16_t(v);
        case 4: return int32_t(v);
        default: return v;
        }
    }
    static uint64_t unsignedValue(const FormatArg& arg, Directive::Length length) {
        uint64_t v = uint64_t(arg.integer);
        // The size undoes the sign extension made when the argument was stored: an int of -1
        // prints with %u as 4294967295, not as the 64-bit 18446744073709551615.
        switch (length == Directive::Length::Char ? 1 : length == Directive::Length::Short ? 2 : arg.size) {
        case 1: return uint8_t(v);
        case 2: return uint16_t(v);
        case 4: return uint32_t(v);
        default: return v;
        }
    }

    // The C directive for snprintf, in a fixed buffer: widths and precisions are clamped, so
    // "%-+ #0" + two numbers of at most 6 digits + length and conversion always fit.
    struct CSpec {
        // The longest case is a percent sign, 5 flags, 5 width digits, a dot, 5 precision digits,
        // "lld" and the NUL: 21 bytes. Raising kMaxWidth or adding flags uses up the remainder.
        char text[32];
    };
    static CSpec cSpec(const Directive& d, const char* lengthAndConversion) {
        CSpec spec;
        char* p = spec.text;
        char* end = spec.text + sizeof spec.text;
        *p++ = '%';
        if (d.minus) *p++ = '-';
        if (d.plus) *p++ = '+';
        if (d.space) *p++ = ' ';
        if (d.hash) *p++ = '#';
        if (d.zero) *p++ = '0';
        if (d.width >= 0) p = std::to_chars(p, end, d.width).ptr;
        if (d.precision >= 0) {
            *p++ = '.';
            p = std::to_chars(p, end, d.precision).ptr;
        }
        while (*lengthAndConversion && p + 1 < end) *p++ = *lengthAndConversion++;
        *p = '\0';
        return spec;
    }

    // T must match the conversion in spec exactly, because snprintf reads a variadic argument by
    // what the directive says. The callers pair "ll" forms with long long, "c" with int and the
    // floating forms with double.
    template <typename T> void appendC(const CSpec& spec, T value) {
        char buf[128];
        int n = std::snprintf(buf, sizeof buf, spec.text, value);
        if (n <= 0) return;
        // n leaves out the terminating NUL, so a result of exactly 128 characters does not fit
        // buf. Appending by count also keeps the NUL character that %c of 0 produces.
        if (size_t(n) < sizeof buf) {
            _out.append(buf, size_t(n));
            return;
        }
        size_t old = _out.size();
        // The extra byte gives snprintf room for its NUL; the second resize drops it again.
        _out.resize(old + size_t(n) + 1);
        std::snprintf(_out.data() + old, size_t(n) + 1, spec.text, value);
        _out.resize(old + size_t(n));
    }

    static size_t codePointCount(std::string_view s) {
        size_t n = 0;
        // UTF-8 continuation bytes have the form 10xxxxxx, so counting the other bytes counts code
        // points.
        for (unsigned char c : s) n += (c & 0xC0) != 0x80;
        return n;
    }

    // Byte length of the first `count` code points of s.
    static size_t prefixOfCodePoints(std::string_view s, size_t count) {
        size_t seen = 0;
        for (size_t i = 0; i < s.size(); ++i) {
            if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
                // Stops at the first byte of the code point after the last one wanted, so a
                // character is not split. For "éa" and count 1 it answers 2, the length of "é".
                if (seen == count) return i;
                ++seen;
            }
        }
        return s.size();
    }

    // Strings are measured in characters, not bytes, so columns of UTF-8 text line up.
    void appendPadded(const Directive& d, std::string_view text) {
        // Precision cuts the text before the padding is worked out: "%5.2s" of "abc" gives three
        // spaces and "ab". Padding is made of spaces even when the zero flag is set.
        if (d.precision >= 0) text = text.substr(0, prefixOfCodePoints(text, size_t(d.precision)));
        size_t chars = codePointCount(text);
        size_t pad = d.width > 0 && size_t(d.width) > chars ? size_t(d.width) - chars : 0;
        if (!d.leftAlign()) _out.append(pad, ' ');
        _out.append(text);
        if (d.leftAlign()) _out.append(pad, ' ');
    }


    static std::string numberDescription(const FormatArg& arg) {
        if (arg.kind == FormatArg::Kind::Real) return Value(arg.real).description();
        // The bits are held in a signed field, so values above the int64_t maximum need the cast
        // back to print as positive.
        if (arg.kind == FormatArg::Kind::Unsigned) return std::to_string(uint64_t(arg.integer));
        return std::to_string(arg.integer);
    }

    // %@ accepts strings and numbers as well as objects. A null object, text or pointer prints
    // "(null)", but a non-null raw pointer has no description and prints "(bad)".
    void describe(const Directive& d, const FormatArg& arg) {
        switch (arg.kind) {
        case FormatArg::Kind::Object:
            appendPadded(d, arg.object ? arg.object->description() : "(null)");
            return;
        case FormatArg::Kind::Value:
            // A string Value is printed by its content; the other non-null kinds use description.
            if (arg.value->isNull())
                appendPadded(d, "(null)");
            else if (arg.value->isString())
                appendPadded(d, arg.value->stringValue());
            else
                appendPadded(d, arg.value->description());
            return;
        case FormatArg::Kind::CString: appendPadded(d, arg.text ? arg.text : "(null)"); return;
        case FormatArg::Kind::String: appendPadded(d, std::string_view(arg.text, arg.length)); return;
        case FormatArg::Kind::Signed:
        case FormatArg::Kind::Unsigned:
        case FormatArg::Kind::Real: appendPadded(d, numberDescription(arg)); return;
        case FormatArg::Kind::Pointer:
            appendPadded(d, arg.pointer ? kBad : std::string_view("(null)"));
            return;
        case FormatArg::Kind::None: _out += kBad; return;
        }
    }

    // Returning means the directive was written; breaking out of the switch means the argument's
    // kind does not suit the conversion and ends in "(bad)".
    void convert(const Directive& d, const FormatArg& arg) {
        switch (d.conversion) {
        case 'd':
        case 'i':
            if (!isInteger(arg)) break;
            appendC(cSpec(d, "lld"), static_cast<long long>(signedValue(arg, d.length)));
            return;
        case 'o':
        case 'u':
        case 'x':
        case 'X': {
            if (!isInteger(arg)) break;
            const char conv[] = {'l', 'l', d.conversion, '\0'};
            appendC(cSpec(d, conv), static_cast<unsigned long long>(unsignedValue(arg, d.length)));
            return;
        }
        case 'c':
        case 'C':
            if (!isInteger(arg)) break;
            // Plain %c writes one byte. %C, or %c with a length modifier, treats the integer as a
            // code point and writes it as UTF-8.
            if (d.conversion == 'c' && d.length == Directive::Length::None) {
                appendC(cSpec(d, "c"), int(static_cast<unsigned char>(arg.integer)));
            } else {
                std::string text;
                appendUTF8(text, uint32_t(arg.integer));
                Directive plain = d;
                // Precision would make appendPadded cut the text: "%.0C" would print nothing.
                plain.precision = -1;
                appendPadded(plain, text);
            }
            return;
        case 's':
            if (d.length == Directive::Length::Long) break;  // wide strings do not exist here
            if (arg.kind == FormatArg::Kind::CString) {
                appendPadded(d, arg.text ? arg.text : "(null)");
                return;
            }
            if (arg.kind == FormatArg::Kind::String) {
                appendPadded(d, std::string_view(arg.text, arg.length));
                return;
            }
            // A Value counts for %s just when it holds a string; numbers, objects and other values
            // need %@.
            if (arg.kind == FormatArg::Kind::Value && arg.value->isString()) {
                appendPadded(d, arg.value->stringValue());
                return;
            }
            break;
        case '@': describe(d, arg); return;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A': {
            // Integers are accepted and converted, so %f of the integer 3 prints 3.000000.
            double v;
            if (arg.kind == FormatArg::Kind::Real)
                v = arg.real;
            else if (arg.kind == FormatArg::Kind::Signed)
                v = double(arg.integer);
            else if (arg.kind == FormatArg::Kind::Unsigned)
                v = double(uint64_t(arg.integer));
            else
                break;
            // The L modifier is dropped on purpose: v is a double, and "%Lf" would make snprintf
            // read a long double.
            const char conv[] = {d.conversion, '\0'};
            appendC(cSpec(d, conv), v);
            return;
        }
        case 'p': {
            const void* p;
            switch (arg.kind) {
            case FormatArg::Kind::Pointer: p = arg.pointer; break;
            case FormatArg::Kind::CString:
            case FormatArg::Kind::String: p = arg.text; break;
            case FormatArg::Kind::Object: p = arg.object; break;
            case FormatArg::Kind::Value: p = arg.value; break;
            case FormatArg::Kind::Signed:
            case FormatArg::Kind::Unsigned: p = reinterpret_cast<const void*>(uintptr_t(arg.integer)); break;
            default: p = nullptr; break;
            }
            // Leaves the outer switch for "(bad)". It is needed because the inner default merely
            // sets p to null, which would otherwise print as 0x0.
            if (arg.kind == FormatArg::Kind::Real || arg.kind == FormatArg::Kind::None) break;
            char buf[32];
            std::snprintf(buf, sizeof buf, "0x%llx",
                          static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)));
            Directive plain = d;
            // Keeps appendPadded from cutting the address: "%.3p" would otherwise show just "0x"
            // and one digit.
            plain.precision = -1;
            appendPadded(plain, buf);
            return;
        }
        default: break;  // %n writes through a pointer and is never honoured; %S has no meaning here
        }
        _out += kBad;
    }

    std::string_view _fmt;
    std::span<const FormatArg> _args;
    // Index of the next unnumbered argument, shared by stars and conversions. It also advances
    // past the end of the list, where take answers null.
    size_t _next = 0;
    std::string _out;
};

}  // namespace

std::string formatArgs(std::string_view fmt, std::span<const FormatArg> args) {
    return Formatter(fmt, args).run();
}

}  // namespace pf
