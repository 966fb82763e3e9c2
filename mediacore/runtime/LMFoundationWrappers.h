#pragma once

#include "mediacore/runtime/LMTextEncoding.h"
#include "mediacore/runtime/LMTypes.h"
#include "platform/base/Forward.h"
#include "platform/base/Strings.h"
#include "platform/base/Value.h"

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

// The media core's null-safe calls on the platform's values. A platform object is a pf::Value;
// a null Value is the missing object. Each wrapper tests its object arguments (and its text
// encoding) and answers 0, false or a null Value when one is missing, so calls chain without
// testing each result. Mutating calls take the object by pointer; a null pointer or a value of
// the wrong type is a missing object. Strings count and index UTF-16 units, as the platform's
// strings do.

struct LMRange {
    int64_t location = 0;
    int64_t length = 0;
    bool operator==(const LMRange&) const = default;
};

// The range clamped to a container of `count` elements (see the .cpp for the rule).
LMRange LMClampRange(LMRange range, int64_t count);

// Returns its argument: a retain callback that does not retain.
const void* LMIdentity(const void* value);

// Objects. Type identifiers tell the kinds of values apart (0 for a missing object).
using LMPFTypeID = uint64_t;
LMPFTypeID LMPFGetTypeID(const pf::Value& object);
LMPFTypeID LMPFArrayGetTypeID();
LMPFTypeID LMPFDataGetTypeID();
LMPFTypeID LMPFDictionaryGetTypeID();
LMPFTypeID LMPFStringGetTypeID();
LMPFTypeID LMPFNumberGetTypeID();  // integers and reals
LMPFTypeID LMPFBooleanGetTypeID();
LMPFTypeID LMPFDateGetTypeID();
bool LMPFEqual(const pf::Value& a, const pf::Value& b);

// Arrays.
pf::Value LMPFArrayCreateMutable();
pf::Value LMPFArrayCreateMutableCopy(const pf::Value& array);
int64_t LMPFArrayGetCount(const pf::Value& array);
bool LMPFArrayContainsValue(const pf::Value& array, LMRange range, const pf::Value& value);
pf::Value LMPFArrayGetValueAtIndex(const pf::Value& array, int64_t index);
int64_t LMPFArrayGetFirstIndexOfValue(const pf::Value& array, LMRange range, const pf::Value& value);
void LMPFArrayApplyFunction(const pf::Value& array, LMRange range,
                            void (*function)(const pf::Value& value, void* context), void* context);
void LMPFArrayAppendValue(pf::Value* array, const pf::Value& value);
void LMPFArrayInsertValueAtIndex(pf::Value* array, int64_t index, const pf::Value& value);
void LMPFArraySetValueAtIndex(pf::Value* array, int64_t index, const pf::Value& value);
void LMPFArrayRemoveValueAtIndex(pf::Value* array, int64_t index);
void LMPFArrayAppendArray(pf::Value* array, const pf::Value& other, LMRange range);

// Sets: arrays that hold each value once.
pf::Value LMPFSetCreateMutable();
bool LMPFSetContainsValue(const pf::Value& set, const pf::Value& value);
void LMPFSetAddValue(pf::Value* set, const pf::Value& value);

// Data.
pf::Value LMPFDataCreate(const uint8_t* bytes, int64_t length);
pf::Value LMPFDataCreateWithBytesNoCopy(const uint8_t* bytes, int64_t length);
pf::Value LMPFDataCreateMutable();
pf::Value LMPFDataCreateMutableCopy(const pf::Value& data);
int64_t LMPFDataGetLength(const pf::Value& data);
const uint8_t* LMPFDataGetBytePtr(const pf::Value& data);
uint8_t* LMPFDataGetMutableBytePtr(pf::Value* data);
void LMPFDataGetBytes(const pf::Value& data, LMRange range, uint8_t* buffer);
void LMPFDataSetLength(pf::Value* data, int64_t length);
void LMPFDataIncreaseLength(pf::Value* data, int64_t extra);
void LMPFDataAppendBytes(pf::Value* data, const uint8_t* bytes, int64_t length);

