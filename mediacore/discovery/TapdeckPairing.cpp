/*
 * Finds apps announced over DNS-SD, shows them to the library as databases and pairs with them
 * over HTTP. Browse results reach Delegate, which refreshes a known record or defers announce to
 * register a new database; a removal marks the record stale and the next 'idle' withdraws it.
 * pairRemote fills a PairingJob, worker threads add replies to it, and connectFinished parses the
 * first and stores the pairing. The plug-in state and its records have no lock and belong to the
 * main thread; workers share nothing but the job. A pairing's GUID lives in the keychain, its
 * names in the preference block.
 */
#include "mediacore/discovery/TapdeckPairing.h"

#include "mediacore/discovery/LintroManager.h"
#include "mediacore/discovery/LintroNumberedTable.h"
#include "mediacore/discovery/ShAdvertisement.h"
#include "mediacore/discovery/TapdeckServices.h"
#include "mediacore/library/AppContext.h"
#include "mediacore/library/LMDatabase.h"
#include "mediacore/library/LMLibraryIdentifiers.h"
#include "mediacore/library/LMPlaylist.h"
#include "mediacore/net/LMHTTPRawGet.h"
#include "mediacore/runtime/LMDeferredCall.h"
#include "mediacore/runtime/LMDigestMD5.h"
#include "mediacore/runtime/LMFoundationWrappers.h"
#include "mediacore/runtime/LMMemory.h"
#include "mediacore/runtime/LMMessageBroadcast.h"
#include "mediacore/runtime/LMPluginHost.h"
#include "mediacore/runtime/LMPreferences.h"
#include "mediacore/runtime/LMStrCompare.h"
#include "mediacore/runtime/LMStrCopy.h"
#include "mediacore/sharing/ShHTTPResponse.h"
#include "mediacore/sharing/ShServer.h"
#include "mediacore/sharing/ShSharingServices.h"
#include "platform/base/Strings.h"
#include "platform/prefs/Keychain.h"

#include <cstdio>
#include <cstring>
#include <atomic>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr const char* kBrowseType = "_tapdeck._tcp.";
constexpr const char* kKeychainService = "tapdeck-pairing";
// In a slot's GUID field 0 means free, this value means used with the GUID in the keychain, and
// anything else is a GUID still waiting to be moved there.
constexpr uint64_t kSlotUsedMarker = 1;
constexpr size_t kMaximumReplyBytes = 64 * 1024;

// Points into the context's own preference block, so writes take effect in memory at once but last
// only after LMPrefSaveTapdeck. Null for a null context or a slot out of range.
uint8_t* slotRecord(AppContext* context, int slot) {
    if (!context || slot < 0 || slot >= kTapdeckSlotCount) return nullptr;
    return context->tapdeckPreferences + kTapdeckSlotsOffset + size_t(slot) * kTapdeckSlotSize;
}

// The slot number is the account name, which ties a keychain item to its place in the block;
// moving a slot's record would mean moving its item too.
pf::KeychainQuery slotQuery(int slot) {
    pf::KeychainQuery query;
    query.service = kKeychainService;
    query.account = std::to_string(slot);
    return query;
}

// An earlier item of the slot is deleted first, so that the new one does not meet a duplicate with
// the same service and account.
bool storeGUID(int slot, uint64_t guid) {
    auto keychain = pf::Keychain::sharedInstance();
    (void)keychain->deleteItems(slotQuery(slot));
    pf::KeychainItem item;
    item.service = kKeychainService;
    item.account = std::to_string(slot);
    item.secret.resize(8);
    // Low byte first, whatever the machine's byte order: 0x0102 is kept as 02 01 and six zero
    // bytes. loadGUID reads it back the same way.
    for (int i = 0; i < 8; ++i) item.secret[size_t(i)] = uint8_t(guid >> (8 * i));
    return keychain->addItem(item);
}

// 0 stands for a missing item or one of the wrong size. It cannot be mistaken for a stored GUID,
// since both callers of storeGUID turn 0 away beforehand.
uint64_t loadGUID(int slot) {
    auto item = pf::Keychain::sharedInstance()->findItem(slotQuery(slot));
    if (!item || item->secret.size() != 8) return 0;
    uint64_t guid = 0;
    for (int i = 0; i < 8; ++i) guid |= uint64_t(item->secret[size_t(i)]) << (8 * i);
    return guid;
}

