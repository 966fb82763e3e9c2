#include "mediacore/runtime/LMString.h"

#include "mediacore/runtime/LMFoundationWrappers.h"
#include "mediacore/runtime/LMMemory.h"
#include "mediacore/runtime/LMUnicodeCompare.h"
#include "mediacore/runtime/LMUnicodeRepair.h"
#include "platform/base/Value.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

// A shared buffer: its count and length, then the units (or bytes) and a 0 terminator.
struct LMString::Buffer {
    std::atomic<int32_t> references{1};
    uint32_t length = 0;

    UniChar* units() { return reinterpret_cast<UniChar*>(this + 1); }
    char* bytes() { return reinterpret_cast<char*>(this + 1); }

    static Buffer* make(size_t length, size_t elementSize) {
        void* storage = LMMemAlloc(sizeof(Buffer) + (length + 1) * elementSize);
        if (!storage) return nullptr;
        auto* buffer = new (storage) Buffer();
        buffer->length = uint32_t(length);
        std::memset(reinterpret_cast<char*>(buffer + 1) + length * elementSize, 0, elementSize);
        return buffer;
    }
    static Buffer* makeUnits(std::u16string_view units) {
        if (units.empty()) return nullptr;
        Buffer* buffer = make(units.size(), sizeof(UniChar));
        if (buffer) std::memcpy(buffer->units(), units.data(), units.size() * sizeof(UniChar));
        return buffer;
    }
    static Buffer* retain(Buffer* buffer) {
        if (buffer) buffer->references.fetch_add(1, std::memory_order_relaxed);
        return buffer;
    }
    static void release(Buffer* buffer) {
        if (buffer && buffer->references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            buffer->~Buffer();
            LMMemFree(buffer);
        }
    }
};

namespace {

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
    adoptUnits(Buffer::makeUnits(decoded ? std::u16string_view(*decoded) : std::u16string_view(u"\uFFFD")));
}

LMString::LMString(const UStr255& ustr) { setUniChars(ustr + 1, std::min<int64_t>(ustr[0], 255)); }

LMString::LMString(const LMString& other) : _units(Buffer::retain(other._units)), _utf8(Buffer::retain(other._utf8)) {}

LMString::LMString(LMString&& other) noexcept
    : _units(std::exchange(other._units, nullptr)), _utf8(std::exchange(other._utf8, nullptr)) {}

LMString::~LMString() { release(); }

LMString& LMString::operator=(const LMString& other) {
    if (this == &other) return *this;
    Buffer* units = Buffer::retain(other._units);
    Buffer* utf8 = Buffer::retain(other._utf8);
    release();
    _units = units;
    _utf8 = utf8;
    return *this;
}

LMString& LMString::operator=(LMString&& other) noexcept {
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

void LMString::release() {
    Buffer::release(std::exchange(_units, nullptr));
    Buffer::release(std::exchange(_utf8, nullptr));
}

void LMString::adoptUnits(Buffer* units) {
    release();
    _units = units;
}

LMString LMString::concatenate(const LMString& a, const LMString& b) {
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
    adoptUnits(Buffer::makeUnits(units(*this) + units(other)));
}

void LMString::clear() { release(); }

const UniChar* LMString::getUniChars() const { return _units ? _units->units() : kEmptyUnits; }
int64_t LMString::getLength() const { return _units ? _units->length : 0; }
bool LMString::isEmpty() const { return getLength() == 0; }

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

void LMString::getUStr(UniChar* ustr) const {
    if (!ustr) return;
    int64_t n = std::min<int64_t>(getLength(), 255);
    std::memcpy(ustr + 1, getUniChars(), size_t(n) * sizeof(UniChar));
    ustr[0] = UniChar(n);
}

pf::Value LMString::copyPFString() const {
    return LMPFStringCreateWithCharacters(getUniChars(), getLength());
}

pf::Value LMString::copyPFStringWithAllocator(const void*) const { return copyPFString(); }
pf::Value LMString::autoreleasedNSString() const { return copyPFString(); }

bool LMString::getSInt64(int64_t* value) const {
    if (isEmpty()) return false;
    char text[32];
    std::strncpy(text, getUTF8CString(), 31);
    text[31] = '\0';
    const char* start = text;
    int base = 10;
    if (start[0] == '0' && (start[1] == 'x' || start[1] == 'X')) {
        start += 2;
        base = 16;
    }
    char* end = nullptr;
    errno = 0;
    long long parsed = std::strtoll(start, &end, base);
    if (end == start || errno == ERANGE) return false;
    if (value) *value = parsed;
    return true;
}

int LMString::compare(const LMString& other, uint32_t options) const {
    return LMUniCompareWithOptions(getUniChars(), getLength(), other.getUniChars(), other.getLength(), options);
}

bool LMString::findAnchored(const LMString& other, uint32_t options) const {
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
    if (codePoint <= 0xFFFF) return std::find(u, u + n, UniChar(codePoint)) != u + n;
    for (int64_t i = 0; i < n; ++i) {
        uint32_t c = u[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (u[++i] - 0xDC00);
        if (c == codePoint) return true;
    }
    return false;
}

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

// ^N becomes the positional %N+1$s, so that a template may name its string arguments in any
// order; the formatter then sees only printf specifiers.
LMString LMString::formatV(const pf::Value& templateString, va_list arguments) {
    if (!templateString.isString()) return {};
    std::string text = templateString.stringValue();
    if (text.find('^') != std::string::npos) {
        std::string rewritten;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '^' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '4') {
                rewritten += '%';
                rewritten += char(text[i + 1] + 1);
                rewritten += "$s";
                ++i;
            } else {
                rewritten += text[i];
            }
        }
        text = rewritten;
    }
    pf::Value formatted = LMPFStringCreateWithFormatAndArguments(text.c_str(), arguments);
    return LMString(formatted);
}

