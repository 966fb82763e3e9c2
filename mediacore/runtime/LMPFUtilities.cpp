#include "mediacore/runtime/LMPFUtilities.h"

#include "mediacore/runtime/LMFileRef.h"
#include "mediacore/runtime/LMString.h"
#include "mediacore/runtime/LMTextEncoding.h"
#include "platform/base/Date.h"
#include "platform/base/Error.h"
#include "platform/base/Strings.h"
#include "platform/foundation/PropertyList.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

pf::Value elementOfType(const pf::Value& array, int64_t index, pf::Value::Type type) {
    if (!array.isArray() || index < 0 || uint64_t(index) >= array.count()) return {};
    const pf::Value& element = array[size_t(index)];
    return element.type() == type ? element : pf::Value();
}

// Booleans count as numbers on the platform; the getters of numbers take integers and reals.
pf::Value numberAtIndex(const pf::Value& array, int64_t index) {
    if (!array.isArray() || index < 0 || uint64_t(index) >= array.count()) return {};
    const pf::Value& element = array[size_t(index)];
    return element.isNumber() ? element : pf::Value();
}

const pf::Value* lookUp(const pf::Value& dictionary, const pf::Value& key) {
    if (!dictionary.isDictionary() || !key.isString()) return nullptr;
    const auto& entries = dictionary.dictionaryValue();
    auto found = entries.find(key.stringValue());
    return found == entries.end() ? nullptr : &found->second;
}

pf::Value valueOfType(const pf::Value& dictionary, const pf::Value& key, pf::Value::Type type) {
    const pf::Value* value = lookUp(dictionary, key);
    return value && value->type() == type ? *value : pf::Value();
}

bool settable(const pf::Value* dictionary, const pf::Value& key) {
    return dictionary && dictionary->isDictionary() && key.isString();
}

// At most 31 bytes of the text, as the numeric readers see it.
std::string numericText(const pf::Value& string) {
    const std::string& text = string.stringValue();
    return text.substr(0, 31);
}

bool hasHexPrefix(const std::string& text) {
    return text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

bool readUnsigned(const std::string& text, unsigned long long* out) {
    if (hasHexPrefix(text)) return std::sscanf(text.c_str() + 2, "%llX", out) == 1;
    return std::sscanf(text.c_str(), "%llu", out) == 1;
}

}  // namespace

pf::Value LMPFArrayGetDataAtIndex(const pf::Value& array, int64_t index) {
    return elementOfType(array, index, pf::Value::Type::Data);
}
pf::Value LMPFArrayGetDictionaryAtIndex(const pf::Value& array, int64_t index) {
    return elementOfType(array, index, pf::Value::Type::Dictionary);
}
pf::Value LMPFArrayGetNumberAtIndex(const pf::Value& array, int64_t index) { return numberAtIndex(array, index); }
pf::Value LMPFArrayGetStringAtIndex(const pf::Value& array, int64_t index) {
    return elementOfType(array, index, pf::Value::Type::String);
}
pf::Value LMPFDictionaryGetArray(const pf::Value& dictionary, const pf::Value& key) {
    return valueOfType(dictionary, key, pf::Value::Type::Array);
}
pf::Value LMPFDictionaryGetData(const pf::Value& dictionary, const pf::Value& key) {
    return valueOfType(dictionary, key, pf::Value::Type::Data);
}
pf::Value LMPFDictionaryGetDate(const pf::Value& dictionary, const pf::Value& key) {
    return valueOfType(dictionary, key, pf::Value::Type::Date);
}
pf::Value LMPFDictionaryGetDictionary(const pf::Value& dictionary, const pf::Value& key) {
    return valueOfType(dictionary, key, pf::Value::Type::Dictionary);
}
pf::Value LMPFDictionaryGetString(const pf::Value& dictionary, const pf::Value& key) {
    return valueOfType(dictionary, key, pf::Value::Type::String);
}

pf::URL LMPFDictionaryGetURL(const pf::Value& dictionary, const pf::Value& key) {
    pf::Value text = LMPFDictionaryGetString(dictionary, key);
    return text.isString() ? pf::URL::URLWithString(text.stringValue()) : pf::URL();
}

int64_t LMPFArrayGetSInt64AtIndex(const pf::Value& array, int64_t index) {
    int64_t value = 0;
    if (!array.isArray() || index < 0 || uint64_t(index) >= array.count()) return 0;
    return LMPFGetSInt64(array[size_t(index)], &value) ? value : 0;
}

bool LMPFDictionaryGetSInt64(const pf::Value& dictionary, const pf::Value& key, int64_t* value) {
    int64_t result = 0;
    const pf::Value* stored = lookUp(dictionary, key);
    bool ok = stored && LMPFGetSInt64(*stored, &result);
    if (value) *value = ok ? result : 0;
    return ok;
}

