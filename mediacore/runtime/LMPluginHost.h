#pragma once

#include "mediacore/runtime/LMTypes.h"

#include <cstddef>
#include <cstdint>

struct AppContext;
struct LMDatabase;
struct LMPlugin;
struct LMDatabasePluginInstance;
struct LMEncoderPluginInstance;

// The media core's plug-ins: components compiled into the library that expose one main entry and
// call back into the host through an entry of the same shape. They register database, encoder
// and player instances and get their lifecycle messages from here. Every list is process-wide
// and used on the main context only, so none has a lock.

inline constexpr LMFourCharCode kLMPluginTag = LMFourCC("plug");
inline constexpr LMFourCharCode kLMDatabasePluginInstanceTag = LMFourCC("db  ");
inline constexpr LMFourCharCode kLMEncoderPluginInstanceTag = LMFourCC("encd");
inline constexpr uint32_t kLMPluginBlockVersion = 10;
inline constexpr uint32_t kLMPluginBlockKind = 9;
// What 'lmsz' answers: the size of a track information record.
inline constexpr uint32_t kLMTrackInfoRecordSize = 5728;

// Registration flags, and the flags a plug-in answers to 'init'.
inline constexpr uint32_t kLMPluginHasMainEntry = 0x1;
inline constexpr uint32_t kLMPluginRegistrationFlag = 0x2;
inline constexpr uint32_t kLMPluginWantsIdle = 0x2;
inline constexpr uint32_t kLMPluginStaysLoaded = 0x4;
// Flags of a database instance.
inline constexpr uint32_t kLMDatabaseInstanceWantsNull = 0x1;
inline constexpr uint32_t kLMDatabaseInstanceSharesMainDatabase = 0x2;

using LMPluginEntry = OSStatus (*)(LMFourCharCode message, void* block, void* refcon);
using LMPluginHostEntry = OSStatus (*)(LMPlugin* plugin, LMFourCharCode message, void* block);
using LMDatabasePluginHostEntry = OSStatus (*)(LMDatabasePluginInstance* instance, LMFourCharCode message, void* block);
using LMEncoderPluginHostEntry = OSStatus (*)(LMEncoderPluginInstance* instance, LMFourCharCode message, void* block);
using LMPluginDatabaseHandler = OSStatus (*)(LMDatabase* database, LMFourCharCode message, void* block,
                                             uintptr_t refcon);

// Every block that crosses the plug-in interface starts with this header. Blocks are typed
// records with pointer-sized fields; `size` is the record's sizeof, written by the sender from
// the constant of its type. `answer` is the fourth word, which 'lmsz' fills.
struct LMPluginBlockHeader {
    uint32_t version;  // 10
    uint32_t kind;     // 9
    uint32_t size;
    uint32_t answer;
};

// The host's messages to a plug-in's main entry: 'init', 'idle', 'prqt', 'pdly', 'clr '.
struct LMPluginMessageBlock {
    LMPluginBlockHeader header;
    LMPlugin* plugin;
    LMPluginHostEntry hostEntry;
    uint32_t flags;  // 'init': answered by the plug-in
    void* refcon;    // 'init': given the registration's constant, answered by the plug-in
    uint32_t arguments[2];  // 'pdly'
};
inline constexpr uint32_t kLMPluginMessageBlockSize = sizeof(LMPluginMessageBlock);

// The host's messages to a database instance: 'init', 'null', 'clr '.
struct LMDatabaseInstanceBlock {
    LMPluginBlockHeader header;
    uint32_t contextValue;  // the context's library revision; read by no plug-in
    LMDatabasePluginInstance* instance;
    LMDatabasePluginHostEntry hostEntry;
    LMDatabase* database;
    void* refcon;  // 'init': answered by the instance
};
inline constexpr uint32_t kLMDatabaseInstanceBlockSize = sizeof(LMDatabaseInstanceBlock);

// The host's messages to an encoder: 'init', 'clr '.
struct LMEncoderInstanceBlock {
    LMPluginBlockHeader header;
    uint32_t contextValue;
    LMEncoderPluginInstance* instance;
    LMEncoderPluginHostEntry hostEntry;
    void* refcon;   // 'init': answered by the encoder
    int32_t value;  // 'init': answered by the encoder
};
inline constexpr uint32_t kLMEncoderInstanceBlockSize = sizeof(LMEncoderInstanceBlock);

inline constexpr size_t kLMPluginNameCapacity = 64;  // a length byte and at most 63 characters
inline constexpr size_t kLMEncoderTextCapacity = 128;  // a length unit and at most 127

