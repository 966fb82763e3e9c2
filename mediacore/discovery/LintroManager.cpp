/*
 * Finds services over DNS-SD and connects to them, with every query sharing one daemon connection.
 * A browse reply creates an instance and asks for its TXT record, whose arrival reports the
 * service to the delegate. LintroConnect then resolves the instance, queries its IPv4 and IPv6
 * addresses and runs one attempt per address on a worker thread. Results return to the main thread
 * as numbered events, which decide when the delegate hears of success and of the end. The manager
 * is created by the first browse and deleted when neither browses nor connections remain.
 */
#include "mediacore/discovery/LintroManager.h"
#include "mediacore/discovery/LintroNumberedTable.h"

#include "mediacore/runtime/LMDeferredCall.h"
#include "mediacore/runtime/LMDigestMD5.h"
#include "mediacore/runtime/LMFoundationWrappers.h"
#include "mediacore/runtime/LMRunLoopTimer.h"
#include "mediacore/runtime/LMSystemInfo.h"
#include "mediacore/runtime/LMThread.h"
#include "mediacore/runtime/LMUpTime.h"
#include "mediacore/runtime/YBAppEvent.h"
#include "platform/base/Strings.h"

#include <arpa/inet.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double kTXTQuerySeconds = 30;
// A lost connection is rebuilt after 5 seconds, and a failed rebuild is tried again after 30.
// After ten restarts in a row without a good reply no more are scheduled.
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

constexpr double kConnectStepSeconds = 30;
constexpr int64_t kLaterAttemptMicroseconds = 300000;
constexpr LMFourCharCode kConnectEventClass = LMFourCC("bonj");
constexpr LMFourCharCode kConnectSucceeded = LMFourCC("ConS");
constexpr LMFourCharCode kConnectFailed = LMFourCC("ConF");
constexpr LMFourCharCode kResolveFailed = LMFourCC("ResF");
constexpr LMFourCharCode kResolveTimedOut = LMFourCC("ResT");
constexpr LMFourCharCode kAddressFailed = LMFourCC("HBNF");
constexpr LMFourCharCode kAddressTimedOut = LMFourCC("HBNT");
constexpr LMFourCharCode kAddressNotStarted = LMFourCC("HBNS");
// eventIndex() uses the position in this table as the index into eventsHandled, and the length 7
// is repeated there and in the install and remove calls. A new event has to change all of them.
const YBAppEventPair kConnectEvents[] = {
    {kConnectEventClass, kConnectSucceeded}, {kConnectEventClass, kConnectFailed},
    {kConnectEventClass, kResolveFailed},    {kConnectEventClass, kResolveTimedOut},
    {kConnectEventClass, kAddressFailed},    {kConnectEventClass, kAddressTimedOut},
    {kConnectEventClass, kAddressNotStarted}};

// The connection work for one instance. Counters change on the main thread only; attempts on
// their worker threads touch only the wake-up below and, through the cancel check, the map.
struct Connector {
    void* userContext = nullptr;
    uint32_t serviceId = 0;
    // Handed to each attempt, which asks through it whether to go on. Its user value is a plain
    // pointer to this connector, kept valid by the attempt's own shared hold.
    LMCallbackProc cancelCheck{};
    bool connected = false;
    // Every address counts in attempts, and those whose thread was created also in started and
    // pending. With two addresses, a success followed by a failure leaves attempts 2, started 2,
    // pending 0 and failures 1.
    uint32_t attempts = 0, started = 0, pending = 0, failures = 0;
    bool successRecorded = false;
    uint32_t successValue = 0;
    // All addresses after the first share one start time, 0.3 s after the first attempt: 1,000,000
    // gives 1,300,000 for the second and the third alike.
    int64_t firstAttempt = 0, laterStart = 0;  // up-time microseconds
    // Milliseconds, as the delegate gives them; 0 means no limit.
    uint32_t limit = 0;
    LintroConnectDelegate* delegate = nullptr;
    // Several end events can be queued before the first is handled; the client frees its user
    // context in connectFinished, so it hears it once.
    bool delivered = false;
    // Set when the manager goes with attempts still running: their cancel check reads only the
    // connector they hold, never the manager.
    std::atomic<bool> abandoned{false};

    std::mutex wakeMutex;
    std::condition_variable wake;
    bool signalled = false;
    void signal() {
        std::lock_guard<std::mutex> lock(wakeMutex);
        signalled = true;
        wake.notify_all();
    }
};

// A resolve or an address query that serves a connection.
struct Operation {
    DNSServiceRef ref = nullptr;
    uint32_t timer = 0;
    uint16_t recordType = 0;
    ReplyContext context;
    // Keeps the connector alive while the operation runs. The operation's own address is the
    // context of its query and timer, so it is held by pointer and must not move.
    std::shared_ptr<Connector> connector;
};