bool LMPFDictionaryGetUInt64(const pf::Value& dictionary, const pf::Value& key, uint64_t* value) {
    int64_t result = 0;
    bool ok = LMPFDictionaryGetSInt64(dictionary, key, &result);
    if (value) *value = uint64_t(result);
    return ok;
}

bool LMPFDictionaryGetSInt32(const pf::Value& dictionary, const pf::Value& key, int32_t* value) {
    int64_t result = 0;
    bool ok = LMPFDictionaryGetSInt64(dictionary, key, &result) && result >= INT32_MIN && result <= int64_t(UINT32_MAX);
    if (value && ok) *value = int32_t(uint32_t(uint64_t(result)));
    return ok;
}

int32_t LMPFDictionaryGetSInt32WithDefault(const pf::Value& dictionary, const pf::Value& key, int32_t defaultValue) {
    int32_t value = 0;
    return LMPFDictionaryGetSInt32(dictionary, key, &value) ? value : defaultValue;
}

int64_t LMPFDictionaryGetSInt64WithDefault(const pf::Value& dictionary, const pf::Value& key, int64_t defaultValue) {
    int64_t value = 0;
    return LMPFDictionaryGetSInt64(dictionary, key, &value) ? value : defaultValue;
}

bool LMPFDictionaryGetBooleanWithDefault(const pf::Value& dictionary, const pf::Value& key, bool defaultValue) {
    const pf::Value* stored = lookUp(dictionary, key);
    if (!stored) return defaultValue;
    bool value = false;
    return LMPFGetBoolean(*stored, &value) && value;
}

int LMPFDictionaryGetBoolWithDefault(const pf::Value& dictionary, const pf::Value& key, int defaultValue) {
    return LMPFDictionaryGetBooleanWithDefault(dictionary, key, defaultValue != 0) ? 1 : 0;
}

bool LMPFDictionaryGetUStr(const pf::Value& dictionary, const pf::Value& key, UniChar* ustr) {
    if (!ustr) return false;
    ustr[0] = 0;
    const pf::Value* stored = lookUp(dictionary, key);
    if (!stored) return false;
    std::u16string units;
    if (stored->isString()) {
        units = LMUTF8ToUTF16(stored->stringValue());
    } else {
        int64_t number = 0;
        if (!LMPFGetSInt64(*stored, &number)) return false;
        units = LMUTF8ToUTF16(std::to_string(number));
    }
    size_t count = std::min<size_t>(units.size(), 255);
    ustr[0] = UniChar(count);
    std::memcpy(ustr + 1, units.data(), count * sizeof(UniChar));
    return true;
}

