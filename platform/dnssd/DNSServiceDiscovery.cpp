#include "platform/dnssd/DNSServiceDiscovery.h"

#include "platform/dnssd/DNSServiceEngine.h"
#include "platform/dnssd/ServiceNames.h"

#include <arpa/inet.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>

// A connection owns one event descriptor and one reply queue. Engines post into the queue from
// their own thread; DNSServiceProcessResult drains it on the caller's thread. The descriptor is
// signalled while the queue is non-empty or the daemon has gone, so a run-loop source watching it
// fires exactly when there is something to process.
//
// Lock order: the connection's mutex is never held while an engine is called, because engines
// call back into the connection under their own lock.

namespace pf::dnssd {

namespace {

std::atomic<Engine*> gEngine{nullptr};

enum class Kind { Browse, Resolve, Query, Register };

class Connection;

class Operation final : public EngineSink, public std::enable_shared_from_this<Operation> {
public:
    Operation(Kind kind, std::shared_ptr<Connection> connection, void* callback, void* context)
        : kind(kind), connection(connection), callback(callback), context(context) {}

    void deliver(EngineReply reply) override;

    const Kind kind;
    const std::weak_ptr<Connection> connection;
    void* const callback;
    void* const context;
    DNSServiceRef self = nullptr;
    std::atomic<bool> alive{true};
    std::unique_ptr<EngineOperation> engineOperation;

    // Guarded by the connection's mutex.
    std::map<std::tuple<uint32_t, std::string, std::string>, uint8_t> browseFamilies;
    bool registrationEstablished = false;
    std::string regtype;  // the caller's type with its final dot, for register replies
};

struct Queued {
    std::shared_ptr<Operation> operation;
    EngineReply reply;
};

class Connection final : public EngineClientSink, public std::enable_shared_from_this<Connection> {
public:
    Connection() : fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~Connection() {
        if (fd >= 0) close(fd);
    }

    void engineFailed() override {
        std::lock_guard lock(mutex);
        failed = true;
        signalLocked();
        changed.notify_all();
    }

    void post(const std::shared_ptr<Operation>& operation, EngineReply reply) {
        std::lock_guard lock(mutex);
        if (closed || !operation->alive) return;
        if (!filterLocked(*operation, reply)) return;
        queue.push_back({operation, std::move(reply)});
        signalLocked();
        changed.notify_all();
    }

    // Browse events come per address family; callers hear of each interface once.
    bool filterLocked(Operation& operation, EngineReply& reply) {
        if (operation.kind == Kind::Register) {
            if (reply.error == kDNSServiceErr_NoError) operation.registrationEstablished = reply.add;
            return true;
        }
        if (operation.kind != Kind::Browse || reply.error != kDNSServiceErr_NoError) return true;
        uint8_t bit = reply.family == AddressFamily::IPv6 ? 2 : 1;
        uint8_t& families = operation.browseFamilies[{reply.interfaceIndex, reply.name, reply.type}];
        uint8_t before = families;
        families = reply.add ? (families | bit) : (families & ~bit);
        bool report = (before == 0) != (families == 0);
        if (families == 0) operation.browseFamilies.erase({reply.interfaceIndex, reply.name, reply.type});
        return report;
    }

    void signalLocked() {
        if (signalled || fd < 0) return;
        uint64_t one = 1;
        if (write(fd, &one, sizeof one) == sizeof one) signalled = true;
    }

    void unsignalLocked() {
        if (!signalled || failed) return;
        uint64_t value;
        if (read(fd, &value, sizeof value) == sizeof value) signalled = false;
    }

    void forgetLocked(const Operation* operation) {
        std::erase_if(queue, [&](const Queued& q) { return q.operation.get() == operation; });
        if (queue.empty()) unsignalLocked();
    }

    // A deallocation from another thread waits for a callback in progress, so no callback of the
    // deallocated operation can still run once DNSServiceRefDeallocate returns.
    void waitForOtherDeliveryLocked(std::unique_lock<std::mutex>& lock) {
        changed.wait(lock, [&] { return delivering == std::thread::id() || delivering == std::this_thread::get_id(); });
    }

    const int fd;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Queued> queue;
    bool signalled = false;
    bool failed = false;
    bool closed = false;
    std::thread::id delivering;
    std::unique_ptr<EngineClient> client;
    std::vector<std::shared_ptr<Operation>> operations;
};

void Operation::deliver(EngineReply reply) {
    if (auto c = connection.lock()) c->post(shared_from_this(), std::move(reply));
}

}  // namespace

Engine& currentEngine() {
    Engine* engine = gEngine.load();
    return engine ? *engine : avahiEngine();
}

void setEngine(Engine* engine) { gEngine.store(engine); }

}  // namespace pf::dnssd