// The GUID field keeps its two 32-bit words low word first.
uint64_t guidField(const uint8_t* record) {
    return uint64_t(LMPrefBlockGet32(record, 4)) << 32 | LMPrefBlockGet32(record, 0);
}
void setGUIDField(uint8_t* record, uint64_t value) {
    LMPrefBlockSet32(record, 0, uint32_t(value));
    LMPrefBlockSet32(record, 4, uint32_t(value >> 32));
}

// The XOR leaves a bit wherever the values differ, and all eight bytes are folded together with no
// early exit. `volatile` keeps the compiler from shortening the loop, so its length does not show
// where the first difference lies.
bool equalInConstantTime(uint64_t a, uint64_t b) {
    uint64_t difference = a ^ b;
    volatile uint8_t folded = 0;
    for (int i = 0; i < 8; ++i) folded = uint8_t(folded | uint8_t(difference >> (8 * i)));
    return folded == 0;
}

// A value that is not a string, such as a missing TXT key, gives an empty string.
void toUStr(const pf::Value& text, UniChar* out) {
    out[0] = 0;
    if (text.isString()) (void)LMPFStringToUStr(text, out, kUStr255Units);
}

// The caller must have checked that four bytes are there. The casts come before the shifts because
// a byte of 0x80 or more shifted by 24 would overflow a signed int.
uint32_t readBigEndian(const uint8_t* bytes) {
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

// --- Announced apps ---

struct InstanceInfo {
    // The first 8 bytes of the MD5 of the service name. Service ids change when an app comes back;
    // this does not, so records are matched by it.
    uint8_t id[8] = {};
    pf::Value remoteName, deviceName, deviceType;
    int32_t remoteVersion = 0;
    // Up to 16 characters and a terminator; stays empty when the announced key is longer.
    char pairingKey[17] = {};
};

constexpr LMFourCharCode kStateTag = LMFourCC("tore");
// The host hands records back as untyped refcons, so TapdeckDatabaseHandler checks this tag before
// using one; freeRecord clears it.
constexpr LMFourCharCode kRecordTag = LMFourCC("trdb");
constexpr uint16_t kLibraryPresentationHint = 47;
const char kDatabaseName[] = "TapdeckPlugin";

struct PluginState;

// One announced app, shown to the library as a 'trem' database of its own. The host's database
// instance holds the record as its refcon, so a record that has an instance is freed only by that
// instance's 'clr ', never by the plug-in.
struct RemoteRecord {
    LMFourCharCode tag = kRecordTag;
    LMDatabasePluginHostEntry instanceHost = nullptr;
    LMDatabasePluginInstance* instance = nullptr;
    PluginState* state = nullptr;  // null once the plug-in has gone
    AppContext* context = nullptr;
    bool registered = false;
    bool withdrawing = false;  // unregistered; the host's 'clr ' is still to come
    uint32_t objectID = 0;
    // 0 while the app is gone. Real ids start at 100, so a stale record matches no later removal.
    uint32_t serviceId = 0;
    InstanceInfo info;
    LMDatabase* database = nullptr;
    // Set when the app's instance disappears. The next 'idle' withdraws the record unless
    // serviceFound revives it first.
    bool stale = false;
    uint16_t presentationHint = kLibraryPresentationHint;
};

struct PluginState {
    LMFourCharCode tag = kStateTag;
    LMPluginHostEntry hostEntry = nullptr;
    LMPlugin* hostPlugin = nullptr;
    AppContext* context = nullptr;
    // Lets a deferred announce tell this state from one created after the plug-in was closed and
    // opened again.
    uint32_t objectID = 0;
    std::list<RemoteRecord*> records;
};

PluginState* pluginState = nullptr;

// Takes the record out of the state's list before deleting it, so a caller walking that list must
// work on a copy. Once the plug-in has gone `state` is null and there is no list to touch.
void freeRecord(RemoteRecord* record) {
    if (record->state) record->state->records.remove(record);
    record->tag = 0;
    delete record;
}

// A pairing in progress. Its attempts run on worker threads that may outlive the plug-in and the
// library context (the runtime can shut down while an app is slow to answer), so a worker holds
// its own reference and reads nothing but the job: the code and the box's name are worked out on
// the main thread before the first attempt.
struct PairingJob {
    uint32_t serviceId = 0;
    InstanceInfo info;
    std::string pairingCode;
    std::string ownServiceName;  // percent-escaped
    // Guards `responses`. The other fields are filled before the job enters the table and are only
    // read after that.
    std::mutex mutex;
    std::vector<std::vector<uint8_t>> responses;

    PairingJob() { ++liveJobs(); }
    ~PairingJob() { --liveJobs(); }
    static std::atomic<uint32_t>& liveJobs() {
        static std::atomic<uint32_t> count{0};
        return count;
    }
};

// The jobs the main thread still waits for, by the number the connection carries as its user
// context. Left allocated at exit: detached workers may still look a job up then.
LintroNumberedTable<std::shared_ptr<PairingJob>>& pairingJobs() {
    static auto* jobs = new LintroNumberedTable<std::shared_ptr<PairingJob>>();
    return *jobs;
}

// Leaves the job in the table, since several attempts of one connection look it up. Null once the
// connection has finished or the plug-in was closed.
std::shared_ptr<PairingJob> findJob(void* userContext) {
    return pairingJobs().find(reinterpret_cast<intptr_t>(userContext));
}

std::shared_ptr<PairingJob> takeJob(void* userContext) {
    return pairingJobs().take(reinterpret_cast<intptr_t>(userContext));
}

pf::Value stringOf(const pf::Value& txt, const char* key) {
    const pf::Value& value = txt[key];
    return value.isString() ? value : pf::Value();
}

// Needs a fresh `info`, whose zeroed key supplies the terminator. The id comes from the service
// name alone: an app that returns under its old name is recognised, a renamed one counts as new.
bool makeInfo(const std::string& name, const pf::Value& txt, InstanceInfo* info) {
    if (name.empty() || txt.isNull()) return false;
    uint8_t digest[16];
    if (!LMDigestMD5(name.data(), name.size(), digest)) return false;
    std::memcpy(info->id, digest, 8);
    info->remoteName = stringOf(txt, "RemN");
    info->deviceName = stringOf(txt, "DvNm");
    info->deviceType = stringOf(txt, "DvTy");
    info->remoteVersion = int32_t(std::atoi(stringOf(txt, "RemV").stringValue().c_str()));
    std::string key = stringOf(txt, "Pair").stringValue();
    // A key of more than 16 characters is dropped whole rather than cut, which leaves the field
    // empty.
    if (key.size() <= 16) std::memcpy(info->pairingKey, key.data(), key.size());
    return true;
}

// The announcement lives in this stack frame, so the address handed out is good only during the
// broadcast.
void broadcast(AppContext* context, LMFourCharCode code, uint32_t serviceId, const InstanceInfo& info) {
    if (!context) return;
    char name[256];
    LintroCopyServiceName(serviceId, name, sizeof name);
    TapdeckAnnouncement announcement{pf::Value(std::string(name)), info.deviceName.isString() ? info.deviceName : "",
                                     info.deviceType.isString() ? info.deviceType : ""};
    LMMessageBroadcast(&context->sender, code, reinterpret_cast<uintptr_t>(&announcement));
}

// Answers the host's 'init' for a new database: keeps the instance for the later unregister, sets
// the options and makes sure there is a library playlist. An error returned here refuses the
// database, and announce then frees the record.
OSStatus databaseInit(RemoteRecord* record, LMDatabaseInstanceBlock* block) {
    if (!block || !LMDatabaseIsValid(block->database)) return kLMParamErr;
    LMDatabase* database = block->database;
    record->instanceHost = block->hostEntry;
    record->instance = block->instance;
    record->database = database;
    database->options |= 0x4;
    database->flags |= 0x80 | 0x100 | 0x800000;
    database->flags &= ~uint32_t(0x10 | 0x20);
    // The host brings this back with later messages, which is how 'clr ' finds the record to free.
    block->refcon = record;
    // A database that already has its library playlist needs nothing more.
    if (LMDatabaseGetLibraryPlaylist(database)) return kLMNoErr;
    UStr255 name;
    toUStr(record->info.deviceName, name);
    LMPlaylistCreateBlock create{};
    create.database = database;
    create.name = name;
    create.isLibrary = 1;
    create.presentationHint = record->presentationHint;
    LMPlaylist* library = nullptr;
    if (OSStatus status = LMDatabaseCreatePlaylist(&create, &library)) return status;
    library->flags2 |= 0x20 | 0x40;
    LMPlaylistViewSettings settings{};
    if (LMPlaylistGetDefaultViewSettings(library, &settings) == kLMNoErr) {
        settings.viewFlags = uint16_t(settings.viewFlags & ~0x1u);
        (void)LMPlaylistSetViewSettings(library, &settings);  // the default view serves as well
    }
    LMPlaylistPublish(library);
    return kLMNoErr;
}

// Runs from a deferred call, so the plug-in may have been closed or reopened, or the app may have
// left, since it was posted. The state number, the context and the service id are therefore
// checked again before anything is allocated.
void announce(AppContext* context, uint32_t stateID, InstanceInfo info, uint32_t serviceId) {
    PluginState* state = pluginState;
    if (!state || state->objectID != stateID || state->context != context || !LintroServiceExists(serviceId)) return;
    auto* record = new RemoteRecord();
    record->state = state;
    record->context = context;
    record->objectID = LMNewObjectID();
    record->serviceId = serviceId;
    record->info = std::move(info);
    state->records.push_back(record);
    LMPluginRequestBlock block;
    std::memset(&block, 0, sizeof block);
    // Counted without the terminating NUL: 13 for this name.
    block.name[0] = sizeof kDatabaseName - 1;
    std::memcpy(block.name + 1, kDatabaseName, sizeof kDatabaseName - 1);
    // The record must be complete by now, because the host's 'init' reaches databaseInit with this
    // pointer.
    block.refcon = record;
    block.database.kind = LMFourCC("trem");
    block.database.entry = TapdeckDatabaseHandler;
    if (LMPluginSendRegisterDatabase(state->hostEntry, state->hostPlugin, &block) != kLMNoErr) {
        // A refused 'init' leaves no instance behind that could still reach the record.
        freeRecord(record);
        return;
    }
    // Set before the broadcast, so that a withdrawal from then on goes through the host.
    record->registered = true;
    broadcast(context, LMFourCC("63Tf"), serviceId, record->info);
}

// Withdraws a registered record's database; the host's 'clr ' frees the record later. A record
// without a database goes at once.
void withdraw(RemoteRecord* record) {
    // No instance means no 'clr ' will come for this record, so it has to be freed here.
    if (!record->instance) {
        freeRecord(record);
        return;
    }
    if (!record->registered) return;
    // Clearing `registered` makes a repeated withdrawal do nothing. With `withdrawing` set,
    // isLiveRecord refuses the record, so an app that returns now gets a new database instead of
    // one about to go.
    record->registered = false;
    record->withdrawing = true;
    (void)LMPluginSendUnregister(record->instanceHost, record->instance, nullptr);  // the host queues it
}

// --- Pairing over the connection ---

int32_t pairingRequest(uint32_t, uint32_t, const LintroAddress*, const char*, const char* host, uint16_t port,
                       LMCallbackProc* cancelCheck, void* userContext, uint32_t* value) {
    // This reference keeps the job alive for the whole request, even if the main thread drops it
    // from the table meanwhile.
    std::shared_ptr<PairingJob> job = findJob(userContext);
    if (!job) return 0;
    char url[256];
    int written = std::snprintf(url, sizeof url, "http://%s:%d/pair?pairingcode=%s&servicename=%s", host, port,
                                job->pairingCode.c_str(), job->ownServiceName.c_str());
    // snprintf reports the length it needed, so a URL that did not fit is refused instead of being
    // sent cut short.
    if (written <= 0 || size_t(written) >= sizeof url) return 0;
    void* body = nullptr;
    uint32_t size = 0;
    OSStatus status = LMHTTPGetToMemory(url, uint32_t(written), &body, &size, nullptr, 0x801, nullptr, 0, nullptr,
                                        nullptr, nullptr, nullptr, nullptr, cancelCheck);
    if (status != 0 || !body || size == 0) {
        if (body) LMMemFree(body);
        return 0;
    }
    // Attempts to different addresses of one app run in parallel and may answer together. Each
    // reply is appended, and connectFinished uses the one that came first.
    std::lock_guard<std::mutex> lock(job->mutex);
    const auto* bytes = static_cast<const uint8_t*>(body);
    job->responses.emplace_back(bytes, bytes + size);
    LMMemFree(body);
    *value = uint32_t(job->responses.size());
    return 1;
}

// A stale record still passes, which is what lets serviceFound revive it; one already being
// withdrawn does not.
bool isLiveRecord(const RemoteRecord* record, const PluginState* state) {
    return record->tag == kRecordTag && record->state == state && record->context == state->context &&
           record->presentationHint == kLibraryPresentationHint && record->objectID != 0 && !record->withdrawing;
}

// Serves as both browse and connection client and keeps no state of its own. The callbacks that do
// work look at pluginState first, so one arriving after the plug-in was closed does nothing.
class Delegate final : public LintroDiscoverDelegate, public LintroConnectDelegate {
public:
    void serviceFound(uint32_t serviceId, const pf::Value& txt) override {
        PluginState* state = pluginState;
        if (!state || !state->context) return;
        char name[256];
        LintroCopyServiceName(serviceId, name, sizeof name);
        InstanceInfo info;
        if (!makeInfo(name, txt, &info)) return;
        bool refreshed = false;
        // The first live record with the same id takes over the new announcement; further matches,
        // and records being withdrawn, are marked stale.
        for (RemoteRecord* record : state->records) {
            if (std::memcmp(record->info.id, info.id, 8) != 0) continue;
            if (!refreshed && isLiveRecord(record, state)) {
                // An app that came back before its record was withdrawn is live again, with the
                // same database.
                bool wasStale = record->stale;
                record->serviceId = serviceId;
                record->info = info;
                record->stale = false;
                refreshed = true;
                // Announced again only if its removal had been broadcast; otherwise the listeners
                // already know the app.
                if (wasStale) broadcast(state->context, LMFourCC("63Tf"), serviceId, record->info);
            } else {
                record->stale = true;
                record->serviceId = 0;
            }
        }
        // A new app is registered from a deferred call, not from inside the browse callback. The
        // call captures the state's number instead of its pointer, since the state may be deleted
        // before it runs.
        if (refreshed) return;
        LMDeferredCallDescriptor call;
        AppContext* context = state->context;
        uint32_t stateID = state->objectID;
        call.function = [context, stateID, info, serviceId] { announce(context, stateID, info, serviceId); };
        (void)LMDeferredCallPost(call);
    }
    // Marks the record without withdrawing it: the database stays until the next 'idle', so an app
    // that drops out for a moment keeps it.
    void serviceRemoved(uint32_t serviceId) override {
        PluginState* state = pluginState;
        if (!state) return;
        for (RemoteRecord* record : state->records) {
            if (record->serviceId != serviceId) continue;
            broadcast(state->context, LMFourCC("63Tr"), serviceId, record->info);
            record->stale = true;
            record->serviceId = 0;
            return;
        }
    }
    // Left empty on the box: a pairing is judged once all its attempts are in, in connectFinished.
    void serviceConnected(uint32_t, void*, uint32_t) override {}
    // Ends a pairing with 'avT1' when it was stored and 'avT2' when it was not. Taking the job out
    // of the table also means that an attempt starting later finds none. After 'clr ' the job is
    // gone and nothing is broadcast.
    void connectFinished(uint32_t serviceId, void* userContext, int32_t status, uint32_t) override {
        std::shared_ptr<PairingJob> job = takeJob(userContext);
        PluginState* state = pluginState;
        if (!job || !state) return;
        bool stored = false;
        if (status == 0) {
            // A slower attempt may still be adding its reply on a worker thread.
            std::lock_guard<std::mutex> lock(job->mutex);
            TapdeckPairingReply reply;
            if (!job->responses.empty() &&
                TapdeckParsePairingReply(job->responses.front().data(), job->responses.front().size(), &reply)) {
                char name[256];
                LintroCopyServiceName(serviceId, name, sizeof name);
                UStr255 serviceName;
                toUStr(pf::Value(std::string(name)), serviceName);
                stored = TapdeckStorePairing(state->context, serviceName, reply) == 0;
            }
        }
        // Uses the job's copy of the app's details, because the record may have been freed while
        // the attempts ran.
        broadcast(state->context, stored ? LMFourCC("avT1") : LMFourCC("avT2"), serviceId, job->info);
    }
    LintroConnectProc connectFunction() override { return pairingRequest; }
};

// Left allocated, so the pointer given to the browse and to connections holds until the process
// ends.
Delegate& delegate() {
    static auto* shared = new Delegate();
    return *shared;
}

class DiscoveryTapdeckServices final : public TapdeckServices {
public:
    // Starts a pairing and returns at once; the outcome comes as a broadcast from connectFinished.
    // Names are compared over at most 255 bytes.
    void pairRemote(const pf::Value& serviceName, const pf::Value& passcode) override {
        PluginState* state = pluginState;
        if (!state || !state->context || !serviceName.isString() || !passcode.isString()) return;
        std::string name = serviceName.stringValue().substr(0, 255);
        for (RemoteRecord* record : state->records) {
            if (!LintroServiceHasName(record->serviceId, name.c_str())) continue;
            if (record->stale) return;
            auto job = std::make_shared<PairingJob>();
            job->serviceId = record->serviceId;
            job->info = record->info;
            UStr255 code;
            toUStr(passcode, code);
            // Worked out here on the main thread, since the workers must not read the record or
            // the context.
            job->pairingCode = TapdeckPairingCode(job->info.pairingKey, code);
            char ownName[64];
            // Built with the current rename count, so the app is told the name the remote-control
            // service carries now. After two conflicts that is the machine id followed by _2.
            ShServerPairingServiceName(state->context, ownName, ShServerPairingRenameCount(state->context));
            job->ownServiceName = ShPercentEscape(pf::Value(std::string(ownName))).stringValue();
            // The connection carries this number instead of a pointer, so a late attempt finds
            // nothing rather than a freed job.
            intptr_t number = pairingJobs().add(job);
            if (LintroConnect(record->serviceId, &delegate(), reinterpret_cast<void*>(number), 0) != 0)
                (void)takeJob(reinterpret_cast<void*>(number));
            return;
        }
    }

    // Clears the slot's keychain item and record together. False when the slot is out of range or
    // already free. With `save` off the change stays in memory until the preferences are saved.
    bool removeRemote(AppContext* context, int slot, bool save) override {
        uint8_t* record = slotRecord(context, slot);
        if (!record || guidField(record) == 0) return false;
        // Read before the item is deleted, because the client's open sessions are found by this
        // value.
        uint64_t guid = loadGUID(slot);
        if (ShServer* server = ShServerGetContextServer(context); server && guid) server->endSessionsOfClient(guid);
        (void)pf::Keychain::sharedInstance()->deleteItems(slotQuery(slot));
        std::memset(record, 0, kTapdeckSlotSize);
        if (save) (void)LMPrefSaveTapdeck(context);
        return true;
    }

    bool isPairedRemote(AppContext* context, uint64_t guid) override {
        // loadGUID gives 0 for a missing item, so a GUID of 0 would otherwise match a used slot
        // whose item is gone.
        if (!context || guid == 0) return false;
        bool found = false;
        for (int slot = 0; slot < kTapdeckSlotCount; ++slot) {
            uint64_t field = guidField(slotRecord(context, slot));
            if (field == 0) continue;
            // A block not yet moved to the keychain still holds the GUID itself. Every used slot
            // is compared, so the time taken says nothing of which matched.
            uint64_t stored = field == kSlotUsedMarker ? loadGUID(slot) : field;
            // The comparison stands on the left of the "or" so that it runs even after a match.
            found = equalInConstantTime(stored, guid) || found;
        }
        return found;
    }

    OSStatus remotePluginMain(LMFourCharCode message, void* block, void*) override {
        auto* b = static_cast<LMPluginMessageBlock*>(block);
        switch (message) {
        case LMFourCC("init"): {
            // There is one plug-in state per process; a second 'init' before 'clr ' is refused.
            if (!b || pluginState) return -50;
            auto* context = static_cast<AppContext*>(b->refcon);
            auto* state = new (std::nothrow) PluginState();
            if (!state) return kLMMemFullErr;
            state->hostEntry = b->hostEntry;
            state->hostPlugin = b->plugin;
            state->context = context;
            state->objectID = LMNewObjectID();
            // Set before the browse starts, since serviceFound ignores what it hears while there
            // is no state.
            pluginState = state;
            TapdeckMovePairingsToKeychain(context);
            b->flags |= 6;
            b->refcon = state;
            (void)LintroBrowseStart(kBrowseType, "local.", 0, &delegate());
            return 0;
        }
        case LMFourCC("idle"): {
            if (!pluginState) return 0;
            // Collected first because withdraw may free a record and take it out of the list being
            // walked.
            std::vector<RemoteRecord*> stale;
            for (RemoteRecord* record : pluginState->records)
                if (record->stale) stale.push_back(record);
            for (RemoteRecord* record : stale) withdraw(record);
            return 0;
        }
        case LMFourCC("clr "): {
            PluginState* state = pluginState;
            if (!state) return 0;
            // The browse ends and the jobs are dropped before the records go, so neither can bring
            // new work to a state being torn down.
            LintroBrowseStop(kBrowseType);
            pairingJobs().clear();  // a worker still running frees its job when it ends
            // A copy, because withdraw removes records without an instance from the original list.
            std::list<RemoteRecord*> records = state->records;
            for (RemoteRecord* record : records) withdraw(record);
            // What is left waits for its database's 'clr ', which must not reach the state.
            for (RemoteRecord* record : state->records) record->state = nullptr;
            state->tag = 0;
            delete state;
            pluginState = nullptr;
            return 0;
        }
        default: return -4;
        }
    }
};

}  // namespace