// One service name seen by a browse. Its txtContext is handed out by address to the TXT query and
// timer, so instances live behind pointers that stay put when the list grows.
struct Instance {
    std::unique_ptr<Operation> resolve;
    std::vector<std::unique_ptr<Operation>> addressQueries;
    std::string host;
    uint16_t port = 0;
    uint32_t nextAddressId = 500;
    std::string name, type, domain;
    uint32_t id = 0;
    // Add replies not yet matched by a removal; the same name can be seen on several interfaces.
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

void connectEventHandler(LMFourCharCode eventClass, LMFourCharCode code, void*, size_t length, const void* data);
void dropPostedResults();

// Owns the daemon connection, the browses and their instances. The mutex guards the lists, and the
// methods with Locked in their names expect the caller to hold it. It is released around
// serviceFound, serviceRemoved, serviceConnected and connectFinished, so those may call back into
// functions that take it.
class Manager {
public:
    Manager() {
        openConnection();
        handlerInstalled = YBAppEventInstallHandler(kConnectEvents, 7, connectEventHandler, nullptr) == 0;
    }
    ~Manager();

    DNSServiceErrorType openConnection();
    void closeConnection();
    void scheduleRestart(double delay);
    void restart();
    // A reply read from the shared connection: the next failure starts a new series of restarts.
    void noteGoodResultLocked() { restartCount = 0; }

    Browse* browseOfTypeLocked(const std::string& type);
    Instance* instanceLocked(const std::string& type, uint32_t id, Browse** owner = nullptr);
    Instance* instanceLocked(uint32_t id);
    DNSServiceErrorType startBrowseLocked(Browse& browse);
    void startTXTQuery(Instance& instance);
    void stopTXTQuery(Instance& instance);
    // Stops an operation; `ended` is posted to a connector it still serves (0: none).
    void stopOperation(Operation& operation, LMFourCharCode ended);
    // Everything the instance still runs stops; a connection waiting on it is told.
    void endInstance(Instance& instance);
    std::shared_ptr<Connector> liveConnectorLocked(uint32_t serviceId);
    // Reports and releases every instance of the browse (the lock taken between delegate calls).
    void removeAllInstances(std::unique_lock<std::mutex>& lock, Browse& browse);
    bool empty() {
        std::lock_guard<std::mutex> lock(mutex);
        for (auto it = connectors.begin(); it != connectors.end();)
            it = it->second.expired() ? connectors.erase(it) : std::next(it);
        return browses.empty() && connectors.empty();
    }

    std::mutex mutex;
    DNSServiceRef connection = nullptr;
    pf::Ref<pf::dnssd::ServiceRefSource> source;
    std::vector<std::unique_ptr<Browse>> browses;
    uint32_t nextServiceId = 100;
    uint32_t restartCount = 0;
    // Weak, so that a connection lasts only as long as an operation, an attempt or a posted result
    // holds it. An expired entry allows a new connection to the same service.
    std::map<uint32_t, std::weak_ptr<Connector>> connectors;
    bool handlerInstalled = false;
};

Manager* manager = nullptr;
std::atomic<uint32_t> restartsRun{0};
int restartKeyAnchor;

void browseReply(DNSServiceRef, DNSServiceFlags flags, uint32_t, DNSServiceErrorType error, const char* name,
                 const char* type, const char* domain, void*);
void txtReply(DNSServiceRef, DNSServiceFlags flags, uint32_t, DNSServiceErrorType error, const char*, uint16_t,
              uint16_t, uint16_t length, const void* bytes, uint32_t, void* context);
void txtTimerFired(uint32_t, void* userValue);
std::atomic<uint32_t> eventsHandled[7];

DNSServiceErrorType Manager::openConnection() {
    DNSServiceRef ref = nullptr;
    DNSServiceErrorType error = DNSServiceCreateConnection(&ref);
    if (error != kDNSServiceErr_NoError) return error;
    connection = ref;
    // The source owns the connection from here: a failure deallocates it, and with it every
    // operation made on it.
    source = pf::make<pf::dnssd::ServiceRefSource>(ref, [](DNSServiceErrorType) {
        // The manager may be gone by now. The connection is cleared before the restart, so that
        // nothing there deallocates an operation that ended with it.
        if (!manager) return;
        manager->connection = nullptr;
        manager->source = nullptr;
        manager->scheduleRestart(kFirstRestartSeconds);
    });
    // The count stays: only a good result shows that the daemon works again (a daemon may take
    // the connection and fail at once).
    return kDNSServiceErr_NoError;
}

void Manager::closeConnection() {
    // The members are cleared before the source is invalidated, so code that runs meanwhile sees
    // no connection.
    pf::Ref<pf::dnssd::ServiceRefSource> old = std::move(source);
    source = nullptr;
    connection = nullptr;
    if (old) old->invalidate();
}

Manager::~Manager() {
    std::unique_lock<std::mutex> lock(mutex);
    // Browses end while the connection is still open, because their references can be released
    // only on a live one. Ending them may post results; with the handlers removed these are not
    // delivered, and the last step frees them.
    while (!browses.empty()) {
        std::unique_ptr<Browse> browse = std::move(browses.front());
        browses.erase(browses.begin());
        if (browse->ref && connection) DNSServiceRefDeallocate(browse->ref);
        browse->ref = nullptr;
        removeAllInstances(lock, *browse);
    }
    lock.unlock();
    if (handlerInstalled) (void)YBAppEventRemoveHandlers(kConnectEvents, 7);
    closeConnection();
    // Nobody handles what is still on its way; the connectors those results hold go with them.
    dropPostedResults();
}

// Compares the parts before the first comma, so a browse for "_x._tcp,_sub" is found by the type
// "_x._tcp".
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
    // A shared operation takes the connection in this variable and returns its own reference in
    // it. Passing the member itself would overwrite the connection.
    DNSServiceRef ref = connection;
    DNSServiceErrorType error = DNSServiceBrowse(&ref, kDNSServiceFlagsShareConnection, kDNSServiceInterfaceIndexAny,
                                                 browse.type.c_str(), browse.domain.c_str(), browseReply, nullptr);
    browse.ref = error == kDNSServiceErr_NoError ? ref : nullptr;
    return error;
}

