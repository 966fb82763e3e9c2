/*
 * Answers ad requests from scripted slots and ads held in one process-wide State, and notes calls
 * in a bounded journal. The PX functions change that state under its mutex and hand their answers
 * to later(), which runs them on a serial queue under the delivery lock; client callbacks are
 * copied out and called with the mutex released. A request for ads claims what it hands out, and
 * PXAdPolicyEngine_ReturnAd gives a claim back. The AdmoraStandIn methods at the end fill the
 * script, start server-side events, read the journal and reset the state. Where both locks are
 * needed, delivery comes before mutex.
 */
#include "platform/advertising/PXAdmora.h"

#include "platform/advertising/AdmoraStandIn.h"
#include "platform/base/Digest.h"
#include "platform/base/Error.h"
#include "platform/base/Format.h"
#include "platform/base/UUID.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URL.h"
#include "platform/prefs/Keychain.h"

#include <openssl/rand.h>

#include <deque>
#include <map>
#include <mutex>
#include <set>

namespace {

constexpr const char* kKeychainService = "com.zelto.admora";
constexpr const char* kErrorDomain = "PXAdServerErrorDomain";

// One scripted reply to a slot request: the two ad lists and the seconds to wait before delivering
// them.
struct SlotAnswer {
    pf::Value engaged;
    pf::Value disengaged;
    double delay = 0;
};

// An ad that can be asked for by external identifier. Unlike a slot answer it is not used up, so
// repeated requests find it again.
struct KnownAd {
    pf::Value record;
    double delay = 0;
};

// Everything the framework keeps, under one lock. Callbacks run outside it, but inside the
// delivery lock, which a cancel takes too: once a cancel has returned, its callback cannot run.
struct State {
    // Guards the fields below. It is not recursive, so code holding it must not call note(),
    // log(), later() or claim(), which lock it themselves.
    std::mutex mutex;
    // Recursive, so that a callback already running under it can cancel a request or reset the
    // state without blocking on itself.
    std::recursive_mutex delivery;
    std::deque<std::string> journal;
    // Used in order of arrival: each slot request takes the front answer.
    std::deque<SlotAnswer> slots;
    std::map<std::string, KnownAd> ads;
    // A multiset, because the same ad can be handed out more than once; two claims need two
    // returns.
    std::multiset<std::string> claimed;
    // Tokens of ad requests not yet answered. A token missing at delivery time means the request
    // was cancelled.
    std::set<PXAdRequestToken> pending;
    // One counter serves ad requests, property questions and store requests, so their tokens never
    // coincide. A reset leaves it running, and a token from before cannot match a new request.
    PXAdRequestToken nextToken = 1;
    uint64_t generation = 0;  // a reset drops what was under way

    PXLoggingCallback logging;
    PXAdRequestPropertiesCallback requestProperties;
    void* requestPropertiesContext = nullptr;
    PXAdValidationCallback validation;
    void* validationContext = nullptr;
    // While no write callback is set, store() uses memoryStorage; copyStored() does the same while
    // storageCopy is null.
    PXSecureStorageWrite storageWrite = nullptr;
    PXSecureStorageCopy storageCopy = nullptr;
    std::map<std::string, pf::Bytes> memoryStorage;
    PXJingleRequestCallback jingle;
    void* jingleContext = nullptr;
    bool hasUser = false;
    pf::Bytes heartbeat;
};

State& state() {
    static auto* s = new State;  // lives until exit
    return *s;
}

// Serial, so blocks without a delay run one at a time in the order they were queued.
pf::Ref<pf::DispatchQueue> queue() {
    static auto* q = new pf::Ref<pf::DispatchQueue>(pf::DispatchQueue::serial("com.zelto.admora"));
    return *q;
}

// The journal keeps the latest calls only: the box runs for months.
constexpr size_t kJournalLimit = 4096;

// Call with the mutex held; note() is the form for callers that do not hold it. Once the journal
// holds 4096 lines, a new one pushes out the oldest.
void noteLocked(State& s, std::string line) {
    s.journal.push_back(std::move(line));
    while (s.journal.size() > kJournalLimit) s.journal.pop_front();
}

void note(std::string line) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    noteLocked(s, std::move(line));
}

