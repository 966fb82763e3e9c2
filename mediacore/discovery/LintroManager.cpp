#include "mediacore/discovery/LintroManager.h"

#include "mediacore/runtime/LMDeferredCall.h"
#include "mediacore/runtime/LMDigestMD5.h"
#include "mediacore/runtime/LMFoundationWrappers.h"
#include "mediacore/runtime/LMRunLoopTimer.h"
#include "mediacore/runtime/LMSystemInfo.h"
#include "mediacore/runtime/LMThread.h"
#include "platform/base/Strings.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr double kTXTQuerySeconds = 30;
constexpr double kFirstRestartSeconds = 5;
constexpr double kLaterRestartSeconds = 30;
constexpr uint32_t kMaximumRestarts = 10;

struct Browse;

// Where a reply finds its instance again: by type and id, so a reply for an instance already gone
// finds nothing.
struct ReplyContext {
    std::string type;
    uint32_t serviceId = 0;
};

struct Instance {
    std::string name, type, domain;
    uint32_t id = 0;
    uint32_t sightings = 0;
    DNSServiceRef txtQuery = nullptr;
    uint32_t txtTimer = 0;
    ReplyContext txtContext;
    bool hasDigest = false;
    uint8_t digest[16] = {};
    pf::Value txt;
};

struct Browse {
    std::string type, domain;
    DNSServiceRef ref = nullptr;
    LintroDiscoverDelegate* delegate = nullptr;
    std::vector<std::unique_ptr<Instance>> instances;
};

// The part of a type before its first comma (the subtypes follow it).
std::string baseType(const std::string& type) { return type.substr(0, type.find(',')); }

class Manager {
public:
    Manager() { openConnection(); }
    ~Manager();

    DNSServiceErrorType openConnection();
    void closeConnection();
    void scheduleRestart(double delay);
    void restart();

    Browse* browseOfTypeLocked(const std::string& type);
    Instance* instanceLocked(const std::string& type, uint32_t id, Browse** owner = nullptr);
    Instance* instanceLocked(uint32_t id);
    DNSServiceErrorType startBrowseLocked(Browse& browse);
    void startTXTQuery(Instance& instance);
    void stopTXTQuery(Instance& instance);
    // Reports and releases every instance of the browse (the lock taken between delegate calls).
    void removeAllInstances(std::unique_lock<std::mutex>& lock, Browse& browse);
    bool empty() const { return browses.empty(); }

    std::mutex mutex;
    DNSServiceRef connection = nullptr;
    pf::Ref<pf::dnssd::ServiceRefSource> source;
    std::vector<std::unique_ptr<Browse>> browses;
    uint32_t nextServiceId = 100;
    uint32_t restartCount = 0;
};

Manager* manager = nullptr;
std::atomic<uint32_t> restartsRun{0};
int restartKeyAnchor;

void browseReply(DNSServiceRef, DNSServiceFlags flags, uint32_t, DNSServiceErrorType error, const char* name,
                 const char* type, const char* domain, void*);
void txtReply(DNSServiceRef, DNSServiceFlags flags, uint32_t, DNSServiceErrorType error, const char*, uint16_t,
              uint16_t, uint16_t length, const void* bytes, uint32_t, void* context);
void txtTimerFired(uint32_t, void* userValue);

DNSServiceErrorType Manager::openConnection() {
    DNSServiceRef ref = nullptr;
    DNSServiceErrorType error = DNSServiceCreateConnection(&ref);
    if (error != kDNSServiceErr_NoError) return error;
    connection = ref;
    // The source owns the connection from here: a failure deallocates it, and with it every
    // operation made on it.
    source = pf::make<pf::dnssd::ServiceRefSource>(ref, [](DNSServiceErrorType) {
        if (!manager) return;
        manager->connection = nullptr;
        manager->source = nullptr;
        manager->scheduleRestart(kFirstRestartSeconds);
    });
    restartCount = 0;
    return kDNSServiceErr_NoError;
}