// serviceFound is sent from txtReply alone, so an instance whose query fails or gets no answer
// within 30 seconds stays listed without being reported as found.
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
    // Without a connection the reference has already been released along with it, and a second
    // release would free it twice.
    if (instance.txtQuery && connection) DNSServiceRefDeallocate(instance.txtQuery);
    instance.txtQuery = nullptr;
}

int eventIndex(LMFourCharCode code) {
    for (int i = 0; i < 7; ++i)
        if (kConnectEvents[i].eventID == code) return i;
    return -1;
}

struct ConnectResultInfo {
    uint32_t serviceId = 0;
    uint32_t addressId = 0;
    void* userContext = nullptr;
    uint32_t value = 0;
    std::string type;
    int32_t error = 0;
    std::shared_ptr<Connector> connector;
};

// Results on their way to the main thread, by the number their event carries. An event the
// runtime drops unhandled (the manager went, the runtime ended) leaves its result here, where the
// manager's end frees it; a number that comes back after that finds nothing.
LintroNumberedTable<std::unique_ptr<ConnectResultInfo>>& postedResults() {
    static auto* results = new LintroNumberedTable<std::unique_ptr<ConnectResultInfo>>();  // workers may post at exit
    return *results;
}

void dropPostedResults() { postedResults().clear(); }

void postResult(LMFourCharCode code, std::shared_ptr<Connector> connector, const std::string& type,
                uint32_t addressId = 0, uint32_t value = 0, int32_t error = 0) {
    auto info = std::unique_ptr<ConnectResultInfo>(new (std::nothrow) ConnectResultInfo());
    if (!info) return;
    info->serviceId = connector->serviceId;
    info->addressId = addressId;
    info->userContext = connector->userContext;
    info->value = value;
    info->type = type;
    info->error = error;
    info->connector = std::move(connector);
    // Stored before posting, since the main thread may handle the event before the post returns.
    // If posting fails, the result is taken back, which also drops its hold on the connector.
    intptr_t number = postedResults().add(std::move(info));
    if (YBAppEventPostWithValue(kConnectEventClass, code, nullptr, number) != 0) (void)postedResults().take(number);
}

void Manager::stopOperation(Operation& operation, LMFourCharCode ended) {
    if (operation.timer) LMRunLoopTimerDispose(&operation.timer);
    if (operation.ref && connection) DNSServiceRefDeallocate(operation.ref);
    operation.ref = nullptr;
    // The connector is released right after this, so stopping the same operation again posts
    // nothing more.
    if (ended && operation.connector) postResult(ended, operation.connector, operation.context.type);
    operation.connector.reset();
}

void Manager::endInstance(Instance& instance) {
    stopTXTQuery(instance);
    // A connection still waiting on these operations gets a timeout event, so its delegate hears
    // of the end even though the instance is about to go.
    if (instance.resolve) stopOperation(*instance.resolve, kResolveTimedOut);
    instance.resolve.reset();
    for (auto& query : instance.addressQueries) stopOperation(*query, kAddressTimedOut);
    instance.addressQueries.clear();
}

std::shared_ptr<Connector> Manager::liveConnectorLocked(uint32_t serviceId) {
    auto it = connectors.find(serviceId);
    return it == connectors.end() ? nullptr : it->second.lock();
}

struct ConnectParameters {
    uint32_t serviceId = 0;
    uint32_t addressId = 0;
    LintroConnectProc attempt = nullptr;
    std::string host;
    uint16_t port = 0;
    std::string type;
    LintroAddress address{};
    int64_t notBefore = 0;  // up-time microseconds; 0: at once
    void* userContext = nullptr;
    std::shared_ptr<Connector> connector;
};