using pf::dnssd::Connection;
using pf::dnssd::Kind;
using pf::dnssd::Operation;
using pf::dnssd::Queued;

struct _DNSServiceRef_t {
    std::shared_ptr<Connection> connection;
    std::shared_ptr<Operation> operation;  // null for a connection
    bool ownsConnection = false;
};

namespace {

DNSServiceErrorType openConnection(std::shared_ptr<Connection>* out) {
    auto connection = std::make_shared<Connection>();
    if (connection->fd < 0) return kDNSServiceErr_NoMemory;
    std::unique_ptr<pf::dnssd::EngineClient> client;
    DNSServiceErrorType error = pf::dnssd::currentEngine().connect(*connection, &client);
    if (error != kDNSServiceErr_NoError) return error;
    if (!client) return kDNSServiceErr_Unknown;
    connection->client = std::move(client);
    *out = std::move(connection);
    return kDNSServiceErr_NoError;
}

// The connection's operations end with it, and so do their references, except `closing`, the
// reference being deallocated.
void closeConnection(const std::shared_ptr<Connection>& connection, DNSServiceRef closing) {
    std::vector<std::shared_ptr<Operation>> operations;
    {
        std::unique_lock lock(connection->mutex);
        connection->waitForOtherDeliveryLocked(lock);
        connection->closed = true;
        connection->queue.clear();
        operations.swap(connection->operations);
        for (auto& operation : operations) operation->alive = false;
    }
    for (auto& operation : operations) operation->engineOperation.reset();
    connection->client.reset();
    for (auto& operation : operations)
        if (operation->self != closing) delete operation->self;
}

// Makes the operation's reference: on the caller's connection with the share flag, else on a
// connection of its own.
DNSServiceErrorType beginOperation(DNSServiceRef* sdRef, DNSServiceFlags flags, Kind kind, void* callback,
                                   void* context, std::shared_ptr<Operation>* out) {
    if (!sdRef || !callback) return kDNSServiceErr_BadParam;
    std::shared_ptr<Connection> connection;
    bool owns = false;
    if (flags & kDNSServiceFlagsShareConnection) {
        DNSServiceRef shared = *sdRef;
        if (!shared || shared->operation || !shared->connection) return kDNSServiceErr_BadReference;
        connection = shared->connection;
        std::lock_guard lock(connection->mutex);
        if (connection->failed) return kDNSServiceErr_ServiceNotRunning;
        if (connection->closed) return kDNSServiceErr_BadReference;
    } else {
        DNSServiceErrorType error = openConnection(&connection);
        if (error != kDNSServiceErr_NoError) return error;
        owns = true;
    }
    auto operation = std::make_shared<Operation>(kind, connection, callback, context);
    {
        std::lock_guard lock(connection->mutex);
        connection->operations.push_back(operation);
    }
    auto* ref = new _DNSServiceRef_t{connection, operation, owns};
    operation->self = ref;
    *out = operation;
    return kDNSServiceErr_NoError;
}

// The engine refused to start the operation: nothing of it stays.
void abandonOperation(const std::shared_ptr<Operation>& operation) {
    DNSServiceRef ref = operation->self;
    DNSServiceRefDeallocate(ref);
}

template <typename Start>
DNSServiceErrorType startOperation(DNSServiceRef* sdRef, const std::shared_ptr<Operation>& operation, Start start) {
    auto connection = operation->connection.lock();
    DNSServiceErrorType error = connection ? start(*connection->client, *operation, &operation->engineOperation)
                                           : kDNSServiceErr_BadReference;
    if (error != kDNSServiceErr_NoError) {
        abandonOperation(operation);
        return error;
    }
    *sdRef = operation->self;
    return kDNSServiceErr_NoError;
}

void dispatch(Operation& operation, const pf::dnssd::EngineReply& r, DNSServiceFlags flags) {
    if (r.add) flags |= kDNSServiceFlagsAdd;
    DNSServiceRef ref = operation.self;
    switch (operation.kind) {
    case Kind::Browse:
        reinterpret_cast<DNSServiceBrowseReply>(operation.callback)(ref, flags, r.interfaceIndex, r.error,
                                                                    r.name.c_str(), r.type.c_str(),
                                                                    r.domain.c_str(), operation.context);
        return;
    case Kind::Resolve: {
        uint16_t length = r.data.size() > 0xffff ? 0 : uint16_t(r.data.size());
        reinterpret_cast<DNSServiceResolveReply>(operation.callback)(
            ref, flags & ~kDNSServiceFlagsAdd, r.interfaceIndex, r.error, r.name.c_str(), r.host.c_str(),
            r.portNetworkOrder, length, length ? r.data.data() : nullptr, operation.context);
        return;
    }
    case Kind::Query: {
        uint16_t length = r.data.size() > 0xffff ? 0 : uint16_t(r.data.size());
        reinterpret_cast<DNSServiceQueryRecordReply>(operation.callback)(
            ref, flags, r.interfaceIndex, r.error, r.name.c_str(), r.rrtype, r.rrclass, length,
            length ? r.data.data() : nullptr, 0, operation.context);
        return;
    }
    case Kind::Register:
        reinterpret_cast<DNSServiceRegisterReply>(operation.callback)(
            ref, flags, r.error, r.name.c_str(), r.type.empty() ? operation.regtype.c_str() : r.type.c_str(),
            r.domain.empty() ? "local." : r.domain.c_str(), operation.context);
        return;
    }
}

}  // namespace