void Manager::closeConnection() {
    pf::Ref<pf::dnssd::ServiceRefSource> old = std::move(source);
    source = nullptr;
    connection = nullptr;
    if (old) old->invalidate();
}

Manager::~Manager() {
    std::unique_lock<std::mutex> lock(mutex);
    while (!browses.empty()) {
        std::unique_ptr<Browse> browse = std::move(browses.front());
        browses.erase(browses.begin());
        if (browse->ref && connection) DNSServiceRefDeallocate(browse->ref);
        browse->ref = nullptr;
        removeAllInstances(lock, *browse);
    }
    lock.unlock();
    closeConnection();
}

Browse* Manager::browseOfTypeLocked(const std::string& type) {
    std::string base = baseType(type);
    for (auto& b : browses)
        if (baseType(b->type) == base) return b.get();
    return nullptr;
}

Instance* Manager::instanceLocked(const std::string& type, uint32_t id, Browse** owner) {
    Browse* browse = browseOfTypeLocked(type);
    if (!browse) return nullptr;
    for (auto& i : browse->instances)
        if (i->id == id) {
            if (owner) *owner = browse;
            return i.get();
        }
    return nullptr;
}

Instance* Manager::instanceLocked(uint32_t id) {
    for (auto& b : browses)
        for (auto& i : b->instances)
            if (i->id == id) return i.get();
    return nullptr;
}

DNSServiceErrorType Manager::startBrowseLocked(Browse& browse) {
    if (!connection) return kDNSServiceErr_ServiceNotRunning;
    DNSServiceRef ref = connection;
    DNSServiceErrorType error = DNSServiceBrowse(&ref, kDNSServiceFlagsShareConnection, kDNSServiceInterfaceIndexAny,
                                                 browse.type.c_str(), browse.domain.c_str(), browseReply, nullptr);
    browse.ref = error == kDNSServiceErr_NoError ? ref : nullptr;
    return error;
}

void Manager::startTXTQuery(Instance& instance) {
    char fullName[kDNSServiceMaxDomainName];
    if (!connection || DNSServiceConstructFullName(fullName, instance.name.c_str(), instance.type.c_str(),
                                                   instance.domain.c_str()) != kDNSServiceErr_NoError)
        return;
    instance.txtContext = {instance.type, instance.id};
    DNSServiceRef ref = connection;
    if (DNSServiceQueryRecord(&ref, kDNSServiceFlagsShareConnection | kDNSServiceFlagsLongLivedQuery,
                              kDNSServiceInterfaceIndexAny, fullName, kDNSServiceType_TXT, kDNSServiceClass_IN,
                              txtReply, &instance.txtContext) != kDNSServiceErr_NoError)
        return;
    instance.txtQuery = ref;
    if (LMRunLoopTimerCreate(nullptr, kTXTQuerySeconds, 0, txtTimerFired, &instance.txtContext,
                             &instance.txtTimer) != 0)
        stopTXTQuery(instance);
}

void Manager::stopTXTQuery(Instance& instance) {
    if (instance.txtTimer) LMRunLoopTimerDispose(&instance.txtTimer);
    if (instance.txtQuery && connection) DNSServiceRefDeallocate(instance.txtQuery);
    instance.txtQuery = nullptr;
}

void Manager::removeAllInstances(std::unique_lock<std::mutex>& lock, Browse& browse) {
    while (!browse.instances.empty()) {
        uint32_t id = browse.instances.front()->id;
        // Still listed while the delegate hears of it, so that its name can be looked up.
        lock.unlock();
        if (browse.delegate) browse.delegate->serviceRemoved(id);
        lock.lock();
        auto it = std::find_if(browse.instances.begin(), browse.instances.end(),
                               [id](const auto& i) { return i->id == id; });
        if (it == browse.instances.end()) continue;
        stopTXTQuery(**it);
        browse.instances.erase(it);
    }
}

void runRestart() {
    if (manager) manager->restart();
}