// An identifier of a person or of the box, as the journal may keep it: a short digest, so calls
// about the same one can still be told apart.
std::string masked(const std::string& identifier) {
    // An empty identifier gets its own mark, so a missing one is not mistaken for a digest. Others
    // become "#" and the first 12 of the 64 hex digits.
    if (identifier.empty()) return "(none)";
    return "#" + pf::hexString(pf::sha256(identifier)).substr(0, 12);
}

// Strings are noted as they are, without quotes; other values as JSON, or by their description
// when JSON cannot hold them.
std::string text(const pf::Value& value) {
    if (value.isString()) return value.stringValue();
    return pf::JSONStringWithObject(value).value_or(value.description());
}

// A line for the framework's logging callback; nothing that names a person or a device.
void log(const std::string& message) {
    // The callback is copied and called after the mutex is released, so it may call back into
    // these functions.
    PXLoggingCallback callback;
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        callback = s.logging;
    }
    if (callback) callback("Admora", message);
}

// Runs `block` on the framework's queue after `delay` clock seconds, unless a reset came first.
void later(double delay, std::function<void()> block) {
    // The generation is read when the block is queued and compared when it runs. A block queued in
    // generation 0 finds 1 after a reset and returns without doing anything.
    uint64_t generation;
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        generation = s.generation;
    }
    auto run = [generation, block = std::move(block)] {
        auto& s = state();
        // Held for the whole block, so a reset or cancel on another thread waits until the
        // callback has ended. Nothing can slip in between the generation check and the block
        // either, since reset needs this lock to raise the number.
        std::lock_guard delivery(s.delivery);
        {
            std::lock_guard lock(s.mutex);
            if (s.generation != generation) return;
        }
        block();
    };
    // Zero or less still goes through the queue and never runs inline, so callers get their token
    // or return before depending on the callback's thread.
    if (delay > 0)
        queue()->after(delay, std::move(run));
    else
        queue()->async(std::move(run));
}

// A failure of the random source gives an empty result, never a partly filled one. The heartbeat
// code treats empty as having no token.
pf::Bytes randomBytes(size_t count) {
    pf::Bytes bytes(count);
    if (RAND_bytes(bytes.data(), int(count)) != 1) bytes.clear();
    return bytes;
}

// Stored values are keyed by a digest of the DSID, never the DSID itself.
std::string storageKey(const char* kind, const std::string& dsid) {
    // The kind in front keeps the opt-in value and the identifier of one DSID apart: "optin." and
    // "admoraid." are followed by the same 64 hex digits.
    return std::string(kind) + "." + pf::hexString(pf::sha256(dsid));
}

std::optional<pf::Bytes> copyStored(const std::string& key) {
    auto& s = state();
    // The memory case is answered under the lock. A client callback is called only after the lock
    // is released, because its running time and what it calls are up to the client.
    PXSecureStorageCopy copy;
    {
        std::lock_guard lock(s.mutex);
        copy = s.storageCopy;
        if (!copy) {
            auto found = s.memoryStorage.find(key);
            if (found == s.memoryStorage.end()) return std::nullopt;
            return found->second;
        }
    }
    return copy(key);
}

// Null data erases the value. As in copyStored, the client's callback runs outside the lock.
void store(const std::string& key, const pf::Bytes* data) {
    auto& s = state();
    PXSecureStorageWrite write;
    {
        std::lock_guard lock(s.mutex);
        write = s.storageWrite;
        if (!write) {
            if (data)
                s.memoryStorage[key] = *data;
            else
                s.memoryStorage.erase(key);
            return;
        }
    }
    write(key, data);
}

// Adds one claim per ad by its identifier. Call without the mutex, and before the client's
// callback, so that the callback can already return the ad.
void claim(const pf::Value& ads) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    for (const auto& ad : ads.arrayValue()) s.claimed.insert(PXAdData_AdIdentifier(ad));
}

// Asks the client for the properties of an ad request, as the server does before each one.
void askRequestProperties(int adType) {
    // The question has a token of its own, not that of the ad request, and it is not in pending.
    // The client's reply arrives in PXAdServer_SetPropertiesForAdRequest, which only notes it; no
    // answer waits for it.
    auto& s = state();
    PXAdRequestPropertiesCallback callback;
    void* context;
    PXAdRequestToken token;
    {
        std::lock_guard lock(s.mutex);
        callback = s.requestProperties;
        context = s.requestPropertiesContext;
        token = s.nextToken++;
    }
    if (!callback) return;
    later(0, [callback, context, token, adType] {
        callback(context, token, pf::Value(), pf::Value(), pf::Value(), adType, pf::Value::dictionary(),
                 pf::Value::dictionary());
    });
}

}  // namespace

