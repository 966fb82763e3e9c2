#include "mediacore/runtime/LMPreferences.h"

#include "mediacore/library/AppContext.h"
#include "mediacore/library/LMLibraryServices.h"
#include "mediacore/runtime/LMPFUtilities.h"
#include "mediacore/runtime/LMDate.h"
#include "mediacore/runtime/LMPreferenceSource.h"
#include "mediacore/runtime/LMStrUtilities.h"
#include "mediacore/runtime/LMSystemInfo.h"
#include "mediacore/runtime/LMTextEncoding.h"
#include "mediacore/runtime/LMURLUtilities.h"
#include "mediacore/store/MusicStoreServices.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/services/KRXLog.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

constexpr uint32_t kStoreTag = LMFourCC("pref");
constexpr const char* kDefaultDomain = "com.zelto.Lumora";
constexpr const char* kEqualizerDomain = "com.zelto.Lumora.eq";

constexpr int16_t kUserBlobID = 130;
constexpr int16_t kMachineBlobID = 200;
constexpr int16_t kPairingBlobID = 302;
constexpr int16_t kTapdeckBlobID = 400;
constexpr const char* kUserBlobName = "Preferences";
constexpr const char* kMachineBlobName = "Machine Preferences";
constexpr const char* kPairingBlobName = "Pairing Preferences";
constexpr const char* kTapdeckBlobName = "Tapdeck Preferences";

constexpr size_t kPairedRemoteCount = 20;
constexpr size_t kPairedRemoteSize = 1544;
constexpr uint8_t kCurrentRevision = 20;

// User-block fields.
constexpr size_t kUserRevision = 20939;
constexpr size_t kUserStoreFront = 11096;
// Machine-block fields.
constexpr size_t kMachineRevision = 1437;
constexpr size_t kMachineClientGUID = 1364;

struct Globals {
    std::mutex mutex;
    LMPrefStore user{};
    LMPrefStore machine{};
    LMPrefStore equalizer{};
    std::string applicationID;
    LMLegacyCookieMigration cookieMigration = nullptr;
    bool guidKnown = false;
    LMDeviceGUID guid{};
};

Globals& globals() {
    static Globals* g = new Globals();
    return *g;
}

// Lets the runtime's early readers see the real preferences once they are open.
class StoreSource final : public LMPreferenceSource {
public:
    bool boolValue(const char* key, bool defaultValue) override { return LMPrefGetBool(key, defaultValue); }
};

std::string applicationID() {
    Globals& g = globals();
    std::lock_guard<std::mutex> lock(g.mutex);
    return g.applicationID.empty() ? std::string(pf::kPFPreferencesCurrentApplication) : g.applicationID;
}

bool validStore(const LMPrefStore* store) { return store && store->tag == kStoreTag && store->domain.isString(); }

pf::Value appValue(const char* key) {
    if (!key) return {};
    return pf::PreferenceStore::sharedInstance()->copyAppValue(key, applicationID());
}

// ---- Stored-form fields ----

void cutOverlongText(uint8_t* block, size_t offset) {
    if (LMPrefBlockGet16(block, offset) > 255) LMPrefBlockSet16(block, offset, 255);
}

void pstrToUStrField(uint8_t* block, size_t pstrOffset, size_t ustrOffset) {
    uint8_t length = block[pstrOffset];
    auto units = LMDecodeBytes(block + pstrOffset + 1, length, kLMTextEncodingMacRoman);
    if (!units) return;
    UStr255 ustr{};
    size_t count = std::min<size_t>(units->size(), 255);
    ustr[0] = UniChar(count);
    std::memcpy(ustr + 1, units->data(), count * sizeof(UniChar));
    LMPrefBlockSetUStr(block, ustrOffset, ustr);
}

void setFlag(uint8_t* block, size_t offset, bool value) { LMPrefBlockSet8(block, offset, value ? 1 : 0); }

uint32_t nowGMT() { return LMGetGMTDateTime(); }

void setSchedule(uint8_t* block, size_t flag, size_t value16, size_t interval, size_t next) {
    LMPrefBlockSet8(block, flag, 1);
    LMPrefBlockSet16(block, value16, 0);
    LMPrefBlockSet32(block, interval, 86400);
    // Boxes spread their checks over the day.
    LMPrefBlockSet32(block, next, nowGMT() + LMRandom() % 86400);
}