// MD5 over 16 bytes of key, padded with zeros, and the passcode's UTF-16 units low byte first,
// written as 32 upper-case digits. For the passcode 12 the digest covers 20 bytes, ending in 31 00
// 32 00. Empty when the digest fails.
std::string TapdeckPairingCode(const char* pairingKey, const UniChar* passcode) {
    std::vector<uint8_t> input(16, 0);
    if (pairingKey) std::memcpy(input.data(), pairingKey, std::min<size_t>(16, std::strlen(pairingKey)));
    for (int i = 1; passcode && i <= passcode[0]; ++i) {
        input.push_back(uint8_t(passcode[i]));
        input.push_back(uint8_t(passcode[i] >> 8));
    }
    uint8_t digest[16];
    if (!LMDigestMD5(input.data(), input.size(), digest)) return {};
    char text[33];
    // Each call writes two digits and a NUL that the next one overwrites; the last NUL lands in
    // the final byte of `text`.
    for (int i = 0; i < 16; ++i) std::snprintf(text + 2 * i, 3, "%02X", digest[i]);
    return text;
}

// Reads items made of a 4-byte tag, a 4-byte big-endian size and the value. A container, a
// non-zero GUID and a name are required, the device type is optional, and a repeated item replaces
// the earlier one.
bool TapdeckParsePairingReply(const uint8_t* body, size_t length, TapdeckPairingReply* reply) {
    if (!body || !reply || length > kMaximumReplyBytes) return false;
    bool sawContainer = false, sawGUID = false, sawName = false;
    *reply = TapdeckPairingReply{};
    reply->deviceType = "";
    // The items of the body, then those of the 'cmpa' container, each checked against what is left.
    size_t at = 0, end = length;
    while (at < end) {
        if (end - at < 8) return false;
        uint32_t tag = readBigEndian(body + at);
        uint32_t size = readBigEndian(body + at + 4);
        at += 8;
        // Compared with what is left instead of adding the size to `at`, a sum that could wrap
        // around.
        if (size > end - at) return false;
        const uint8_t* value = body + at;
        if (tag == LMFourCC("cmpa") && !sawContainer) {
            sawContainer = true;
            // With a container of size 30 at offset 0, `at` is 8 and `end` becomes 38. Whatever
            // follows the container is ignored, and a second 'cmpa' inside it is skipped like an
            // unknown item.
            end = at + size;  // its items follow directly
            continue;
        }
        at += size;
        if (!sawContainer) continue;
        if (tag == LMFourCC("cmpg")) {
            if (size != 1 && size != 2 && size != 4 && size != 8) return false;
            uint64_t guid = 0;
            // Most significant byte first: 01 02 gives 258.
            for (uint32_t i = 0; i < size; ++i) guid = guid << 8 | value[i];
            reply->guid = guid;
            sawGUID = true;
        } else if (tag == LMFourCC("cmnm") || tag == LMFourCC("cmty")) {
            std::string text(reinterpret_cast<const char*>(value), size);
            if (!pf::isValidUTF8(text)) return false;
            (tag == LMFourCC("cmnm") ? reply->displayName : reply->deviceType) = pf::Value(text);
            if (tag == LMFourCC("cmnm")) sawName = true;
        }
    }
    // A GUID of 0 would mark the slot free.
    return sawContainer && sawGUID && sawName && reply->guid != 0;
}

