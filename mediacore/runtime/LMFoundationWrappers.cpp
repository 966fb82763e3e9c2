/*
 * Puts a C-style interface of free functions over pf::Value, so that arrays, data, dates,
 * dictionaries, strings and numbers all travel as one type. Readers give a neutral answer such as
 * null, 0 or false for a value of the wrong type; functions that change a value take a pointer and
 * leave a wrong-typed target alone. Strings are stored as UTF-8 while lengths, indexes and ranges
 * count UTF-16 units, so string calls that take a range convert to units first. Ranges usually
 * pass through safeRange, which lets the loops and copies after it index without checks of their
 * own.
 */
#include "mediacore/runtime/LMFoundationWrappers.h"

#include "mediacore/runtime/LMUnicodeCompare.h"
#include "platform/base/Date.h"
#include "platform/base/Error.h"
#include "platform/foundation/PropertyList.h"
#include "platform/prefs/PreferenceStore.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// These tests accept a null pointer, so a function that changes its target can check the pointer
// and the type in one step.
bool isString(const pf::Value* v) { return v && v->isString(); }
bool isArray(const pf::Value* v) { return v && v->isArray(); }
bool isData(const pf::Value* v) { return v && v->isData(); }
bool isDictionary(const pf::Value* v) { return v && v->isDictionary(); }

// A character outside the Basic Multilingual Plane is 4 bytes in storage but 2 units here, so byte
// offsets and unit offsets must not be mixed.
std::u16string unitsOf(const pf::Value& string) { return LMUTF8ToUTF16(string.stringValue()); }
pf::Value stringFromUnits(std::u16string_view units) { return pf::Value(LMUTF16ToUTF8(units)); }

// Dictionary keys are strings here; other key values are missing keys.
const std::string* keyOf(const pf::Value& key) { return key.isString() ? &key.stringValue() : nullptr; }

// Formats in two passes: the first only measures, the second writes. Walking a va_list uses it up,
// so the measuring pass runs on a copy; the caller's own list is spent by the second pass.
std::string vformat(const char* format, va_list arguments) {
    va_list copy;
    va_copy(copy, arguments);
    int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // A negative count means the format failed, and the result is then an empty string.
    if (needed < 0) return {};
    // vsnprintf also writes a terminating NUL, so one extra byte is reserved and then cut off:
    // "abc" needs 4 bytes and ends with size 3.
    std::string out(size_t(needed) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, arguments);
    out.resize(size_t(needed));
    return out;
}

}  // namespace

// A range of length 0 passes unchanged; otherwise the length is made non-negative, the location
// brought inside [0, count) (at or past the end: the last element with length 0) and the length
// cut at the end. An empty container always gives {0, 0}.
LMRange LMClampRange(LMRange range, int64_t count) {
    if (range.length == 0) return range;
    if (count <= 0) return {0, 0};
    if (range.length < 0) range.length = 0;
    // Only the location moves; the length is not shortened by the same amount, so {-2, 3} over 5
    // elements becomes {0, 3}.
    if (range.location < 0) range.location = 0;
    if (range.location >= count) return {count - 1, 0};
    // Comparing with the remaining count avoids adding location and length, which could overflow
    // for a huge length: {2, INT64_MAX} over 5 elements becomes {2, 3}.
    if (range.length > count - range.location) range.length = count - range.location;
    return range;
}

// A length-0 range that came through unchanged may still lie outside; users of a clamped range
// read no element of an empty one, so only the location needs guarding.
static LMRange safeRange(LMRange range, int64_t count) {
    range = LMClampRange(range, count);
    // A location equal to the count stays, since it is the insertion point at the end for
    // LMPFStringReplace. {9, 0} over 4 elements becomes {0, 0}; left as it was, it would make
    // substr throw and pointer arithmetic leave the buffer.
    if (range.length == 0 && (range.location < 0 || range.location > count)) range.location = 0;
    return range;
}

const void* LMIdentity(const void* value) { return value; }

// One is added so that 0 stays free for null in LMPFGetTypeID.
static LMPFTypeID typeID(pf::Value::Type type) { return LMPFTypeID(type) + 1; }

LMPFTypeID LMPFGetTypeID(const pf::Value& object) {
    if (object.isNull()) return 0;
    // Reals and integers share one ID, so the ID tells a number from other types but not which
    // kind of number it is; booleans keep an ID of their own.
    if (object.isReal()) return typeID(pf::Value::Type::Integer);  // one number type
    return typeID(object.type());
}
LMPFTypeID LMPFArrayGetTypeID() { return typeID(pf::Value::Type::Array); }
LMPFTypeID LMPFDataGetTypeID() { return typeID(pf::Value::Type::Data); }
LMPFTypeID LMPFDictionaryGetTypeID() { return typeID(pf::Value::Type::Dictionary); }
LMPFTypeID LMPFStringGetTypeID() { return typeID(pf::Value::Type::String); }
LMPFTypeID LMPFNumberGetTypeID() { return typeID(pf::Value::Type::Integer); }
LMPFTypeID LMPFBooleanGetTypeID() { return typeID(pf::Value::Type::Bool); }
LMPFTypeID LMPFDateGetTypeID() { return typeID(pf::Value::Type::Date); }

bool LMPFEqual(const pf::Value& a, const pf::Value& b) {
    // Null equals nothing, not even another null, so this cannot be used to test for a missing
    // value.
    if (a.isNull() || b.isNull()) return false;
    return a == b;
}

// Arrays.

