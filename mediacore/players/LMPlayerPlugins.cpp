/*
 * Keeps the linked list of play plug-in records, sends messages to their entry points and picks
 * the plug-in that takes a request. Registering and unregistering go through the installed
 * services object, or a built-in one when none is installed; searching and sending use the list
 * directly. A record joins the list before its 'init' message but is found only once that has
 * succeeded. New records go to the end, so registration order decides between plug-ins that would
 * both accept.
 */
#include "mediacore/players/LMPlayerPlugins.h"

#include "mediacore/library/LMMediaInfo.h"
#include "mediacore/players/LMPlaySpec.h"
#include "mediacore/players/LMPlaylistHandler.h"
#include "mediacore/runtime/LMMemory.h"
#include "mediacore/runtime/LMPluginHost.h"
#include "mediacore/runtime/LMThread.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

namespace {
std::atomic<LMPlayerPluginServices*> installed{nullptr};

// Changed only from the library's cooperative context, inside plug-in host calls.
LMPlayPluginRecord* firstRecord = nullptr;

OSStatus refuseEveryRequest(LMPlayPluginRecord*, LMFourCharCode, void*) { return kLMParamErr; }

// The first byte is the length; comparing it first keeps memcmp within both names.
bool sameName(const uint8_t* a, const uint8_t* b) { return a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0; }

// Walks the links rather than the records, so the head needs no special case. A record not in the
// list changes nothing.
void unlink(LMPlayPluginRecord* record) {
    for (LMPlayPluginRecord** link = &firstRecord; *link; link = &(*link)->next) {
        if (*link == record) {
            *link = record->next;
            return;
        }
    }
}

// The record was constructed in LMMemAllocClear memory, so it needs an explicit destructor call
// and LMMemFree, not delete. The tag is the mark LMPlayerPluginSend checks.
void freeRecord(LMPlayPluginRecord* record) {
    record->tag = 0;
    record->~LMPlayPluginRecord();
    LMMemFree(record);
}
}  // namespace

OSStatus LMPlayerPluginServices::playerPluginRegister(LMPlugin* owner, void* block) {
    auto* request = static_cast<const LMPluginRequestBlock*>(block);
    // Index 0 is refused because it stands for no plug-in in requests and answers.
    if (!request || request->header.version != kLMPluginBlockVersion || request->name[0] == 0 ||
        request->player.pluginIndex == 0)
        return kLMParamErr;
    uint8_t name[64]{};
    // One length byte and 63 characters fill the 64 bytes, so a length of 200 is stored as 63. The
    // clash test uses the shortened name: two names alike in their first 63 characters clash.
    name[0] = std::min<uint8_t>(request->name[0], 63);
    std::memcpy(name + 1, request->name + 1, name[0]);
    for (LMPlayPluginRecord* other = firstRecord; other; other = other->next) {
        if (!other->registered) continue;
        bool clash = sameName(other->name, name) || other->pluginIndex == request->player.pluginIndex;
        // An owner may reuse a name or index of its own; LMPlayerPluginFindByIndex then finds the
        // earlier record. Without an owner any clash is refused.
        if (clash && (!owner || other->owner != owner)) return kLMParamErr;
    }
    void* memory = LMMemAllocClear(sizeof(LMPlayPluginRecord));
    if (!memory) return kLMMemFullErr;
    auto* record = new (memory) LMPlayPluginRecord{};
    record->tag = kLMPlayPluginTag;
    record->owner = owner;
    record->hostCallback = refuseEveryRequest;
    record->entry = request->player.entry;
    record->refcon = request->refcon;
    std::memcpy(record->name, name, sizeof name);
    record->pluginIndex = request->player.pluginIndex;
    record->registrationWord = request->player.registrationWord;
    // Linked before 'init' is sent, with registered still false, so lookups made during that call
    // pass over it.
    LMPlayPluginRecord** tail = &firstRecord;
    while (*tail) tail = &(*tail)->next;
    *tail = record;

    LMPlayPluginParams params{};
    params.init.version = kLMPluginBlockVersion;
    params.init.subVersion = kLMPluginBlockKind;
    params.init.record = record;
    params.init.hostCallback = record->hostCallback;
    params.init.refcon = record->refcon;
    OSStatus status = record->entry ? LMPlayerPluginSend(record, LMFourCC("init"), &params) : kLMParamErr;
    // A missing entry point ends here too. The record must leave the list before it is freed.
    if (status != kLMNoErr) {
        unlink(record);
        freeRecord(record);
        return status;
    }
    // Set only after 'init' succeeded; the owner's count rises with it and
    // playerPluginsUnregisterOwner lowers it for registered records only.
    record->registered = true;
    if (owner) ++owner->playerCount;
    record->initReply = params.init.reply;
    // The plug-in may have replaced its refcon during 'init'; later messages carry the new one.
    record->refcon = params.init.refcon;
    return kLMNoErr;
}

void LMPlayerPluginServices::playerPluginsUnregisterOwner(LMPlugin* owner) {
    for (LMPlayPluginRecord *record = firstRecord, *next; record; record = next) {
        // Read first, since the record is freed before the loop moves on.
        next = record->next;
        if (record->owner != owner) continue;
        if (record->registered) {
            (void)LMPlayerPluginSend(record, LMFourCC("clr "), nullptr);  // nothing to do with its answer
            if (owner) --owner->playerCount;
        }
        unlink(record);
        freeRecord(record);
    }
}

OSStatus LMPlayerPluginServices::playlistHandlerPluginMain(LMFourCharCode message, void* block, void* refcon) {
    return LMPlaylistHandlerHostMain(message, block, refcon);
}