// Pairing again under a known service name reuses its slot, so one app does not fill several;
// otherwise the first free slot is taken. -48 means that none is left.
OSStatus TapdeckStorePairing(AppContext* context, const UniChar* serviceName, const TapdeckPairingReply& reply) {
    if (!context || !serviceName || reply.guid == 0) return -50;
    int chosen = -1;
    for (int slot = 0; slot < kTapdeckSlotCount && chosen < 0; ++slot) {
        const uint8_t* record = slotRecord(context, slot);
        if (guidField(record) == 0) continue;
        UStr255 stored;
        LMPrefBlockGetUStr(record, kTapdeckServiceNameOffset, stored);
        if (LMUStrCompare(stored, serviceName, 0) == 0) chosen = slot;
    }
    for (int slot = 0; slot < kTapdeckSlotCount && chosen < 0; ++slot)
        if (guidField(slotRecord(context, slot)) == 0) chosen = slot;
    if (chosen < 0) return -48;
    // The keychain comes first: if it refuses the GUID, the preference block is left as it was.
    if (!storeGUID(chosen, reply.guid)) return -50;
    uint8_t* record = slotRecord(context, chosen);
    // Clears what the slot's previous pairing left before the new fields are written.
    std::memset(record, 0, kTapdeckSlotSize);
    setGUIDField(record, kSlotUsedMarker);
    UStr255 text;
    LMPrefBlockSetUStr(record, kTapdeckServiceNameOffset, serviceName);
    toUStr(reply.displayName, text);
    LMPrefBlockSetUStr(record, kTapdeckDisplayNameOffset, text);
    toUStr(reply.deviceType, text);
    LMPrefBlockSetUStr(record, kTapdeckDeviceTypeOffset, text);
    (void)LMPrefSaveTapdeck(context);
    return 0;
}