pf::Value LMPFArrayCreateMutable() { return pf::Value::array(); }
// Plain assignment is enough for a mutable copy: a Value copies its container on the first change,
// so the two can then change independently.
pf::Value LMPFArrayCreateMutableCopy(const pf::Value& array) { return array.isArray() ? array : pf::Value(); }
int64_t LMPFArrayGetCount(const pf::Value& array) { return array.isArray() ? int64_t(array.count()) : 0; }

// Unlike the other array calls that take a range, this one does not clamp: a range that leaves the
// array gives false. Over 4 elements {2, 5} is refused here, while LMPFArrayGetFirstIndexOfValue
// searches elements 2 and 3.
bool LMPFArrayContainsValue(const pf::Value& array, LMRange range, const pf::Value& value) {
    if (!array.isArray() || value.isNull()) return false;
    int64_t count = int64_t(array.count());
    if (range.length == 0) return false;
    if (range.location < 0 || range.length < 0 || range.location + range.length > count) return false;
    for (int64_t i = range.location; i < range.location + range.length; ++i)
        if (array[size_t(i)] == value) return true;
    return false;
}

pf::Value LMPFArrayGetValueAtIndex(const pf::Value& array, int64_t index) {
    if (!array.isArray() || index < 0 || index >= int64_t(array.count())) return {};
    return array[size_t(index)];
}

// The answer counts from the start of the array, not of the range. -1 stands for no match as well
// as for a non-array or a null value.
int64_t LMPFArrayGetFirstIndexOfValue(const pf::Value& array, LMRange range, const pf::Value& value) {
    if (!array.isArray() || value.isNull()) return -1;
    range = safeRange(range, int64_t(array.count()));
    for (int64_t i = range.location; i < range.location + range.length; ++i)
        if (array[size_t(i)] == value) return i;
    return -1;
}

void LMPFArrayApplyFunction(const pf::Value& array, LMRange range,
                            void (*function)(const pf::Value& value, void* context), void* context) {
    if (!array.isArray() || !function) return;
    pf::Value snapshot = array;  // the function may change the caller's array
    range = safeRange(range, int64_t(snapshot.count()));
    for (int64_t i = range.location; i < range.location + range.length; ++i)
        function(snapshot[size_t(i)], context);
}

void LMPFArrayAppendValue(pf::Value* array, const pf::Value& value) {
    // A null value is ignored here and in the insert and set functions, so a failed creation
    // passed straight in leaves the array as it was.
    if (isArray(array) && !value.isNull()) array->append(value);
}

void LMPFArrayInsertValueAtIndex(pf::Value* array, int64_t index, const pf::Value& value) {
    // The index may equal the count, which inserts at the end; a larger one is ignored, so no gap
    // can appear.
    if (!isArray(array) || value.isNull() || index < 0 || index > int64_t(array->count())) return;
    array->insert(size_t(index), value);
}

void LMPFArraySetValueAtIndex(pf::Value* array, int64_t index, const pf::Value& value) {
    if (!isArray(array) || value.isNull() || index < 0) return;
    int64_t count = int64_t(array->count());
    // Setting at the count grows the array by one: with 3 elements, index 3 appends and index 4
    // does nothing.
    if (index == count)
        array->append(value);
    else if (index < count)
        array->setAt(size_t(index), value);
}

void LMPFArrayRemoveValueAtIndex(pf::Value* array, int64_t index) {
    if (!isArray(array) || index < 0 || index >= int64_t(array->count())) return;
    array->removeAt(size_t(index));
}

void LMPFArrayAppendArray(pf::Value* array, const pf::Value& other, LMRange range) {
    if (!isArray(array) || !other.isArray()) return;
    pf::Value source = other;  // appending an array to itself reads the old contents
    range = safeRange(range, int64_t(source.count()));
    for (int64_t i = range.location; i < range.location + range.length; ++i) array->append(source[size_t(i)]);
}

// Sets.

pf::Value LMPFSetCreateMutable() { return pf::Value::array(); }

// A set is held as an array of distinct members, so LMPFGetTypeID reports it as an array and the
// search time grows with its size.
bool LMPFSetContainsValue(const pf::Value& set, const pf::Value& value) {
    if (!set.isArray() || value.isNull()) return false;
    for (const pf::Value& member : set.arrayValue())
        if (member == value) return true;
    return false;
}

void LMPFSetAddValue(pf::Value* set, const pf::Value& value) {
    // This membership test is what keeps the members distinct; adding to a set through the array
    // functions would bypass it.
    if (isArray(set) && !value.isNull() && !LMPFSetContainsValue(*set, value)) set->append(value);
}

// Data.

pf::Value LMPFDataCreate(const uint8_t* bytes, int64_t length) {
    // A null pointer is accepted only with length 0, which gives empty data rather than null.
    if (length < 0 || (!bytes && length != 0)) return {};
    return pf::Value::data(bytes, size_t(length));
}

// Values own their bytes, so "no copy" copies; the caller's buffer is not kept.
pf::Value LMPFDataCreateWithBytesNoCopy(const uint8_t* bytes, int64_t length) { return LMPFDataCreate(bytes, length); }
pf::Value LMPFDataCreateMutable() { return pf::Value(pf::Bytes()); }
pf::Value LMPFDataCreateMutableCopy(const pf::Value& data) { return data.isData() ? data : pf::Value(); }
int64_t LMPFDataGetLength(const pf::Value& data) { return data.isData() ? int64_t(data.dataValue().size()) : 0; }