std::string PXAdData_AdIdentifier(const PXAdData& ad) { return ad[kPXAdIdentifierKey].stringValue(); }
int PXAdData_CreativeType(const PXAdData& ad) { return int(ad[kPXCreativeTypeKey].intValue()); }

// MARK: the ad server

void PXAdServerSetLoggingCallback(PXLoggingCallback callback, void*) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.logging = std::move(callback);
    noteLocked(s, "PXAdServerSetLoggingCallback");
}

void PXAdServer_Initialize(PXAdRequestPropertiesCallback callback, void* context, const std::string& hardwareModel,
                           const std::string& osVersion) {
    {
        // The inner block ends the lock before log(), which takes the same mutex and would
        // otherwise block forever.
        auto& s = state();
        std::lock_guard lock(s.mutex);
        s.requestProperties = std::move(callback);
        s.requestPropertiesContext = context;
        noteLocked(s, "PXAdServer_Initialize " + hardwareModel + " " + osVersion);
    }
    log("Ad server initialised");
}

void PXAdServer_SetPropertiesForAdRequest(PXAdRequestToken token, const pf::Value& headers,
                                          const pf::Value& properties, int options) {
    note("PXAdServer_SetPropertiesForAdRequest " + std::to_string(token) + " " + text(headers) + " " +
         text(properties) + " " + std::to_string(options));
}

void PXAdServerSetAdValidationCallback(PXAdValidationCallback callback, void* context) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // Read when an ad is delivered, not when it is requested, so a callback set in between already
    // counts.
    s.validation = std::move(callback);
    s.validationContext = context;
    noteLocked(s, "PXAdServerSetAdValidationCallback");
}

bool PXAdServerAcceptAdData(void*, const PXAdData& ad) {
    // The identifier must not be empty because claims and returns are matched by it.
    return ad.isDictionary() && !PXAdData_AdIdentifier(ad).empty();
}

void PXSetDeviceIdentifier(const std::string& identifier) {
    note("PXSetDeviceIdentifier " + masked(identifier));
}

bool PXAdServerSetCacheDirectory(const pf::URL& directory, uint64_t sizeLimit) {
    note("PXAdServerSetCacheDirectory " + directory.absoluteString() + " " + std::to_string(sizeLimit));
    // The cache stays inside the box: a folder that is not under the root is refused, and one
    // under it is resolved there, so that ".." cannot climb out.
    std::string path = directory.isFileURL() ? directory.path() : std::string();
    std::string root = pf::boxRoot();
    // The slash after the root is part of the comparison: with root "/box", "/box/ads" passes and
    // becomes "/ads" for boxPath, while "/boxes/ads" and "/box" itself are refused. Anything but a
    // file URL gives an empty path and is refused too.
    std::string inside = path.compare(0, root.size() + 1, root + "/") == 0 ? pf::boxPath(path.substr(root.size())) : "";
    if (inside.empty() || !pf::createPrivateDirectory(inside)) {
        log("Refused the ad cache folder");
        return false;
    }
    return true;
}

void PXAdServerSetSecureStorageCallbacks(PXSecureStorageWrite write, PXSecureStorageCopy copy, void*) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // Replaced as a pair under one lock. Values already in memoryStorage are not carried over to
    // the new callbacks.
    s.storageWrite = write;
    s.storageCopy = copy;
    noteLocked(s, "PXAdServerSetSecureStorageCallbacks");
}

bool _PXWriteDataToKeychain(const std::string& key, const pf::Bytes* data) {
    auto keychain = pf::Keychain::sharedInstance();
    pf::KeychainQuery query{kKeychainService, key, pf::Value::dictionary()};
    // Null data means delete, and the result is true whether or not there was an item to remove.
    if (!data) return keychain->deleteItems(query) || true;
    pf::Ref<pf::Error> error;
    // An item already there is updated in place; adding is for a key that was not found.
    if (keychain->findItem(query, &error)) return keychain->updateItems(query, *data, pf::Value::dictionary());
    pf::KeychainItem item;
    item.service = kKeychainService;
    item.account = key;
    item.secret = *data;
    return keychain->addItem(item);
}