void userUpgrade(AppContext* context) {
    uint8_t* user = context->userPreferences;
    uint8_t revision = LMPrefBlockGet8(user, kUserRevision);
    if (revision > 19) return;
    context->userUpgraded = true;
    if (revision <= 3) {
        LMPrefBlockSet32(user, 63154, LMPrefBlockGet32(user, 11732));
        LMPrefBlockSet8(user, 63151, LMPrefBlockGet8(user, 11729));
    }
    if (revision <= 5) {
        LMPrefBlockSet64(user, 63194, LMPrefBlockGet32(user, 4050));
        LMPrefBlockSet64(user, 63202, LMPrefBlockGet32(user, 22268));
        LMPrefBlockSet8(user, 63160, 0);
    }
    if (revision < 13) LMPrefBlockSet8(user, 64328, LMPrefBlockGet8(context->machinePreferences, 826));
    LMPrefBlockSet8(user, 64293, 0);
    if (revision >= 13) return;
    if (revision == 0) LMPrefBlockSet32(user, 11720, 0);
    if (revision <= 6) {
        for (size_t offset : {17u, 10308u, 22261u, 14478u, 84u}) LMPrefBlockSet8(user, offset, 1);
        LMPrefBlockSet8(user, 7403, 0);
        LMPrefBlockSet8(user, 90, 0);
        for (size_t offset : {11732u, 63154u}) {
            if (LMPrefBlockGet32(user, offset) == 0) LMPrefBlockSet32(user, offset, 4);
        }
        LMPrefBlockSet16(user, 1678, 100);
        LMPrefBlockSet8(user, 10296, 1);
    }
    if (revision <= 8) {
        LMLegacyCookieMigration migration;
        {
            Globals& g = globals();
            std::lock_guard<std::mutex> lock(g.mutex);
            migration = g.cookieMigration;
        }
        if (migration) migration();
        UStr255 storeFront{};
        LMPrefBlockGetUStr(user, kUserStoreFront, storeFront);
        if (storeFront[0] > 0) {
            std::u16string_view units(reinterpret_cast<const char16_t*>(storeFront + 1), storeFront[0]);
            if (LMPrefSetValue("storefront", pf::Value(LMUTF16ToUTF8(units)), nullptr) != kLMNoErr) {
                _KRXLog(3, "LMPrefs", "The store front of an older library could not be kept");
            }
        }
    }
    if (revision <= 10) LMPrefBlockSet8(user, 64333, LMPrefBlockGet8(user, 11608));
}

void machineUpgrade(AppContext* context) {
    uint8_t* machine = context->machinePreferences;
    const uint8_t* user = context->userPreferences;
    uint8_t revision = LMPrefBlockGet8(machine, kMachineRevision);
    if (revision > 19) return;
    context->machineUpgraded = true;
    if (revision <= 4) {
        const size_t from[] = {3010, 3011, 3012, 3017};
        for (size_t i = 0; i < 4; ++i) LMPrefBlockSet8(machine, 1444 + i, LMPrefBlockGet8(user, from[i]));
        std::memcpy(machine + 1448, user + 4054, 512);
        std::memcpy(machine + 1960, user + 4566, 512);
    }
    if (revision <= 5) LMPrefBlockSet64(machine, 3252, LMPrefBlockGet32(machine, 1360));
    context->revisionFlag = true;
    if (revision <= 1) LMPrefBlockSet32(machine, 818, 0);
}

void clampLevel(uint8_t* block, size_t offset) {
    if (LMPrefBlockGet32(block, offset) > 4) LMPrefBlockSet32(block, offset, 4);
}

void resetUnlessAllowed(uint8_t* block, size_t offset) {
    uint32_t value = LMPrefBlockGet32(block, offset);
    if (value != 0 && value != 32768 && value != 65536 && value != 131072) LMPrefBlockSet32(block, offset, 0);
}

