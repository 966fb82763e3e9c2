#include "mediacore/discovery/TapdeckPairing.h"

#include "mediacore/discovery/LintroManager.h"
#include "mediacore/discovery/ShAdvertisement.h"
#include "mediacore/discovery/TapdeckServices.h"
#include "mediacore/library/AppContext.h"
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
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr const char* kBrowseType = "_tapdeck._tcp.";
constexpr const char* kKeychainService = "tapdeck-pairing";
constexpr uint64_t kSlotUsedMarker = 1;
constexpr size_t kMaximumReplyBytes = 64 * 1024;

uint8_t* slotRecord(AppContext* context, int slot) {
    if (!context || slot < 0 || slot >= kTapdeckSlotCount) return nullptr;
    return context->tapdeckPreferences + kTapdeckSlotsOffset + size_t(slot) * kTapdeckSlotSize;
}

pf::KeychainQuery slotQuery(int slot) {
    pf::KeychainQuery query;
    query.service = kKeychainService;
    query.account = std::to_string(slot);
    return query;
}

bool storeGUID(int slot, uint64_t guid) {
    auto keychain = pf::Keychain::sharedInstance();
    (void)keychain->deleteItems(slotQuery(slot));
    pf::KeychainItem item;
    item.service = kKeychainService;
    item.account = std::to_string(slot);
    item.secret.resize(8);
    for (int i = 0; i < 8; ++i) item.secret[size_t(i)] = uint8_t(guid >> (8 * i));
    return keychain->addItem(item);
}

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

bool equalInConstantTime(uint64_t a, uint64_t b) {
    uint64_t difference = a ^ b;
    volatile uint8_t folded = 0;
    for (int i = 0; i < 8; ++i) folded = uint8_t(folded | uint8_t(difference >> (8 * i)));
    return folded == 0;
}

void toUStr(const pf::Value& text, UniChar* out) {
    out[0] = 0;
    if (text.isString()) (void)LMPFStringToUStr(text, out, kUStr255Units);
}

uint32_t readBigEndian(const uint8_t* bytes) {
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

// --- Announced apps ---

struct InstanceInfo {
    uint8_t id[8] = {};
    pf::Value remoteName, deviceName, deviceType;
    int32_t remoteVersion = 0;
    char pairingKey[17] = {};
};

struct RemoteRecord {
    uint32_t serviceId = 0;
    InstanceInfo info;
    bool stale = false;
    bool registered = false;
};

struct PairingJob {
    AppContext* context = nullptr;
    uint32_t serviceId = 0;
    UStr255 passcode = {0};
    InstanceInfo info;
    std::mutex mutex;
    std::vector<std::vector<uint8_t>> responses;
};

struct PluginState {
    AppContext* context = nullptr;
    std::list<RemoteRecord> records;
};

PluginState* pluginState = nullptr;

pf::Value stringOf(const pf::Value& txt, const char* key) {
    const pf::Value& value = txt[key];
    return value.isString() ? value : pf::Value();
}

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
    if (key.size() <= 16) std::memcpy(info->pairingKey, key.data(), key.size());
    return true;
}

void broadcast(AppContext* context, LMFourCharCode code, uint32_t serviceId, const InstanceInfo& info) {
    if (!context) return;
    char name[256];
    LintroCopyServiceName(serviceId, name, sizeof name);
    TapdeckAnnouncement announcement{pf::Value(std::string(name)), info.deviceName.isString() ? info.deviceName : "",
                                     info.deviceType.isString() ? info.deviceType : ""};
    LMMessageBroadcast(&context->sender, code, reinterpret_cast<uintptr_t>(&announcement));
}

void announce(AppContext* context, InstanceInfo info, uint32_t serviceId) {
    if (!pluginState || pluginState->context != context || !LintroServiceExists(serviceId)) return;
    RemoteRecord record;
    record.serviceId = serviceId;
    record.info = std::move(info);
    record.registered = true;
    pluginState->records.push_back(record);
    broadcast(context, LMFourCC("63Tf"), serviceId, pluginState->records.back().info);
}

// --- Pairing over the connection ---