DNSServiceErrorType DNSServiceCreateConnection(DNSServiceRef* sdRef) {
    if (!sdRef) return kDNSServiceErr_BadParam;
    std::shared_ptr<Connection> connection;
    DNSServiceErrorType error = openConnection(&connection);
    if (error != kDNSServiceErr_NoError) return error;
    *sdRef = new _DNSServiceRef_t{std::move(connection), nullptr, true};
    return kDNSServiceErr_NoError;
}

int DNSServiceRefSockFD(DNSServiceRef sdRef) { return sdRef && sdRef->connection ? sdRef->connection->fd : -1; }

DNSServiceErrorType DNSServiceProcessResult(DNSServiceRef sdRef) {
    if (!sdRef || !sdRef->connection) return kDNSServiceErr_BadReference;
    if (sdRef->operation && !sdRef->ownsConnection) return kDNSServiceErr_BadReference;
    // The reference may be deallocated by a callback; the connection stays alive through this copy.
    std::shared_ptr<Connection> connection = sdRef->connection;
    std::unique_lock lock(connection->mutex);
    connection->changed.wait(lock, [&] { return !connection->queue.empty() || connection->failed || connection->closed; });
    connection->waitForOtherDeliveryLocked(lock);
    size_t count = connection->queue.size();
    while (count-- > 0 && !connection->queue.empty() && !connection->closed) {
        Queued next = std::move(connection->queue.front());
        connection->queue.pop_front();
        DNSServiceFlags flags = (count > 0 && !connection->queue.empty()) ? DNSServiceFlags(kDNSServiceFlagsMoreComing) : DNSServiceFlags(0);
        if (connection->queue.empty()) connection->unsignalLocked();
        if (!next.operation->alive) continue;
        connection->delivering = std::this_thread::get_id();
        lock.unlock();
        dispatch(*next.operation, next.reply, flags);
        lock.lock();
        connection->delivering = std::thread::id();
        connection->changed.notify_all();
    }
    if (connection->failed && connection->queue.empty()) return kDNSServiceErr_ServiceNotRunning;
    return kDNSServiceErr_NoError;
}

void DNSServiceRefDeallocate(DNSServiceRef sdRef) {
    if (!sdRef) return;
    std::shared_ptr<Operation> operation = sdRef->operation;
    std::shared_ptr<Connection> connection = sdRef->connection;
    if (operation) {
        if (connection) {
            std::unique_lock lock(connection->mutex);
            connection->waitForOtherDeliveryLocked(lock);
            operation->alive = false;
            connection->forgetLocked(operation.get());
            std::erase(connection->operations, operation);
        }
        operation->alive = false;
        operation->engineOperation.reset();
    }
    if (connection && sdRef->ownsConnection) closeConnection(connection, sdRef);
    delete sdRef;
}

DNSServiceErrorType DNSServiceBrowse(DNSServiceRef* sdRef, DNSServiceFlags flags, uint32_t interfaceIndex,
                                     const char* regtype, const char* domain, DNSServiceBrowseReply callBack,
                                     void* context) {
    pf::dnssd::ServiceType type;
    if (!regtype || !pf::dnssd::parseServiceType(regtype, &type) || !pf::dnssd::isLocalDomain(domain) ||
        type.subtypes.size() > 1)
        return kDNSServiceErr_BadParam;
    std::shared_ptr<Operation> operation;
    DNSServiceErrorType error =
        beginOperation(sdRef, flags, Kind::Browse, reinterpret_cast<void*>(callBack), context, &operation);
    if (error != kDNSServiceErr_NoError) return error;
    pf::dnssd::BrowseRequest request{interfaceIndex, type.base, type.subtypes.empty() ? "" : type.subtypes[0]};
    return startOperation(sdRef, operation, [&](auto& client, auto& sink, auto* out) {
        return client.browse(request, sink, out);
    });
}