// The pointer leads into the value's own bytes, so it must not be used after the value is changed
// or destroyed. Empty data gives a null pointer, just as a value of another type does.
const uint8_t* LMPFDataGetBytePtr(const pf::Value& data) {
    if (!data.isData() || data.dataValue().empty()) return nullptr;
    return data.dataValue().data();
}

// The pointer lasts until the value is next replaced. LMPFDataSetLength and LMPFDataAppendBytes
// both store new bytes, so it has to be fetched again after them.
uint8_t* LMPFDataGetMutableBytePtr(pf::Value* data) {
    if (!isData(data)) return nullptr;
    // A copy of the bytes is made first when they are shared, so the pointer writes only here.
    pf::Bytes bytes = data->dataValue();
    *data = pf::Value(std::move(bytes));
    auto& stored = const_cast<pf::Bytes&>(data->dataValue());
    return stored.empty() ? nullptr : stored.data();
}

// The buffer needs room for the clamped range, and the caller is not told when fewer bytes are
// copied than asked: from 10 bytes, {8, 5} copies 2.
void LMPFDataGetBytes(const pf::Value& data, LMRange range, uint8_t* buffer) {
    if (!data.isData() || !buffer) return;
    const pf::Bytes& bytes = data.dataValue();
    range = safeRange(range, int64_t(bytes.size()));
    if (range.length > 0) std::memcpy(buffer, bytes.data() + range.location, size_t(range.length));
}

// Growth is filled with zeros and shrinking drops the tail. The edit happens in a copy that is
// stored as a new value, so other values that shared the old bytes do not change.
void LMPFDataSetLength(pf::Value* data, int64_t length) {
    if (!isData(data) || length < 0) return;
    pf::Bytes bytes = data->dataValue();
    bytes.resize(size_t(length), 0);
    *data = pf::Value(std::move(bytes));
}

void LMPFDataIncreaseLength(pf::Value* data, int64_t extra) {
    if (!isData(data) || extra < 0) return;
    LMPFDataSetLength(data, int64_t(data->dataValue().size()) + extra);
}

void LMPFDataAppendBytes(pf::Value* data, const uint8_t* bytes, int64_t length) {
    if (!isData(data) || length <= 0 || !bytes) return;
    // The bytes are added to a copy, so the source may point into this same value: its old storage
    // stays until the new value is assigned.
    pf::Bytes stored = data->dataValue();
    stored.insert(stored.end(), bytes, bytes + length);
    *data = pf::Value(std::move(stored));
}

// Dates.

double LMPFAbsoluteTimeGetCurrent() { return pf::Date::now().timeIntervalSinceReferenceDate(); }
// 0 is also the time of the reference date itself, so the type has to be checked first where the
// difference matters.
double LMPFDateGetAbsoluteTime(const pf::Value& date) {
    return date.isDate() ? date.dateValue().timeIntervalSinceReferenceDate() : 0;
}

// Dictionaries.

pf::Value LMPFDictionaryCreateMutable() { return pf::Value::dictionary(); }
pf::Value LMPFDictionaryCreateMutableCopy(const pf::Value& d) { return d.isDictionary() ? d : pf::Value(); }
int64_t LMPFDictionaryGetCount(const pf::Value& d) { return d.isDictionary() ? int64_t(d.count()) : 0; }

bool LMPFDictionaryContainsKey(const pf::Value& d, const pf::Value& key) {
    const std::string* k = keyOf(key);
    return d.isDictionary() && k && d.containsKey(*k);
}

pf::Value LMPFDictionaryGetValue(const pf::Value& d, const pf::Value& key) {
    const std::string* k = keyOf(key);
    if (!d.isDictionary() || !k) return {};
    return d[*k];
}

// Both arrays are filled in one pass, so the key and the value at the same index belong together.
// Either pointer may be null. The arrays are emptied before the type check, so a non-dictionary
// leaves them empty instead of holding old content.
void LMPFDictionaryGetKeysAndValues(const pf::Value& d, pf::Value* keys, pf::Value* values) {
    if (keys) *keys = pf::Value::array();
    if (values) *values = pf::Value::array();
    if (!d.isDictionary()) return;
    for (const auto& [key, value] : d.dictionaryValue()) {
        if (keys) keys->append(pf::Value(key));
        if (values) values->append(value);
    }
}

void LMPFDictionaryApplyFunction(const pf::Value& d,
                                 void (*function)(const pf::Value& key, const pf::Value& value, void* context),
                                 void* context) {
    if (!d.isDictionary() || !function) return;
    pf::Value snapshot = d;  // the function may change the caller's dictionary
    for (const auto& [key, value] : snapshot.dictionaryValue()) function(pf::Value(key), value, context);
}

// Acts only when the key is absent, while LMPFDictionaryReplaceValue acts only when it is present
// and LMPFDictionarySetValue in both cases. All three ignore a null value, so storing null does
// not remove an entry; LMPFDictionaryRemoveValue does.
void LMPFDictionaryAddValue(pf::Value* d, const pf::Value& key, const pf::Value& value) {
    const std::string* k = keyOf(key);
    if (!isDictionary(d) || !k || value.isNull() || d->containsKey(*k)) return;
    d->setObjectForKey(value, *k);
}

void LMPFDictionarySetValue(pf::Value* d, const pf::Value& key, const pf::Value& value) {
    const std::string* k = keyOf(key);
    if (!isDictionary(d) || !k || value.isNull()) return;
    d->setObjectForKey(value, *k);
}