// The pointer is kept, not owned, so the object must outlive its use here. Null brings back the
// built-in services.
void LMSetPlayerPluginServices(LMPlayerPluginServices* services) { installed.store(services); }

LMPlayerPluginServices& LMCurrentPlayerPluginServices() {
    // The built-in object is never deleted, so it stays usable while other statics are being
    // destroyed.
    static auto* builtIn = new LMPlayerPluginServices();
    LMPlayerPluginServices* services = installed.load();
    return services ? *services : *builtIn;
}

OSStatus LMPlayerPluginRegister(LMPlugin* owner, void* block) {
    return LMCurrentPlayerPluginServices().playerPluginRegister(owner, block);
}
void LMPlayerPluginsUnregisterOwner(LMPlugin* owner) { LMCurrentPlayerPluginServices().playerPluginsUnregisterOwner(owner); }
OSStatus LMPlaylistHandlerPluginMain(LMFourCharCode message, void* block, void* refcon) {
    return LMCurrentPlayerPluginServices().playlistHandlerPluginMain(message, block, refcon);
}

LMPlayPluginRecord* LMPlayerPluginGetFirst() { return firstRecord; }

// A null excluded rules out no owner, not the records without one.
LMPlayPluginRecord* LMPlayerPluginFindByIndex(int32_t index, LMPlugin* excluded) {
    for (LMPlayPluginRecord* record = firstRecord; record; record = record->next)
        if (record->registered && record->pluginIndex == index && (!excluded || record->owner != excluded)) return record;
    return nullptr;
}

OSStatus LMPlayerPluginSend(LMPlayPluginRecord* record, LMFourCharCode code, LMPlayPluginParams* params) {
    if (!record || record->tag != kLMPlayPluginTag || !record->entry) return kLMParamErr;
    // Left uninitialised on purpose; the two branches below decide how much gets cleared.
    LMPlayPluginParams local;
    if (!params) {
        // 'null' promises only a cleared first word.
        if (code == LMFourCC("null")) local.instance = 0;
        else std::memset(static_cast<void*>(&local), 0, sizeof local);
        params = &local;
    }
    return record->entry(code, params, record->refcon);
}

namespace {
// Whether a taker also reports every required capability through 'gtin'.
bool reportsCapabilities(LMPlayPluginRecord* record, LMFourCharCode kind, const LMPlaySpec* requiredSpec,
                         uint32_t required, LMFourCharCode extensionCode) {
    LMMediaInfo* info = LMMediaInfoBlockCreate();
    if (!info) return false;
    LMPlayPluginParams params{};
    params.trackInfo.kind = kind;
    params.trackInfo.data = requiredSpec;
    params.trackInfo.valueB = extensionCode;
    params.trackInfo.info = &info->basic;
    params.trackInfo.extended = &info->extended;
    params.trackInfo.strings = &info->texts;
    OSStatus status = LMPlayerPluginSend(record, LMFourCC("gtin"), &params);
    LMMediaInfoBlockDispose(info);
    // All required bits must be there: with 6 required, a reported 4 fails and a reported 7
    // passes.
    return status == kLMNoErr && (params.trackInfo.capabilities & required) == required;
}
}  // namespace

OSStatus LMPlayerPluginFind(uint32_t mask, LMFourCharCode kind, const LMPlaySpec* spec, uint32_t requiredCapabilities,
                            const LMPlaySpec* requiredSpec, uint32_t openOptions, LMFourCharCode extensionCode,
                            LMPlayPluginRecord** out) {
    if (out) *out = nullptr;
    // Required capabilities and their spec come together or not at all.
    if (!out || (requiredCapabilities == 0) != (requiredSpec == nullptr)) return kLMParamErr;
    const bool preemptive = LMThreadIsPreemptive();
    const LMFourCharCode question = preemptive ? LMFourCC("pcan") : LMFourCC("can ");
    // The bits are the outer loop, so a plug-in accepting on a lower bit beats one registered
    // earlier that accepts on a higher bit. The first round uses bit 1 whatever the mask: 0x5 asks
    // with 1 and 4, 0xA with 1, 2 and 8, and 0 with 1 only. At 64 bits the shift can pass bit 31
    // and still end the loop.
    for (uint64_t passBit = 1; passBit <= std::max<uint64_t>(mask, 1);) {
        for (LMPlayPluginRecord* record = firstRecord; record; record = record->next) {
            if (!record->registered) continue;
            // Cleared anew for each plug-in, so nothing one wrote reaches the next.
            LMPlayPluginParams params{};
            params.can.kind = kind;
            params.can.spec = spec;
            params.can.passBit = uint32_t(passBit);
            // Only the low byte is passed on: 0x142 arrives as 0x42.
            params.can.openOptions = uint8_t(openOptions);
            params.can.extensionCode = extensionCode;
            if (LMPlayerPluginSend(record, question, &params) != kLMNoErr) continue;
            // 'gtin' is not sent from a preemptive thread, so a request with required capabilities
            // finds no plug-in there.
            if (requiredCapabilities &&
                (preemptive || !reportsCapabilities(record, kind, requiredSpec, requiredCapabilities, extensionCode)))
                continue;
            *out = record;
            return kLMNoErr;
        }
        // Moves to the next bit set in the mask, or past its end.
        do passBit <<= 1;
        while (passBit <= mask && !(mask & passBit));
    }
    // Nobody accepted. LMPlayRequestRun does not count this status as a failure of its own and
    // goes on to its next pass.
    return kLMParamErr;
}