// Dates.
double LMPFAbsoluteTimeGetCurrent();
double LMPFDateGetAbsoluteTime(const pf::Value& date);

// Dictionaries.
pf::Value LMPFDictionaryCreateMutable();
pf::Value LMPFDictionaryCreateMutableCopy(const pf::Value& dictionary);
int64_t LMPFDictionaryGetCount(const pf::Value& dictionary);
bool LMPFDictionaryContainsKey(const pf::Value& dictionary, const pf::Value& key);
pf::Value LMPFDictionaryGetValue(const pf::Value& dictionary, const pf::Value& key);
// Keys and values in the same order; either buffer may be null.
void LMPFDictionaryGetKeysAndValues(const pf::Value& dictionary, pf::Value* keys, pf::Value* values);
void LMPFDictionaryApplyFunction(const pf::Value& dictionary,
                                 void (*function)(const pf::Value& key, const pf::Value& value, void* context),
                                 void* context);
void LMPFDictionaryAddValue(pf::Value* dictionary, const pf::Value& key, const pf::Value& value);
void LMPFDictionarySetValue(pf::Value* dictionary, const pf::Value& key, const pf::Value& value);
void LMPFDictionaryReplaceValue(pf::Value* dictionary, const pf::Value& key, const pf::Value& value);
void LMPFDictionaryRemoveValue(pf::Value* dictionary, const pf::Value& key);
void LMPFDictionaryRemoveAllValues(pf::Value* dictionary);

// Errors.
pf::Ref<pf::Error> LMPFErrorCreate(const pf::Value& domain, int64_t code, const pf::Value& userInfo);
pf::Value LMPFErrorGetDomain(const pf::Error* error);
int64_t LMPFErrorGetCode(const pf::Error* error);  // -1 without an error

// Booleans and numbers. Number types 1 to 14 are the platform's (SInt8 … PFIndex).
bool LMPFBooleanGetValue(const pf::Value& boolean);
pf::Value LMPFNumberCreate(int type, const void* value);
// False for a missing number; the output is then zeroed for the type's size.
bool LMPFNumberGetValue(const pf::Value& number, int type, void* value);
size_t LMPFNumberTypeSize(int type);  // 0 outside 1..14

// Strings.
pf::Value LMPFStringCreateWithCString(const char* text, LMTextEncoding encoding);
pf::Value LMPFStringCreateWithPStr(const uint8_t* pstr, LMTextEncoding encoding);
pf::Value LMPFStringCreateWithCharacters(const UniChar* units, int64_t count);
// Values own their text, so the no-copy forms copy; the caller's buffer is not kept.
pf::Value LMPFStringCreateWithCStringNoCopy(const char* text, LMTextEncoding encoding);
pf::Value LMPFStringCreateWithCharactersNoCopy(const UniChar* units, int64_t count);
pf::Value LMPFStringCreateWithSubstring(const pf::Value& string, LMRange range);
pf::Value LMPFStringCreateCopy(const pf::Value& string);
pf::Value LMPFStringCreateWithBytes(const uint8_t* bytes, int64_t length, LMTextEncoding encoding,
                                    bool isExternalRepresentation);
pf::Value LMPFStringCreateExternalRepresentation(const pf::Value& string, LMTextEncoding encoding);
pf::Value LMPFStringCreateWithFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
pf::Value LMPFStringCreateWithFormatAndArguments(const char* format, va_list arguments)
    __attribute__((format(printf, 1, 0)));
pf::Value LMPFStringCreateMutable();
pf::Value LMPFStringCreateMutableCopy(const pf::Value& string);
int64_t LMPFStringGetLength(const pf::Value& string);
UniChar LMPFStringGetCharacterAtIndex(const pf::Value& string, int64_t index);
void LMPFStringGetCharacters(const pf::Value& string, LMRange range, UniChar* buffer);
bool LMPFStringGetCString(const pf::Value& string, char* buffer, int64_t size, LMTextEncoding encoding);
// Bytes of the range in the encoding; the count of units converted, with the bytes used. A
// character the encoding cannot hold becomes `lossByte`, or ends the conversion when it is 0.
int64_t LMPFStringGetBytes(const pf::Value& string, LMRange range, LMTextEncoding encoding, uint8_t lossByte,
                           uint8_t* buffer, int64_t size, int64_t* usedLength);