void Manager::scheduleRestart(double delay) {
    std::unique_lock<std::mutex> lock(mutex);
    for (auto& b : browses) {
        if (b->ref && connection) DNSServiceRefDeallocate(b->ref);
        b->ref = nullptr;
        removeAllInstances(lock, *b);
    }
    lock.unlock();
    closeConnection();
    lock.lock();
    if (restartCount >= kMaximumRestarts) return;
    ++restartCount;
    LMDeferredCallDescriptor call;
    call.function = runRestart;
    call.delay = delay;
    call.key = LMDeferredCallMakeKey1(&restartKeyAnchor, nullptr);
    (void)LMDeferredCallPost(call);
}

void Manager::restart() {
    restartsRun.fetch_add(1);
    uint32_t count = restartCount;
    bool failed = openConnection() != kDNSServiceErr_NoError;
    if (!failed) {
        std::lock_guard<std::mutex> lock(mutex);
        for (auto& b : browses)
            if (startBrowseLocked(*b) != kDNSServiceErr_NoError) failed = true;
    }
    if (failed) {
        // A failed rebuild is one more restart in a row, not a fresh start.
        restartCount = count;
        scheduleRestart(kLaterRestartSeconds);
    }
}

void browseReply(DNSServiceRef, DNSServiceFlags flags, uint32_t, DNSServiceErrorType error, const char* name,
                 const char* type, const char* domain, void*) {
    if (!manager || error != kDNSServiceErr_NoError || !name || !type) return;
    std::unique_lock<std::mutex> lock(manager->mutex);
    Browse* browse = manager->browseOfTypeLocked(type);
    if (!browse) return;
    auto found = std::find_if(browse->instances.begin(), browse->instances.end(),
                              [&](const auto& i) { return *name && i->name == name; });
    std::string replyDomain = domain ? domain : "";
    if (flags & kDNSServiceFlagsAdd) {
        Instance* instance = found != browse->instances.end() ? found->get() : nullptr;
        bool created = false;
        if (!instance) {
            auto made = std::make_unique<Instance>();
            made->name = name;
            made->type = type;
            made->domain = replyDomain;
            made->id = manager->nextServiceId++;
            instance = made.get();
            browse->instances.push_back(std::move(made));
            created = true;
        }
        if (instance->domain != "local." && replyDomain == "local.") instance->domain = "local.";
        ++instance->sightings;
        if (created) manager->startTXTQuery(*instance);
        return;
    }
    if (found == browse->instances.end()) return;
    Instance& instance = **found;
    if (instance.sightings > 0) --instance.sightings;
    if (instance.sightings > 0) return;
    uint32_t id = instance.id;
    LintroDiscoverDelegate* delegate = browse->delegate;
    std::string browseType = browse->type;
    lock.unlock();
    if (delegate) delegate->serviceRemoved(id);
    lock.lock();
    Browse* owner = nullptr;
    if (Instance* still = manager->instanceLocked(browseType, id, &owner)) {
        manager->stopTXTQuery(*still);
        auto& list = owner->instances;
        list.erase(std::find_if(list.begin(), list.end(), [id](const auto& i) { return i->id == id; }));
    }
}

void txtReply(DNSServiceRef, DNSServiceFlags flags, uint32_t, DNSServiceErrorType error, const char*, uint16_t,
              uint16_t, uint16_t length, const void* bytes, uint32_t, void* context) {
    if (!manager || !bytes || !context || error != kDNSServiceErr_NoError || !(flags & kDNSServiceFlagsAdd)) return;
    ReplyContext where = *static_cast<ReplyContext*>(context);
    std::unique_lock<std::mutex> lock(manager->mutex);
    Browse* browse = nullptr;
    Instance* instance = manager->instanceLocked(where.type, where.serviceId, &browse);
    if (!instance) return;
    // One answer is enough: later changes of the record are not followed.
    manager->stopTXTQuery(*instance);
    uint8_t digest[16];
    if (!LMDigestMD5(bytes, length, digest)) return;
    if (instance->hasDigest && std::memcmp(digest, instance->digest, sizeof digest) == 0) return;
    std::memcpy(instance->digest, digest, sizeof digest);
    instance->hasDigest = true;
    instance->txt = LintroTXTRecordCopyDictionary(static_cast<const uint8_t*>(bytes), length);
    pf::Value txt = instance->txt;
    LintroDiscoverDelegate* delegate = browse->delegate;
    lock.unlock();
    if (delegate) delegate->serviceFound(where.serviceId, txt);
}

