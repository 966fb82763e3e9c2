#pragma once

#include "mediacore/runtime/LMFileRef.h"
#include "mediacore/runtime/LMTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>

struct LMPlugin;
struct LMPlaySpec;
struct LMMediaInfoBasic;
struct LMMediaInfoExtended;
struct LMMediaInfoTexts;
struct LMCallbackProc;
struct LMWorkQueue;
struct LMPlayPluginRecord;
struct LMPlayPluginParams;

// What the plug-in host asks of the play plug-in registry and of the playlist-file play plug-in.
// The built-in services are the real registry; tests may put their own in front of it.
class LMPlayerPluginServices {
public:
    virtual ~LMPlayerPluginServices() = default;
    // The host's handling of 'rply': registers the play plug-in of `block` (an
    // LMPluginRequestBlock) for `owner`. 0, -50, -108 or the plug-in's 'init' failure.
    virtual OSStatus playerPluginRegister(LMPlugin* owner, void* block);
    // Sends 'clr ' to every registered play plug-in of `owner` and removes them.
    virtual void playerPluginsUnregisterOwner(LMPlugin* owner);
    // The main entry of the built-in playlist-file plug-in (LMPlaylistHandlerHostMain).
    virtual OSStatus playlistHandlerPluginMain(LMFourCharCode message, void* block, void* refcon);
};

// Installs services (null restores the built-in ones); the caller keeps them alive.
void LMSetPlayerPluginServices(LMPlayerPluginServices* services);
LMPlayerPluginServices& LMCurrentPlayerPluginServices();

OSStatus LMPlayerPluginRegister(LMPlugin* owner, void* block);
void LMPlayerPluginsUnregisterOwner(LMPlugin* owner);
OSStatus LMPlaylistHandlerPluginMain(LMFourCharCode message, void* block, void* refcon);

// ---- The registry ----

inline constexpr LMFourCharCode kLMPlayPluginTag = LMFourCC("play");
inline constexpr size_t kLMPlayPluginParamsMinimum = 2628;

using LMPlayPluginEntry = OSStatus (*)(LMFourCharCode message, void* params, void* refcon);
// What a play plug-in may call back; nothing is offered yet, so every request answers -50.
using LMPlayPluginHostCallback = OSStatus (*)(LMPlayPluginRecord* record, LMFourCharCode message, void* block);

struct LMPlayPluginRecord {
    LMPlayPluginRecord* next;
    LMFourCharCode tag;  // 'play'
    bool registered;  // 'init' succeeded
    LMPlugin* owner;
    LMPlayPluginHostCallback hostCallback;
    LMPlayPluginEntry entry;
    void* refcon;
    uint8_t name[64];  // length-prefixed, at most 63 characters
    int32_t pluginIndex;
    uint32_t initReply;
    uint32_t registrationWord;
};

// The first record in registration order, and the first registered one with `index` whose owner
// is not `excluded` (null excludes none).
LMPlayPluginRecord* LMPlayerPluginGetFirst();
LMPlayPluginRecord* LMPlayerPluginFindByIndex(int32_t index, LMPlugin* excluded);

// A media byte reader a plug-in hands out for 'gdhr'.
class LMMediaByteReader {
public:
    virtual ~LMMediaByteReader() = default;
    // Reads up to `size` bytes at `offset`; `*got` is what came (0 at the end).
    virtual OSStatus read(uint64_t offset, void* buffer, uint32_t size, uint32_t* got) = 0;
    virtual OSStatus length(uint64_t* length) = 0;
};

// How a handler plays: the flags word and the queue its work goes to; the plug-in may update it.
struct LMPlaySettings {
    uint32_t flags;
    LMWorkQueue* queue;
    uint32_t words[6];
};

// The object a plug-in answers 'stop' with; the handler holds it until the next 'play'.
using LMPlayStopResult = std::shared_ptr<void>;

