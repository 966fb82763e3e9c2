/*
 * Puts plain functions in front of the sharing server and its request objects, and turns a missing
 * context, server or property into an error code or a default value. Server calls find their
 * server through serverOf, and the request getters share one reader that checks a property's kind.
 * Starting the server also sets the advertised services and registers a device-name observer; a
 * later change of group recomputes the services. The observer token and the idle-sleep count are
 * the state kept here, each under its own mutex.
 */
#include "mediacore/runtime/LMServerInterface.h"

#include "mediacore/discovery/TapdeckServices.h"
#include "mediacore/library/AppContext.h"
#include "mediacore/library/LMLibraryIdentifiers.h"
#include "mediacore/library/LMLibraryServices.h"
#include "mediacore/runtime/LMContextInterface.h"
#include "mediacore/runtime/LMMessageBroadcast.h"
#include "mediacore/runtime/LMPreferences.h"
#include "mediacore/runtime/LMStrCompare.h"
#include "mediacore/runtime/LMStrCopy.h"
#include "mediacore/sharing/KRXServerRequest.h"
#include "mediacore/sharing/ShServer.h"
#include "mediacore/sharing/ShSharingServices.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/IdleSleepInhibitor.h"

#include <cstring>
#include <mutex>

namespace {

std::mutex observerMutex;
// Callers hold observerMutex while they use the returned reference. The token lives on the heap
// and is never deleted, so no destructor runs for it at process exit.
pf::Ref<pf::Object>& deviceNameObserver() {
    static auto* token = new pf::Ref<pf::Object>();
    return *token;
}

// Null for a null context as well as for one without a server, so callers need a single test for
// both.
ShServer* serverOf(AppContext* context) { return context ? ShServerGetContextServer(context) : nullptr; }

// Reads into a local and writes `out` only when the call succeeds and the reported kind is the
// expected one; on failure the caller's value stays as it was. T must be the type the request
// stores for that kind, since the bytes go straight into it.
template <typename T>
bool readProperty(KRXServerRequest* request, uint32_t key, uint32_t expectedKind, T* out) {
    if (!request) return false;
    T value{};
    size_t size = sizeof value;
    uint32_t kind = 0;
    if (request->getProperty(key, &value, &size, &kind) != kLMNoErr || kind != expectedKind) return false;
    *out = std::move(value);
    return true;
}

pf::Value valueProperty(KRXServerRequest* request, uint32_t key, uint32_t kind) {
    pf::Value value;
    return readProperty(request, key, kind, &value) ? value : pf::Value();
}

// A missing property and a stored zero both come back as 0, so callers can't tell them apart.
template <typename T>
T numberProperty(KRXServerRequest* request, uint32_t key, uint32_t kind) {
    T value{};
    return readProperty(request, key, kind, &value) ? value : T{};
}

// `present` tells whether the property was read, which the pointer alone can't: null also stands
// for a missing property or one of another kind.
SearchCriteriaList* criteriaProperty(KRXServerRequest* request, uint32_t key, bool* present = nullptr) {
    SearchCriteriaList* criteria = nullptr;
    bool read = readProperty(request, key, kKRXPropertyCriteriaList, &criteria);
    if (present) *present = read;
    return read ? criteria : nullptr;
}

// The flag is read as one byte, and any value but 0 counts as true.
bool booleanProperty(KRXServerRequest* request, uint32_t key) {
    return numberProperty<uint8_t>(request, key, kKRXPropertyBoolean) != 0;
}

// Does no range check: `slot` must be from 0 to kTapdeckSlotCount - 1. Slot 2, for example, begins
// two slot sizes past kTapdeckSlotsOffset.
const uint8_t* tapdeckSlot(const AppContext* context, int slot) {
    return context->tapdeckPreferences + kTapdeckSlotsOffset + size_t(slot) * kTapdeckSlotSize;
}

// `offset` counts from the start of the slot, not from the start of the preferences block.
pf::Value slotText(const AppContext* context, int slot, size_t offset) {
    UStr255 text;
    LMPrefBlockGetUStr(tapdeckSlot(context, slot), offset, text);
    return LMPFStringCreateWithUStr(text);
}

std::mutex idleSleepMutex;
// Requests still open. The inhibitor is taken when this leaves 0 and released when it returns
// there.
int32_t idleSleepCount = 0;

}  // namespace