int32_t pairingRequest(uint32_t, uint32_t, const LintroAddress*, const char*, const char* host, uint16_t port,
                       LMCallbackProc* cancelCheck, void* userContext, uint32_t* value) {
    auto* job = static_cast<PairingJob*>(userContext);
    if (!job || !job->context) return 0;
    std::string code = TapdeckPairingCode(job->info.pairingKey, job->passcode);
    char ownName[64];
    ShServerPairingServiceName(job->context, ownName, ShServerPairingRenameCount(job->context));
    std::string escaped = ShPercentEscape(pf::Value(std::string(ownName))).stringValue();
    char url[256];
    int written = std::snprintf(url, sizeof url, "http://%s:%d/pair?pairingcode=%s&servicename=%s", host, port,
                                code.c_str(), escaped.c_str());
    if (written <= 0 || size_t(written) >= sizeof url) return 0;
    void* body = nullptr;
    uint32_t size = 0;
    OSStatus status = LMHTTPGetToMemory(url, uint32_t(written), &body, &size, nullptr, 0x801, nullptr, 0, nullptr,
                                        nullptr, nullptr, nullptr, nullptr, cancelCheck);
    if (status != 0 || !body || size == 0) {
        if (body) LMMemFree(body);
        return 0;
    }
    std::lock_guard<std::mutex> lock(job->mutex);
    const auto* bytes = static_cast<const uint8_t*>(body);
    job->responses.emplace_back(bytes, bytes + size);
    LMMemFree(body);
    *value = uint32_t(job->responses.size());
    return 1;
}

class Delegate final : public LintroDiscoverDelegate, public LintroConnectDelegate {
public:
    void serviceFound(uint32_t serviceId, const pf::Value& txt) override {
        if (!pluginState || !pluginState->context) return;
        char name[256];
        LintroCopyServiceName(serviceId, name, sizeof name);
        InstanceInfo info;
        if (!makeInfo(name, txt, &info)) return;
        bool refreshed = false;
        for (RemoteRecord& record : pluginState->records) {
            if (std::memcmp(record.info.id, info.id, 8) != 0) continue;
            if (!refreshed) {
                // An app that came back before its record was withdrawn is live again.
                bool wasStale = record.stale;
                record.serviceId = serviceId;
                record.info = info;
                record.stale = false;
                refreshed = true;
                if (wasStale) broadcast(pluginState->context, LMFourCC("63Tf"), serviceId, record.info);
            } else {
                record.stale = true;
                record.serviceId = 0;
            }
        }
        if (refreshed) return;
        LMDeferredCallDescriptor call;
        AppContext* context = pluginState->context;
        call.function = [context, info, serviceId] { announce(context, info, serviceId); };
        (void)LMDeferredCallPost(call);
    }
    void serviceRemoved(uint32_t serviceId) override {
        if (!pluginState) return;
        for (RemoteRecord& record : pluginState->records) {
            if (record.serviceId != serviceId) continue;
            broadcast(pluginState->context, LMFourCC("63Tr"), serviceId, record.info);
            record.stale = true;
            record.serviceId = 0;
            return;
        }
    }
    void serviceConnected(uint32_t, void*, uint32_t) override {}
    void connectFinished(uint32_t serviceId, void* userContext, int32_t status, uint32_t) override {
        std::unique_ptr<PairingJob> job(static_cast<PairingJob*>(userContext));
        if (!job) return;
        bool stored = false;
        if (status == 0) {
            std::lock_guard<std::mutex> lock(job->mutex);
            TapdeckPairingReply reply;
            if (!job->responses.empty() &&
                TapdeckParsePairingReply(job->responses.front().data(), job->responses.front().size(), &reply)) {
                char name[256];
                LintroCopyServiceName(serviceId, name, sizeof name);
                UStr255 serviceName;
                toUStr(pf::Value(std::string(name)), serviceName);
                stored = TapdeckStorePairing(job->context, serviceName, reply) == 0;
            }
        }
        broadcast(job->context, stored ? LMFourCC("avT1") : LMFourCC("avT2"), serviceId, job->info);
    }
    LintroConnectProc connectFunction() override { return pairingRequest; }
};

Delegate& delegate() {
    static auto* shared = new Delegate();
    return *shared;
}

