/*
 * Turns an arbitrary UTF-16 name into one that can be stored, and extracts extensions from paths.
 * LMFileNameMakeLegal first reserves room for the number suffix and the extension, cuts the base
 * to what is left, then replaces characters through the request's rule or the default one.
 * LMFileNameMakeUnique repeats that with a rising number until a look-up in the directory finds no
 * such child. The request carries both input and result, so one record serves successive attempts.
 */
#include "mediacore/runtime/LMFileName.h"

#include "mediacore/runtime/LMFileRef.h"

#include "mediacore/runtime/LMTextEncoding.h"
#include "mediacore/runtime/LMTextSystem.h"
#include "platform/base/Strings.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

bool defaultReplace(UniChar unit, bool first, bool last) {
    if (unit < 32) return true;
    switch (unit) {
    case u'"': case u'*': case u'/': case u':': case u'<': case u'>': case u'?': case u'\\': case u'|':
    case 0x00B4:
        return true;
    default:
        break;
    }
    if (unit >= 0x2018 && unit <= 0x201F) return true;
    return (unit == u' ' || unit == u'.') && (first || last);
}

bool encodable(std::u16string_view units) {
    return LMEncodeUnits(units, kLMTextEncodingMacRoman).has_value();
}

// When the text cannot be encoded, the unit count stands in for the byte count.
size_t measure(const std::u16string& units, bool countUnits) {
    if (countUnits) return units.size();
    auto bytes = LMEncodeUnits(units, kLMTextEncodingMacRoman);
    return bytes ? bytes->size() : units.size();
}

bool isSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == 0x00A0; }

// Normalizing can change the length, so the caller measures again afterwards. The work goes
// through a counted 255-unit buffer; on failure the input comes back unchanged.
std::u16string decomposed(const std::u16string& units) {
    UStr255 buffer{};
    size_t count = std::min<size_t>(units.size(), 255);
    buffer[0] = UniChar(count);
    std::memcpy(buffer + 1, units.data(), count * sizeof(UniChar));
    if (LMUStrNormalize(buffer, 0) != kLMNoErr) return units;
    return std::u16string(reinterpret_cast<const char16_t*>(buffer + 1), buffer[0]);
}

bool isReservedDeviceName(const std::u16string& base) {
    std::string text = pf::uppercase(LMUTF16ToUTF8(base));
    if (text == "CON" || text == "PRN" || text == "AUX" || text == "NUL") return true;
    // COM1 to COM9 and LPT1 to LPT9 match in either case; COM0 does not.
    if (text.size() == 4 && (text.starts_with("LPT") || text.starts_with("COM"))) {
        return text[3] >= '1' && text[3] <= '9';
    }
    return false;
}

std::u16string extensionOf(const LMFileNameLegalRequest& request) {
    std::string text;
    if (request.extension && request.extension[0]) {
        text = request.extension;
    } else if (request.type != 0) {
        // The code is read from its top byte down and trailing blanks go: 'MP3 ' gives ".mp3".
        for (int shift = 24; shift >= 0; shift -= 8) text += char(request.type >> shift);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
        text = pf::lowercase(text);
    }
    if (text.empty()) return {};
    if (text[0] != '.') text.insert(text.begin(), '.');
    if (text == ".") return {};
    return LMUTF8ToUTF16(text);
}

}  // namespace