void LMPFDictionaryReplaceValue(pf::Value* d, const pf::Value& key, const pf::Value& value) {
    const std::string* k = keyOf(key);
    if (!isDictionary(d) || !k || value.isNull() || !d->containsKey(*k)) return;
    d->setObjectForKey(value, *k);
}

void LMPFDictionaryRemoveValue(pf::Value* d, const pf::Value& key) {
    const std::string* k = keyOf(key);
    if (isDictionary(d) && k) d->removeObjectForKey(*k);
}

void LMPFDictionaryRemoveAllValues(pf::Value* d) {
    if (isDictionary(d)) *d = pf::Value::dictionary();
}

// Errors.

pf::Ref<pf::Error> LMPFErrorCreate(const pf::Value& domain, int64_t code, const pf::Value& userInfo) {
    // Without a string domain no error object is made, so the result needs a null check.
    if (!domain.isString()) return nullptr;
    return pf::make<pf::Error>(domain.stringValue(), code, userInfo);
}

pf::Value LMPFErrorGetDomain(const pf::Error* error) { return error ? pf::Value(error->domain()) : pf::Value(); }
// -1 answers for a null error, but an error may carry that code too.
int64_t LMPFErrorGetCode(const pf::Error* error) { return error ? error->code() : -1; }

// Booleans and numbers.

bool LMPFBooleanGetValue(const pf::Value& boolean) { return boolean.isBool() && boolean.boolValue(); }

// Types 1 to 14: SInt8, SInt16, SInt32, SInt64, Float32, Float64, char, short, int, long,
// long long, float, double, PFIndex. long and PFIndex are 64-bit on this system.
size_t LMPFNumberTypeSize(int type) {
    // Indexed by type - 1: type 8, a short, reads sizes[7], which is 2. The size 0 for an unknown
    // type is what the number functions below treat as failure.
    static constexpr size_t sizes[] = {1, 2, 4, 8, 4, 8, 1, 2, 4, 8, 8, 4, 8, 8};
    if (type < 1 || type > 14) return 0;
    return sizes[type - 1];
}

static bool isFloatType(int type) { return type == 5 || type == 6 || type == 12 || type == 13; }

pf::Value LMPFNumberCreate(int type, const void* value) {
    size_t size = LMPFNumberTypeSize(type);
    if (!value || size == 0) return {};
    // Floating types are picked out before the switch on size, because Float32 and SInt32 both
    // take 4 bytes and Float64 and SInt64 both take 8.
    if (isFloatType(type)) {
        if (size == 4) return pf::Value(double(*static_cast<const float*>(value)));
        return pf::Value(*static_cast<const double*>(value));
    }
    // Integers are read as signed and widened to 64 bits, so a single byte 0xFF is stored as -1.
    // The pointer must lead to an object of the size that the type names.
    switch (size) {
    case 1: return pf::Value(int64_t(*static_cast<const int8_t*>(value)));
    case 2: return pf::Value(int64_t(*static_cast<const int16_t*>(value)));
    case 4: return pf::Value(int64_t(*static_cast<const int32_t*>(value)));
    default: return pf::Value(*static_cast<const int64_t*>(value));
    }
}

bool LMPFNumberGetValue(const pf::Value& number, int type, void* value) {
    size_t size = LMPFNumberTypeSize(type);
    if (!value || size == 0) return false;
    // The output is zeroed for a value that is not a number, so a caller that ignores the result
    // still reads 0. An unknown type or a null pointer writes nothing.
    if (!number.isNumber()) {
        std::memset(value, 0, size);
        return false;
    }
    if (isFloatType(type)) {
        double d = number.doubleValue();
        if (size == 4)
            *static_cast<float*>(value) = float(d);
        else
            *static_cast<double*>(value) = d;
        // Floating reads report success even when a 4-byte float rounds the number.
        return true;
    }
    // A real read as an integer is truncated, and the platform reports the loss.
    int64_t i = number.intValue();
    // Converting back exposes a lost fraction: 3.7 is read as 3, and 3.0 differs from 3.7, so the
    // result is false although 3 is written.
    bool exact = !number.isReal() || double(i) == number.doubleValue();
    switch (size) {
    // The narrowed number is stored even when it does not fit: 300 read as SInt8 writes 44 and
    // returns false, so the result has to be checked before the number is used.
    case 1: *static_cast<int8_t*>(value) = int8_t(i); exact = exact && i == int8_t(i); break;
    case 2: *static_cast<int16_t*>(value) = int16_t(i); exact = exact && i == int16_t(i); break;
    case 4: *static_cast<int32_t*>(value) = int32_t(i); exact = exact && i == int32_t(i); break;
    default: *static_cast<int64_t*>(value) = i; break;
    }
    return exact;
}

// Strings.

std::u16string LMPFStringUnits(const pf::Value& string) {
    return string.isString() ? unitsOf(string) : std::u16string();
}

pf::Value LMPFStringCreateWithCString(const char* text, LMTextEncoding encoding) {
    if (!text || encoding == kLMTextEncodingInvalid) return {};
    // strlen ends the text at the first zero byte, which would cut UTF-16 text short;
    // LMPFStringCreateWithBytes takes a length instead.
    auto units = LMDecodeBytes(reinterpret_cast<const uint8_t*>(text), std::strlen(text), encoding);
    return units ? stringFromUnits(*units) : pf::Value();
}