// Does nothing when the server has already started. The started flag is set last, so a failed
// ShServerCreate leaves neither flag nor observer behind and the call can be made again.
OSStatus LMContextInitializeServer(AppContext* context) {
    if (!context) return kLMParamErr;
    if (LMContextServerStarted()) return kLMNoErr;
    OSStatus status = ShServerCreate(context);
    if (status != kLMNoErr) return status;
    LMContextUpdateAdvertisedServices(context);
    // The block keeps the bare context pointer, so the observer has to be removed before the
    // context goes away.
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        LMContextDeviceNameNotification(), nullptr, nullptr, [context](pf::Notification* notification) {
            LMContextDeviceNameChanged(context, notification->userInfo());
        });
    {
        std::lock_guard lock(observerMutex);
        deviceNameObserver() = token;
    }
    LMContextSetServerStarted(true);
    return kLMNoErr;
}

// Takes the token out under the lock but calls the notification center after releasing it, so
// observerMutex is never held during that call. Without a registered observer nothing happens.
void LMContextRemoveDeviceNameObserver() {
    pf::Ref<pf::Object> token;
    {
        std::lock_guard lock(observerMutex);
        token = std::move(deviceNameObserver());
    }
    if (token) pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
}

void LMContextUpdateAdvertisedServices(AppContext* context) {
    if (!context) return;
    // The first unit of the ID is its length, so a value above 0 means a group is set.
    const bool usableGroup = LMContextLanshareAllowed(context) && context->lanshareGroupID[0] > 0;
    const bool advertised = ShServerIsServiceAdvertised(context, kShServiceBox);
    // A failed change is tried again at the next recompute.
    if (advertised && !usableGroup) (void)ShServerSetServiceAdvertised(context, kShServiceBox, false);
    // The box service is touched only when its state and the group disagree: advertised without a
    // usable group it is withdrawn, unadvertised with one it is registered. The remote-control
    // service is requested on each call, whatever the group.
    if (!advertised && usableGroup) (void)ShServerSetServiceAdvertised(context, kShServiceBox, true);
    (void)ShServerSetServiceAdvertised(context, kShServiceRemoteControl, true);
}

// A value that is not a string, or a name that can't be converted, leaves the old name in place
// and sends no message.
void LMContextDeviceNameChanged(AppContext* context, const pf::Value& newDeviceName) {
    if (!context || !newDeviceName.isString()) return;
    UStr255 name = {0};
    if (LMPFStringToUStr(newDeviceName, name, kUStr255Units) != kLMNoErr) return;
    context->deviceName = LMString(name);
    // Sent after the name is stored, so a listener that reads the context finds the new one.
    LMMessageBroadcast(&context->sender, LMFourCC("avnm"));
}

OSStatus LMContextSetLanshareGroupID(AppContext* context, const pf::Value& groupID) {
    if (!context) return kLMParamErr;
    UStr255 previous;
    // The new ID is written over the old one in place, so the old one is copied first for the
    // comparison below.
    std::memcpy(previous, context->lanshareGroupID, sizeof previous);
    context->lanshareGroupID[0] = 0;
    // Cut at 255 characters; anything but a string leaves the ID empty.
    if (groupID.isString()) (void)LMPFStringToUStr(groupID, context->lanshareGroupID, kUStr255Units);
    // Before the server has started the ID is only stored; LMContextInitializeServer then
    // advertises according to it.
    if (LMContextServerStarted()) {
        // The group names the box service's subtype and its TXT: another group's peers find the
        // box only once it is registered again under the new one.
        if (!LMUStrEqualExact(previous, context->lanshareGroupID) && ShServerIsServiceAdvertised(context, kShServiceBox))
            (void)ShServerSetServiceAdvertised(context, kShServiceBox, false);
        // From group A to group B, the service was withdrawn just above, so this call finds it
        // unadvertised and registers it under B. From A to A it stays registered throughout. From
        // A to empty it stays withdrawn.
        LMContextUpdateAdvertisedServices(context);
        if (context->lanshareGroupID[0] == 0) LMMessageBroadcast(&context->sender, LMFourCC("hsda"));
    }
    return kLMNoErr;
}

