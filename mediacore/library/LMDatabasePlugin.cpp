/*
 * Answers the host's messages for a plug-in that has two databases registered, of kinds 'lib ' and
 * 'KRXR'. On 'init' it allocates one State and, for each database, a Registration that is passed
 * to the host as refcon. The host then calls instanceEntry with that refcon, which fills the
 * registration in and installs databaseHandler on the new database. Registrations leave the
 * state's list on the instance's 'clr ', and the state must outlive them because each one points
 * back to it.
 */
#include "mediacore/library/LMDatabasePlugin.h"

#include "mediacore/library/LMDatabase.h"
#include "mediacore/library/LMPlaylist.h"
#include "mediacore/runtime/LMMemory.h"
#include "mediacore/runtime/LMMessageBroadcast.h"
#include "mediacore/runtime/LMPluginHost.h"

#include <atomic>
#include <cstring>

namespace {

constexpr LMFourCharCode kStateTag = LMFourCC("tvdb");
const char kRegistrationName[] = "_KRXDBPlugin_";
// Length-prefixed: the leading 7 counts the letters of "Library" and must change with the text.
const UniChar kLibraryName[] = {7, 'L', 'i', 'b', 'r', 'a', 'r', 'y'};

std::atomic<uint32_t> liveStates{0};

struct State;

// One database the plug-in had the host make.
struct Registration {
    // Must stay the first member, since listOf hands these records to the LMList calls as plain
    // LMListLink chains.
    Registration* next;  // the state's list
    LMDatabasePluginHostEntry instanceHost;
    LMDatabasePluginInstance* instance;
    State* state;
    AppContext* context;
    LMDatabase* database;  // null once closed
    uint8_t isLibrary;
};

struct State {
    uint32_t tag;
    LMPluginHostEntry hostEntry;
    LMPlugin* hostPlugin;
    Registration* registrations;
    // Linked to the databases' senders; it hears nothing it acts on.
    LMMessageReceiverRecord receiver;
    // Set when the host asked the plug-in to go while registrations were left: the state goes
    // with the last of them.
    bool closing;
};

LMListLink** listOf(State* state) { return reinterpret_cast<LMListLink**>(&state->registrations); }

void ignoreMessage(LMFourCharCode, uintptr_t, uintptr_t, uintptr_t, void*) {}

void freeState(State* state) {
    // The receiver is tested first because start also comes here when LMMessageReceiverInit has
    // failed.
    if (LMMessageReceiverIsValid(&state->receiver)) LMMessageReceiverDispose(&state->receiver);
    state->tag = 0;
    LMMemFree(state);
    --liveStates;
}

OSStatus databaseHandler(LMDatabase* database, LMFourCharCode message, void* block, uintptr_t refcon) {
    auto* registration = reinterpret_cast<Registration*>(refcon);
    switch (message) {
    case LMFourCC("tdcl"):
        // The registration stays in the list after its database closes; only the pointer is
        // dropped, so the 'prqt' walk cannot reach the closed database. The record itself goes
        // later, with 'clr '.
        if (registration) registration->database = nullptr;
        return kLMNoErr;
    case LMFourCC("tdad"): case LMFourCC("tdfl"): case LMFourCC("tdpl"): case LMFourCC("tdpu"):
    case LMFourCC("tdsd"): case LMFourCC("tdul"):
        return kLMNoErr;
    default:
        return LMDatabaseDefaultHandler(database, message, block);
    }
}

OSStatus instanceEntry(LMFourCharCode message, void* block, void* refcon) {
    auto* registration = static_cast<Registration*>(refcon);
    if (!registration) return kLMParamErr;
    switch (message) {
    case LMFourCC("init"): {
        auto* instance = static_cast<LMDatabaseInstanceBlock*>(block);
        if (!instance || !LMDatabaseIsValid(instance->database)) return kLMParamErr;
        LMDatabase* database = instance->database;
        registration->instanceHost = instance->hostEntry;
        registration->instance = instance->instance;
        registration->database = database;
        registration->context = database->context;
        instance->refcon = registration;
        // LMContextFindMainDatabase searches for this flag, so it is set for the 'lib '
        // registration and actively cleared for the other.
        if (registration->isLibrary) database->flags |= kLMDatabaseMainLibrary;
        else database->flags &= ~kLMDatabaseMainLibrary;
        // Installed before the playlist is created, so that any message the creation sends already
        // reaches databaseHandler with its registration.
        LMDatabaseSetHandler(database, databaseHandler, reinterpret_cast<uintptr_t>(registration));
        LMPlaylist* library = nullptr;
        if (OSStatus status = LMDatabaseCreateNamedPlaylist(database, kLibraryName, true, &library)) return status;
        (void)LMMessageSenderAddReceiver(&database->sender, &registration->state->receiver);  // only company
        return kLMNoErr;
    }
    case LMFourCC("clr "): {
        // Read out first: the registration is freed below, and the closing test still needs the
        // state.
        State* state = registration->state;
        LMListRemove(listOf(state), registration);
        LMMemFree(registration);
        if (state->closing && !state->registrations) freeState(state);
        return kLMNoErr;
    }
    default:
        return kLMUnimplementedErr;
    }
}

OSStatus registerDatabase(State* state, LMFourCharCode kind) {
    auto* registration = static_cast<Registration*>(LMMemAllocClear(sizeof(Registration)));
    if (!registration) return kLMMemFullErr;
    registration->state = state;
    registration->isLibrary = kind == LMFourCC("lib ");
    // Linked before the host is asked, because instanceEntry may run inside that request and its
    // 'clr ' branch expects to find the registration in the list.
    LMListAppend(listOf(state), registration);
    LMPluginRequestBlock block;
    std::memset(&block, 0, sizeof block);
    // The name is a length byte followed by the text without its terminating zero: 13 in name[0],
    // then 13 characters from name[1].
    block.name[0] = sizeof kRegistrationName - 1;
    std::memcpy(block.name + 1, kRegistrationName, sizeof kRegistrationName - 1);
    block.refcon = registration;
    block.database.kind = kind;
    block.database.entry = instanceEntry;
    OSStatus status = LMPluginSendRegisterDatabase(state->hostEntry, state->hostPlugin, &block);
    if (status != kLMNoErr) {
        LMListRemove(listOf(state), registration);
        LMMemFree(registration);
    }
    return status;
}

OSStatus start(LMPluginMessageBlock* block) {
    if (!block) return kLMParamErr;
    auto* state = static_cast<State*>(LMMemAllocClear(sizeof(State)));
    if (!state) return kLMMemFullErr;
    // Counted before the receiver is set up, so that the decrement in freeState balances on the
    // failure path too.
    ++liveStates;
    state->tag = kStateTag;
    state->hostEntry = block->hostEntry;
    state->hostPlugin = block->plugin;
    if (OSStatus status = LMMessageReceiverInit(&state->receiver, ignoreMessage, state)) {
        freeState(state);
        return status;
    }
    block->flags |= kLMPluginStaysLoaded;
    block->refcon = state;
    OSStatus status = registerDatabase(state, LMFourCC("lib "));
    // Asked for only if the library was registered. If this second request fails, one registration
    // is left: the state is marked closing, the error is returned, and the state lives on until
    // that registration's 'clr '.
    if (status == kLMNoErr) status = registerDatabase(state, LMFourCC("KRXR"));
    if (status != kLMNoErr) {
        // The host closes what was registered; the state goes with the last of it.
        state->closing = true;
        if (!state->registrations) freeState(state);
    }
    return status;
}

OSStatus stop(State* state) {
    if (!state->registrations) {
        freeState(state);
        return kLMNoErr;
    }
    // The host unregisters later: each registration is asked for once, and the state goes
    // when the host's 'clr ' has taken the last of them.
    state->closing = true;
    OSStatus status = kLMNoErr;
    Registration* next = nullptr;
    for (Registration* r = state->registrations; r; r = next) {
        // Fetched before the request, since the host may answer with 'clr ' at once and free r.
        // For the last registration that also frees the state, but next is already null, so the
        // loop ends without touching either.
        next = r->next;
        status = LMPluginSendUnregister(r->instanceHost, r->instance, nullptr);
        // A refusal ends the walk and becomes the result; closing stays set, so the state still
        // goes with the last registration.
        if (status != kLMNoErr) break;
    }
    return status;
}

}  // namespace

OSStatus LMDatabasePluginMainEntry(LMFourCharCode message, void* block, void* refcon) {
    // Handled ahead of the refcon, because no state exists until start has made one.
    if (message == LMFourCC("init")) return start(static_cast<LMPluginMessageBlock*>(block));
    auto* state = static_cast<State*>(refcon);
    switch (message) {
    case LMFourCC("clr "):
        if (!state || state->tag != kStateTag) return kLMParamErr;
        return stop(state);
    case LMFourCC("prqt"):
        if (!state || state->tag != kStateTag) return kLMParamErr;
        // Only announces the coming close to databases that are still open; nothing is unlinked or
        // freed here.
        for (Registration* r = state->registrations; r; r = r->next)
            if (LMDatabaseIsValid(r->database)) LMDatabaseSendWillClose(r->database);
        return kLMNoErr;
    case LMFourCC("AppR"): case LMFourCC("idle"):
        return kLMNoErr;
    default:
        return kLMUnimplementedErr;
    }
}

uint32_t LMDatabasePluginLiveStates() { return liveStates.load(); }