pf::Value LMPFStringCreateWithPStr(const uint8_t* pstr, LMTextEncoding encoding) {
    if (!pstr || encoding == kLMTextEncodingInvalid) return {};
    // The first byte holds the length and the text follows it, so at most 255 bytes are read and
    // no terminator is needed: 3, 'a', 'b', 'c' gives "abc".
    auto units = LMDecodeBytes(pstr + 1, pstr[0], encoding);
    return units ? stringFromUnits(*units) : pf::Value();
}

pf::Value LMPFStringCreateWithCharacters(const UniChar* units, int64_t count) {
    // A null pointer passes only with a count of 0. The count is in units, so a surrogate pair
    // counts as 2.
    if (count < 0 || (!units && count > 0)) return {};
    return stringFromUnits(std::u16string_view(reinterpret_cast<const char16_t*>(units), size_t(count)));
}

pf::Value LMPFStringCreateWithCStringNoCopy(const char* text, LMTextEncoding encoding) {
    return LMPFStringCreateWithCString(text, encoding);
}

pf::Value LMPFStringCreateWithCharactersNoCopy(const UniChar* units, int64_t count) {
    return LMPFStringCreateWithCharacters(units, count);
}

pf::Value LMPFStringCreateWithSubstring(const pf::Value& string, LMRange range) {
    if (!string.isString()) return {};
    std::u16string units = unitsOf(string);
    range = safeRange(range, int64_t(units.size()));
    // substr throws for a start beyond the end; safeRange has made sure the location is at most
    // the number of units.
    return stringFromUnits(std::u16string_view(units).substr(size_t(range.location), size_t(range.length)));
}

pf::Value LMPFStringCreateCopy(const pf::Value& string) { return string.isString() ? string : pf::Value(); }

pf::Value LMPFStringCreateWithBytes(const uint8_t* bytes, int64_t length, LMTextEncoding encoding,
                                    bool isExternalRepresentation) {
    if (length < 0 || (!bytes && length > 0) || encoding == kLMTextEncodingInvalid) return {};
    auto units = LMDecodeBytes(bytes, size_t(length), encoding, isExternalRepresentation);
    return units ? stringFromUnits(*units) : pf::Value();
}

pf::Value LMPFStringCreateExternalRepresentation(const pf::Value& string, LMTextEncoding encoding) {
    if (!string.isString() || encoding == kLMTextEncodingInvalid) return {};
    auto bytes = LMEncodeUnits(unitsOf(string), encoding);
    if (!bytes) return {};
    return pf::Value::data(bytes->data(), bytes->size());
}

pf::Value LMPFStringCreateWithFormat(const char* format, ...) {
    if (!format) return {};
    va_list arguments;
    va_start(arguments, format);
    pf::Value result(vformat(format, arguments));
    va_end(arguments);
    return result;
}

// The caller's list is used up by this call. The caller still has to end it with va_end, and needs
// a va_copy made beforehand to read the arguments again.
pf::Value LMPFStringCreateWithFormatAndArguments(const char* format, va_list arguments) {
    if (!format) return {};
    return pf::Value(vformat(format, arguments));
}

pf::Value LMPFStringCreateMutable() { return pf::Value(std::string()); }
pf::Value LMPFStringCreateMutableCopy(const pf::Value& string) { return LMPFStringCreateCopy(string); }
int64_t LMPFStringGetLength(const pf::Value& string) { return int64_t(LMPFStringUnits(string).size()); }

// 0 marks an index outside the string, though a NUL inside the string reads the same. The whole
// string is converted on each call, so a loop over a long string does better to call
// LMPFStringUnits once and index the result.
UniChar LMPFStringGetCharacterAtIndex(const pf::Value& string, int64_t index) {
    std::u16string units = LMPFStringUnits(string);
    if (index < 0 || index >= int64_t(units.size())) return 0;
    return units[size_t(index)];
}

// Writes the clamped range without a terminator, so the caller has to know the length from
// elsewhere, for instance from LMPFStringGetLength.
void LMPFStringGetCharacters(const pf::Value& string, LMRange range, UniChar* buffer) {
    if (!string.isString() || !buffer) return;
    std::u16string units = unitsOf(string);
    range = safeRange(range, int64_t(units.size()));
    std::memcpy(buffer, units.data() + range.location, size_t(range.length) * sizeof(UniChar));
}

bool LMPFStringGetCString(const pf::Value& string, char* buffer, int64_t size, LMTextEncoding encoding) {
    if (!string.isString() || !buffer || size <= 0 || encoding == kLMTextEncodingInvalid) return false;
    auto bytes = LMEncodeUnits(unitsOf(string), encoding);
    // The >= keeps a byte for the terminator: 4 encoded bytes need a size of 5. Nothing has been
    // written at this point, so a refusal never leaves a partial string in the buffer.
    if (!bytes || int64_t(bytes->size()) >= size) return false;
    std::memcpy(buffer, bytes->data(), bytes->size());
    buffer[bytes->size()] = '\0';
    return true;
}