std::optional<pf::Bytes> _PXCopyDataFromKeychain(const std::string& key) {
    auto item = pf::Keychain::sharedInstance()->findItem({kKeychainService, key, pf::Value::dictionary()});
    if (!item) return std::nullopt;
    return item->secret;
}

void PXAdServerSetDefaultAdServerURL(const pf::URL& url) { note("PXAdServerSetDefaultAdServerURL " + url.absoluteString()); }

void PXAdServerSetCurrentUser(const std::string& dsid, bool matchFlag, const std::string& storefront,
                              PXJingleRequestCallback callback, void* context) {
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        s.jingle = std::move(callback);
        s.jingleContext = context;
        noteLocked(s, "PXAdServerSetCurrentUser " + masked(dsid) + " " + (matchFlag ? "1" : "0") + " " + storefront);
        // The token is made for the first user, or again if the random source failed before. A
        // change of user keeps it; renewHeartbeatToken is what replaces it.
        if (!s.hasUser || s.heartbeat.empty()) s.heartbeat = randomBytes(32);
        s.hasUser = true;
    }
    log("Current user set");
}

void PXAdServerJingleRequestCompleted(PXAdRequestToken token, const std::optional<pf::Bytes>& body,
                                      const pf::Value& headerFields, const std::optional<std::string>& errorText) {
    // Only the size of the body is noted, not its contents.
    note("PXAdServerJingleRequestCompleted " + std::to_string(token) + " " +
         (body ? std::to_string(body->size()) + " bytes" : "nil") + " " + (headerFields.isNull() ? "nil" : text(headerFields)) +
         " " + errorText.value_or("nil"));
}

std::optional<pf::Bytes> PXAdServerCopyHeartbeatToken(pf::Ref<pf::Error>* error) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // Both tests are needed: renewHeartbeatToken can create a token before any user is set, and a
    // user can be set while the random source failed.
    if (!s.hasUser || s.heartbeat.empty()) {
        pf::setError(error, pf::Error::withDescription(kErrorDomain, 2, "No current user"));
        return std::nullopt;
    }
    return s.heartbeat;
}

void PXAdServer_UpdateStartTimeForClient(const std::string& bundleID) {
    note("PXAdServer_UpdateStartTimeForClient " + bundleID);
}

PXAdRequestToken PXAdServer_RequestAd(int options, const std::string& bundleID, const std::string& externalIdentifier,
                                      int adType, PXAdRequestCallback callback, void* context, int, int) {
    auto& s = state();
    PXAdRequestToken token;
    std::optional<KnownAd> known;
    {
        std::lock_guard lock(s.mutex);
        // The ad is looked up and copied now, so a later addAd for the same identifier does not
        // change this answer. The validation callback, by contrast, is read at delivery.
        token = s.nextToken++;
        s.pending.insert(token);
        noteLocked(s, "PXAdServer_RequestAd " + bundleID + " " + externalIdentifier + " " + std::to_string(adType));
        auto found = s.ads.find(externalIdentifier);
        if (found != s.ads.end()) known = found->second;
    }
    // Queued before the answer on the same serial queue, so the client is asked for its properties
    // first.
    askRequestProperties(adType);
    later(known ? known->delay : 0, [token, context, callback, known] {
        auto& s = state();
        PXAdValidationCallback validation;
        void* validationContext;
        {
            std::lock_guard lock(s.mutex);
            // Erasing both checks and ends the request in one step, so a token is answered at most
            // once.
            if (!s.pending.erase(token)) return;  // cancelled
            validation = s.validation;
            validationContext = s.validationContext;
        }
        // An unknown ad and one the validation callback turns down end alike, with error 1 and a
        // null ad, and neither is claimed.
        bool usable = known && (!validation || validation(validationContext, known->record));
        if (!usable) {
            callback(token, context, pf::Value(), pf::Error::withDescription(kErrorDomain, 1, "No such ad"));
            return;
        }
        claim(pf::Value::array({known->record}));
        callback(token, context, known->record, nullptr);
    });
    return token;
}

