#include "mediacore/runtime/LMPluginHost.h"

#include "mediacore/library/AppContext.h"
#include "mediacore/library/LMContext.h"
#include "mediacore/library/LMDatabase.h"
#include "mediacore/library/LMLibraryIdentifiers.h"
#include "mediacore/library/LMLibraryServices.h"
#include "mediacore/players/LMPlayerPlugins.h"
#include "mediacore/runtime/LMDeferredCall.h"
#include "mediacore/runtime/LMMemory.h"
#include "mediacore/runtime/LMStrCompare.h"
#include "mediacore/runtime/LMSystemInfo.h"

#include <algorithm>
#include <cstring>

namespace {

LMPlugin* firstPlugin = nullptr;
LMDatabasePluginInstance* firstDatabaseInstance = nullptr;
LMEncoderPluginInstance* firstEncoder = nullptr;

constexpr LMFourCharCode kInit = LMFourCC("init");
constexpr LMFourCharCode kClear = LMFourCC("clr ");

template <typename Block>
void fillHeader(Block* block, uint32_t size) {
    block->header.version = kLMPluginBlockVersion;
    block->header.kind = kLMPluginBlockKind;
    block->header.size = size;
}

template <typename Block>
Block zeroedBlock(uint32_t size) {
    Block block;
    std::memset(&block, 0, sizeof block);
    fillHeader(&block, size);
    return block;
}

// The header of a block handed to the host: version 10, else refused.
const LMPluginBlockHeader* headerOf(const void* block) {
    auto* header = static_cast<const LMPluginBlockHeader*>(block);
    return header && header->version == kLMPluginBlockVersion ? header : nullptr;
}

void copyName(const uint8_t* source, uint8_t* destination) {
    size_t length = std::min<size_t>(source[0], kLMPluginNameCapacity - 1);
    destination[0] = uint8_t(length);
    std::memcpy(destination + 1, source + 1, length);
}

bool isListed(const LMPlugin* plugin) {
    for (LMPlugin* p = firstPlugin; p; p = p->next)
        if (p == plugin) return true;
    return false;
}

bool isListed(const LMDatabasePluginInstance* instance) {
    for (LMDatabasePluginInstance* i = firstDatabaseInstance; i; i = i->next)
        if (i == instance) return true;
    return false;
}

bool isListed(const LMEncoderPluginInstance* instance) {
    for (LMEncoderPluginInstance* i = firstEncoder; i; i = i->next)
        if (i == instance) return true;
    return false;
}

template <typename Record>
void unlink(Record*& head, Record* record) {
    for (Record** link = &head; *link; link = &(*link)->next) {
        if (*link == record) {
            *link = record->next;
            return;
        }
    }
}

AppContext* contextOf(const LMPlugin* plugin) {
    return plugin && plugin->context ? plugin->context : LMContextGetCurrent();
}

uint32_t contextValue(const AppContext* context) { return context ? uint32_t(context->libraryRevision) : 0; }

OSStatus sendToInstance(LMDatabasePluginInstance* instance, LMFourCharCode message) {
    auto block = zeroedBlock<LMDatabaseInstanceBlock>(kLMDatabaseInstanceBlockSize);
    return instance->entry ? instance->entry(message, &block, instance->refcon) : kLMNoErr;
}

OSStatus sendToEncoder(LMEncoderPluginInstance* encoder, LMFourCharCode message) {
    auto block = zeroedBlock<LMEncoderInstanceBlock>(kLMEncoderInstanceBlockSize);
    return encoder->entry ? encoder->entry(message, &block, encoder->refcon) : kLMNoErr;
}

OSStatus sendToPlugin(LMPlugin* plugin, LMFourCharCode message) {
    auto block = zeroedBlock<LMPluginMessageBlock>(kLMPluginMessageBlockSize);
    return plugin->mainEntry ? plugin->mainEntry(message, &block, plugin->refcon) : kLMNoErr;
}

void freeEncoder(LMEncoderPluginInstance* encoder) {
    unlink(firstEncoder, encoder);
    encoder->tag = 0;
    LMMemFree(encoder);
}

// Closes an encoder as the host does: 'clr ' only to an open one.
void closeEncoder(LMEncoderPluginInstance* encoder) {
    if (encoder->open) {
        (void)sendToEncoder(encoder, kClear);  // the encoder goes whatever it answers
        encoder->open = false;
        if (encoder->plugin) --encoder->plugin->encoderCount;
    }
    freeEncoder(encoder);
}

OSStatus registerDatabaseInstance(LMPlugin* plugin, LMPluginRequestBlock* request) {
    if (request->name[0] == 0) return kLMParamErr;
    for (LMDatabasePluginInstance* other = firstDatabaseInstance; other; other = other->next) {
        if (LMPStrEqual(other->name, request->name, 1) && (!plugin || other->plugin != plugin)) return kLMParamErr;
    }
    auto* instance = static_cast<LMDatabasePluginInstance*>(LMMemAllocClear(sizeof(LMDatabasePluginInstance)));
    if (!instance) return kLMMemFullErr;
    instance->tag = kLMDatabasePluginInstanceTag;
    instance->plugin = plugin;
    instance->hostEntry = LMDatabasePluginHostCallback;
    instance->entry = request->database.entry;
    instance->refcon = request->refcon;
    instance->flags = request->database.flags;
    copyName(request->name, instance->name);
    LMDatabasePluginInstance** tail = &firstDatabaseInstance;
    while (*tail) tail = &(*tail)->next;
    *tail = instance;

    AppContext* context = contextOf(plugin);
    const bool shared = instance->flags & kLMDatabaseInstanceSharesMainDatabase;
    if (shared) {
        instance->database = LMContextGetMainDatabase(context);
    } else {
        OSStatus status = LMDatabaseCreate(context, request->database.kind, &instance->database);
        if (status != kLMNoErr) {
            (void)LMDatabasePluginClose(instance);
            return status;
        }
        instance->ownsDatabase = true;
        if (request->database.handler)
            LMDatabaseSetHandler(instance->database, request->database.handler,
                                 reinterpret_cast<uintptr_t>(request->refcon));
        LMDatabasePublish(instance->database);
    }

    auto block = zeroedBlock<LMDatabaseInstanceBlock>(kLMDatabaseInstanceBlockSize);
    block.contextValue = contextValue(context);
    block.instance = instance;
    block.hostEntry = LMDatabasePluginHostCallback;
    block.database = instance->database;
    block.refcon = instance->refcon;
    OSStatus status = instance->entry ? instance->entry(kInit, &block, instance->refcon) : kLMNoErr;
    if (shared || status == kLMNoErr) {
        // An instance on the shared main database stays whatever its 'init' says: the database
        // is not its to take back.
        instance->open = true;
        if (plugin) ++plugin->databaseCount;
        if (!shared) instance->refcon = block.refcon;
        return status;
    }
    LMDatabaseDispose(instance->database);
    instance->database = nullptr;
    instance->ownsDatabase = false;
    (void)LMDatabasePluginClose(instance);
    return status;
}

OSStatus registerEncoder(LMPlugin* plugin, LMPluginRequestBlock* request) {
    if (request->name[0] == 0) return kLMParamErr;
    for (LMEncoderPluginInstance* other = firstEncoder; other; other = other->next) {
        if (LMPStrEqual(other->name, request->name, 1) && (!plugin || other->plugin != plugin)) return kLMParamErr;
    }
    auto* encoder = static_cast<LMEncoderPluginInstance*>(LMMemAllocClear(sizeof(LMEncoderPluginInstance)));
    if (!encoder) return kLMMemFullErr;
    encoder->tag = kLMEncoderPluginInstanceTag;
    encoder->plugin = plugin;
    encoder->hostEntry = LMEncoderPluginHostCallback;
    encoder->entry = request->encoder.entry;
    encoder->refcon = request->refcon;
    encoder->flags = request->encoder.flags;
    encoder->option = request->encoder.option;
    copyName(request->name, encoder->name);
    for (int t = 0; t < 2; ++t) {
        const UniChar* text = request->encoder.texts[t];
        size_t length = std::min<size_t>(text[0], kLMEncoderTextCapacity - 1);
        encoder->texts[t][0] = UniChar(length);
        std::memcpy(&encoder->texts[t][1], &text[1], length * sizeof(UniChar));
    }
    encoder->next = firstEncoder;
    firstEncoder = encoder;

    auto block = zeroedBlock<LMEncoderInstanceBlock>(kLMEncoderInstanceBlockSize);
    block.contextValue = contextValue(contextOf(plugin));
    block.instance = encoder;
    block.hostEntry = LMEncoderPluginHostCallback;
    block.refcon = encoder->refcon;
    OSStatus status = encoder->entry ? encoder->entry(kInit, &block, encoder->refcon) : kLMNoErr;
    if (status == kLMNoErr) {
        encoder->open = true;
        if (plugin) ++plugin->encoderCount;
        encoder->value = block.value;
        encoder->refcon = block.refcon;
        return kLMNoErr;
    }
    closeEncoder(encoder);
    return status;
}

// Sends 'pdly' back later, unless the plug-in is gone by then.
OSStatus postDelayedMessage(LMPlugin* plugin, const LMPluginRequestBlock* request) {
    uint32_t first = request->arguments[0];
    uint32_t second = request->arguments[1];
    LMDeferredCallDescriptor call;
    call.function = [plugin, first, second] {
        if (!isListed(plugin) || !plugin->mainEntry) return;
        auto block = zeroedBlock<LMPluginMessageBlock>(kLMPluginMessageBlockSize);
        block.plugin = plugin;
        block.hostEntry = plugin->hostEntry;
        block.arguments[0] = first;
        block.arguments[1] = second;
        (void)plugin->mainEntry(LMFourCC("pdly"), &block, plugin->refcon);  // nobody to tell
    };
    (void)LMDeferredCallPost(call);  // an unkeyed call is queued unless memory runs out
    return kLMNoErr;
}

}  // namespace