// Encodes piece by piece until the range ends, a piece has no encoding or the buffer is full. The
// result counts units taken and usedLength counts bytes made, so a caller can go on from where the
// call stopped. With a null buffer the size is ignored and the call only measures. "A" followed by
// U+1F600 in UTF-8 gives 3 units and 5 bytes.
int64_t LMPFStringGetBytes(const pf::Value& string, LMRange range, LMTextEncoding encoding, uint8_t lossByte,
                           uint8_t* buffer, int64_t size, int64_t* usedLength) {
    if (usedLength) *usedLength = 0;
    if (!string.isString() || encoding == kLMTextEncodingInvalid) return 0;
    std::u16string units = unitsOf(string);
    range = safeRange(range, int64_t(units.size()));
    int64_t converted = 0;
    std::string out;
    for (int64_t i = range.location; i < range.location + range.length; ++i) {
        // A lead surrogate goes to the encoder together with the next unit, since half a pair
        // names no character. The test against the end of the range keeps units beyond it from
        // being read.
        size_t take = (U16_IS_LEAD(units[size_t(i)]) && i + 1 < range.location + range.length) ? 2 : 1;
        auto bytes = LMEncodeUnits(std::u16string_view(units).substr(size_t(i), take), encoding);
        // A lossByte of 0 means there is no substitute, and conversion then stops at the first
        // piece that cannot be encoded.
        if (!bytes && lossByte) bytes = std::string(1, char(lossByte));
        if (!bytes) break;
        // Pieces are never split: with room for 4 bytes, "A" followed by U+1F600 stops after 1
        // byte, as the second piece needs 4 more.
        if (buffer && int64_t(out.size() + bytes->size()) > size) break;
        out += *bytes;
        converted += int64_t(take);
        // The loop adds one itself, so a pair moves i on by 2 in all.
        i += int64_t(take) - 1;
    }
    if (buffer) std::memcpy(buffer, out.data(), out.size());
    if (usedLength) *usedLength = int64_t(out.size());
    return converted;
}

int64_t LMPFStringGetMaximumSizeForEncoding(int64_t length, LMTextEncoding encoding) {
    if (length < 0 || encoding == kLMTextEncodingInvalid) return 0;
    switch (encoding) {
    // A single unit takes at most 3 bytes and a surrogate pair takes 4 for its 2 units, so 3 per
    // unit is enough: 10 units give 30. No terminator is counted, so a buffer for
    // LMPFStringGetCString needs one byte more.
    case kLMTextEncodingUTF8: return length * 3;
    case kLMTextEncodingUnicode:
    case kLMTextEncodingUTF16BE:
    case kLMTextEncodingUTF16LE: return length * 2;
    default: return length;
    }
}

int32_t LMPFStringGetIntValue(const pf::Value& string) {
    if (!string.isString()) return 0;
    int value = 0;
    // %d skips leading white space and stops at the first character that is no digit, so " 42px"
    // gives 42. Text that does not begin with a number gives 0, as the text "0" does.
    if (std::sscanf(string.stringValue().c_str(), "%d", &value) != 1) return 0;
    return value;
}

int LMPFStringCompare(const pf::Value& a, const pf::Value& b, uint32_t options) {
    // 0 is also the answer for equal strings, so a caller that may hold other types has to check
    // them first.
    if (!a.isString() || !b.isString()) return 0;
    std::u16string x = unitsOf(a), y = unitsOf(b);
    return LMUniCompareWithOptions(reinterpret_cast<const UniChar*>(x.data()), int64_t(x.size()),
                                   reinterpret_cast<const UniChar*>(y.data()), int64_t(y.size()), options);
}

int LMPFStringCompareWithOptions(const pf::Value& a, const pf::Value& b, LMRange range, uint32_t options) {
    if (!a.isString() || !b.isString()) return 0;
    std::u16string x = unitsOf(a), y = unitsOf(b);
    // The range cuts only the first string; the second is compared whole.
    range = safeRange(range, int64_t(x.size()));
    return LMUniCompareWithOptions(reinterpret_cast<const UniChar*>(x.data()) + range.location,
                                   range.length, reinterpret_cast<const UniChar*>(y.data()),
                                   int64_t(y.size()), options);
}

bool LMPFStringFindWithOptions(const pf::Value& string, const pf::Value& key, LMRange range,
                               uint32_t options, LMRange* result) {
    if (!string.isString() || !key.isString()) return false;
    std::u16string text = unitsOf(string), k = unitsOf(key);
    range = safeRange(range, int64_t(text.size()));
    int64_t location = 0, length = 0;
    if (!LMUniFindWithOptions(reinterpret_cast<const UniChar*>(text.data()) + range.location,
                              range.length, reinterpret_cast<const UniChar*>(k.data()),
                              int64_t(k.size()), options, &location, &length))
        return false;
    // The search began at range.location, so its answer is shifted to count from the start of the
    // string: a hit at 2 in a range that starts at 5 is reported as 7. When nothing is found, the
    // result is left untouched.
    if (result) *result = {range.location + location, length};
    return true;
}

// A missing string or key answers {0, 0}; a key that does not occur answers the platform's
// "not found" location, -1.
LMRange LMPFStringFind(const pf::Value& string, const pf::Value& key, uint32_t options) {
    if (!string.isString() || !key.isString()) return {0, 0};
    LMRange found;
    if (!LMPFStringFindWithOptions(string, key, {0, LMPFStringGetLength(string)}, options, &found)) return {-1, 0};
    return found;
}

std::vector<LMRange> LMPFStringCreateArrayWithFindResults(const pf::Value& string, const pf::Value& key, LMRange range,
                                                          uint32_t options) {
    std::vector<LMRange> results;
    if (!string.isString() || !key.isString()) return results;
    range = safeRange(range, LMPFStringGetLength(string));
    // The loop below moves forward through what remains of the range. A backwards search would
    // take the last match first and lose the earlier ones, so that flag is cleared along with the
    // anchored one.
    options &= ~(kLMCompareBackwards | kLMCompareAnchored);
    LMRange found;
    while (range.length > 0 && LMPFStringFindWithOptions(string, key, range, options, &found)) {
        results.push_back(found);
        int64_t end = range.location + range.length;
        // The search goes on after the match, so results do not overlap: "aa" in "aaaa" gives
        // locations 0 and 2. Moving on by at least 1 keeps a match of length 0 from repeating for
        // ever.
        range.location = found.location + std::max<int64_t>(found.length, 1);
        range.length = end - range.location;
    }
    return results;
}