void readTypedPreferences(uint8_t* user) {
    setFlag(user, 17, LMPrefGetBool("show-genre-when-browsing", true));
    setFlag(user, 22261, LMPrefGetBool("remember-view-settings-for-each-source", true));
    setFlag(user, 14478, LMPrefGetBool("auto-create-playlists-when-buying-song-collections", true));
    setFlag(user, 7403, LMPrefGetBool("load-complete-preview-before-playing", false));
    setFlag(user, 90, LMPrefGetBool("play-songs-while-importing", false));
    setFlag(user, 84, LMPrefGetBool("create-filenames-with-tracknumber", true));
    setFlag(user, 63258, !LMPrefGetBool("grid-view-search-switches-view", false));
    bool speakers = LMPrefGetBool("find-remote-speakers", true);
    setFlag(user, 11608, speakers);
    setFlag(user, 64333, LMPrefGetBool("find-olvent-video-devices", speakers));
    setFlag(user, 63210, LMPrefGetBool("look-for-remotes", true));
    LMPrefBlockSet16(user, 92, uint16_t(LMPrefGetInt("stream-buffer-size", 48)));
    LMPrefBlockSet16(user, 94, uint16_t(LMPrefGetInt("file-buffer-size", 128)));
}

// Reads a stored blob over `buffer`, which holds the block's defaults in stored form.
OSStatus readBlob(LMPrefStore* store, int16_t id, const char* name, uint8_t* buffer, size_t size) {
    size_t read = 0;
    return LMPrefResourceRead(store, kLMPrefType, id, name, size, buffer, &read);
}

// Pairing block and paired-remote table: zeroed with version 1, then the stored blob over it.
OSStatus loadVersionedBlock(int16_t id, const char* name, uint8_t* block, size_t size) {
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[size]);
    if (!buffer) return kLMMemFullErr;
    std::memset(buffer.get(), 0, size);
    LMPrefBlockSet32(buffer.get(), 0, 1);
    OSStatus status = readBlob(LMPrefUserStore(), id, name, buffer.get(), size);
    std::memcpy(block, buffer.get(), size);
    if (LMPrefBlockGet32(block, 0) > 1) {
        std::memset(block, 0, size);
        LMPrefBlockSet32(block, 0, 1);
    }
    return status;
}

}  // namespace

// ---- Field accessors ----

uint8_t LMPrefBlockGet8(const uint8_t* block, size_t offset) { return block[offset]; }
uint16_t LMPrefBlockGet16(const uint8_t* block, size_t offset) {
    return uint16_t(block[offset] << 8 | block[offset + 1]);
}
uint32_t LMPrefBlockGet32(const uint8_t* block, size_t offset) {
    return uint32_t(LMPrefBlockGet16(block, offset)) << 16 | LMPrefBlockGet16(block, offset + 2);
}
uint64_t LMPrefBlockGet64(const uint8_t* block, size_t offset) {
    return uint64_t(LMPrefBlockGet32(block, offset)) << 32 | LMPrefBlockGet32(block, offset + 4);
}
void LMPrefBlockSet8(uint8_t* block, size_t offset, uint8_t value) { block[offset] = value; }
void LMPrefBlockSet16(uint8_t* block, size_t offset, uint16_t value) {
    block[offset] = uint8_t(value >> 8);
    block[offset + 1] = uint8_t(value);
}
void LMPrefBlockSet32(uint8_t* block, size_t offset, uint32_t value) {
    LMPrefBlockSet16(block, offset, uint16_t(value >> 16));
    LMPrefBlockSet16(block, offset + 2, uint16_t(value));
}
void LMPrefBlockSet64(uint8_t* block, size_t offset, uint64_t value) {
    LMPrefBlockSet32(block, offset, uint32_t(value >> 32));
    LMPrefBlockSet32(block, offset + 4, uint32_t(value));
}
void LMPrefBlockSetDouble(uint8_t* block, size_t offset, double value) {
    LMPrefBlockSet64(block, offset, std::bit_cast<uint64_t>(value));
}
void LMPrefBlockSetFloat(uint8_t* block, size_t offset, float value) {
    LMPrefBlockSet32(block, offset, std::bit_cast<uint32_t>(value));
}
float LMPrefBlockGetFloat(const uint8_t* block, size_t offset) {
    return std::bit_cast<float>(LMPrefBlockGet32(block, offset));
}
void LMPrefBlockGetUStr(const uint8_t* block, size_t offset, UniChar* ustr) {
    UniChar length = std::min<UniChar>(LMPrefBlockGet16(block, offset), 255);
    ustr[0] = length;
    for (size_t i = 1; i <= length; ++i) ustr[i] = LMPrefBlockGet16(block, offset + 2 * i);
}
void LMPrefBlockSetUStr(uint8_t* block, size_t offset, const UniChar* ustr) {
    UniChar length = std::min<UniChar>(ustr[0], 255);
    std::memset(block + offset, 0, 512);
    LMPrefBlockSet16(block, offset, length);
    for (size_t i = 1; i <= length; ++i) LMPrefBlockSet16(block, offset + 2 * i, ustr[i]);
}