OSStatus LMPluginRegister(LMPluginRegistration* registration) {
    if (!registration) return kLMParamErr;
    registration->plugin = nullptr;
    if (!registration->mainEntry || !(registration->flags & kLMPluginHasMainEntry)) return kLMParamErr;
    auto* plugin = static_cast<LMPlugin*>(LMMemAllocClear(sizeof(LMPlugin)));
    if (!plugin) return kLMMemFullErr;
    plugin->tag = kLMPluginTag;
    plugin->registration = *registration;
    plugin->context = registration->context;
    plugin->mainEntry = registration->mainEntry;
    plugin->hostEntry = LMPluginHostCallback;
    plugin->registrationFlag = registration->flags & kLMPluginRegistrationFlag;
    plugin->objectID = LMNextSerialNumber();

    auto block = zeroedBlock<LMPluginMessageBlock>(kLMPluginMessageBlockSize);
    block.plugin = plugin;
    block.hostEntry = LMPluginHostCallback;
    block.refcon = registration->refcon;
    OSStatus status = plugin->mainEntry(kInit, &block, registration->refcon);
    if (status != kLMNoErr) {
        LMPluginCloseInstances(plugin);
        plugin->tag = 0;
        LMMemFree(plugin);
        return status;
    }
    plugin->refcon = block.refcon;
    plugin->initFlags = block.flags;
    plugin->wantsIdle = block.flags & kLMPluginWantsIdle;
    plugin->next = firstPlugin;
    firstPlugin = plugin;
    registration->plugin = plugin;
    return kLMNoErr;
}