OSStatus LMServerNotifyDatabaseChanged(AppContext* context, uint32_t revision) {
    ShServer* server = serverOf(context);
    // Revisions 0 and 1 are refused, so 2 is the lowest a caller can report.
    if (!server || revision <= 1) return kLMParamErr;
    ShServerSetDatabaseRevision(server, false, revision);
    return kLMNoErr;
}

OSStatus LMServerNotifyLanshareServersChanged(AppContext* context) {
    ShServer* server = serverOf(context);
    if (!server) return kLMParamErr;
    // No number is passed, unlike for the database: the caller reports only that something
    // changed.
    ShServerBumpSourcesRevision(server, false);
    return kLMNoErr;
}

OSStatus LMServerNotifyPlayStatusChanged(AppContext* context) {
    ShServer* server = serverOf(context);
    if (!server) return kLMParamErr;
    ShServerBumpPlayStatusRevision(server, false);
    return kLMNoErr;
}

// The setter's call yields no revision here, so it is read back with a second call and the prompt
// that comes with it is dropped.
int32_t LMServerSetControlPromptMessage(AppContext* context, const pf::Value& prompt) {
    ShServer* server = serverOf(context);
    if (!server) return kLMParamErr;
    ShServerSetControlPrompt(server, prompt);
    uint32_t revision = 0;
    pf::Value stored;
    (void)ShServerGetControlPrompt(server, &revision, &stored);  // the revision is set either way
    return int32_t(revision);
}

// Both outputs are required. When no prompt is stored the answer is kLMNotFoundErr, with the
// revision filled in all the same.
OSStatus LMServerGetControlPromptMessage(AppContext* context, uint32_t* revision, pf::Value* prompt) {
    ShServer* server = serverOf(context);
    if (!server || !revision || !prompt) return kLMParamErr;
    return ShServerGetControlPrompt(server, revision, prompt) ? kLMNoErr : kLMNotFoundErr;
}

OSStatus LMServerClearControlPromptMessage(AppContext* context) {
    ShServer* server = serverOf(context);
    if (!server) return kLMParamErr;
    ShServerClearControlPrompt(server);
    return kLMNoErr;
}

// Hands out a copy, so the text stays usable after the session has ended. On an error `address` is
// left unchanged.
OSStatus LMServerGetSessionPeerAddress(AppContext* context, uint32_t sessionId, std::string* address) {
    ShServer* server = serverOf(context);
    ShSession* session = server ? server->findSession(sessionId) : nullptr;
    if (!session || !address) return kLMParamErr;
    *address = session->address;
    return kLMNoErr;
}

// The number passed selects the revision to answer; the two functions below differ from this one
// only in that number. Without a server the answer is 0.
uint32_t LMServerGetDatabaseRevision(AppContext* context) {
    ShServer* server = serverOf(context);
    return server ? ShServerGetCurrentRevision(server, 150) : 0;
}

uint32_t LMServerGetPlayStatusRevision(AppContext* context) {
    ShServer* server = serverOf(context);
    return server ? ShServerGetCurrentRevision(server, 350) : 0;
}

uint32_t LMServerGetSourcesRevision(AppContext* context) {
    ShServer* server = serverOf(context);
    return server ? ShServerGetCurrentRevision(server, 351) : 0;
}

// Each retain needs one matching LMServerRequestRelease, which pops the keep-alive pushed here. A
// null request is ignored by both.
void LMServerRequestRetain(KRXServerRequest* request) {
    if (request) request->pushKeepAlive();
}