// ---- Stores ----

OSStatus LMPrefStoreInit(const pf::Value& domain, const char* user, const char* host, LMPrefStore* store) {
    if (!store || !domain.isString() || domain.stringValue().empty()) return kLMParamErr;
    store->tag = kStoreTag;
    store->domain = domain;
    store->user = user ? user : pf::kPFPreferencesCurrentUser;
    store->host = host ? host : pf::kPFPreferencesAnyHost;
    return kLMNoErr;
}

OSStatus LMPrefInitialize(const char* domain) {
    std::string application = domain && domain[0] ? domain : kDefaultDomain;
    std::string equalizer = domain && domain[0] ? application : std::string(kEqualizerDomain);
    Globals& g = globals();
    OSStatus status;
    {
        std::lock_guard<std::mutex> lock(g.mutex);
        status = LMPrefStoreInit(pf::Value(application), pf::kPFPreferencesCurrentUser, pf::kPFPreferencesAnyHost,
                                 &g.user);
        if (status == kLMNoErr) {
            status = LMPrefStoreInit(pf::Value(application), pf::kPFPreferencesCurrentUser,
                                     pf::kPFPreferencesCurrentHost, &g.machine);
        }
        if (status == kLMNoErr) {
            status = LMPrefStoreInit(pf::Value(equalizer), pf::kPFPreferencesCurrentUser, pf::kPFPreferencesAnyHost,
                                     &g.equalizer);
        }
    }
    if (status != kLMNoErr) return status;
    LMPrefSetApplicationID(application.c_str());
    static StoreSource source;
    LMSetPreferenceSource(&source);
    return kLMNoErr;
}

LMPrefStore* LMPrefUserStore() { return &globals().user; }
LMPrefStore* LMPrefMachineStore() { return &globals().machine; }
LMPrefStore* LMPrefEqualizerStore() { return &globals().equalizer; }

std::string LMPrefResourceKey(LMFourCharCode type, int16_t id, const char* name) {
    std::string key;
    for (int shift = 24; shift >= 0; shift -= 8) key += char(type >> shift);
    if (id != 0) key += ":" + std::to_string(id);
    if (name && name[0]) key += std::string(":") + name;
    return key.size() <= 255 ? key : std::string();
}

OSStatus LMPrefResourceWrite(LMPrefStore* store, LMFourCharCode type, int16_t id, const char* name, size_t length,
                             const void* bytes) {
    if (!validStore(store) || (!bytes && length > 0)) return kLMParamErr;
    std::string key = LMPrefResourceKey(type, id, name);
    if (key.empty()) return kLMMemFullErr;
    auto preferences = pf::PreferenceStore::sharedInstance();
    const std::string& domain = store->domain.stringValue();
    preferences->setValue(key, pf::Value::data(bytes, length), domain, store->user, store->host);
    if (!preferences->synchronize(domain, store->user, store->host)) {
        _KRXLog(2, "LMPrefs", "Could not save the preference blob %s", key.c_str());
        return kLMIOErr;
    }
    return kLMNoErr;
}

OSStatus LMPrefResourceCopy(LMPrefStore* store, LMFourCharCode type, int16_t id, const char* name, pf::Value* result,
                            bool) {
    if (!result) return kLMParamErr;
    *result = pf::Value();
    if (!validStore(store)) return kLMParamErr;
    std::string key = LMPrefResourceKey(type, id, name);
    if (key.empty()) return kLMMemFullErr;
    pf::Value value = pf::PreferenceStore::sharedInstance()->copyValue(key, store->domain.stringValue(), store->user,
                                                                        store->host);
    if (!value.isData()) return kLMResourceNotFoundErr;
    *result = value;  // values are copied on change, so every copy is already a mutable one
    return kLMNoErr;
}