OSStatus LMPluginRegisterBuiltIn(AppContext* context, LMPluginEntry mainEntry, LMPlugin** plugin, bool askFlag) {
    LMPluginRegistration registration;
    std::memset(&registration, 0, sizeof registration);
    registration.context = context;
    registration.flags = askFlag ? 7 : 3;
    registration.mainEntry = mainEntry;
    static const char kLibraryName[] = "Lumora";
    registration.name[0] = sizeof kLibraryName - 1;
    std::memcpy(registration.name + 1, kLibraryName, sizeof kLibraryName - 1);
    registration.refcon = context;
    OSStatus status = LMPluginRegister(&registration);
    if (plugin) *plugin = registration.plugin;
    return status;
}

OSStatus LMPluginHostCallback(LMPlugin* plugin, LMFourCharCode message, void* block) {
    if (!headerOf(block)) return kLMParamErr;
    auto* request = static_cast<LMPluginRequestBlock*>(block);
    switch (message) {
    case LMFourCC("rdb "): return registerDatabaseInstance(plugin, request);
    case LMFourCC("renc"): return registerEncoder(plugin, request);
    case LMFourCC("rdev"): return kLMUnimplementedErr;
    case LMFourCC("pdly"): return plugin ? postDelayedMessage(plugin, request) : kLMParamErr;
    case LMFourCC("rply"): return LMPlayerPluginMain(contextOf(plugin), plugin, block);
    case LMFourCC("exdt"): return kLMNoErr;
    case LMFourCC("lmsz"): request->header.answer = kLMTrackInfoRecordSize; return kLMNoErr;
    default: return kLMParamErr;
    }
}