bool LMPFStringFindCharacterFromSet(const pf::Value& string, pf::CharacterSet set, LMRange range, uint32_t options,
                                    LMRange* result) {
    if (!string.isString()) return false;
    std::u16string units = unitsOf(string);
    range = safeRange(range, int64_t(units.size()));
    bool backwards = options & kLMCompareBackwards;
    for (int64_t n = 0; n < range.length; ++n) {
        // Going backwards, the range {2, 3} visits units 4, 3 and 2. The reported location counts
        // from the start of the string in both directions.
        int64_t at = backwards ? range.location + range.length - 1 - n : range.location + n;
        if (!pf::isInCharacterSet(units[size_t(at)], set)) continue;
        if (result) *result = {at, 1};
        return true;
    }
    return false;
}

// Compares the stored UTF-8 bytes exactly, so a difference in case, or between a composed and a
// decomposed accent, makes the answer false. LMPFStringFindWithOptions is the call that takes
// compare options.
bool LMPFStringHasPrefix(const pf::Value& string, const pf::Value& prefix) {
    return string.isString() && prefix.isString() && string.stringValue().starts_with(prefix.stringValue());
}

bool LMPFStringHasSuffix(const pf::Value& string, const pf::Value& suffix) {
    return string.isString() && suffix.isString() && string.stringValue().ends_with(suffix.stringValue());
}

void LMPFStringReplace(pf::Value* string, LMRange range, const pf::Value& replacement) {
    if (!isString(string) || !replacement.isString()) return;
    std::u16string units = unitsOf(*string);
    range = safeRange(range, int64_t(units.size()));
    // A length of 0 inserts without removing anything: {4, 0} on a string of 4 units appends the
    // replacement.
    units.replace(size_t(range.location), size_t(range.length), unitsOf(replacement));
    *string = stringFromUnits(units);
}

void LMPFStringDelete(pf::Value* string, LMRange range) { LMPFStringReplace(string, range, pf::Value("")); }

int64_t LMPFStringFindAndReplace(pf::Value* string, const pf::Value& key, const pf::Value& replacement,
                                 LMRange range, uint32_t options) {
    // An empty key is refused because a match of length 0 would leave the remaining range as long
    // as before, and the loop would not end.
    if (!isString(string) || !key.isString() || !replacement.isString() || key.stringValue().empty()) return 0;
    int64_t replaced = 0;
    range = safeRange(range, LMPFStringGetLength(*string));
    int64_t replacementLength = LMPFStringGetLength(replacement);
    LMRange found;
    while (range.length > 0 &&
           LMPFStringFindWithOptions(*string, key, range, options & ~kLMCompareBackwards, &found)) {
        LMPFStringReplace(string, found, replacement);
        ++replaced;
        // The string has changed length, so the end of the range moves by the difference, and the
        // search resumes after the inserted text, which is never searched itself. Replacing "a" by
        // "bb" in "aXa" moves the end from 3 to 4 and resumes at 2; the second hit, at 3, gives
        // "bbXbb".
        int64_t end = range.location + range.length + replacementLength - found.length;
        range.location = found.location + replacementLength;
        range.length = end - range.location;
    }
    return replaced;
}

pf::Value LMPFStringCreateByCombiningStrings(const pf::Value& array, const pf::Value& separator) {
    if (!array.isArray() || !separator.isString()) return {};
    std::string out;
    for (size_t i = 0; i < array.count(); ++i) {
        // The index test puts separators only between members, so an empty array gives an empty
        // string and a single member gets no separator.
        if (i) out += separator.stringValue();
        out += array[i].stringValue();
    }
    return pf::Value(out);
}

pf::Value LMPFStringCreateArrayBySeparatingStrings(const pf::Value& string, const pf::Value& separator) {
    if (!string.isString() || !separator.isString()) return {};
    const std::string& text = string.stringValue();
    const std::string& sep = separator.stringValue();
    pf::Value out = pf::Value::array();
    // find would match an empty separator at the same place again and again, so the whole string
    // is returned as the only piece.
    if (sep.empty()) {
        out.append(string);
        return out;
    }
    size_t start = 0;
    // Empty pieces are kept, so there is one piece more than there are separators: "a,,b" split at
    // "," gives "a", "" and "b". The text after the last separator is added once the loop ends.
    for (size_t at; (at = text.find(sep, start)) != std::string::npos; start = at + sep.size())
        out.append(pf::Value(text.substr(start, at - start)));
    out.append(pf::Value(text.substr(start)));
    return out;
}

void LMPFStringAppend(pf::Value* string, const pf::Value& other) {
    if (isString(string) && other.isString()) *string = pf::Value(string->stringValue() + other.stringValue());
}

void LMPFStringAppendCString(pf::Value* string, const char* text, LMTextEncoding encoding) {
    if (!isString(string)) return;
    // Text that cannot be decoded comes back as null, which LMPFStringAppend ignores, so the
    // string stays as it was. The two functions below rely on the same check.
    LMPFStringAppend(string, LMPFStringCreateWithCString(text, encoding));
}