void LMServerRequestRelease(KRXServerRequest* request) {
    if (request) request->popKeepAlive();
}

// The answer goes out through the request itself, so the context is not used, and a null request
// is dropped silently.
void LMServerRequestRespond(AppContext*, KRXServerRequest* request, int32_t httpStatus, const pf::Value& headers,
                            const pf::Value& body, const pf::Value& mimeType, bool allowCompression, bool, uint32_t) {
    if (request) request->complete(httpStatus, headers, body, mimeType, allowCompression);
}

// This getter and those below name a property by number together with the kind it must have. If
// either doesn't fit what the request holds, the caller gets the default: an empty value, 0, false
// or null.
pf::Value LMServerRequestGetClientSharingVersion(KRXServerRequest* request) {
    return valueProperty(request, 0, kKRXPropertyString);
}
pf::Value LMServerRequestGetURL(KRXServerRequest* request) { return valueProperty(request, 1, kKRXPropertyString); }
int32_t LMServerRequestGetKind(KRXServerRequest* request) {
    return numberProperty<int32_t>(request, 2, kKRXPropertyRequestKind);
}
// The kind is a 64-bit integer and its bits are taken as unsigned: a stored -1 would come back as
// 18446744073709551615. The container, group and item IDs are read the same way.
uint64_t LMServerRequestGetDatabaseID(KRXServerRequest* request) {
    return numberProperty<uint64_t>(request, 8, kKRXPropertyInt64);
}
uint64_t LMServerRequestGetContainerID(KRXServerRequest* request) {
    return numberProperty<uint64_t>(request, 9, kKRXPropertyInt64);
}
uint64_t LMServerRequestGetGroupID(KRXServerRequest* request) {
    return numberProperty<uint64_t>(request, 10, kKRXPropertyInt64);
}
uint64_t LMServerRequestGetItemID(KRXServerRequest* request) {
    return numberProperty<uint64_t>(request, 11, kKRXPropertyInt64);
}
pf::Value LMServerRequestGetMetadataKeys(KRXServerRequest* request) {
    return valueProperty(request, 13, kKRXPropertyNameList);
}
// The one criteria getter that passes `present` on, so its callers can tell a request without a
// query from one whose criteria pointer is null.
SearchCriteriaList* LMServerRequestGetQueryCriteria(KRXServerRequest* request, bool* present) {
    return criteriaProperty(request, 15, present);
}
pf::Value LMServerRequestGetQueryText(KRXServerRequest* request) {
    return valueProperty(request, 14, kKRXPropertyString);
}
// This and the four other spec getters give no `present` flag, so null is the only sign that a
// spec is missing.
SearchCriteriaList* LMServerRequestGetDatabaseSpec(KRXServerRequest* request) { return criteriaProperty(request, 16); }
SearchCriteriaList* LMServerRequestGetContainerSpec(KRXServerRequest* request) { return criteriaProperty(request, 17); }
SearchCriteriaList* LMServerRequestGetGroupSpec(KRXServerRequest* request) { return criteriaProperty(request, 18); }
SearchCriteriaList* LMServerRequestGetContainerItemSpec(KRXServerRequest* request) {
    return criteriaProperty(request, 19);
}
SearchCriteriaList* LMServerRequestGetItemSpec(KRXServerRequest* request) { return criteriaProperty(request, 20); }
int32_t LMServerRequestGetBrowseType(KRXServerRequest* request) {
    return numberProperty<int32_t>(request, 21, kKRXPropertyBrowseType);
}
uint8_t LMServerRequestGetGroupType(KRXServerRequest* request) {
    return numberProperty<uint8_t>(request, 22, kKRXPropertyByte);
}
uint8_t LMServerRequestGetSortType(KRXServerRequest* request) {
    return numberProperty<uint8_t>(request, 24, kKRXPropertyByte);
}
// A request that lacks the flag reads as false, so true has to be set explicitly.
bool LMServerRequestGetSortDescending(KRXServerRequest* request) { return booleanProperty(request, 25); }
bool LMServerRequestGetIncludeSortHeaders(KRXServerRequest* request) { return booleanProperty(request, 26); }
int32_t LMServerRequestGetSeedType(KRXServerRequest* request) {
    return numberProperty<int32_t>(request, 32, kKRXPropertySeedType);
}
bool LMServerRequestGetForceRentalPlayback(KRXServerRequest* request) { return booleanProperty(request, 33); }

