#pragma once

#include "mediacore/runtime/LMTypes.h"
#include "platform/base/Forward.h"
#include "platform/base/Value.h"
#include "platform/foundation/URL.h"

#include <cstdint>
#include <string>

class LMString;

// Typed, tolerant access to the platform's arrays and dictionaries, conversions of numbers,
// booleans and numeric texts, a few string tests and the property-list helpers the media core
// reads its replies with. Getters never fail loudly: a missing key, a value of another type or
// text that does not parse answers a null Value, false or 0 (or the given default).

// Getters that answer the element or value when it has the asked-for type, else null.
pf::Value LMPFArrayGetDataAtIndex(const pf::Value& array, int64_t index);
pf::Value LMPFArrayGetDictionaryAtIndex(const pf::Value& array, int64_t index);
pf::Value LMPFArrayGetNumberAtIndex(const pf::Value& array, int64_t index);
pf::Value LMPFArrayGetStringAtIndex(const pf::Value& array, int64_t index);
pf::Value LMPFDictionaryGetArray(const pf::Value& dictionary, const pf::Value& key);
pf::Value LMPFDictionaryGetData(const pf::Value& dictionary, const pf::Value& key);
pf::Value LMPFDictionaryGetDate(const pf::Value& dictionary, const pf::Value& key);
pf::Value LMPFDictionaryGetDictionary(const pf::Value& dictionary, const pf::Value& key);
pf::Value LMPFDictionaryGetString(const pf::Value& dictionary, const pf::Value& key);
// Property lists carry URLs as text: the value when it is a string holding an absolute URL.
pf::URL LMPFDictionaryGetURL(const pf::Value& dictionary, const pf::Value& key);

int64_t LMPFArrayGetSInt64AtIndex(const pf::Value& array, int64_t index);
bool LMPFDictionaryGetSInt64(const pf::Value& dictionary, const pf::Value& key, int64_t* value);
bool LMPFDictionaryGetUInt64(const pf::Value& dictionary, const pf::Value& key, uint64_t* value);
// Accepts values from -2147483648 to 4294967295 (signed or unsigned 32-bit); `value` gets the
// low 32 bits.
bool LMPFDictionaryGetSInt32(const pf::Value& dictionary, const pf::Value& key, int32_t* value);
int32_t LMPFDictionaryGetSInt32WithDefault(const pf::Value& dictionary, const pf::Value& key,
                                           int32_t defaultValue);
int64_t LMPFDictionaryGetSInt64WithDefault(const pf::Value& dictionary, const pf::Value& key,
                                           int64_t defaultValue);
// The default only for a missing key; a value that does not convert is false.
bool LMPFDictionaryGetBooleanWithDefault(const pf::Value& dictionary, const pf::Value& key, bool defaultValue);
int LMPFDictionaryGetBoolWithDefault(const pf::Value& dictionary, const pf::Value& key, int defaultValue);
bool LMPFDictionaryGetUStr(const pf::Value& dictionary, const pf::Value& key, UniChar* ustr);
bool LMPFDictionaryGetCString(const pf::Value& dictionary, const pf::Value& key, char* buffer, int64_t size);

// Conversions.
bool LMPFGetSInt64(const pf::Value& value, int64_t* out);
bool LMPFStringGetSInt64(const pf::Value& string, int64_t* out);
bool LMPFStringGetUInt64(const pf::Value& string, uint64_t* out);
int32_t LMPFGetSInt32(const pf::Value& value);
uint32_t LMPFStringToUInt32(const pf::Value& string);
bool LMPFGetBoolean(const pf::Value& value, bool* out);

// Setters: a null dictionary, key or value is skipped.
void LMPFDictionarySetString(pf::Value* dictionary, const pf::Value& key, const pf::Value& value, bool allowEmpty);
void LMPFDictionarySetCString(pf::Value* dictionary, const pf::Value& key, const char* value, bool allowEmpty);
void LMPFDictionarySetUStr(pf::Value* dictionary, const pf::Value& key, const UniChar* value, bool allowEmpty);
void LMPFDictionarySetLMString(pf::Value* dictionary, const pf::Value& key, const LMString& value, bool allowEmpty);
void LMPFDictionarySetSInt64(pf::Value* dictionary, const pf::Value& key, int64_t value, bool allowZero);
void LMPFDictionarySetData(pf::Value* dictionary, const pf::Value& key, const uint8_t* bytes, int64_t length);
// Keys already in `destination` keep their values.
void LMPFDictionaryAddEntries(pf::Value* destination, const pf::Value& source);
void LMPFArrayAppendSInt32(pf::Value* array, int32_t value);
void LMPFDataAppendCString(pf::Value* data, const char* text);
void LMPFDataAppendPFStringUTF8(pf::Value* data, const pf::Value& string);

// Platform strings.
bool LMPFStringEqual(const pf::Value& a, const pf::Value& b);
bool LMPFStringEqualCaseInsensitive(const pf::Value& a, const pf::Value& b);
bool LMPFStringEqualCString(const pf::Value& string, const char* text);
bool LMPFStringContainsCaseInsensitive(const pf::Value& string, const pf::Value& part);
bool LMPFStringHasPrefixCaseInsensitive(const pf::Value& string, const pf::Value& prefix);
bool LMPFStringHasSuffixCaseInsensitive(const pf::Value& string, const pf::Value& suffix);
// Non-overlapping exact occurrences.
int64_t LMPFStringCountOccurrences(const pf::Value& string, const pf::Value& part);
// From a UTF-16 index to the end.
pf::Value LMPFStringCreateSubstringFromIndex(const void* allocator, const pf::Value& string, int64_t index);

// "YYYY-MM-DDTHH:MM:SSZ" of the date in GMT, seconds truncated; null for a null date.
pf::Value LMPFDateCreateISO8601String(const void* allocator, const pf::Value& date);

// The XML text of a property list from its opening marker to the end of its last closing one.
pf::Value LMPlistCopyXMLFragment(const pf::Value& plist, const char* opening, const char* closing);
pf::Value LMPlistCopyXMLPlistElement(const void* allocator, const pf::Value& plist);
pf::Value LMPlistCopyXMLArrayElement(const void* allocator, const pf::Value& plist);
pf::Value LMPlistCopyXMLDictElement(const void* allocator, const pf::Value& plist);
// Each answers the parsed property list only when it is a dictionary.
pf::Value LMPlistCreateDictionaryFromBytes(const void* allocator, const uint8_t* bytes, int64_t length,
                                           uint32_t options, pf::Ref<pf::Error>* error);
// A read failure becomes an error of the status-code domain carrying the status.
inline constexpr const char* kLMOSStatusErrorDomain = "PFOSStatusErrorDomain";
struct LMFileRef;
pf::Value LMPlistCreateDictionaryFromFile(const void* allocator, const LMFileRef* file, uint32_t options,
                                          pf::Ref<pf::Error>* error);
pf::Value LMPlistCreateDictionaryFromXMLData(const void* allocator, const pf::Value& data, uint32_t options,
                                             std::string* errorText);