OSStatus LMPrefResourceRead(LMPrefStore* store, LMFourCharCode type, int16_t id, const char* name, size_t capacity,
                            void* buffer, size_t* lengthRead) {
    if (lengthRead) *lengthRead = 0;
    if (!buffer && capacity > 0) return kLMParamErr;
    pf::Value data;
    OSStatus status = LMPrefResourceCopy(store, type, id, name, &data, false);
    if (status != kLMNoErr) return status;
    const pf::Bytes& bytes = data.dataValue();
    size_t count = std::min(capacity, bytes.size());
    std::memcpy(buffer, bytes.data(), count);
    if (lengthRead) *lengthRead = count;
    return kLMNoErr;
}

// ---- Typed values ----

bool LMPrefCopyString(const char* key, pf::Value* result) {
    pf::Value value = appValue(key);
    if (!value.isString()) return false;
    if (result) *result = value;
    return true;
}

int32_t LMPrefGetInt(const char* key, int32_t defaultValue) {
    int64_t value = 0;
    return LMPFGetSInt64(appValue(key), &value) ? int32_t(uint32_t(uint64_t(value))) : defaultValue;
}

bool LMPrefGetBool(const char* key, bool defaultValue) { return LMPrefGetInt(key, defaultValue ? 1 : 0) != 0; }

OSStatus LMPrefSetUStr(const char* key, const UniChar* text) {
    if (!key || !text) return kLMMemFullErr;
    std::u16string_view units(reinterpret_cast<const char16_t*>(text + 1), std::min<UniChar>(text[0], 255));
    return LMPrefSetValue(key, pf::Value(LMUTF16ToUTF8(units)), nullptr);
}

OSStatus LMPrefSetValue(const char* key, const pf::Value& value, const char* domain) {
    if (!key) return kLMParamErr;
    std::string id = domain ? std::string(domain) : applicationID();
    auto preferences = pf::PreferenceStore::sharedInstance();
    preferences->setAppValue(key, value, id);
    if (!preferences->appSynchronize(id)) return kLMIOErr;
    return kLMNoErr;
}

void LMPrefSetApplicationID(const char* domain) {
    if (!domain) return;
    Globals& g = globals();
    std::lock_guard<std::mutex> lock(g.mutex);
    g.applicationID = domain;
}

std::string LMPrefGetApplicationID() { return applicationID(); }

void LMPrefSetLegacyCookieMigration(LMLegacyCookieMigration migration) {
    Globals& g = globals();
    std::lock_guard<std::mutex> lock(g.mutex);
    g.cookieMigration = migration;
}

// ---- Blocks ----