// -1 means no request or no range. Start and end come from the same getIndexRange call, so the two
// getters answer -1 under the same conditions.
int32_t LMServerRequestGetIndexStart(KRXServerRequest* request) {
    int32_t start = -1, end = 0;
    return request && request->getIndexRange(&start, &end) ? start : -1;
}

int32_t LMServerRequestGetIndexEnd(KRXServerRequest* request) {
    int32_t start = -1, end = 0;
    return request && request->getIndexRange(&start, &end) ? end : -1;
}

void LMContextPairTapdeck(AppContext*, const pf::Value& name, const pf::Value& passcode) {
    TapdeckPairRemote(name, passcode);
}

// Searches the slots in order and removes only the first whose service name matches. The result
// true says that a slot matched; false covers a null context, an unusable name and no match.
bool LMContextRemovePairedTapdeck(AppContext* context, const pf::Value& serviceName) {
    if (!context) return false;
    UStr255 wanted = {0};
    if (!serviceName.isString() || LMPFStringToUStr(serviceName, wanted, kUStr255Units) != kLMNoErr)
        return false;
    for (int slot = 0; slot < kTapdeckSlotCount; ++slot) {
        UStr255 name;
        LMPrefBlockGetUStr(tapdeckSlot(context, slot), kTapdeckServiceNameOffset, name);
        if (LMUStrCompare(name, wanted, 0) != 0) continue;
        (void)TapdeckRemoveRemote(context, slot, true);  // the slot matched; an empty one stays empty
        return true;
    }
    return false;
}

// This is the number of slots, not of remotes paired now. Callers can use it as the upper bound
// for the index of LMContextGetPairedTapdeck.
int32_t LMContextGetMaxPairedTapdecks() { return kTapdeckSlotCount; }

// The index is a slot number and used slots may have gaps between them, so a false answer does not
// end a listing. Each output may be null when it isn't wanted.
bool LMContextGetPairedTapdeck(AppContext* context, uint32_t index, pf::Value* serviceName, pf::Value* displayName,
                               pf::Value* deviceType) {
    // The range is tested before the slot is looked at. Since the index is unsigned, a caller's -1
    // arrives as 4294967295 and fails here too.
    if (!context || index >= uint32_t(kTapdeckSlotCount) || !TapdeckSlotIsUsed(context, int(index))) return false;
    if (serviceName) *serviceName = slotText(context, int(index), kTapdeckServiceNameOffset);
    if (displayName) *displayName = slotText(context, int(index), kTapdeckDisplayNameOffset);
    if (deviceType) *deviceType = slotText(context, int(index), kTapdeckDeviceTypeOffset);
    return true;
}

// With a null rating, or with no output asked for, nothing is parsed and the outputs keep their
// values.
void LMRatingsParseRating(const char* rating, int32_t* systemID, int32_t* systemKind, int32_t* rank,
                          pf::Value* label) {
    if (!rating || (!systemID && !systemKind && !rank && !label)) return;
    LMContentRatingParse(rating, systemID, systemKind, rank, label);
}

const LMContentRating* LMRatingsGetMovieTable(int32_t* count) { return LMRatingGetMovieRatings(count); }
const LMContentRating* LMRatingsGetTVTable(int32_t* count) { return LMRatingGetTVRatings(count); }
int32_t LMRatingsGetDefaultSystemID() { return LMRatingGetDefaultSystem(); }