void PXAdServerCancelRequest(PXAdRequestToken token) {
    auto& s = state();
    // Delivery first, then mutex, the order later() uses; the other way round could deadlock with
    // a running callback. Cancelling a token that was already answered erases nothing and is
    // merely noted.
    std::lock_guard delivery(s.delivery);
    std::lock_guard lock(s.mutex);
    s.pending.erase(token);
    noteLocked(s, "PXAdServerCancelRequest " + std::to_string(token));
}

void PXAdServerDidShowAd(const std::string& adIdentifier) { note("PXAdServerDidShowAd " + adIdentifier); }
void PXAdServerDidHideAd(const std::string& adIdentifier) { note("PXAdServerDidHideAd " + adIdentifier); }

// MARK: opt-in and identifier

void PXRequestOptedInStatusForDSID(const std::string& dsid, PXOptInStatusCallback callback, void* context) {
    note("PXRequestOptedInStatusForDSID");
    later(0, [dsid, callback, context] {
        auto stored = copyStored(storageKey("optin", dsid));
        // Anything but a single stored byte, including nothing at all, counts as status 0.
        int status = stored && stored->size() == 1 ? int((*stored)[0]) : 0;
        callback(context, status, dsid);
    });
}

void PXSetOptedInStatusForDSID(const std::string& dsid, bool optedIn) {
    note(std::string("PXSetOptedInStatusForDSID ") + (optedIn ? "1" : "0"));
    pf::Bytes value{uint8_t(optedIn ? 1 : 0)};
    // Stored before the notification is queued, so an observer that asks for the status gets the
    // new value.
    store(storageKey("optin", dsid), &value);
    later(0, [dsid, optedIn] {
        pf::Value info = pf::Value::dictionary({{kPXAdmoraID_OptInStatusDidChange_DSIDKey, dsid},
                                                {kPXAdmoraID_OptInStatusDidChange_OptInStatusKey, optedIn ? 1 : 0}});
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
            kPXAdmoraID_OptInStatusDidChangeNotification, nullptr, info);
    });
}

std::string PXCopyAdmoraIDForDSID(const std::string& dsid, int) {
    // No DSID gives an empty identifier, and nothing is stored. Otherwise the first call makes a
    // random UUID and stores it, and later calls return the same one until the record is removed.
    if (dsid.empty()) return {};
    std::string key = storageKey("admoraid", dsid);
    if (auto stored = copyStored(key); stored && !stored->empty()) return std::string(stored->begin(), stored->end());
    std::string identifier = pf::UUID::random().UUIDString();
    pf::Bytes value(identifier.begin(), identifier.end());
    store(key, &value);
    return identifier;
}

void PXAdmoraID_RemoveRecordForDSID(const std::string& dsid, int options) {
    note("PXAdmoraID_RemoveRecordForDSID " + std::to_string(options));
    // The next PXCopyAdmoraIDForDSID finds nothing stored and makes a fresh identifier.
    store(storageKey("admoraid", dsid), nullptr);
}

// MARK: the policy engine

void PXAdPolicyEngineConfigureClient(const std::string& bundleID, const std::optional<pf::URL>& serverURL, int options) {
    note("PXAdPolicyEngineConfigureClient " + bundleID + " " + (serverURL ? serverURL->absoluteString() : "nil") + " " +
         std::to_string(options));
}

void PXAdPolicyEngineDisableClient(const std::string& bundleID) { note("PXAdPolicyEngineDisableClient " + bundleID); }

void PXAdPolicyEngine_SetServerURLForTestStations(const std::string& bundleID, const pf::URL& url) {
    note("PXAdPolicyEngine_SetServerURLForTestStations " + bundleID + " " + url.absoluteString());
}

void PXAdPolicyEngineReportStationTileImpression(const std::string& bundleID, double timeStamp,
                                                 const pf::Value& stationAdData) {
    // The time is noted in whole numbers: 12.3 becomes "12".
    note("PXAdPolicyEngineReportStationTileImpression " + bundleID + " " + pf::format("%.0f", timeStamp) + " " +
         text(stationAdData));
}