// What plug-ins send to the host: 'rdb ', 'renc', 'rply', 'pdly', 'unrg', 'exdt', 'lmsz'. Its
// copy kept for later ('unrg') is the whole record, so it must fit the queue's block.
struct LMPluginRequestBlock {
    LMPluginBlockHeader header;
    uint8_t name[kLMPluginNameCapacity];  // length-prefixed
    void* refcon;
    union {
        struct {
            LMFourCharCode kind;
            uint32_t flags;
            LMPluginDatabaseHandler handler;  // drives the database the host makes
            LMPluginEntry entry;              // gets the instance's messages
        } database;
        struct {
            uint32_t flags;
            uint8_t option;
            LMPluginEntry entry;
            UniChar texts[2][kLMEncoderTextCapacity];
        } encoder;
        struct {
            int32_t pluginIndex;
            uint32_t registrationWord;
            LMPluginEntry entry;
        } player;
        uint32_t arguments[2];  // 'pdly'
    };
};
inline constexpr uint32_t kLMPluginRequestBlockSize = sizeof(LMPluginRequestBlock);
static_assert(kLMPluginRequestBlockSize <= 636, "a queued plug-in request keeps at most 636 bytes");

struct LMPluginRegistration {
    AppContext* context;
    uint32_t flags;  // bit 0 required
    LMPlugin* plugin;  // out
    LMPluginEntry mainEntry;
    uint8_t name[256];  // length-prefixed
    void* refcon;  // given with 'init'
};

struct LMPlugin {
    LMPlugin* next;
    uint32_t tag;  // 'plug'
    LMPluginRegistration registration;
    AppContext* context;
    LMPluginEntry mainEntry;
    LMPluginHostEntry hostEntry;
    void* refcon;  // answered to 'init'
    uint32_t initFlags;  // answered to 'init'
    uint32_t registrationFlag;
    uint32_t objectID;
    int32_t playerCount;
    int32_t encoderCount;
    int32_t databaseCount;
    bool wantsIdle;
};

struct LMDatabasePluginInstance {
    LMDatabasePluginInstance* next;
    uint32_t tag;  // 'db  '
    bool open;
    bool ownsDatabase;
    bool closing;  // set by 'unrg'
    LMPlugin* plugin;
    LMDatabasePluginHostEntry hostEntry;
    LMPluginEntry entry;
    void* refcon;
    uint8_t name[kLMPluginNameCapacity];
    uint32_t flags;
    LMDatabase* database;
};

struct LMEncoderPluginInstance {
    LMEncoderPluginInstance* next;
    uint32_t tag;  // 'encd'
    bool open;
    LMPlugin* plugin;
    LMEncoderPluginHostEntry hostEntry;
    LMPluginEntry entry;
    void* refcon;
    uint8_t name[kLMPluginNameCapacity];
    UniChar texts[2][kLMEncoderTextCapacity];
    uint32_t flags;
    uint8_t option;
    int32_t value;  // answered to 'init'
};

// -50 without a main entry; otherwise the plug-in's 'init' answer (the plug-in is registered only
// on 0, and then returned through the registration).
OSStatus LMPluginRegister(LMPluginRegistration* registration);
// Flags 3 (7 when `askFlag`), the library's name and the context as the reference constant.
OSStatus LMPluginRegisterBuiltIn(AppContext* context, LMPluginEntry mainEntry, LMPlugin** plugin, bool askFlag);

OSStatus LMPluginHostCallback(LMPlugin* plugin, LMFourCharCode message, void* block);
OSStatus LMDatabasePluginHostCallback(LMDatabasePluginInstance* instance, LMFourCharCode message, void* block);
OSStatus LMEncoderPluginHostCallback(LMEncoderPluginInstance* instance, LMFourCharCode message, void* block);

// Used by plug-ins: fill the header of `block` (a zeroed local one when null) and call the host.
OSStatus LMPluginSendReply(LMPluginHostEntry host, LMPlugin* plugin, LMPluginRequestBlock* block);
OSStatus LMPluginSendRegisterDatabase(LMPluginHostEntry host, LMPlugin* plugin, LMPluginRequestBlock* block);
OSStatus LMPluginSendUnregister(LMDatabasePluginHostEntry host, LMDatabasePluginInstance* instance,
                                LMPluginRequestBlock* block);

void LMPluginsSendIdle();
// Closes the database instances whose 'unrg' was queued (instances already gone are skipped).
void LMContextRunQueuedUnregisters(AppContext* context);
void LMDatabasePluginsSendNull();
void LMPluginsSendPrequit();
// Every plug-in with `all`; otherwise those without instances whose 'init' flags lack bit 2.
void LMPluginsUnload(bool all);
// Closes the plug-in's instances, sends it 'clr ', unlinks and frees it. A plug-in may do this to
// itself while the host calls it.
void LMPluginDispose(LMPlugin* plugin);
OSStatus LMDatabasePluginClose(LMDatabasePluginInstance* instance);
void LMPluginCloseInstances(LMPlugin* plugin);

LMPlugin* LMPluginGetFirst();
LMDatabasePluginInstance* LMDatabasePluginInstanceGetFirst();
LMEncoderPluginInstance* LMEncoderPluginInstanceGetFirst();

// The host's way to the library and the player handler.
LMDatabase* LMContextFindDatabaseByID(AppContext* context, LMFourCharCode id);
OSStatus LMContextQueuePluginRequest(LMDatabasePluginInstance* instance, LMFourCharCode message, const void* block);
OSStatus LMPlayerPluginMain(AppContext* context, LMPlugin* plugin, void* block);
void LMPlayerPluginsCloseForPlugin(LMPlugin* plugin);