// Takes ownership of the parameters and posts one result whether or not the attempt was made,
// because the pending count falls only through results. A later address waits for its start time
// first, and a success elsewhere during the wait makes it report failure without connecting.
void* runAttempt(void* argument) {
    std::unique_ptr<ConnectParameters> p(static_cast<ConnectParameters*>(argument));
    bool call = true;
    int64_t now = LMUpTimeMicroseconds();
    if (p->notBefore && now < p->notBefore) {
        std::unique_lock<std::mutex> lock(p->connector->wakeMutex);
        // Woken by a success elsewhere: this address is not tried at all.
        call = !p->connector->wake.wait_for(lock, std::chrono::microseconds(p->notBefore - now),
                                            [&] { return p->connector->signalled; });
        while (call && LMUpTimeMicroseconds() < p->notBefore) {
            // A wake-up a little early must not start the attempt early.
            call = !p->connector->wake.wait_for(lock, std::chrono::microseconds(p->notBefore - LMUpTimeMicroseconds()),
                                                [&] { return p->connector->signalled; });
        }
    }
    // The wait's lock has ended by here. It must not be held during the attempt, since cancelCheck
    // takes the same mutex.
    uint32_t value = 0;
    LMFourCharCode code = kConnectFailed;
    if (call && p->attempt(p->serviceId, p->addressId, &p->address, p->type.c_str(), p->host.c_str(), p->port,
                           &p->connector->cancelCheck, p->userContext, &value) == 1)
        code = kConnectSucceeded;
    // The result takes this thread's hold on the connection: once its event has been handled and
    // the delegate told the connection finished, a new one may start at once, while this thread
    // may not have returned yet.
    postResult(code, std::move(p->connector), p->type, p->addressId, value);
    return nullptr;
}

void startAttempt(std::unique_ptr<ConnectParameters> parameters) {
    if (!parameters || !parameters->attempt || !parameters->connector) return;
    Connector& connector = *parameters->connector;
    // Runs with the manager's mutex held, so the delegate's connectTimeout must not call a
    // function that takes it. The start time and limit are written before the thread exists,
    // because the worker reads them without a lock.
    ++connector.attempts;
    ++connector.started;
    ++connector.pending;
    if (connector.attempts == 1) {
        connector.firstAttempt = LMUpTimeMicroseconds();
        connector.laterStart = connector.firstAttempt + kLaterAttemptMicroseconds;
        connector.limit = connector.delegate->connectTimeout(connector.serviceId, connector.userContext);
    } else {
        parameters->notBefore = connector.laterStart;
    }
    // On success the thread owns the parameters. If it cannot be created they are freed here and
    // the counters put back, except attempts: the next address still counts as a later one.
    ConnectParameters* raw = parameters.release();
    if (LMThreadCreate(runAttempt, raw, 0, 0, nullptr, "") != 0) {
        --connector.pending;
        --connector.started;
        delete raw;
    }
}

std::string hostText(const LintroAddress& address) {
    char text[INET6_ADDRSTRLEN] = {};
    if (!address.isIPv6) {
        // The IPv4 value is kept in host order and turned to network order for the conversion. An
        // address that cannot be converted gives an empty string.
        in_addr v4{htonl(address.ipv4)};
        return inet_ntop(AF_INET, &v4, text, sizeof text) ? text : "";
    }
    if (!inet_ntop(AF_INET6, address.ipv6, text, sizeof text)) return "";
    std::string host = std::string("[") + text;
    // The percent sign before an IPv6 zone is itself escaped in a URL host, so scope 4 adds "%254"
    // before the closing bracket.
    if (address.scopeID) host += "%25" + std::to_string(address.scopeID);
    return host + "]";
}

// One more address of an instance: one more attempt.
void addressFound(Instance& instance, const std::shared_ptr<Connector>& connector, const LintroAddress& address) {
    if (!connector->delegate) return;
    // Also called with the manager's mutex held, so the delegate must answer without using
    // functions that lock it. A null function means that no attempt is made for this address.
    LintroConnectProc attempt = connector->delegate->connectFunction();
    if (!attempt) return;
    auto parameters = std::make_unique<ConnectParameters>();
    parameters->serviceId = instance.id;
    parameters->addressId = instance.nextAddressId++;
    parameters->attempt = attempt;
    parameters->host = hostText(address);
    parameters->port = instance.port;
    parameters->type = instance.type;
    parameters->address = address;
    parameters->userContext = connector->userContext;
    parameters->connector = connector;
    startAttempt(std::move(parameters));
}

void operationTimerFired(uint32_t, void* userValue);

// The instance a reply of a connection's operation is for, while the connection still waits.
Instance* servedInstanceLocked(void* context, std::shared_ptr<Connector>* connector) {
    // The context is read before any lookup, so an operation must have its reference released
    // before it is freed; stopOperation does that. The id lookup then covers an instance that has
    // gone, and the connector check a connection that has ended.
    auto* operation = static_cast<Operation*>(context);
    Instance* instance = manager->instanceLocked(operation->context.type, operation->context.serviceId);
    if (instance) *connector = manager->liveConnectorLocked(instance->id);
    return *connector ? instance : nullptr;
}