int64_t LMPFStringGetMaximumSizeForEncoding(int64_t length, LMTextEncoding encoding);
int32_t LMPFStringGetIntValue(const pf::Value& string);
int LMPFStringCompare(const pf::Value& a, const pf::Value& b, uint32_t options);
int LMPFStringCompareWithOptions(const pf::Value& a, const pf::Value& b, LMRange range, uint32_t options);
LMRange LMPFStringFind(const pf::Value& string, const pf::Value& key, uint32_t options);
bool LMPFStringFindWithOptions(const pf::Value& string, const pf::Value& key, LMRange range,
                               uint32_t options, LMRange* result);
// Every occurrence of the key in the range, left to right; empty when there is none.
std::vector<LMRange> LMPFStringCreateArrayWithFindResults(const pf::Value& string, const pf::Value& key, LMRange range,
                                                          uint32_t options);
// The first (or, backwards, last) character of the range that is in the set.
bool LMPFStringFindCharacterFromSet(const pf::Value& string, pf::CharacterSet set, LMRange range, uint32_t options,
                                    LMRange* result);
bool LMPFStringHasPrefix(const pf::Value& string, const pf::Value& prefix);
bool LMPFStringHasSuffix(const pf::Value& string, const pf::Value& suffix);
void LMPFStringDelete(pf::Value* string, LMRange range);
void LMPFStringReplace(pf::Value* string, LMRange range, const pf::Value& replacement);
int64_t LMPFStringFindAndReplace(pf::Value* string, const pf::Value& key, const pf::Value& replacement,
                                 LMRange range, uint32_t options);
pf::Value LMPFStringCreateByCombiningStrings(const pf::Value& array, const pf::Value& separator);
pf::Value LMPFStringCreateArrayBySeparatingStrings(const pf::Value& string, const pf::Value& separator);
void LMPFStringAppend(pf::Value* string, const pf::Value& other);
void LMPFStringAppendCString(pf::Value* string, const char* text, LMTextEncoding encoding);
void LMPFStringAppendCharacters(pf::Value* string, const UniChar* units, int64_t count);
void LMPFStringAppendUTF8Bytes(pf::Value* string, const uint8_t* bytes, int64_t length);
void LMPFStringAppendFormat(pf::Value* string, const char* format, ...) __attribute__((format(printf, 2, 3)));
void LMPFStringTrimWhitespace(pf::Value* string);
void LMPFStringLowercase(pf::Value* string);

// Preferences (the key, the application and, for the full forms, user and host are required;
// setting a null value removes the key).
pf::Value LMPFPreferencesCopyAppValue(const pf::Value& key, const pf::Value& applicationID);
void LMPFPreferencesSetAppValue(const pf::Value& key, const pf::Value& value, const pf::Value& applicationID);
bool LMPFPreferencesAppSynchronize(const pf::Value& applicationID);
pf::Value LMPFPreferencesCopyValue(const pf::Value& key, const pf::Value& applicationID, const pf::Value& user,
                                   const pf::Value& host);
void LMPFPreferencesSetValue(const pf::Value& key, const pf::Value& value, const pf::Value& applicationID,
                             const pf::Value& user, const pf::Value& host);
bool LMPFPreferencesSynchronize(const pf::Value& applicationID, const pf::Value& user, const pf::Value& host);

// Property lists (XML or binary data).
pf::Value LMPFPropertyListCreateFromXMLData(const pf::Value& data);
pf::Value LMPFPropertyListCreateWithData(const pf::Value& data, pf::Ref<pf::Error>* error);
pf::Value LMPFPropertyListCreateXMLData(const pf::Value& propertyList);
pf::Value LMPFPropertyListCreateDeepCopy(const pf::Value& propertyList);

// The units of a platform string (empty for a missing one).
std::u16string LMPFStringUnits(const pf::Value& string);