void LMPFStringAppendCharacters(pf::Value* string, const UniChar* units, int64_t count) {
    if (!isString(string) || !units || count <= 0) return;
    LMPFStringAppend(string, LMPFStringCreateWithCharacters(units, count));
}

void LMPFStringAppendUTF8Bytes(pf::Value* string, const uint8_t* bytes, int64_t length) {
    if (!isString(string) || !bytes || length <= 0) return;
    LMPFStringAppend(string, LMPFStringCreateWithBytes(bytes, length, kLMTextEncodingUTF8, false));
}

void LMPFStringAppendFormat(pf::Value* string, const char* format, ...) {
    if (!isString(string) || !format) return;
    va_list arguments;
    va_start(arguments, format);
    // Formatting finishes before the string is replaced, so an argument may point into the
    // string's own text.
    std::string text = vformat(format, arguments);
    va_end(arguments);
    *string = pf::Value(string->stringValue() + text);
}

void LMPFStringTrimWhitespace(pf::Value* string) {
    if (!isString(string)) return;
    icu::UnicodeString s = icu::UnicodeString::fromUTF8(string->stringValue());
    // Both ends move by whole code points, so a surrogate pair is never split. Each loop stops
    // where the ends meet, so a string of nothing but white space becomes empty.
    int32_t start = 0, end = s.length();
    while (start < end && u_isUWhiteSpace(s.char32At(start))) start = s.moveIndex32(start, 1);
    while (end > start && u_isUWhiteSpace(s.char32At(s.moveIndex32(end, -1)))) end = s.moveIndex32(end, -1);
    std::string out;
    s.tempSubStringBetween(start, end).toUTF8String(out);
    *string = pf::Value(out);
}

void LMPFStringLowercase(pf::Value* string) {
    if (!isString(string)) return;
    icu::UnicodeString s = icu::UnicodeString::fromUTF8(string->stringValue());
    // Follows ICU's default locale, so the result can differ between systems: under a Turkish
    // locale "I" becomes a dotless i. This matters where the lowered text serves as a key.
    s.toLower(icu::Locale::getDefault());
    std::string out;
    s.toUTF8String(out);
    *string = pf::Value(out);
}

// Preferences.

pf::Value LMPFPreferencesCopyAppValue(const pf::Value& key, const pf::Value& applicationID) {
    // The store takes plain strings, so the wrapper checks and unwraps them; a key or application
    // ID of another type gives null without reaching the store.
    if (!key.isString() || !applicationID.isString()) return {};
    return pf::PreferenceStore::sharedInstance()->copyAppValue(key.stringValue(), applicationID.stringValue());
}

void LMPFPreferencesSetAppValue(const pf::Value& key, const pf::Value& value, const pf::Value& applicationID) {
    if (!key.isString() || !applicationID.isString()) return;
    // The value is handed on without a check, null included, so the store decides what null means
    // for the key.
    pf::PreferenceStore::sharedInstance()->setAppValue(key.stringValue(), value, applicationID.stringValue());
}

bool LMPFPreferencesAppSynchronize(const pf::Value& applicationID) {
    // False here means the application ID is no string, which a caller cannot tell from a false
    // that the store returns.
    if (!applicationID.isString()) return false;
    return pf::PreferenceStore::sharedInstance()->appSynchronize(applicationID.stringValue());
}

pf::Value LMPFPreferencesCopyValue(const pf::Value& key, const pf::Value& applicationID, const pf::Value& user,
                                   const pf::Value& host) {
    if (!key.isString() || !applicationID.isString() || !user.isString() || !host.isString()) return {};
    return pf::PreferenceStore::sharedInstance()->copyValue(key.stringValue(), applicationID.stringValue(),
                                                            user.stringValue(), host.stringValue());
}

void LMPFPreferencesSetValue(const pf::Value& key, const pf::Value& value, const pf::Value& applicationID,
                             const pf::Value& user, const pf::Value& host) {
    if (!key.isString() || !applicationID.isString() || !user.isString() || !host.isString()) return;
    pf::PreferenceStore::sharedInstance()->setValue(key.stringValue(), value, applicationID.stringValue(),
                                                    user.stringValue(), host.stringValue());
}

bool LMPFPreferencesSynchronize(const pf::Value& applicationID, const pf::Value& user, const pf::Value& host) {
    if (!applicationID.isString() || !user.isString() || !host.isString()) return false;
    return pf::PreferenceStore::sharedInstance()->synchronize(applicationID.stringValue(), user.stringValue(),
                                                              host.stringValue());
}

// Property lists.

pf::Value LMPFPropertyListCreateWithData(const pf::Value& data, pf::Ref<pf::Error>* error) {
    // A value that is not data returns before the error is touched, so a null result does not
    // always come with an error set.
    if (!data.isData()) return {};
    return pf::propertyListWithData(data.dataValue(), error);
}

pf::Value LMPFPropertyListCreateFromXMLData(const pf::Value& data) { return LMPFPropertyListCreateWithData(data, nullptr); }

pf::Value LMPFPropertyListCreateXMLData(const pf::Value& propertyList) {
    if (propertyList.isNull()) return {};
    auto bytes = pf::dataWithPropertyList(propertyList, pf::PropertyListFormat::XML);
    // When the serializer gives no bytes the result is null, so it has to be checked before it is
    // written out as data.
    return bytes ? pf::Value(std::move(*bytes)) : pf::Value();
}

// Values copy their containers on the first change, so a copy is already as deep as it needs to be.
pf::Value LMPFPropertyListCreateDeepCopy(const pf::Value& propertyList) { return propertyList; }