void LMPreferencesSetDefaults(AppContext* context, uint8_t* block) {
    std::memset(block, 0, kLMUserPreferencesSize);
    struct Field {
        uint32_t offset;
        uint8_t width;  // 1, 2 or 4
        uint32_t value;
    };
    static const Field fields[] = {
        {0, 4, 3},       {4, 4, 256},     {8, 4, 50},          {17, 1, 1},      {83, 1, 1},      {84, 1, 1},
        {86, 4, 3},      {90, 1, 1},      {91, 1, 1},          {92, 2, 48},     {94, 2, 128},    {96, 2, 0},
        {98, 1, 1},      {100, 1, 1},     {102, 1, 1},         {106, 4, ~0u},   {110, 4, ~0u},   {114, 2, 1},
        {1678, 2, 100},  {1936, 2, 2},    {1942, 2, 1},        {1946, 1, 6},    {1947, 1, 1},    {1950, 2, 0xFFFF},
        {1952, 2, 0xFFFF}, {1956, 2, 0x7F00}, {1960, 2, 0xFFFF}, {1962, 2, 0xFFFF}, {2487, 1, 2}, {2489, 1, 1},
        {2490, 1, 1},    {2493, 1, 1},    {3011, 1, 1},        {9498, 4, 0},    {9502, 1, 1},    {10028, 1, 1},
        {10296, 1, 1},   {10300, 4, 5},   {10304, 4, 15},      {10308, 1, 1},   {11608, 1, 1},   {11724, 2, 0xFFFF},
        {11726, 2, 0xFFFF}, {11729, 1, 1}, {11732, 4, 4},      {12528, 2, 0xFFFF}, {12530, 2, 0xFFFF}, {14477, 1, 1},
        {14478, 1, 1},   {20914, 1, 1},   {20916, 2, 0xFFFF},  {20918, 2, 0xFFFF}, {21465, 1, 1},  {22250, 1, 1},
        {22251, 1, 1},   {22256, 2, 400}, {22261, 1, 1},       {62614, 1, 1},   {62626, 1, 1},   {63154, 4, 4},
        {63166, 2, 0xFFFF}, {63168, 2, 0xFFFF}, {63190, 2, 0xFFFF}, {63192, 2, 0xFFFF}, {63210, 1, 1},
        {63234, 2, 0xFFFF}, {63236, 2, 0xFFFF}, {63246, 4, 25}, {64291, 1, 1},  {64328, 1, 1},   {64330, 1, 1},
        {64331, 1, 1},   {64333, 1, 1},   {64344, 2, 0xFFFF},  {64346, 2, 0xFFFF}, {64366, 4, ~0u}, {64370, 4, ~0u},
        {64418, 4, ~0u}, {64427, 1, 1},   {64444, 1, 1},       {64448, 4, ~0u}, {64452, 4, ~0u}, {64456, 4, ~0u},
        {64460, 4, ~0u}, {64488, 1, 1},   {64489, 1, 1},       {64490, 1, 1},   {64492, 4, ~0u}, {64496, 4, ~0u},
    };
    for (const Field& field : fields) {
        if (field.width == 1) LMPrefBlockSet8(block, field.offset, uint8_t(field.value));
        if (field.width == 2) LMPrefBlockSet16(block, field.offset, uint16_t(field.value));
        if (field.width == 4) LMPrefBlockSet32(block, field.offset, field.value);
    }
    LMPrefBlockSetFloat(block, 10312, -1.0f);
    for (size_t offset : {14100u, 14108u, 14124u}) LMPrefBlockSetDouble(block, offset, 0.5);
    LMPrefBlockSet64(block, 2478, LMGenerateUniqueID(nullptr));
    LMPrefBlockSet16(block, 896, context ? context->defaultViewOption : 0);
    setSchedule(block, 12512, 12514, 12508, 12524);
    setSchedule(block, 64307, 64308, 64310, 64322);
}

void LMMachinePreferencesSetDefaults(uint8_t* block) {
    std::memset(block, 0, kLMMachinePreferencesSize);
    LMPrefBlockSet32(block, 0, 1);
    LMPrefBlockSet64(block, 782, LMGenerateUniqueID(nullptr));
    for (size_t offset : {811u, 826u, 1439u, 1445u, 4750u}) LMPrefBlockSet8(block, offset, 1);
    LMPrefBlockSet64(block, kMachineClientGUID, LMGenerateUniqueID(nullptr));
    LMPrefBlockSet16(block, 4746, 2);
    LMPrefBlockSet32(block, 4800, nowGMT());
    LMPrefBlockSet64(block, 4808, 44100);
}