LMString LMString::formatParams(const LMString& templateString, const UniChar* const* arguments, int count) {
    const UniChar* t = templateString.getUniChars();
    int64_t n = templateString.getLength();
    std::u16string out;
    int next = 0;
    auto argument = [&](int index) -> std::u16string_view {
        const UniChar* a = arguments ? arguments[index] : nullptr;
        int64_t length = 0;
        while (a && a[length]) ++length;
        return view(a ? a : kEmptyUnits, length);
    };
    auto isDigit = [](UniChar c) { return c >= '0' && c <= '9'; };
    for (int64_t i = 0; i < n; ++i) {
        UniChar c = t[i];
        if (c == '^' && i + 1 < n && t[i + 1] >= '0' && t[i + 1] <= '4') {
            int index = t[i + 1] - '0';
            if (index < count) {
                out += argument(index);
                ++i;
                continue;
            }
        } else if (c == '%' && i + 1 < n) {
            if (t[i + 1] == '%') {
                out += u'%';
                ++i;
                continue;
            }
            // %N$x names argument N; any other specifier takes the next argument.
            int64_t j = i + 1;
            int positional = 0;
            while (j < n && isDigit(t[j])) positional = positional * 10 + (t[j++] - '0');
            int index = -1;
            if (j < n && t[j] == '$' && positional > 0) {
                index = positional - 1;
                ++j;
            } else {
                j = i + 1;
                index = next;
            }
            while (j < n && (isDigit(t[j]) || t[j] == '-' || t[j] == '.' || t[j] == 'l' || t[j] == 'h')) ++j;
            if (j < n && ((t[j] >= 'a' && t[j] <= 'z') || (t[j] >= 'A' && t[j] <= 'Z') || t[j] == '@') && index < count) {
                out += argument(index);
                if (index == next) ++next;
                i = j;
                continue;
            }
        }
        out += char16_t(c);
    }
    LMString result;
    result.adoptUnits(Buffer::makeUnits(out));
    return result;
}

LMString LMString::formatParam1(const LMString& templateString, const LMString& a) {
    const UniChar* arguments[] = {a.getUniChars()};
    return formatParams(templateString, arguments, 1);
}

LMString LMString::formatParam2(const LMString& templateString, const LMString& a, const LMString& b) {
    const UniChar* arguments[] = {a.getUniChars(), b.getUniChars()};
    return formatParams(templateString, arguments, 2);
}

void LMStringWithUnknown(LMString& string) { string = "Unknown"; }

void LMUStrSetUnknown(UniChar* ustr) {
    if (!ustr) return;
    const char* text = "Unknown";
    for (int i = 0; i < 7; ++i) ustr[i + 1] = UniChar(text[i]);
    ustr[0] = 7;
}

pf::Value LMUnknownPFString() { return pf::Value("Unknown"); }

LMString LMCopyLocalizedString(uint32_t number) {
    switch (number) {
    case 0x27110001: return "Zero KB";
    case 0x27110002: return "^0 KB";
    case 0x27110003: return "^0 MB";
    case 0x27110004: return "^0 GB";
    default: return "Unknown";
    }
}