void LMRatingsGetSystemIDForName(const char* name, int32_t* systemID, int32_t* kind) {
    // Kind 1 is the answer for a null name, which selects the default system, and also whenever
    // the lookup leaves the kind alone.
    int32_t answeredKind = 1;
    int32_t id = name ? LMRatingSystemFromName(name, &answeredKind) : LMRatingGetDefaultSystem();
    if (systemID) *systemID = id;
    if (kind) *kind = answeredKind;
}

// The sharing server's threads call these too, so the count has a lock of its own (the
// runtime's lock would tie them to a started runtime).
void LMPreventIdleSleep() {
    std::lock_guard lock(idleSleepMutex);
    // Only the step from 0 to 1 takes the inhibitor. The lock is held across the call, so a
    // release on another thread can't slip in between the count and the take.
    if (idleSleepCount++ == 0) (void)pf::IdleSleepInhibitor::shared().take();  // best effort, like the assertion
}

void LMAllowIdleSleep() {
    std::lock_guard lock(idleSleepMutex);
    // Only the last open request releases: at 2 the count just drops to 1.
    if (idleSleepCount == 1) pf::IdleSleepInhibitor::shared().release();
    // A surplus call goes from 0 to -1 and back to 0. Left at -1, the next LMPreventIdleSleep
    // would not see 0 and would skip the take.
    if (--idleSleepCount < 0) idleSleepCount = 0;
}

int32_t LMIdleSleepRequestCount() {
    std::lock_guard lock(idleSleepMutex);
    return idleSleepCount;
}

// Zero, positive and negative codes are looked up separately. The returned text is static, so
// callers must not free it.
const char* LMNetworkErrorString(int32_t code) {
    // The position is the code's distance below -3900, so the order of the entries matters and a
    // new one can't be put in the middle.
    static const char* const kWirelessTexts[] = {
        "Parameter error",
        "Unable to allocate memory",
        "Unknown error",
        "Operation not supported",
        "Format error",
        "Timeout",
        "Unspecified failure",
        "Unsupported capabilities",
        "Reassociation denied",
        "Association denied",
        "Authentication algorithm unsupported",
        "Invalid authentication sequence number",
        "Challenge failure",
        "AP full",
        "Unsupported rate set",
        "Short slot unsupported",
        "DSSS/OFDM Unsupported",
        "Invalid information element",
        "Invalid group cipher",
        "Invalid pairwise cipher",
        "Invalid AKMP",
        "Unsupported RSN version",
        "Invalid RSN capabilities",
        "Cipher suite rejected",
        "Invalid PMK",
        "Supplicant timeout",
        "Associating station does not support required 802.11n features",
        "Station does not support PCO transition time required by AP",
        "Ref not bound",
        "IPC error",
        "Operation not permitted",
        "Error",
    };
    if (code == 0) return "No Error";
    if (code > 0) {
        // Positive codes are errno values. This glibc call answers fixed, untranslated text, for
        // example "No such file or directory" for 2.
        const char* text = strerrordesc_np(code);  // null past the system's errors
        return text ? text : "Unknown error";
    }
    // -3900 gives entry 0, -3905 entry 5 ("Timeout") and -3931 entry 31, the last. The lower bound
    // has to move with the length of the table.
    if (code <= -3900 && code >= -3931) return kWirelessTexts[-3900 - code];
    return "Unknown error";
}

// These four are plain constants, not measured from any table here, so a change in the number of
// tables or rows has to be carried over by hand.
int32_t LMDMAPPropertyTableCount() { return 3; }
int32_t LMDMAPPropertyRowsA() { return 63; }
int32_t LMDMAPPropertyRowsB() { return 46; }
int32_t LMDMAPPropertyRowsC() { return 12; }

// Clears 32 bytes, so `block` must have at least that much room. If any pointer is null nothing is
// written, and the answer is still success.
OSStatus LMZeroInfoBlockStub(void* adapter, void* request, void* block) {
    if (adapter && request && block) std::memset(block, 0, 32);
    return kLMNoErr;
}