void addressReply(DNSServiceRef, DNSServiceFlags, uint32_t interfaceIndex, DNSServiceErrorType error, const char*,
                  uint16_t recordType, uint16_t, uint16_t length, const void* data, uint32_t, void* context) {
    if (!manager || !context) return;
    std::lock_guard<std::mutex> lock(manager->mutex);
    if (error == kDNSServiceErr_NoError) manager->noteGoodResultLocked();
    std::shared_ptr<Connector> connector;
    Instance* instance = servedInstanceLocked(context, &connector);
    if (!instance) return;
    LintroAddress address{};
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (error == kDNSServiceErr_NoError && bytes && recordType == kDNSServiceType_AAAA && length == 16) {
        address.isIPv6 = 1;
        std::memcpy(address.ipv6, bytes, 16);
        // Matches fe80::/10, where the second byte runs from 0x80 to 0xBF. Such an address means
        // nothing without its interface, so the interface index becomes the scope; other addresses
        // get 0.
        bool linkLocal = bytes[0] == 0xFE && (bytes[1] & 0xC0) == 0x80;
        address.scopeID = linkLocal ? interfaceIndex : 0;
    } else if (error == kDNSServiceErr_NoError && bytes && recordType == kDNSServiceType_A && length == 4) {
        // Network bytes 1, 2, 3, 4 become 0x01020304, the host order that hostText() expects.
        address.ipv4 = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
    } else {
        postResult(kAddressFailed, connector, instance->type, 0, 0, error);
        return;
    }
    addressFound(*instance, connector, address);
}

OSStatus startAddressQuery(Instance& instance, const std::shared_ptr<Connector>& connector, uint32_t interfaceIndex,
                           uint16_t recordType) {
    if ((recordType != kDNSServiceType_A && recordType != kDNSServiceType_AAAA) || !connector) return -50;
    if (!manager->connection) return -50;
    auto operation = std::make_unique<Operation>();
    operation->recordType = recordType;
    operation->context = {instance.type, instance.id};
    operation->connector = connector;
    DNSServiceRef ref = manager->connection;
    DNSServiceErrorType error =
        DNSServiceQueryRecord(&ref, kDNSServiceFlagsShareConnection, interfaceIndex, instance.host.c_str(), recordType,
                              kDNSServiceClass_IN, addressReply, operation.get());
    if (error != kDNSServiceErr_NoError) return error;
    operation->ref = ref;
    // The reference stays good after the move, because the list holds pointers and the operation
    // itself does not move.
    Operation& added = *operation;
    instance.addressQueries.push_back(std::move(operation));
    if (LMRunLoopTimerCreate(nullptr, kConnectStepSeconds, 0, operationTimerFired, &added, &added.timer) != 0)
        manager->stopOperation(added, 0);
    return 0;
}

void resolveReply(DNSServiceRef, DNSServiceFlags, uint32_t interfaceIndex, DNSServiceErrorType error, const char*,
                  const char* hostTarget, uint16_t port, uint16_t, const unsigned char*, void* context) {
    if (!manager || !context) return;
    std::lock_guard<std::mutex> lock(manager->mutex);
    if (error == kDNSServiceErr_NoError) manager->noteGoodResultLocked();
    std::shared_ptr<Connector> connector;
    Instance* instance = servedInstanceLocked(context, &connector);
    if (!instance) return;
    if (error != kDNSServiceErr_NoError) {
        postResult(kResolveFailed, connector, instance->type, 0, 0, error);
        return;
    }
    instance->host = hostTarget ? std::string(hostTarget).substr(0, 255) : std::string();
    // The port arrives in network byte order.
    instance->port = ntohs(port);
    OSStatus v4 = startAddressQuery(*instance, connector, interfaceIndex, kDNSServiceType_A);
    OSStatus v6 = startAddressQuery(*instance, connector, interfaceIndex, kDNSServiceType_AAAA);
    // One address family is enough to go on, so failure is posted only when neither query could be
    // started.
    if (v4 != 0 && v6 != 0) postResult(kAddressNotStarted, connector, instance->type, 0, 0, v6);
}

OSStatus startResolve(Instance& instance, const std::shared_ptr<Connector>& connector) {
    // An earlier resolve is stopped with code 0, so it posts no event that could end the new
    // connection.
    if (instance.resolve) manager->stopOperation(*instance.resolve, 0);
    instance.resolve.reset();
    if (!manager->connection) return -50;
    auto operation = std::make_unique<Operation>();
    operation->context = {instance.type, instance.id};
    operation->connector = connector;
    DNSServiceRef ref = manager->connection;
    DNSServiceErrorType error =
        DNSServiceResolve(&ref, kDNSServiceFlagsShareConnection, kDNSServiceInterfaceIndexAny, instance.name.c_str(),
                          instance.type.c_str(), instance.domain.c_str(), resolveReply, operation.get());
    if (error != kDNSServiceErr_NoError) return error;
    operation->ref = ref;
    instance.resolve = std::move(operation);
    if (LMRunLoopTimerCreate(nullptr, kConnectStepSeconds, 0, operationTimerFired, instance.resolve.get(),
                             &instance.resolve->timer) != 0)
        manager->stopOperation(*instance.resolve, 0);
    return 0;
}