OSStatus LMContextLoadPreferences(AppContext* context) {
    if (!context) return kLMParamErr;
    LMPreferencesSetDefaults(context, context->userPreferences);
    LMMachinePreferencesSetDefaults(context->machinePreferences);
    std::memset(context->machineRuntimeState, 0, sizeof context->machineRuntimeState);

    std::unique_ptr<uint8_t[]> user(new (std::nothrow) uint8_t[kLMUserPreferencesSize]);
    std::unique_ptr<uint8_t[]> machine(new (std::nothrow) uint8_t[kLMMachinePreferencesSize]);
    if (!user || !machine) return kLMMemFullErr;  // the defaults stay, and nothing is saved
    std::memcpy(user.get(), context->userPreferences, kLMUserPreferencesSize);
    std::memcpy(machine.get(), context->machinePreferences, kLMMachinePreferencesSize);

    if (readBlob(LMPrefUserStore(), kUserBlobID, kUserBlobName, user.get(), kLMUserPreferencesSize) != kLMNoErr) {
        context->userDefaultsUsed = true;
    } else {
        if (LMPrefBlockGet16(user.get(), 62630) == 0) pstrToUStrField(user.get(), 1680, 62630);
        std::memcpy(context->userPreferences, user.get(), kLMUserPreferencesSize);
    }
    if (readBlob(LMPrefMachineStore(), kMachineBlobID, kMachineBlobName, machine.get(), kLMMachinePreferencesSize) !=
        kLMNoErr) {
        LMMachinePreferencesSetDefaults(context->machinePreferences);
        context->machineDefaultsUsed = true;
    } else {
        std::memcpy(context->machinePreferences, machine.get(), kLMMachinePreferencesSize);
    }

    uint8_t* userBlock = context->userPreferences;
    uint8_t* machineBlock = context->machinePreferences;
    // A form newer than this system writes is not understood: start over from defaults.
    if (LMPrefBlockGet32(userBlock, 0) >= 4) LMPreferencesSetDefaults(context, userBlock);
    if (LMPrefBlockGet32(machineBlock, 0) >= 2) LMMachinePreferencesSetDefaults(machineBlock);
    for (size_t offset : {3026u, 3538u, 4054u, 4566u, 9516u, 11096u, 62630u}) cutOverlongText(userBlock, offset);
    for (size_t offset : {840u, 1448u, 1960u, 4226u}) cutOverlongText(machineBlock, offset);

    context->preferencesLoaded = true;
    if (LMPrefBlockGet8(userBlock, 1945) != 0 && LMPrefBlockGet8(userBlock, 1946) == 0) {
        LMPrefBlockSet8(userBlock, 1945, 0);
        LMPrefBlockSet8(userBlock, 1946, 6);
    }
    userUpgrade(context);
    machineUpgrade(context);
    LMPrefBlockSet8(userBlock, kUserRevision, kCurrentRevision);
    LMPrefBlockSet8(machineBlock, kMachineRevision, kCurrentRevision);
    if (LMPrefBlockGet64(machineBlock, kMachineClientGUID) == 0) {
        LMPrefBlockSet64(machineBlock, kMachineClientGUID, LMGenerateUniqueID(nullptr));
    }

    (void)LMPrefLoadPairing(context);  // a missing blob leaves the empty block
    (void)LMPrefLoadTapdeck(context);

    context->dada = LMPrefGetBool("dada", false);
    LMPrefBlockSet8(userBlock, 21468, 0);
    clampLevel(userBlock, 11732);
    clampLevel(userBlock, 63154);
    resetUnlessAllowed(userBlock, 63142);
    resetUnlessAllowed(userBlock, 63146);

    LMPrefBlockSet32(userBlock, 0, 3);
    LMPrefBlockSet32(machineBlock, 0, 1);
    readTypedPreferences(userBlock);
    LMPrefBlockSet8(userBlock, 11609, 0);
    if (LMPrefBlockGet8(machineBlock, 4766) == 0) context->revisionFlag = true;

    return LMContextSavePreferences(context);
}

OSStatus LMContextSavePreferences(AppContext* context) {
    if (!context) return kLMParamErr;
    if (!context->preferencesLoaded) return kLMNoErr;
    OSStatus first = LMPrefResourceWrite(LMPrefUserStore(), kLMPrefType, kUserBlobID, kUserBlobName,
                                         kLMUserPreferencesSize, context->userPreferences);
    OSStatus status = LMPrefResourceWrite(LMPrefMachineStore(), kLMPrefType, kMachineBlobID, kMachineBlobName,
                                          kLMMachinePreferencesSize, context->machinePreferences);
    if (first == kLMNoErr) first = status;
    status = LMPrefResourceWrite(LMPrefUserStore(), kLMPrefType, kPairingBlobID, kPairingBlobName,
                                 kLMPairingPreferencesSize, context->pairingPreferences);
    if (first == kLMNoErr) first = status;
    status = LMPrefSaveTapdeck(context);
    return first == kLMNoErr ? status : first;
}

OSStatus LMPrefSaveTapdeck(AppContext* context) {
    if (!context) return kLMParamErr;
    return LMPrefResourceWrite(LMPrefUserStore(), kLMPrefType, kTapdeckBlobID, kTapdeckBlobName,
                               kLMTapdeckPreferencesSize, context->tapdeckPreferences);
}

