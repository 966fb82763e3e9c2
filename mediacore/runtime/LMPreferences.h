#pragma once

#include "mediacore/runtime/LMTypes.h"
#include "platform/base/Value.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct AppContext;
struct LMLibrarySettings;

// The media core's preferences: typed values under plain keys, and four fixed-size blobs stored
// as data values under "TYPE:id:name" keys. The blobs live in the library context in their
// stored form (every multi-byte integer big-endian, texts as big-endian UStr255); the field
// accessors below read and write them.

inline constexpr OSStatus kLMResourceNotFoundErr = -192;
inline constexpr LMFourCharCode kLMPrefType = LMFourCC("pref");

struct LMPrefStore {
    uint32_t tag;  // 'pref'
    pf::Value domain;
    const char* user;
    const char* host;
};

OSStatus LMPrefStoreInit(const pf::Value& domain, const char* user, const char* host, LMPrefStore* store);
// Opens the user, machine and equaliser stores for `domain` ("com.zelto.Lumora" when null).
OSStatus LMPrefInitialize(const char* domain);
LMPrefStore* LMPrefUserStore();
LMPrefStore* LMPrefMachineStore();
LMPrefStore* LMPrefEqualizerStore();

// "pref", "pref:130", "pref:130:Preferences"; empty when longer than 255 characters.
std::string LMPrefResourceKey(LMFourCharCode type, int16_t id, const char* name);
OSStatus LMPrefResourceWrite(LMPrefStore* store, LMFourCharCode type, int16_t id, const char* name, size_t length,
                             const void* bytes);
OSStatus LMPrefResourceCopy(LMPrefStore* store, LMFourCharCode type, int16_t id, const char* name, pf::Value* result,
                            bool makeMutable);
OSStatus LMPrefResourceRead(LMPrefStore* store, LMFourCharCode type, int16_t id, const char* name, size_t capacity,
                            void* buffer, size_t* lengthRead);

// Typed values in the preference application id.
bool LMPrefCopyString(const char* key, pf::Value* result);
int32_t LMPrefGetInt(const char* key, int32_t defaultValue);
bool LMPrefGetBool(const char* key, bool defaultValue);
OSStatus LMPrefSetUStr(const char* key, const UniChar* text);
// In `domain`, or the application id when null.
OSStatus LMPrefSetValue(const char* key, const pf::Value& value, const char* domain);
void LMPrefSetApplicationID(const char* domain);
std::string LMPrefGetApplicationID();

// The upgrade of old user blobs moves the legacy cookie preference once; the cookie store
// installs the step that does it (nothing happens while none is installed).
using LMLegacyCookieMigration = void (*)();
void LMPrefSetLegacyCookieMigration(LMLegacyCookieMigration migration);

// Blocks.
void LMPreferencesSetDefaults(AppContext* context, uint8_t* block);
void LMMachinePreferencesSetDefaults(uint8_t* block);
OSStatus LMContextLoadPreferences(AppContext* context);
OSStatus LMContextSavePreferences(AppContext* context);
OSStatus LMPrefSaveTapdeck(AppContext* context);
OSStatus LMPrefLoadPairing(AppContext* context);
OSStatus LMPrefLoadTapdeck(AppContext* context);
void LMLibrarySettingsInit(LMLibrarySettings* settings);
void LMLibrarySettingsDispose(LMLibrarySettings* settings);
OSStatus LMContextUseMainDatabase(AppContext* context);

// Field accessors on a stored-form block.
uint8_t LMPrefBlockGet8(const uint8_t* block, size_t offset);
uint16_t LMPrefBlockGet16(const uint8_t* block, size_t offset);
uint32_t LMPrefBlockGet32(const uint8_t* block, size_t offset);
uint64_t LMPrefBlockGet64(const uint8_t* block, size_t offset);
void LMPrefBlockSet8(uint8_t* block, size_t offset, uint8_t value);
void LMPrefBlockSet16(uint8_t* block, size_t offset, uint16_t value);
void LMPrefBlockSet32(uint8_t* block, size_t offset, uint32_t value);
void LMPrefBlockSet64(uint8_t* block, size_t offset, uint64_t value);
void LMPrefBlockSetDouble(uint8_t* block, size_t offset, double value);
void LMPrefBlockSetFloat(uint8_t* block, size_t offset, float value);
float LMPrefBlockGetFloat(const uint8_t* block, size_t offset);
// A UStr255 field; a stored length above 255 is read as 255.
void LMPrefBlockGetUStr(const uint8_t* block, size_t offset, UniChar* ustr);
void LMPrefBlockSetUStr(uint8_t* block, size_t offset, const UniChar* ustr);

// The device GUID: a 32-bit length and 20 bytes, known once the store client can tell it.
struct LMDeviceGUID {
    uint32_t length;
    uint8_t bytes[20];
};
bool LMGetDeviceGUID(LMDeviceGUID* guid);
// Tests: the GUID is made again on the next call.
void LMResetDeviceGUIDForTesting();
pf::Value LMCopyDeviceGUIDString();
OSStatus LMURLAppendGUIDParameter(pf::Value* url);