void operationTimerFired(uint32_t, void* userValue) {
    if (!manager || !userValue) return;
    auto* operation = static_cast<Operation*>(userValue);
    std::lock_guard<std::mutex> lock(manager->mutex);
    Instance* instance = manager->instanceLocked(operation->context.type, operation->context.serviceId);
    if (!instance) return;
    // A timed-out operation is stopped but stays in its place, so the loop below can go on and the
    // pointer remains valid until the instance or the connection ends.
    if (instance->resolve.get() == operation) {
        manager->stopOperation(*operation, kResolveTimedOut);
        return;
    }
    for (auto& query : instance->addressQueries)
        if (query.get() == operation) manager->stopOperation(*operation, kAddressTimedOut);
}

int32_t cancelCheck(LMCallbackProc* record, LMFourCharCode, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t) {
    // Returns 0 to go on, -128 once another address has succeeded or the time is up, and -50
    // without a connector or after a shutdown. A limit of 5000 is compared as 5,000,000
    // microseconds since the first attempt.
    auto* connector = record ? static_cast<Connector*>(record->userValues[0]) : nullptr;
    if (!connector || connector->abandoned.load()) return -50;
    {
        // Set together with `connected`, under the lock the workers share.
        std::lock_guard<std::mutex> lock(connector->wakeMutex);
        if (connector->signalled) return -128;
    }
    // Both were set before the first attempt's thread started.
    if (connector->limit && LMUpTimeMicroseconds() - connector->firstAttempt > int64_t(connector->limit) * 1000)
        return -128;
    return 0;
}

void handleConnectEvent(LMFourCharCode code, ConnectResultInfo& info) {
    // Only the first success reaches serviceConnected, and the signal before it keeps waiting
    // addresses from starting. Suppose two attempts are pending: the success lowers the count to 1
    // and is announced, the other result lowers it to 0, and connectFinished follows with 0 and
    // the recorded value.
    Connector& connector = *info.connector;
    if (code == kConnectSucceeded && !connector.connected) {
        if (connector.pending && !connector.successRecorded) {
            --connector.pending;
            connector.successRecorded = true;
            connector.successValue = info.value;
        }
        connector.connected = true;
        connector.signal();
        if (connector.delegate) connector.delegate->serviceConnected(connector.serviceId, connector.userContext, info.value);
    } else if (code == kConnectSucceeded || code == kConnectFailed) {
        // A success that comes after the first one lands here as well and is counted with the
        // failures; its value is not used.
        if (connector.pending && connector.started) {
            --connector.pending;
            ++connector.failures;
        }
    }
    // Resolve and address events change no counter. They end the connection only when no attempt
    // is pending, and then connectFinished gets -1 unless a success was recorded.
    if (connector.pending != 0 || connector.delivered) return;
    connector.delivered = true;
    {
        std::lock_guard<std::mutex> lock(manager->mutex);
        // Code 0 keeps the stopped operations from posting further events, and stopping them
        // releases their holds on the connector. The instance may already be gone, in which case
        // there is nothing to stop.
        if (Instance* instance = manager->instanceLocked(info.type, info.serviceId)) {
            if (instance->resolve) manager->stopOperation(*instance->resolve, 0);
            instance->resolve.reset();
            for (auto& query : instance->addressQueries) manager->stopOperation(*query, 0);
            instance->addressQueries.clear();
        }
    }
    // Called without the mutex, but the result still holds the connector, so LintroConnect for the
    // same service is refused until this call has returned.
    if (connector.delegate)
        connector.delegate->connectFinished(connector.serviceId, connector.userContext,
                                            connector.successRecorded ? 0 : -1,
                                            connector.successRecorded ? connector.successValue : 0);
}

void destroyManagerWhenIdle();

void connectEventHandler(LMFourCharCode eventClass, LMFourCharCode code, void*, size_t length, const void* data) {
    if (eventClass != kConnectEventClass || length != sizeof(intptr_t) || !data) return;
    intptr_t value = 0;
    // The event carries a number, not a pointer; taking the result out of the table means it can
    // be handled once only.
    std::memcpy(&value, data, sizeof value);
    std::unique_ptr<ConnectResultInfo> info = postedResults().take(value);
    if (!info) return;
    if (int index = eventIndex(code); index >= 0) eventsHandled[index].fetch_add(1);
    if (manager && info->connector) handleConnectEvent(code, *info);
    // Dropped before the idle check, since this may be the last hold on the connector and the
    // manager counts as empty only once it has expired.
    info.reset();
    destroyManagerWhenIdle();
}

