#pragma once

#include "mediacore/runtime/LMTextEncoding.h"
#include "mediacore/runtime/LMTypes.h"
#include "platform/base/Forward.h"

#include <cstdarg>
#include <cstdint>

// The media core's Unicode string value: a handle on a shared, counted UTF-16 buffer that is
// never written once made, and a UTF-8 copy made when first asked for. Copies share both
// buffers (two atomic increments, no allocation), so strings pass between threads cheaply.
// Text entering from UTF-16 units or UTF-8 bytes is repaired (U+FFFD for what is ill-formed).
// One LMString object must not be changed on one thread while another reads it.
class LMString {
public:
    LMString() = default;
    LMString(const UniChar* units, int64_t count);
    // UTF-8 bytes (not NUL-terminated).
    LMString(const char* utf8, size_t length);
    // NUL-terminated UTF-8; null gives an empty string.
    LMString(const char* text);
    // The units of a platform string, unchanged.
    explicit LMString(const pf::Value& string);
    // Bytes in an encoding, as an external representation (a byte-order mark is honoured).
    LMString(const uint8_t* bytes, int64_t count, LMTextEncoding encoding);
    // The first 255 units at most, whatever the length unit says.
    explicit LMString(const UStr255& ustr);
    LMString(const LMString& other);
    LMString(LMString&& other) noexcept;
    ~LMString();

    LMString& operator=(const LMString& other);
    LMString& operator=(LMString&& other) noexcept;
    LMString& operator=(const char* text);

    static LMString concatenate(const LMString& a, const LMString& b);

    void setUniChars(const UniChar* units, int64_t count);
    void setUTF8(const char* utf8, size_t length);
    void setCString(const char* text);
    void setPFString(const pf::Value& string);
    void setSInt64(int64_t value);
    void append(const LMString& other);
    void clear();

    const UniChar* getUniChars() const;
    int64_t getLength() const;
    bool isEmpty() const;
    const char* getUTF8CString() const;
    void getUStr(UniChar* ustr) const;
    pf::Value copyPFString() const;
    pf::Value copyPFStringWithAllocator(const void* allocator) const;
    // The same platform string; there are no autorelease pools here, the value owns itself.
    pf::Value autoreleasedPFString() const;
    // Decimal, or hexadecimal after "0x"; trailing characters are ignored.
    bool getSInt64(int64_t* value) const;

    // Options are the platform's compare options.
    int compare(const LMString& other, uint32_t options) const;
    bool findAnchored(const LMString& other, uint32_t options) const;
    bool contains(const LMString& other, uint32_t options) const;
    bool containsCharacter(uint32_t codePoint) const;

    // printf-style formats (UTF-8). ^0 to ^4 stand for the first to fifth argument, which must
    // then be NUL-terminated UTF-8 strings; the other directives take, in order, the arguments no
    // placeholder names, so "^0 has %d items" takes a string and then an int.
    static LMString format(const char* format, ...);
    static LMString formatVUTF8(const char* format, va_list arguments);
    static LMString formatV(const pf::Value& templateString, va_list arguments);
    // Fills a template with string arguments: ^N is argument N, and each other specifier takes
    // the next argument as text. A specifier without an argument is printed as it stands.
    static LMString formatParams(const LMString& templateString, const UniChar* const* arguments, int count);
    static LMString formatParam1(const LMString& templateString, const LMString& a);
    static LMString formatParam2(const LMString& templateString, const LMString& a, const LMString& b);

private:
    struct Buffer;
    void adoptUnits(Buffer* units);
    void release();

    Buffer* _units = nullptr;
    mutable Buffer* _utf8 = nullptr;
};

// Missing names: "Unknown" as an LMString, a UStr255 or a platform string.
void LMStringWithUnknown(LMString& string);
void LMUStrSetUnknown(UniChar* ustr);
pf::Value LMUnknownPFString();
// The media core's localized texts by number ("Unknown" for numbers without a text).
LMString LMCopyLocalizedString(uint32_t number);