void txtTimerFired(uint32_t, void* userValue) {
    if (!manager || !userValue) return;
    ReplyContext where = *static_cast<ReplyContext*>(userValue);
    std::lock_guard<std::mutex> lock(manager->mutex);
    if (Instance* instance = manager->instanceLocked(where.type, where.serviceId)) manager->stopTXTQuery(*instance);
}

void destroyManagerWhenIdle() {
    if (manager && manager->empty()) {
        Manager* old = manager;
        delete old;
        manager = nullptr;
    }
}

}  // namespace

OSStatus LintroBrowseStart(const char* type, const char* domain, uint32_t, LintroDiscoverDelegate* delegate) {
    if (!LMThreadIsMainThread() || !type || !*type) return -50;
    if (!manager) manager = new Manager();
    std::unique_lock<std::mutex> lock(manager->mutex);
    for (auto& b : manager->browses)
        if (b->type == type) return -50;
    auto browse = std::make_unique<Browse>();
    browse->type = type;
    browse->domain = domain ? domain : "";
    browse->delegate = delegate;
    Browse& added = *browse;
    manager->browses.push_back(std::move(browse));
    DNSServiceErrorType error = manager->startBrowseLocked(added);
    if (error == kDNSServiceErr_NoError) return 0;
    lock.unlock();
    LintroBrowseStop(type);
    return error;
}

void LintroBrowseStop(const char* type) {
    if (!LMThreadIsMainThread() || !type || !manager) return;
    std::unique_lock<std::mutex> lock(manager->mutex);
    auto it = std::find_if(manager->browses.begin(), manager->browses.end(),
                           [type](const auto& b) { return b->type == type; });
    if (it != manager->browses.end()) {
        std::unique_ptr<Browse> browse = std::move(*it);
        manager->browses.erase(it);
        if (browse->ref && manager->connection) DNSServiceRefDeallocate(browse->ref);
        browse->ref = nullptr;
        manager->removeAllInstances(lock, *browse);
    }
    lock.unlock();
    destroyManagerWhenIdle();
}

bool LintroServiceExists(uint32_t serviceId) {
    if (!manager) return false;
    std::lock_guard<std::mutex> lock(manager->mutex);
    return manager->instanceLocked(serviceId) != nullptr;
}

void LintroCopyServiceName(uint32_t serviceId, char* buffer, size_t size) {
    if (!buffer || size == 0) return;
    buffer[0] = 0;
    if (!manager) return;
    std::lock_guard<std::mutex> lock(manager->mutex);
    if (Instance* instance = manager->instanceLocked(serviceId)) {
        size_t n = std::min(size - 1, instance->name.size());
        std::memcpy(buffer, instance->name.data(), n);
        buffer[n] = 0;
    }
}

bool LintroServiceHasName(uint32_t serviceId, const char* name) {
    if (!manager || !name) return false;
    std::lock_guard<std::mutex> lock(manager->mutex);
    Instance* instance = manager->instanceLocked(serviceId);
    return instance && instance->name == name;
}

uint32_t LintroRestartsRun() { return restartsRun.load(); }

OSStatus LintroAttachServiceRef(LintroServiceRecord* record) {
    if (!record || !record->ref) return -50;
    LintroServiceRecord* target = record;
    DNSServiceRef ref = record->ref;
    record->source = pf::make<pf::dnssd::ServiceRefSource>(ref, [target, ref](DNSServiceErrorType) {
        // The source already let the reference go; the registration has ended.
        if (target->ref == ref) {
            target->ref = nullptr;
            target->source = nullptr;
        }
    });
    return 0;
}