void Manager::removeAllInstances(std::unique_lock<std::mutex>& lock, Browse& browse) {
    while (!browse.instances.empty()) {
        uint32_t id = browse.instances.front()->id;
        // Still listed while the delegate hears of it, so that its name can be looked up.
        lock.unlock();
        if (browse.delegate) browse.delegate->serviceRemoved(id);
        lock.lock();
        // The delegate may have changed the list while the lock was off, so the instance is looked
        // up again by id and skipped if it is gone.
        auto it = std::find_if(browse.instances.begin(), browse.instances.end(),
                               [id](const auto& i) { return i->id == id; });
        if (it == browse.instances.end()) continue;
        endInstance(**it);
        browse.instances.erase(it);
    }
}

void runRestart() {
    // The delayed call can arrive after the manager has been deleted.
    if (manager) manager->restart();
}

void Manager::scheduleRestart(double delay) {
    std::unique_lock<std::mutex> lock(mutex);
    // The browses stay listed without a reference, which lets restart() begin them again; their
    // instances are reported as removed and will be found anew. References are released before the
    // connection closes, because afterwards they are no longer valid.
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
    bool failed = openConnection() != kDNSServiceErr_NoError;
    if (!failed) {
        // One browse that fails to start is enough to have the whole connection closed and
        // rebuilt.
        std::lock_guard<std::mutex> lock(mutex);
        for (auto& b : browses)
            if (startBrowseLocked(*b) != kDNSServiceErr_NoError) failed = true;
    }
    // A failed rebuild is one more restart in a row, not a fresh start.
    if (failed) scheduleRestart(kLaterRestartSeconds);
}

void browseReply(DNSServiceRef, DNSServiceFlags flags, uint32_t, DNSServiceErrorType error, const char* name,
                 const char* type, const char* domain, void*) {
    if (!manager || error != kDNSServiceErr_NoError || !name || !type) return;
    std::unique_lock<std::mutex> lock(manager->mutex);
    manager->noteGoodResultLocked();
    Browse* browse = manager->browseOfTypeLocked(type);
    if (!browse) return;
    // Instances are matched by name alone within the browse, so replies from different domains or
    // interfaces meet in one instance. An empty name matches none.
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
        // A name added on two interfaces has a count of 2; the first removal leaves 1 and the
        // service stays, and the second brings it to 0 and removes it.
        ++instance->sightings;
        if (created) manager->startTXTQuery(*instance);
        return;
    }
    if (found == browse->instances.end()) return;
    Instance& instance = **found;
    if (instance.sightings > 0) --instance.sightings;
    if (instance.sightings > 0) return;
    // Everything needed later is copied before the lock is released. The delegate may stop the
    // browse meanwhile, so the iterator is not used again and the instance is looked up afresh.
    uint32_t id = instance.id;
    LintroDiscoverDelegate* delegate = browse->delegate;
    std::string browseType = browse->type;
    lock.unlock();
    if (delegate) delegate->serviceRemoved(id);
    lock.lock();
    Browse* owner = nullptr;
    if (Instance* still = manager->instanceLocked(browseType, id, &owner)) {
        manager->endInstance(*still);
        auto& list = owner->instances;
        list.erase(std::find_if(list.begin(), list.end(), [id](const auto& i) { return i->id == id; }));
    }
}