DNSServiceErrorType DNSServiceResolve(DNSServiceRef* sdRef, DNSServiceFlags flags, uint32_t interfaceIndex,
                                      const char* name, const char* regtype, const char* domain,
                                      DNSServiceResolveReply callBack, void* context) {
    pf::dnssd::ServiceType type;
    if (!name || !*name || std::strlen(name) > pf::dnssd::kMaxInstanceNameBytes || !regtype ||
        !pf::dnssd::parseServiceType(regtype, &type) || !type.subtypes.empty() || !pf::dnssd::isLocalDomain(domain))
        return kDNSServiceErr_BadParam;
    std::shared_ptr<Operation> operation;
    DNSServiceErrorType error =
        beginOperation(sdRef, flags, Kind::Resolve, reinterpret_cast<void*>(callBack), context, &operation);
    if (error != kDNSServiceErr_NoError) return error;
    pf::dnssd::ResolveRequest request{interfaceIndex, name, type.base};
    return startOperation(sdRef, operation, [&](auto& client, auto& sink, auto* out) {
        return client.resolve(request, sink, out);
    });
}

DNSServiceErrorType DNSServiceQueryRecord(DNSServiceRef* sdRef, DNSServiceFlags flags, uint32_t interfaceIndex,
                                          const char* fullname, uint16_t rrtype, uint16_t rrclass,
                                          DNSServiceQueryRecordReply callBack, void* context) {
    if (!fullname || !*fullname || std::strlen(fullname) >= size_t(kDNSServiceMaxDomainName) ||
        rrclass != kDNSServiceClass_IN)
        return kDNSServiceErr_BadParam;
    std::shared_ptr<Operation> operation;
    DNSServiceErrorType error =
        beginOperation(sdRef, flags, Kind::Query, reinterpret_cast<void*>(callBack), context, &operation);
    if (error != kDNSServiceErr_NoError) return error;
    std::string full = fullname;
    if (full.back() != '.') full += '.';
    pf::dnssd::QueryRequest request{interfaceIndex, full, rrtype, rrclass};
    return startOperation(sdRef, operation, [&](auto& client, auto& sink, auto* out) {
        return client.query(request, sink, out);
    });
}

DNSServiceErrorType DNSServiceRegister(DNSServiceRef* sdRef, DNSServiceFlags flags, uint32_t interfaceIndex,
                                       const char* name, const char* regtype, const char* domain, const char* host,
                                       uint16_t port, uint16_t txtLen, const void* txtRecord,
                                       DNSServiceRegisterReply callBack, void* context) {
    pf::dnssd::ServiceType type;
    if ((name && std::strlen(name) > pf::dnssd::kMaxInstanceNameBytes) || !regtype ||
        !pf::dnssd::parseServiceType(regtype, &type) || !pf::dnssd::isLocalDomain(domain) || (host && *host) ||
        (txtLen && !txtRecord))
        return kDNSServiceErr_BadParam;
    std::shared_ptr<Operation> operation;
    DNSServiceErrorType error =
        beginOperation(sdRef, flags, Kind::Register, reinterpret_cast<void*>(callBack), context, &operation);
    if (error != kDNSServiceErr_NoError) return error;
    operation->regtype = type.base + ".";
    pf::dnssd::RegisterRequest request;
    request.noAutoRename = flags & kDNSServiceFlagsNoAutoRename;
    request.interfaceIndex = interfaceIndex;
    request.name = name ? name : "";
    request.type = type.base;
    request.subtypes = type.subtypes;
    request.portNetworkOrder = port;
    auto* bytes = static_cast<const uint8_t*>(txtRecord);
    request.txt = txtLen ? std::vector<uint8_t>(bytes, bytes + txtLen) : std::vector<uint8_t>{0};
    return startOperation(sdRef, operation, [&](auto& client, auto& sink, auto* out) {
        return client.registerService(request, sink, out);
    });
}

DNSServiceErrorType DNSServiceUpdateRecord(DNSServiceRef sdRef, DNSRecordRef recordRef, DNSServiceFlags flags,
                                           uint16_t rdlen, const void* rdata, uint32_t ttl) {
    if (!sdRef || recordRef || !sdRef->operation || sdRef->operation->kind != Kind::Register)
        return kDNSServiceErr_BadReference;
    if (rdlen && !rdata) return kDNSServiceErr_BadParam;
    auto& operation = *sdRef->operation;
    {
        std::lock_guard lock(sdRef->connection->mutex);
        if (!operation.registrationEstablished || !operation.engineOperation) return kDNSServiceErr_BadReference;
    }
    auto* bytes = static_cast<const uint8_t*>(rdata);
    std::vector<uint8_t> txt = rdlen ? std::vector<uint8_t>(bytes, bytes + rdlen) : std::vector<uint8_t>{0};
    return operation.engineOperation->updateTXT(txt);
}