OSStatus LMPrefLoadPairing(AppContext* context) {
    if (!context) return kLMParamErr;
    OSStatus status =
        loadVersionedBlock(kPairingBlobID, kPairingBlobName, context->pairingPreferences, kLMPairingPreferencesSize);
    cutOverlongText(context->pairingPreferences, 4);
    return status;
}

OSStatus LMPrefLoadTapdeck(AppContext* context) {
    if (!context) return kLMParamErr;
    uint8_t* table = context->tapdeckPreferences;
    OSStatus status = loadVersionedBlock(kTapdeckBlobID, kTapdeckBlobName, table, kLMTapdeckPreferencesSize);
    for (size_t i = 0; i < kPairedRemoteCount; ++i) {
        uint8_t* record = table + 4 + i * kPairedRemoteSize;
        bool fits = LMPrefBlockGet16(record, 8) <= 255 && LMPrefBlockGet16(record, 520) <= 255 &&
                    LMPrefBlockGet16(record, 1032) <= 255;
        if (!fits) std::memset(record, 0, kPairedRemoteSize);
    }
    return status;
}

void LMLibrarySettingsInit(LMLibrarySettings* settings) {
    if (!settings) return;
    LMLibrarySettingsDispose(settings);
    settings->bytes[0] = 20;
    for (size_t offset : {1607u, 2648u, 2649u, 4794u, 4795u, 4796u, 4798u, 4799u, 4808u, 4809u, 4810u, 4811u}) {
        settings->bytes[offset] = 1;
    }
    settings->bytes[1606] = LMPrefGetBool("show-store-purchases", true) ? 1 : 0;
}

void LMLibrarySettingsDispose(LMLibrarySettings* settings) {
    if (!settings) return;
    settings->object = pf::Value();
    std::free(settings->memory);
    settings->memory = nullptr;
    std::memset(settings->bytes, 0, sizeof settings->bytes);
}

OSStatus LMContextUseMainDatabase(AppContext* context) {
    return LMDatabaseSetInUse(LMContextGetMainDatabase(context), true);
}

// ---- Device GUID ----

bool LMGetDeviceGUID(LMDeviceGUID* guid) {
    Globals& g = globals();
    {
        std::lock_guard<std::mutex> lock(g.mutex);
        if (g.guidKnown) {
            if (guid) *guid = g.guid;
            return true;
        }
    }
    if (guid) std::memset(guid, 0, sizeof *guid);
    pf::Value identifier = MusicStoreCopyUniqueDeviceID();
    if (!identifier.isString() || identifier.stringValue().empty()) return false;
    // Only forty hexadecimal digits make the twenty bytes; anything else would decode to a GUID
    // of zeros or of garbage that the store would take for a device. Refused, it is asked for
    // again next time.
    std::string text = identifier.stringValue().substr(0, 41);
    if (text.size() != 2 * sizeof(LMDeviceGUID::bytes) || !LMStrIsHex(text.c_str(), int64_t(text.size()))) {
        static std::once_flag logged;
        std::call_once(logged, [] { _KRXLog(2, "LMPrefs", "The device identifier is malformed; no device GUID"); });
        return false;
    }
    LMDeviceGUID made{};
    made.length = 20;
    LMHexStrToBytes(text.c_str(), int64_t(text.size()), made.bytes, sizeof made.bytes);
    std::lock_guard<std::mutex> lock(g.mutex);
    g.guid = made;
    g.guidKnown = true;
    if (guid) *guid = made;
    return true;
}

void LMResetDeviceGUIDForTesting() {
    Globals& g = globals();
    std::lock_guard<std::mutex> lock(g.mutex);
    g.guidKnown = false;
    g.guid = {};
}

pf::Value LMCopyDeviceGUIDString() {
    LMDeviceGUID guid;
    if (!LMGetDeviceGUID(&guid)) return {};
    char text[41];
    LMBytesToHexStr(guid.bytes, guid.length, text, sizeof text);
    return pf::Value(text);
}

OSStatus LMURLAppendGUIDParameter(pf::Value* url) {
    pf::Value guid = LMCopyDeviceGUIDString();
    if (guid.isNull()) return kLMNoErr;  // no GUID yet: the request goes without it
    return LMURLAppendQueryParameter(url, "guid", guid);
}