void txtReply(DNSServiceRef, DNSServiceFlags flags, uint32_t, DNSServiceErrorType error, const char*, uint16_t,
              uint16_t, uint16_t length, const void* bytes, uint32_t, void* context) {
    if (!manager || !bytes || !context || error != kDNSServiceErr_NoError || !(flags & kDNSServiceFlagsAdd)) return;
    // A copy, because the id is still needed after the lock is released, when the instance that
    // holds the context may be gone.
    ReplyContext where = *static_cast<ReplyContext*>(context);
    std::unique_lock<std::mutex> lock(manager->mutex);
    manager->noteGoodResultLocked();
    Browse* browse = nullptr;
    Instance* instance = manager->instanceLocked(where.type, where.serviceId, &browse);
    if (!instance) return;
    // One answer is enough: later changes of the record are not followed.
    manager->stopTXTQuery(*instance);
    uint8_t digest[16];
    if (!LMDigestMD5(bytes, length, digest)) return;
    // The same bytes as last time are not reported again.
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
    // empty() drops expired connectors as it checks, so a finished connection does not keep the
    // manager.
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
    // LintroBrowseStop takes the mutex itself and may delete the manager along with it, so this
    // lock must be released first.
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
        // The text is cut to fit, counted in bytes: a buffer of 8 takes 7 bytes and the
        // terminator. For an unknown id the buffer holds an empty string.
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

void LintroShutdown() {
    Manager* old = manager;
    if (!old) return;
    {
        // Nobody hears of the instances any more.
        std::lock_guard<std::mutex> lock(old->mutex);
        // With the delegates cleared, deleting the manager reports nothing. Attempts still running
        // keep their connectors alive by their own hold, and their next cancel check returns -50.
        for (auto& browse : old->browses) browse->delegate = nullptr;
        for (auto& [id, weak] : old->connectors)
            if (auto connector = weak.lock()) {
                connector->delegate = nullptr;
                connector->abandoned.store(true);
                connector->signal();  // later attempts do not start
            }
    }
    delete old;
    manager = nullptr;
}

OSStatus LintroConnect(uint32_t serviceId, LintroConnectDelegate* delegate, void* userContext, uint32_t) {
    if (!LMThreadIsMainThread() || !manager || !delegate) return -50;
    std::lock_guard<std::mutex> lock(manager->mutex);
    Instance* instance = manager->instanceLocked(serviceId);
    // One connection per service at a time; a second call fails until the first has finished and
    // been released.
    if (!instance || manager->liveConnectorLocked(serviceId)) return -50;
    auto connector = std::make_shared<Connector>();
    connector->userContext = userContext;
    connector->serviceId = serviceId;
    connector->delegate = delegate;
    LMCallbackProcInit(&connector->cancelCheck, nullptr, cancelCheck, connector.get(), nullptr, nullptr);
    manager->connectors[serviceId] = connector;
    // If the resolve cannot be started, its error is returned, no event follows, and the connector
    // goes when this function returns.
    return startResolve(*instance, connector);
}

uint32_t LintroConnectEventsHandled(LMFourCharCode code) {
    int index = eventIndex(code);
    return index < 0 ? 0 : eventsHandled[index].load();
}

OSStatus LintroAttachServiceRef(LintroServiceRecord* record) {
    if (!record || !record->ref) return -50;
    LintroServiceRecord* target = record;
    DNSServiceRef ref = record->ref;
    // The source takes over the reference. The block keeps a plain pointer to the record, so the
    // record must be detached before it is freed.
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
    // A source releases the reference itself, so a direct release is only for a record without
    // one; doing both would free it twice.
    if (source) {
        source->invalidate();
    } else if (ref) {
        DNSServiceRefDeallocate(ref);
    }
}

OSStatus LintroTXTRecordCreateFromDictionary(const pf::Value& dictionary, TXTRecordRef* txtRecord) {
    if (!txtRecord) return -50;
    // The library allocates the record's buffer. On success the caller must release it with
    // LintroTXTRecordDispose; on an error return it has already been released here.
    TXTRecordCreate(txtRecord, 0, nullptr);
    DNSServiceErrorType error = TXTRecordSetValue(txtRecord, "txtvers", 1, "1");
    if (error != kDNSServiceErr_NoError) {
        TXTRecordDeallocate(txtRecord);
        return error;
    }
    for (const auto& [key, value] : dictionary.dictionaryValue()) {
        if (!value.isString() || key.empty() || key.size() > 1023) continue;
        const std::string& text = value.stringValue();
        // An entry has a single length byte that covers the key, the equals sign and the value.
        // With a key of 10 bytes, 244 bytes of value make 255 and fit; 245 do not, and the pair is
        // left out.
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
    // A null record reference means the service's own TXT record, and a lifetime of 0 leaves the
    // choice to the daemon.
    return DNSServiceUpdateRecord(ref, nullptr, 0, TXTRecordGetLength(txtRecord), TXTRecordGetBytesPtr(txtRecord), 0);
}

pf::Value LintroTXTRecordCopyDictionary(const uint8_t* bytes, size_t length) {
    pf::Value result;
    if (!bytes) return result;
    pf::Value::Dictionary pairs;
    size_t at = 0;
    while (at < length) {
        size_t entry = bytes[at];
        // Each entry is a length byte followed by that many bytes: 5 and "a=bcd" give the pair a,
        // bcd and move on by 6. An empty entry or one that runs past the end stops the reading,
        // and the pairs found so far are kept.
        if (entry == 0 || at + 1 + entry > length) break;
        const char* text = reinterpret_cast<const char*>(bytes + at + 1);
        at += 1 + entry;
        const char* equals = static_cast<const char*>(std::memchr(text, '=', entry));
        // Entries without an equals sign, with an empty key or value, or with invalid UTF-8 are
        // skipped; if no pair is left the result is null.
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
    // The first unit of base and suffix is their length and the text follows it. A null base
    // counts as empty.
    int64_t units = base ? base[0] : 0;
    bool shortened = false;
    std::string name;
    // Shortens the base one unit at a time until the UTF-8 name fits the 63 bytes of a DNS label,
    // so the suffix and number survive. With 70 ASCII letters and number 2, "_2" takes two bytes,
    // 61 letters remain and the result is true.
    for (int64_t n = units; n >= 0; --n) {
        name = (n > 0 ? LMPFStringCreateWithCharacters(base + 1, n).stringValue() : std::string()) + suffixText + tail;
        if (name.size() > 255) name.resize(255);
        if (name.size() <= 63) break;
        shortened = true;
    }
    // Reached when the suffix and number alone are too long. The output buffer needs room for 64
    // bytes.
    if (name.size() > 63) name.resize(63);
    std::memcpy(out, name.c_str(), name.size() + 1);
    return shortened;
}

OSStatus LintroGetVersion(uint32_t* out) {
    if (!out) return -50;
    LMNumVersionMake(out, 7, 0, 0x80, 0);
    return 0;
}