// Puts GUIDs that still stand in the block into the keychain and leaves the marker behind. Free
// slots and slots already moved are passed over, so it can run at each 'init'.
void TapdeckMovePairingsToKeychain(AppContext* context) {
    bool moved = false;
    for (int slot = 0; slot < kTapdeckSlotCount; ++slot) {
        uint8_t* record = slotRecord(context, slot);
        if (!record) return;
        uint64_t guid = guidField(record);
        if (guid == 0 || guid == kSlotUsedMarker) continue;
        if (!storeGUID(slot, guid)) continue;  // kept in the block until the keychain takes it
        // Written only after the keychain has taken the GUID. If the block is not saved
        // afterwards, the next run finds the GUID again and stores the same value.
        setGUIDField(record, kSlotUsedMarker);
        moved = true;
    }
    if (moved) (void)LMPrefSaveTapdeck(context);
}

void TapdeckInstallDiscoveryServices() {
    static auto* services = new DiscoveryTapdeckServices();
    if (!TapdeckServicesInstalled()) TapdeckSetServices(services);  // a test's double stays
}

// Receives the host's messages for one app's database. 'clr ' is where a record with an instance
// is freed, also after the plug-in itself has gone and the record's `state` is null.
OSStatus TapdeckDatabaseHandler(LMFourCharCode message, void* block, void* refcon) {
    auto* record = static_cast<RemoteRecord*>(refcon);
    switch (message) {
    case LMFourCC("init"):
        if (!record || record->tag != kRecordTag) return kLMParamErr;
        return databaseInit(record, static_cast<LMDatabaseInstanceBlock*>(block));
    case LMFourCC("clr "):
        if (record && record->tag == kRecordTag) freeRecord(record);
        return kLMNoErr;
    case LMFourCC("null"): return kLMNoErr;
    default: return -4;
    }
}

// Counts the jobs held by the table or by a running worker, so it can stay above 0 for a while
// after 'clr '.
uint32_t TapdeckPairingJobsAlive() { return PairingJob::liveJobs().load(); }