void PXAdPolicyEngine_RequestAdsForSlot(const std::string& bundleID, const std::string& slotIdentifier,
                                        const pf::Value& stationData, const pf::Value& previousSongData,
                                        const pf::Value& followingSongData, bool stationEntry,
                                        PXAdSlotCallback callback, void* context) {
    auto& s = state();
    // With no script left, the client gets these two empty arrays, not an error.
    SlotAnswer answer{pf::Value::array(), pf::Value::array(), 0};
    {
        std::lock_guard lock(s.mutex);
        noteLocked(s, "PXAdPolicyEngine_RequestAdsForSlot " + bundleID + " " + slotIdentifier + " " +
                            (stationEntry ? "1" : "0"));
        if (!s.slots.empty()) {
            // The answer is taken when the request is made, so requests match the script in
            // calling order even if delays deliver them otherwise: with delays 5 and 0, the second
            // request is answered first.
            answer = std::move(s.slots.front());
            s.slots.pop_front();
        }
    }
    askRequestProperties(kPXCreativeTypeAudio);
    later(answer.delay, [slotIdentifier, callback, context, answer] {
        // Both lists are claimed, so the client has to return the ads it did not play as well.
        claim(answer.engaged);
        claim(answer.disengaged);
        log("Answered an ad slot");
        callback(slotIdentifier, answer.engaged, answer.disengaged, context);
    });
}

void PXAdPolicyEngine_WillBeginAdSlot(const std::string& bundleID, const std::string& slotIdentifier, int engaged,
                                      int beginReason) {
    note("PXAdPolicyEngine_WillBeginAdSlot " + bundleID + " " + slotIdentifier + " " + std::to_string(engaged) + " " +
         std::to_string(beginReason));
}

void PXAdPolicyEngine_DidFinishAdSlot(const std::string& bundleID, const std::string& slotIdentifier, int options) {
    note("PXAdPolicyEngine_DidFinishAdSlot " + bundleID + " " + slotIdentifier + " " + std::to_string(options));
}

void PXAdPolicyEngine_ReturnAd(const std::string& bundleID, const std::string& adIdentifier) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // Erasing by iterator removes a single claim; erasing by key would drop them all when an ad
    // was handed out twice. A return without a claim changes nothing and is marked in the journal.
    auto found = s.claimed.find(adIdentifier);
    bool wasClaimed = found != s.claimed.end();
    if (wasClaimed) s.claimed.erase(found);
    noteLocked(s, "PXAdPolicyEngine_ReturnAd " + bundleID + " " + adIdentifier + (wasClaimed ? "" : " (not claimed)"));
}

void PXAdPolicyEngineSetVisuallyEngaged(const std::string& bundleID, bool engaged) {
    note("PXAdPolicyEngineSetVisuallyEngaged " + bundleID + " " + (engaged ? "1" : "0"));
}

void PXAdPolicyEngine_AdStarted(const std::string& bundleID, const std::string& adIdentifier) {
    note("PXAdPolicyEngine_AdStarted " + bundleID + " " + adIdentifier);
}

void PXAdPolicyEngine_AdPaused(const std::string& bundleID, const std::string& adIdentifier) {
    note("PXAdPolicyEngine_AdPaused " + bundleID + " " + adIdentifier);
}

void PXAdPolicyEngine_AdResumed(const std::string& bundleID, const std::string& adIdentifier) {
    note("PXAdPolicyEngine_AdResumed " + bundleID + " " + adIdentifier);
}

void PXAdPolicyEngine_AdFinished(const std::string& bundleID, const std::string& adIdentifier, const pf::Value& digest) {
    note("PXAdPolicyEngine_AdFinished " + bundleID + " " + adIdentifier + " " + text(digest));
}

void PXAdPolicyEngine_AdFailed(const std::string& bundleID, const std::string& adIdentifier,
                               const pf::Value& playbackURL) {
    note("PXAdPolicyEngine_AdFailed " + bundleID + " " + adIdentifier + " " + text(playbackURL));
}

void PXAdPolicyEngine_DidBeginPlayback(const std::string& bundleID, const pf::Value& stationAdData,
                                       const pf::Value& itemAdData) {
    note("PXAdPolicyEngine_DidBeginPlayback " + bundleID + " " + text(stationAdData) + " " + text(itemAdData));
}

void PXAdPolicyEngine_DidStopPlayback(const std::string& bundleID, const pf::Value& stationAdData) {
    note("PXAdPolicyEngine_DidStopPlayback " + bundleID + " " + text(stationAdData));
}