OSStatus LMDatabasePluginHostCallback(LMDatabasePluginInstance* instance, LMFourCharCode message, void* block) {
    if (!isListed(instance) || !headerOf(block)) return kLMParamErr;
    switch (message) {
    case LMFourCC("unrg"):
        instance->closing = true;
        return LMContextQueuePluginRequest(instance, message, block);
    case LMFourCC("exdt"): return kLMNoErr;
    case LMFourCC("lmsz"): static_cast<LMPluginBlockHeader*>(block)->answer = kLMTrackInfoRecordSize; return kLMNoErr;
    default: return kLMParamErr;
    }
}

OSStatus LMEncoderPluginHostCallback(LMEncoderPluginInstance* instance, LMFourCharCode message, void* block) {
    if (!isListed(instance) || !headerOf(block)) return kLMParamErr;
    switch (message) {
    case LMFourCC("exdt"): return kLMNoErr;
    case LMFourCC("lmsz"): static_cast<LMPluginBlockHeader*>(block)->answer = kLMTrackInfoRecordSize; return kLMNoErr;
    default: return kLMParamErr;
    }
}

namespace {
template <typename Host, typename Caller>
OSStatus sendRequest(Host host, Caller* caller, LMFourCharCode message, LMPluginRequestBlock* block) {
    if (!host) return kLMParamErr;
    LMPluginRequestBlock local;
    if (!block) {
        std::memset(&local, 0, sizeof local);
        block = &local;
    }
    fillHeader(block, kLMPluginRequestBlockSize);
    return host(caller, message, block);
}
}  // namespace

OSStatus LMPluginSendReply(LMPluginHostEntry host, LMPlugin* plugin, LMPluginRequestBlock* block) {
    return sendRequest(host, plugin, LMFourCC("rply"), block);
}

OSStatus LMPluginSendRegisterDatabase(LMPluginHostEntry host, LMPlugin* plugin, LMPluginRequestBlock* block) {
    return sendRequest(host, plugin, LMFourCC("rdb "), block);
}

OSStatus LMPluginSendUnregister(LMDatabasePluginHostEntry host, LMDatabasePluginInstance* instance,
                                LMPluginRequestBlock* block) {
    return sendRequest(host, instance, LMFourCC("unrg"), block);
}

// Each walk takes the next link before the call, so the one called may remove itself.
void LMPluginsSendIdle() {
    for (LMPlugin *plugin = firstPlugin, *next; plugin; plugin = next) {
        next = plugin->next;
        if (plugin->wantsIdle) (void)sendToPlugin(plugin, LMFourCC("idle"));  // idle time has no answer
    }
}