class DiscoveryTapdeckServices final : public TapdeckServices {
public:
    void pairRemote(const pf::Value& serviceName, const pf::Value& passcode) override {
        if (!pluginState || !serviceName.isString() || !passcode.isString()) return;
        std::string name = serviceName.stringValue().substr(0, 255);
        for (RemoteRecord& record : pluginState->records) {
            if (!LintroServiceHasName(record.serviceId, name.c_str())) continue;
            if (record.stale) return;
            auto job = std::make_unique<PairingJob>();
            job->context = pluginState->context;
            job->serviceId = record.serviceId;
            job->info = record.info;
            toUStr(passcode, job->passcode);
            if (LintroConnect(record.serviceId, &delegate(), job.get(), 0) == 0) (void)job.release();
            return;
        }
    }

    bool removeRemote(AppContext* context, int slot, bool save) override {
        uint8_t* record = slotRecord(context, slot);
        if (!record || guidField(record) == 0) return false;
        uint64_t guid = loadGUID(slot);
        if (ShServer* server = ShServerGetContextServer(context); server && guid) server->endSessionsOfClient(guid);
        (void)pf::Keychain::sharedInstance()->deleteItems(slotQuery(slot));
        std::memset(record, 0, kTapdeckSlotSize);
        if (save) (void)LMPrefSaveTapdeck(context);
        return true;
    }

    bool isPairedRemote(AppContext* context, uint64_t guid) override {
        if (!context || guid == 0) return false;
        bool found = false;
        for (int slot = 0; slot < kTapdeckSlotCount; ++slot) {
            uint64_t field = guidField(slotRecord(context, slot));
            if (field == 0) continue;
            // A block not yet moved to the keychain still holds the GUID itself. Every used slot
            // is compared, so the time taken says nothing of which matched.
            uint64_t stored = field == kSlotUsedMarker ? loadGUID(slot) : field;
            found = equalInConstantTime(stored, guid) || found;
        }
        return found;
    }

    OSStatus remotePluginMain(LMFourCharCode message, void* block, void*) override {
        auto* b = static_cast<LMPluginMessageBlock*>(block);
        switch (message) {
        case LMFourCC("init"): {
            if (!b || pluginState) return -50;
            auto* context = static_cast<AppContext*>(b->refcon);
            pluginState = new PluginState();
            pluginState->context = context;
            TapdeckMovePairingsToKeychain(context);
            b->flags |= 6;
            b->refcon = pluginState;
            (void)LintroBrowseStart(kBrowseType, "local.", 0, &delegate());
            return 0;
        }
        case LMFourCC("idle"):
            if (pluginState) pluginState->records.remove_if([](const RemoteRecord& record) { return record.stale; });
            return 0;
        case LMFourCC("clr "):
            LintroBrowseStop(kBrowseType);
            delete pluginState;
            pluginState = nullptr;
            return 0;
        default: return -4;
        }
    }
};

}  // namespace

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
    for (int i = 0; i < 16; ++i) std::snprintf(text + 2 * i, 3, "%02X", digest[i]);
    return text;
}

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
        if (size > end - at) return false;
        const uint8_t* value = body + at;
        if (tag == LMFourCC("cmpa") && !sawContainer) {
            sawContainer = true;
            end = at + size;  // its items follow directly
            continue;
        }
        at += size;
        if (!sawContainer) continue;
        if (tag == LMFourCC("cmpg")) {
            if (size != 1 && size != 2 && size != 4 && size != 8) return false;
            uint64_t guid = 0;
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
    if (!storeGUID(chosen, reply.guid)) return -50;
    uint8_t* record = slotRecord(context, chosen);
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

void TapdeckMovePairingsToKeychain(AppContext* context) {
    bool moved = false;
    for (int slot = 0; slot < kTapdeckSlotCount; ++slot) {
        uint8_t* record = slotRecord(context, slot);
        if (!record) return;
        uint64_t guid = guidField(record);
        if (guid == 0 || guid == kSlotUsedMarker) continue;
        if (!storeGUID(slot, guid)) continue;  // kept in the block until the keychain takes it
        setGUIDField(record, kSlotUsedMarker);
        moved = true;
    }
    if (moved) (void)LMPrefSaveTapdeck(context);
}

void TapdeckInstallDiscoveryServices() {
    static auto* services = new DiscoveryTapdeckServices();
    if (!TapdeckServicesInstalled()) TapdeckSetServices(services);  // a test's double stays
}