void PXAdPolicyEngine_ReportClientEvent(const std::string& bundleID, int event, double time, const pf::Value& data) {
    // Of the data only the size is noted, and the time keeps three decimals: 1.5 becomes "1.500".
    note("PXAdPolicyEngine_ReportClientEvent " + bundleID + " " + std::to_string(event) + " " + pf::format("%.3f", time) +
         " " + std::to_string(data.dataValue().size()) + " bytes");
}

// MARK: the stand-in's own controls

namespace pf {

AdmoraStandIn& AdmoraStandIn::shared() {
    // The object has no fields of its own; its methods work on the same State as the PX functions.
    static AdmoraStandIn standIn;
    return standIn;
}

void AdmoraStandIn::scriptSlotAnswer(Value engaged, Value disengaged, double delay) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.slots.push_back({std::move(engaged), std::move(disengaged), delay});
}

void AdmoraStandIn::addAd(const std::string& externalIdentifier, Value ad, double delay) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.ads[externalIdentifier] = {std::move(ad), delay};
}

bool AdmoraStandIn::loadScript(const std::string& path) {
    // Reading, parsing and the dictionary check come before the first change, so a bad script
    // leaves the state alone. A good one is added to what is there: slots queue behind earlier
    // ones, and an ad replaces one with the same identifier.
    auto contents = readFile(path);
    auto script = contents ? JSONObjectWithData(*contents) : std::nullopt;
    if (!script || !script->isDictionary()) return false;
    for (const auto& slot : (*script)["slots"].arrayValue())
        scriptSlotAnswer(slot["engaged"].isArray() ? slot["engaged"] : Value::array(),
                         slot["disengaged"].isArray() ? slot["disengaged"] : Value::array(), slot["delay"].doubleValue());
    // An entry is either a wrapper such as {"record": {...}, "delay": 2} or the ad's record
    // itself. The delay is read from the entry's outer level in both cases.
    for (const auto& [identifier, ad] : (*script)["ads"].dictionaryValue()) addAd(identifier, ad["record"].isDictionary() ? ad["record"] : ad, ad["delay"].doubleValue());
    return true;
}

uint64_t AdmoraStandIn::triggerJingleRequest(const std::string& bagKey, const std::optional<Bytes>& body,
                                             const Value& headers) {
    auto& s = state();
    PXJingleRequestCallback callback;
    void* context;
    PXAdRequestToken token;
    {
        std::lock_guard lock(s.mutex);
        callback = s.jingle;
        context = s.jingleContext;
        token = s.nextToken++;
    }
    // Without a callback nothing is asked, but a token is still used up and returned. The client's
    // reply comes through PXAdServerJingleRequestCompleted with this token.
    if (callback) later(0, [callback, context, token, bagKey, body, headers] { callback(context, token, bagKey, body, headers); });
    return token;
}

void AdmoraStandIn::renewHeartbeatToken() {
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        // Replaced before the notification is queued, so an observer that copies the token gets
        // the new one.
        s.heartbeat = randomBytes(32);
    }
    later(0, [] {
        NotificationCenter::defaultCenter()->postNotificationNameObject(kPXAdServerHeartbeatTokenChangedNotification, nullptr);
    });
}

std::vector<std::string> AdmoraStandIn::journal() const {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return std::vector<std::string>(s.journal.begin(), s.journal.end());
}

std::vector<std::string> AdmoraStandIn::claimedAds() const {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // Sorted by identifier, not in the order handed out; an ad claimed twice appears twice.
    return {s.claimed.begin(), s.claimed.end()};
}

void AdmoraStandIn::reset() {
    auto& s = state();
    // Waits for a callback running on another thread before anything is cleared. Raising the
    // generation then makes blocks still in the queue return unrun, so no old answer reaches a
    // client after the reset.
    std::lock_guard delivery(s.delivery);
    std::lock_guard lock(s.mutex);
    ++s.generation;
    s.journal.clear();
    s.slots.clear();
    s.ads.clear();
    s.claimed.clear();
    s.pending.clear();
    s.logging = nullptr;
    s.requestProperties = nullptr;
    s.validation = nullptr;
    s.storageWrite = nullptr;
    s.storageCopy = nullptr;
    // Clears only what was kept in memory; values written through a client's storage callback stay
    // where that callback put them.
    s.memoryStorage.clear();
    s.jingle = nullptr;
    s.hasUser = false;
    s.heartbeat.clear();
}

}  // namespace pf