bool LMPFDictionaryGetCString(const pf::Value& dictionary, const pf::Value& key, char* buffer, int64_t size) {
    if (!buffer || size <= 0) return false;
    buffer[0] = '\0';
    const pf::Value* stored = lookUp(dictionary, key);
    if (!stored || !stored->isString()) return false;
    const std::string& text = stored->stringValue();
    if (int64_t(text.size()) >= size) return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

bool LMPFGetSInt64(const pf::Value& value, int64_t* out) {
    int64_t result = 0;
    bool ok = false;
    switch (value.type()) {
    case pf::Value::Type::Bool:
        result = value.boolValue() ? 1 : 0;
        ok = true;
        break;
    case pf::Value::Type::Integer:
        result = value.intValue();
        ok = true;
        break;
    case pf::Value::Type::Real: {
        double real = value.doubleValue();
        // Only a real that converts without loss is an integer.
        if (std::isfinite(real) && real == std::trunc(real) && real >= -9223372036854775808.0 &&
            real < 9223372036854775808.0) {
            result = int64_t(real);
            ok = true;
        }
        break;
    }
    case pf::Value::Type::String:
        ok = LMPFStringGetSInt64(value, &result);
        break;
    default:
        break;
    }
    if (out) *out = ok ? result : 0;
    return ok;
}

bool LMPFStringGetSInt64(const pf::Value& string, int64_t* out) {
    if (out) *out = 0;
    if (!string.isString()) return false;
    std::string text = numericText(string);
    bool ok;
    long long signedValue = 0;
    if (hasHexPrefix(text)) {
        unsigned long long hex = 0;
        ok = std::sscanf(text.c_str() + 2, "%llX", &hex) == 1;
        signedValue = (long long)hex;
    } else {
        ok = std::sscanf(text.c_str(), "%lld", &signedValue) == 1;
    }
    if (out && ok) *out = signedValue;
    return ok;
}

bool LMPFStringGetUInt64(const pf::Value& string, uint64_t* out) {
    if (out) *out = 0;
    if (!string.isString()) return false;
    unsigned long long value = 0;
    bool ok = readUnsigned(numericText(string), &value);
    if (out && ok) *out = value;
    return ok;
}

int32_t LMPFGetSInt32(const pf::Value& value) {
    int64_t result = 0;
    return LMPFGetSInt64(value, &result) ? int32_t(uint32_t(uint64_t(result))) : 0;
}

uint32_t LMPFStringToUInt32(const pf::Value& string) {
    uint64_t value = 0;
    return LMPFStringGetUInt64(string, &value) ? uint32_t(value) : 0;
}

bool LMPFGetBoolean(const pf::Value& value, bool* out) {
    bool result = false;
    bool ok = true;
    if (value.isBool()) {
        result = value.boolValue();
    } else if (value.isInteger() || value.isReal()) {
        result = int32_t(value.intValue()) != 0;
    } else if (value.isString()) {
        const std::string& text = value.stringValue();
        int64_t number = 0;
        result = pf::equalsCaseInsensitive(text, "true") || pf::equalsCaseInsensitive(text, "YES") ||
                 (LMPFStringGetSInt64(value, &number) && number != 0);
    } else {
        ok = false;
    }
    if (out) *out = result;
    return ok;
}

void LMPFDictionarySetString(pf::Value* dictionary, const pf::Value& key, const pf::Value& value, bool allowEmpty) {
    if (!settable(dictionary, key) || !value.isString()) return;
    if (value.stringValue().empty() && !allowEmpty) return;
    dictionary->setObjectForKey(value, key.stringValue());
}

void LMPFDictionarySetCString(pf::Value* dictionary, const pf::Value& key, const char* value, bool allowEmpty) {
    if (!value) return;
    LMPFDictionarySetString(dictionary, key, pf::Value(value), allowEmpty);
}

void LMPFDictionarySetUStr(pf::Value* dictionary, const pf::Value& key, const UniChar* value, bool allowEmpty) {
    if (!value) return;
    std::u16string_view units(reinterpret_cast<const char16_t*>(value + 1), std::min<size_t>(value[0], 255));
    LMPFDictionarySetString(dictionary, key, pf::Value(LMUTF16ToUTF8(units)), allowEmpty);
}

void LMPFDictionarySetLMString(pf::Value* dictionary, const pf::Value& key, const LMString& value, bool allowEmpty) {
    const char* text = value.getUTF8CString();
    LMPFDictionarySetString(dictionary, key, pf::Value(text ? text : ""), allowEmpty);
}

void LMPFDictionarySetSInt64(pf::Value* dictionary, const pf::Value& key, int64_t value, bool allowZero) {
    if (!settable(dictionary, key) || (value == 0 && !allowZero)) return;
    dictionary->setObjectForKey(pf::Value(value), key.stringValue());
}

void LMPFDictionarySetData(pf::Value* dictionary, const pf::Value& key, const uint8_t* bytes, int64_t length) {
    if (!settable(dictionary, key) || length < 0 || (!bytes && length > 0)) return;
    dictionary->setObjectForKey(pf::Value::data(bytes, size_t(length)), key.stringValue());
}

void LMPFDictionaryAddEntries(pf::Value* destination, const pf::Value& source) {
    if (!destination || !destination->isDictionary() || !source.isDictionary()) return;
    for (const auto& [key, value] : source.dictionaryValue()) {
        if (!destination->containsKey(key)) destination->setObjectForKey(value, key);
    }
}

void LMPFArrayAppendSInt32(pf::Value* array, int32_t value) {
    if (array && array->isArray()) array->append(pf::Value(value));
}

void LMPFDataAppendCString(pf::Value* data, const char* text) {
    if (!data || !data->isData() || !text) return;
    pf::Bytes bytes = data->dataValue();
    bytes.insert(bytes.end(), text, text + std::strlen(text));
    *data = pf::Value(std::move(bytes));
}

void LMPFDataAppendPFStringUTF8(pf::Value* data, const pf::Value& string) {
    if (string.isString()) LMPFDataAppendCString(data, string.stringValue().c_str());
}

bool LMPFStringEqual(const pf::Value& a, const pf::Value& b) {
    if (&a == &b) return true;
    return a.isString() && b.isString() && a.stringValue() == b.stringValue();
}

bool LMPFStringEqualCaseInsensitive(const pf::Value& a, const pf::Value& b) {
    if (&a == &b) return true;
    return a.isString() && b.isString() && pf::equalsCaseInsensitive(a.stringValue(), b.stringValue());
}

bool LMPFStringEqualCString(const pf::Value& string, const char* text) {
    return string.isString() && text && string.stringValue() == text;
}

bool LMPFStringContainsCaseInsensitive(const pf::Value& string, const pf::Value& part) {
    return string.isString() && part.isString() && pf::containsCaseInsensitive(string.stringValue(), part.stringValue());
}

bool LMPFStringHasPrefixCaseInsensitive(const pf::Value& string, const pf::Value& prefix) {
    return string.isString() && prefix.isString() &&
           pf::hasPrefixCaseInsensitive(string.stringValue(), prefix.stringValue());
}

bool LMPFStringHasSuffixCaseInsensitive(const pf::Value& string, const pf::Value& suffix) {
    return string.isString() && suffix.isString() &&
           pf::hasSuffixCaseInsensitive(string.stringValue(), suffix.stringValue());
}

int64_t LMPFStringCountOccurrences(const pf::Value& string, const pf::Value& part) {
    if (!string.isString() || !part.isString() || part.stringValue().empty()) return 0;
    const std::string& text = string.stringValue();
    const std::string& needle = part.stringValue();
    int64_t count = 0;
    size_t from = 0;
    while (text.size() - from >= needle.size()) {
        size_t found = text.find(needle, from);
        if (found == std::string::npos) break;
        ++count;
        from = found + needle.size();
    }
    return count;
}

pf::Value LMPFStringCreateSubstringFromIndex(const void*, const pf::Value& string, int64_t index) {
    if (!string.isString() || index < 0) return {};
    const std::string& text = string.stringValue();
    if (uint64_t(index) > pf::utf16Length(text)) return {};
    return pf::Value(text.substr(pf::utf8OffsetForUTF16Index(text, size_t(index))));
}

pf::Value LMPFDateCreateISO8601String(const void*, const pf::Value& date) {
    if (!date.isDate()) return {};
    double seconds = std::floor(date.dateValue().timeIntervalSince1970());
    time_t posix = time_t(seconds);
    struct tm parts {};
    if (!gmtime_r(&posix, &parts)) return {};
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return pf::Value(text);
}

pf::Value LMPlistCopyXMLFragment(const pf::Value& plist, const char* opening, const char* closing) {
    if (!opening || !closing) return {};
    auto data = pf::dataWithPropertyList(plist, pf::PropertyListFormat::XML);
    if (!data) return {};
    std::string text(data->begin(), data->end());
    size_t start = text.find(opening);
    size_t end = text.rfind(closing);
    if (start == std::string::npos || end == std::string::npos || end < start) return {};
    return pf::Value(text.substr(start, end + std::strlen(closing) - start));
}

pf::Value LMPlistCopyXMLPlistElement(const void*, const pf::Value& plist) {
    return LMPlistCopyXMLFragment(plist, "<plist", "</plist>");
}
pf::Value LMPlistCopyXMLArrayElement(const void*, const pf::Value& plist) {
    return LMPlistCopyXMLFragment(plist, "<array>", "</array>");
}
pf::Value LMPlistCopyXMLDictElement(const void*, const pf::Value& plist) {
    return LMPlistCopyXMLFragment(plist, "<dict>", "</dict>");
}

pf::Value LMPlistCreateDictionaryFromBytes(const void*, const uint8_t* bytes, int64_t length, uint32_t,
                                           pf::Ref<pf::Error>* error) {
    if (!bytes || length <= 0) return {};
    pf::Value parsed = pf::propertyListWithData(
        std::string_view(reinterpret_cast<const char*>(bytes), size_t(length)), error);
    return parsed.isDictionary() ? parsed : pf::Value();
}

pf::Value LMPlistCreateDictionaryFromXMLData(const void*, const pf::Value& data, uint32_t, std::string* errorText) {
    if (!data.isData()) return {};
    pf::Ref<pf::Error> error;
    pf::Value parsed = pf::propertyListWithData(data.dataValue(), &error);
    if (error && errorText) *errorText = error->description();
    return parsed.isDictionary() ? parsed : pf::Value();
}

pf::Value LMPlistCreateDictionaryFromFile(const void* allocator, const LMFileRef* file, uint32_t options,
                                          pf::Ref<pf::Error>* error) {
    pf::Value data;
    OSStatus status = LMFileRefCopyData(file, &data, 0);
    if (status != kLMNoErr) {
        if (error) *error = pf::Error::errorWithDomainCodeUserInfo(kLMOSStatusErrorDomain, status, {});
        return {};
    }
    const pf::Bytes& bytes = data.dataValue();
    return LMPlistCreateDictionaryFromBytes(allocator, bytes.data(), int64_t(bytes.size()), options, error);
}