bool LMFileNameStrictReplace(UniChar unit, bool first, bool last) {
    if ((unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z') || (unit >= u'0' && unit <= u'9') ||
        unit == u'_') {
        return false;
    }
    if (unit == u'-') return first;
    if (unit == u' ' || unit == u'.') return first || last;
    return true;
}

OSStatus LMFileNameMakeLegal(LMFileNameLegalRequest* request) {
    if (!request) return kLMParamErr;
    request->result[0] = 0;
    std::u16string name(reinterpret_cast<const char16_t*>(request->name + 1), std::min<UniChar>(request->name[0], 255));
    if (!request->countUnits) {
        // Characters the system 8-bit encoding cannot hold drop out.
        std::u16string kept;
        for (char16_t unit : name) {
            if (encodable(std::u16string_view(&unit, 1))) kept += unit;
        }
        name = kept;
    }
    std::u16string suffix = request->number ? LMUTF8ToUTF16(" " + std::to_string(request->number)) : u"";
    std::u16string extension = extensionOf(*request);
    // With maxLength 31, number 2 and extension ".mp3", the tail " 2.mp3" takes 6, which leaves 25
    // for the base.
    size_t limit = request->maxLength > 0 ? size_t(request->maxLength) : 253;
    size_t tail = measure(suffix + extension, request->countUnits);
    if (tail >= limit) return kLMParamErr;
    size_t room = limit - tail;

    std::u16string base = name.substr(0, std::min(name.size(), room));
    // Normalizing may lengthen the base, so each pass trims, normalizes and measures again,
    // dropping one unit until it fits; a base that runs empty is an error.
    for (;;) {
        while (!base.empty() && isSpace(base.back())) base.pop_back();
        base = decomposed(base);
        if (base.empty()) return kLMParamErr;
        if (measure(base, request->countUnits) <= room) break;
        base.pop_back();
    }
    base += suffix;

    LMFileNameReplaceProc replace = request->replace ? request->replace : defaultReplace;
    // A trailing blank or '.' matters just when no extension follows, so `last` is false
    // otherwise.
    for (size_t i = 0; i < base.size(); ++i) {
        if (replace(base[i], i == 0, i + 1 == base.size() && extension.empty())) base[i] = u'_';
    }
    // The extension keeps its leading '.'; its other characters follow the rule.
    for (size_t i = 1; i < extension.size(); ++i) {
        if (replace(extension[i], false, false)) extension[i] = u'_';
    }
    // The test sees the base with its suffix but without the extension: "con" with ".txt" becomes
    // "con_.txt".
    if (isReservedDeviceName(base)) base += u'_';

    std::u16string result = base + extension;
    size_t count = std::min<size_t>(result.size(), 255);
    request->result[0] = UniChar(count);
    std::memcpy(request->result + 1, result.data(), count * sizeof(UniChar));
    return kLMNoErr;
}

void LMPathGetExtension(const char* path, char* extension, int64_t size) {
    if (!extension || size <= 0) return;
    extension[0] = '\0';
    if (!path) return;
    std::string_view text(path);
    // A query or fragment is cut first, so "/a/b.tar.gz?v=1.2" yields "gz".
    text = text.substr(0, text.find_first_of("?#"));
    size_t slash = text.rfind('/');
    std::string_view component = slash == std::string_view::npos ? text : text.substr(slash + 1);
    size_t dot = component.rfind('.');
    if (dot == std::string_view::npos) return;
    std::string_view found = component.substr(dot + 1, 255);
    size_t count = std::min<size_t>(found.size(), size_t(size - 1));
    std::memcpy(extension, found.data(), count);
    extension[count] = '\0';
}

void LMPathGetExtensionPStr(const char* path, uint8_t* extension) {
    if (!extension) return;
    char text[256];
    // The 256-byte buffer limits the text to 255 bytes, so its length fits the leading byte.
    LMPathGetExtension(path, text, sizeof text);
    size_t count = std::strlen(text);
    extension[0] = uint8_t(count);
    std::memcpy(extension + 1, text, count);
}

// Number 0 tries the plain name before " 1", and the request's number is left at the value that
// worked. kLMNotFoundErr from the look-up is the success case here.
OSStatus LMFileNameMakeUnique(const LMFileRef* directory, LMFileNameLegalRequest* request) {
    if (!LMFileRefIsValid(directory) || !request) return kLMParamErr;
    for (int attempt = 0; attempt < 100000; ++attempt) {
        OSStatus status = LMFileNameMakeLegal(request);
        if (status != kLMNoErr) return status;
        LMFileRef child;
        status = LMFileRefLookupChild(directory, request->result, kLMLookupFiles | kLMLookupDirectories, &child);
        if (status == kLMNotFoundErr) return kLMNoErr;
        if (status != kLMNoErr) return status;
        ++request->number;
    }
    return kLMDuplicateErr;
}