void LMContextRunQueuedUnregisters(AppContext* context) {
    if (!context) return;
    // Closing may queue more; those wait for the next pass.
    LMDeferredRequest* request = context->deferredRequests;
    context->deferredRequests = nullptr;
    while (request) {
        LMDeferredRequest* next = request->next;
        auto* instance = static_cast<LMDatabasePluginInstance*>(request->instance);
        if (request->kind == 3 && request->code == LMFourCC("unrg") && isListed(instance) && instance->closing)
            (void)LMDatabasePluginClose(instance);  // the instance is gone whatever it answers
        LMMemFree(request);
        request = next;
    }
}

void LMDatabasePluginsSendNull() {
    for (LMDatabasePluginInstance *instance = firstDatabaseInstance, *next; instance; instance = next) {
        next = instance->next;
        if (instance->open && (instance->flags & kLMDatabaseInstanceWantsNull))
            (void)sendToInstance(instance, LMFourCC("null"));  // idle time has no answer
    }
}

void LMPluginsSendPrequit() {
    for (LMPlugin *plugin = firstPlugin, *next; plugin; plugin = next) {
        next = plugin->next;
        if (plugin->mainEntry) (void)sendToPlugin(plugin, LMFourCC("prqt"));  // quitting goes on regardless
    }
}

void LMPluginDispose(LMPlugin* plugin) {
    if (!isListed(plugin)) return;
    LMPluginCloseInstances(plugin);
    (void)sendToPlugin(plugin, kClear);  // the plug-in goes whatever it answers
    unlink(firstPlugin, plugin);
    plugin->tag = 0;
    LMMemFree(plugin);
}

void LMPluginsUnload(bool all) {
    for (LMPlugin *plugin = firstPlugin, *next; plugin; plugin = next) {
        next = plugin->next;
        const bool idle = plugin->playerCount == 0 && plugin->encoderCount == 0 && plugin->databaseCount == 0;
        if (all || (idle && !(plugin->initFlags & kLMPluginStaysLoaded))) LMPluginDispose(plugin);
    }
}

OSStatus LMDatabasePluginClose(LMDatabasePluginInstance* instance) {
    if (!instance || instance->tag != kLMDatabasePluginInstanceTag) return kLMParamErr;
    if (instance->open) {
        if (instance->ownsDatabase) {
            LMDatabaseDispose(instance->database);
            instance->database = nullptr;
        }
        (void)sendToInstance(instance, kClear);  // the instance goes whatever it answers
        instance->open = false;
        if (instance->plugin) --instance->plugin->databaseCount;
    }
    unlink(firstDatabaseInstance, instance);
    instance->tag = 0;
    LMMemFree(instance);
    return kLMNoErr;
}

void LMPluginCloseInstances(LMPlugin* plugin) {
    if (!plugin) return;
    for (LMDatabasePluginInstance *instance = firstDatabaseInstance, *next; instance; instance = next) {
        next = instance->next;
        if (instance->plugin == plugin) (void)LMDatabasePluginClose(instance);
    }
    for (LMEncoderPluginInstance *encoder = firstEncoder, *next; encoder; encoder = next) {
        next = encoder->next;
        if (encoder->plugin == plugin) closeEncoder(encoder);
    }
    LMPlayerPluginsCloseForPlugin(plugin);
}

LMPlugin* LMPluginGetFirst() { return firstPlugin; }
LMDatabasePluginInstance* LMDatabasePluginInstanceGetFirst() { return firstDatabaseInstance; }
LMEncoderPluginInstance* LMEncoderPluginInstanceGetFirst() { return firstEncoder; }

LMDatabase* LMContextFindDatabaseByID(AppContext* context, LMFourCharCode id) {
    return context ? LMContextFindDatabaseByKind(context, id) : nullptr;
}

OSStatus LMContextQueuePluginRequest(LMDatabasePluginInstance* instance, LMFourCharCode message, const void* block) {
    return LMContextQueueUnregister(instance, message, block);
}

OSStatus LMPlayerPluginMain(AppContext*, LMPlugin* plugin, void* block) {
    return LMPlayerPluginRegister(plugin, block);
}

void LMPlayerPluginsCloseForPlugin(LMPlugin* plugin) { LMPlayerPluginsUnregisterOwner(plugin); }