// The parameter block of every message: one record per message after the instance word, which
// holds the play instance for messages to a playing instance and 0 otherwise. Zero-filled before
// each message. Texts are length-prefixed.
struct LMPlayPluginInitParams {
    uint32_t version;  // 10
    uint32_t subVersion;  // 9
    LMPlayPluginRecord* record;
    LMPlayPluginHostCallback hostCallback;
    uint32_t reply;  // answered
    void* refcon;  // may be replaced
};
struct LMPlayPluginCanParams {
    LMFourCharCode kind;
    const LMPlaySpec* spec;
    uint32_t passBit;
    uint8_t openOptions;
    LMFourCharCode extensionCode;
};
struct LMPlayPluginTrackInfoParams {  // 'gtin'
    LMFourCharCode kind;
    const LMPlaySpec* data;
    uint32_t mode;
    uint32_t flags;
    uint32_t valueB;
    LMMediaInfoBasic* info;
    LMMediaInfoExtended* extended;
    uint32_t capabilities;  // answered
    LMMediaInfoTexts* strings;
};
struct LMPlayPluginSetTrackInfoParams {  // 'stin'
    uint32_t mode;
    LMFourCharCode kind;
    const LMPlaySpec* data;
    LMMediaInfoBasic* info;
    LMMediaInfoExtended* extended;
    uint32_t value;
    LMCallbackProc* callback;
};
struct LMPlayPluginTextParams {  // 'gcom', 'scom', 'rcom', 'gufi', 'sufi'
    LMFourCharCode kind;
    const LMPlaySpec* data;
    uint32_t mode;
    uint8_t text[256];  // the description or the owner
    void* record;  // the comment or the identifier
    uint32_t value;
    uint32_t words[2];  // answered by the getters
    LMCallbackProc* callback;
};
struct LMPlayPluginArtworkParams {  // 'gart', 'sart'
    LMFourCharCode kind;
    const LMPlaySpec* data;
    uint32_t index;
    uintptr_t value;
    LMCallbackProc* callback;
    uintptr_t dataWord;  // answered
    uint8_t format;  // answered
    uint64_t answer;  // answered
};
struct LMPlayPluginLyricsParams {  // 'glyr', 'slyr'
    LMFourCharCode kind;
    const LMPlaySpec* data;
    void* result;  // 'glyr': the caller's pf::Value, filled
    const void* lyrics;  // 'slyr': the caller's pf::Value
    LMCallbackProc* callback;
};
struct LMPlayPluginPlayParams {  // 'play'
    LMFourCharCode kind;
    const LMPlaySpec* data;
    LMPlaySettings* settings;
};
struct LMPlayPluginStopParams {  // 'stop'
    LMPlayStopResult* result;  // the handler's slot, filled
};
struct LMPlayPluginWordsParams {  // 'rebf', 'svol', 'spos', 'gchi', 'schi', 'ginf', 'anlz', 'dcod', 'gfxt', 'ccac', 'dcac', 'grbi', 'esmp'
    uint32_t mode;
    LMFourCharCode kind;
    const LMPlaySpec* data;
    uint32_t words[4];
    uint64_t value;
    uint32_t answers[6];
    uint64_t answerValue;
    uint8_t answerByte;
};
struct LMPlayPluginTextRewriteParams {  // 'sext'
    uint32_t flag;  // answered: a replacement follows
    UStr255 text;
};
struct LMPlayPluginExtraInfoParams {  // 'geil'
    uint32_t value;
    void* record;  // answered
};
struct LMPlayPluginExtractParams {  // 'xtrk'
    LMFourCharCode kind;
    const LMPlaySpec* data;
    uint32_t words[4];
    LMFileRef source;
    UStr255 name;
    LMFileRef output;  // answered
};
struct LMPlayPluginSegmentParams {  // 'sgct'
    LMFourCharCode kind;
    const LMPlaySpec* data;
    uint8_t request[40];
    uint32_t answer;
    uint64_t pairs[2][2];
};
struct LMPlayPluginLoadTimeParams {  // 'ldtm'
    uint32_t flag;
    double time;
};
struct LMPlayPluginReaderParams {  // 'gdhr', 'gdet'
    LMFourCharCode kind;
    const LMPlaySpec* data;
    uint32_t flags;  // 'gdhr'
    uint32_t capacity;  // 'gdet'
    uint32_t value;  // 'gdet'
    uint32_t count;  // 'gdet': answered
    std::shared_ptr<LMMediaByteReader>* reader;  // 'gdhr': the caller's slot, filled
};
struct LMPlayPluginOffsetParams {  // 'boff'
    int64_t time;
    void* pointer;  // answered
    uint64_t offset;  // answered
    uint64_t pair[2];  // answered
};
struct LMPlayPluginFingerprintParams {  // 'cdfp'
    uint8_t bytes[16];  // answered
};

struct LMPlayPluginParams {
    uintptr_t instance;
    union {
        LMPlayPluginInitParams init;
        LMPlayPluginCanParams can;
        LMPlayPluginTrackInfoParams trackInfo;
        LMPlayPluginSetTrackInfoParams setTrackInfo;
        LMPlayPluginTextParams text;
        LMPlayPluginArtworkParams artwork;
        LMPlayPluginLyricsParams lyrics;
        LMPlayPluginPlayParams play;
        LMPlayPluginStopParams stop;
        LMPlayPluginWordsParams words;
        LMPlayPluginTextRewriteParams rewrite;
        LMPlayPluginExtraInfoParams extra;
        LMPlayPluginExtractParams extract;
        LMPlayPluginSegmentParams segment;
        LMPlayPluginLoadTimeParams loadTime;
        LMPlayPluginReaderParams reader;
        LMPlayPluginOffsetParams offset;
        LMPlayPluginFingerprintParams fingerprint;
        uint8_t bytes[kLMPlayPluginParamsMinimum];
    };
};
static_assert(sizeof(LMPlayPluginParams) >= kLMPlayPluginParamsMinimum, "plug-ins may use the whole block");

// Calls the record's entry with (code, params, refcon). -50 for a record without the 'play' tag;
// without params a zero-filled block is used ('null': only its first word is cleared).
OSStatus LMPlayerPluginSend(LMPlayPluginRecord* record, LMFourCharCode code, LMPlayPluginParams* params);

// Chooses a plug-in: pass bit 1 first, then each higher bit of `mask`; in each pass the
// registered plug-ins are asked 'can ' (on the library's cooperative threads) or 'pcan' in
// registration order. With required capabilities a taker must also report them through 'gtin',
// which is only asked on a cooperative thread. -50 when none takes it, or when exactly one of
// the required capabilities and play spec is given.
OSStatus LMPlayerPluginFind(uint32_t mask, LMFourCharCode kind, const LMPlaySpec* spec, uint32_t requiredCapabilities,
                            const LMPlaySpec* requiredSpec, uint32_t openOptions, LMFourCharCode extensionCode,
                            LMPlayPluginRecord** out);