void LintroDetachServiceRef(LintroServiceRecord* record) {
    if (!record) return;
    pf::Ref<pf::dnssd::ServiceRefSource> source = std::move(record->source);
    record->source = nullptr;
    DNSServiceRef ref = record->ref;
    record->ref = nullptr;
    if (source) {
        source->invalidate();
    } else if (ref) {
        DNSServiceRefDeallocate(ref);
    }
}

OSStatus LintroTXTRecordCreateFromDictionary(const pf::Value& dictionary, TXTRecordRef* txtRecord) {
    if (!txtRecord) return -50;
    TXTRecordCreate(txtRecord, 0, nullptr);
    DNSServiceErrorType error = TXTRecordSetValue(txtRecord, "txtvers", 1, "1");
    if (error != kDNSServiceErr_NoError) {
        TXTRecordDeallocate(txtRecord);
        return error;
    }
    for (const auto& [key, value] : dictionary.dictionaryValue()) {
        if (!value.isString() || key.empty() || key.size() > 1023) continue;
        const std::string& text = value.stringValue();
        if (text.size() > 255 || key.size() + 1 + text.size() > 255) continue;
        (void)TXTRecordSetValue(txtRecord, key.c_str(), uint8_t(text.size()), text.data());
    }
    return 0;
}

void LintroTXTRecordDispose(TXTRecordRef* txtRecord) {
    if (txtRecord) TXTRecordDeallocate(txtRecord);
}

DNSServiceErrorType LintroTXTRecordUpdate(DNSServiceRef ref, const TXTRecordRef* txtRecord) {
    if (!ref || !txtRecord) return kDNSServiceErr_BadParam;
    return DNSServiceUpdateRecord(ref, nullptr, 0, TXTRecordGetLength(txtRecord), TXTRecordGetBytesPtr(txtRecord), 0);
}

pf::Value LintroTXTRecordCopyDictionary(const uint8_t* bytes, size_t length) {
    pf::Value result;
    if (!bytes) return result;
    pf::Value::Dictionary pairs;
    size_t at = 0;
    while (at < length) {
        size_t entry = bytes[at];
        if (entry == 0 || at + 1 + entry > length) break;
        const char* text = reinterpret_cast<const char*>(bytes + at + 1);
        at += 1 + entry;
        const char* equals = static_cast<const char*>(std::memchr(text, '=', entry));
        if (!equals) continue;
        std::string key(text, size_t(equals - text));
        std::string value(equals + 1, size_t(text + entry - equals - 1));
        if (key.empty() || value.empty()) continue;
        if (!pf::isValidUTF8(key) || !pf::isValidUTF8(value)) continue;
        pairs.emplace(std::move(key), std::move(value));
    }
    if (!pairs.empty()) result = pf::Value(std::move(pairs));
    return result;
}

bool LintroMakeServiceName(const UniChar* base, const UniChar* suffix, uint32_t number, char* out) {
    if (!out) return false;
    std::string tail;
    if (number != 0) tail = "_" + std::to_string(number);
    std::string suffixText;
    if (suffix && suffix[0]) suffixText = "_" + LMPFStringCreateWithCharacters(suffix + 1, suffix[0]).stringValue();
    int64_t units = base ? base[0] : 0;
    bool shortened = false;
    std::string name;
    for (int64_t n = units; n >= 0; --n) {
        name = (n > 0 ? LMPFStringCreateWithCharacters(base + 1, n).stringValue() : std::string()) + suffixText + tail;
        if (name.size() > 255) name.resize(255);
        if (name.size() <= 63) break;
        shortened = true;
    }
    if (name.size() > 63) name.resize(63);
    std::memcpy(out, name.c_str(), name.size() + 1);
    return shortened;
}

OSStatus LintroGetVersion(uint32_t* out) {
    if (!out) return -50;
    LMNumVersionMake(out, 7, 0, 0x80, 0);
    return 0;
}
