#include "platform/dnssd/DNSServiceEngine.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/domain.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/strlst.h>
#include <avahi-common/thread-watch.h>

#include <arpa/inet.h>

#include <mutex>
#include <optional>

// The avahi engine: every client of the process shares one threaded poll, and avahi is only ever
// called with the poll's lock held (or on the poll's thread, where its callbacks run with it held).

namespace pf::dnssd {

namespace {

AvahiThreadedPoll* sharedPoll() {
    static AvahiThreadedPoll* poll = [] {
        AvahiThreadedPoll* p = avahi_threaded_poll_new();
        if (p && avahi_threaded_poll_start(p) < 0) {
            avahi_threaded_poll_free(p);
            p = nullptr;
        }
        return p;
    }();
    return poll;
}

class PollLock {
public:
    explicit PollLock(AvahiThreadedPoll* poll) : _poll(poll) { avahi_threaded_poll_lock(_poll); }
    ~PollLock() { avahi_threaded_poll_unlock(_poll); }
    PollLock(const PollLock&) = delete;
    PollLock& operator=(const PollLock&) = delete;

private:
    AvahiThreadedPoll* _poll;
};

DNSServiceErrorType fromAvahi(int error) {
    switch (error) {
    case AVAHI_OK: return kDNSServiceErr_NoError;
    case AVAHI_ERR_NO_MEMORY: return kDNSServiceErr_NoMemory;
    case AVAHI_ERR_COLLISION: return kDNSServiceErr_NameConflict;
    case AVAHI_ERR_INVALID_SERVICE_NAME:
    case AVAHI_ERR_INVALID_SERVICE_TYPE:
    case AVAHI_ERR_INVALID_SERVICE_SUBTYPE:
    case AVAHI_ERR_INVALID_DOMAIN_NAME:
    case AVAHI_ERR_INVALID_PORT:
    case AVAHI_ERR_INVALID_INTERFACE:
    case AVAHI_ERR_INVALID_RECORD:
    case AVAHI_ERR_INVALID_ARGUMENT:
        return kDNSServiceErr_BadParam;
    case AVAHI_ERR_DISCONNECTED:
    case AVAHI_ERR_NO_DAEMON:
    case AVAHI_ERR_BAD_STATE:
        return kDNSServiceErr_ServiceNotRunning;
    default: return kDNSServiceErr_Unknown;
    }
}

AvahiIfIndex toInterface(uint32_t index) { return index == 0 ? AVAHI_IF_UNSPEC : AvahiIfIndex(index); }

std::string withDot(const char* text) {
    std::string s = text ? text : "";
    if (s.empty() || s.back() != '.') s += '.';
    return s;
}

std::vector<uint8_t> serialize(AvahiStringList* list) {
    size_t size = avahi_string_list_serialize(list, nullptr, 0);
    std::vector<uint8_t> bytes(size ? size : 1, 0);
    size = avahi_string_list_serialize(list, bytes.data(), bytes.size());
    bytes.resize(size ? size : 1);
    return bytes;
}

// The bytes come from our own caller and were bounded there; avahi parses them once more.
AvahiStringList* parseTXT(const std::vector<uint8_t>& txt, int* error) {
    AvahiStringList* list = nullptr;
    *error = avahi_string_list_parse(txt.data(), txt.size(), &list);
    return list;
}

class Browse final : public EngineOperation {
public:
    Browse(EngineSink& sink, std::string type) : sink(sink), type(std::move(type)) {}
    ~Browse() override {
        PollLock lock(sharedPoll());
        if (browser) avahi_service_browser_free(browser);
    }

    static void callback(AvahiServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol,
                         AvahiBrowserEvent event, const char* name, const char*, const char* domain,
                         AvahiLookupResultFlags, void* context) {
        auto* self = static_cast<Browse*>(context);
        if (event != AVAHI_BROWSER_NEW && event != AVAHI_BROWSER_REMOVE) return;
        if (!name || interface < 0) return;
        EngineReply reply;
        reply.add = event == AVAHI_BROWSER_NEW;
        reply.interfaceIndex = uint32_t(interface);
        reply.family = protocol == AVAHI_PROTO_INET6 ? AddressFamily::IPv6 : AddressFamily::IPv4;
        reply.name = name;
        reply.type = self->type + ".";
        reply.domain = withDot(domain);
        self->sink.deliver(std::move(reply));
    }

    EngineSink& sink;
    const std::string type;
    AvahiServiceBrowser* browser = nullptr;
};

class Resolve final : public EngineOperation {
public:
    explicit Resolve(EngineSink& sink) : sink(sink) {}
    ~Resolve() override {
        PollLock lock(sharedPoll());
        if (resolver) avahi_service_resolver_free(resolver);
    }

    // A failed or timed-out lookup is not reported: the caller's own timer ends a resolve.
    static void callback(AvahiServiceResolver*, AvahiIfIndex interface, AvahiProtocol, AvahiResolverEvent event,
                         const char* name, const char* type, const char* domain, const char* host,
                         const AvahiAddress*, uint16_t port, AvahiStringList* txt, AvahiLookupResultFlags,
                         void* context) {
        auto* self = static_cast<Resolve*>(context);
        if (event != AVAHI_RESOLVER_FOUND || !name || !type || !host || interface < 0) return;
        char full[AVAHI_DOMAIN_NAME_MAX];
        if (avahi_service_name_join(full, sizeof full, name, type, domain ? domain : "local") < 0) return;
        EngineReply reply;
        reply.interfaceIndex = uint32_t(interface);
        reply.name = withDot(full);
        reply.host = withDot(host);
        reply.portNetworkOrder = htons(port);
        // avahi-client hands a resolver's strings over in record order, while serialising
        // writes a list in reverse (its lists are built by prepending).
        txt = avahi_string_list_reverse(txt);
        reply.data = serialize(txt);
        txt = avahi_string_list_reverse(txt);
        if (self->last && self->last->interfaceIndex == reply.interfaceIndex && self->last->host == reply.host &&
            self->last->portNetworkOrder == reply.portNetworkOrder && self->last->data == reply.data)
            return;
        self->last = reply;
        self->sink.deliver(std::move(reply));
    }

    EngineSink& sink;
    AvahiServiceResolver* resolver = nullptr;
    std::optional<EngineReply> last;
};

class Query final : public EngineOperation {
public:
    explicit Query(EngineSink& sink) : sink(sink) {}
    ~Query() override {
        PollLock lock(sharedPoll());
        if (browser) avahi_record_browser_free(browser);
    }

    static void callback(AvahiRecordBrowser*, AvahiIfIndex interface, AvahiProtocol, AvahiBrowserEvent event,
                         const char* name, uint16_t clazz, uint16_t type, const void* rdata, size_t size,
                         AvahiLookupResultFlags, void* context) {
        auto* self = static_cast<Query*>(context);
        if (event != AVAHI_BROWSER_NEW && event != AVAHI_BROWSER_REMOVE) return;
        if (interface < 0 || size > 0xffff || (size && !rdata)) return;
        EngineReply reply;
        reply.add = event == AVAHI_BROWSER_NEW;
        reply.interfaceIndex = uint32_t(interface);
        reply.name = self->fullName;
        reply.rrtype = type;
        reply.rrclass = clazz;
        auto* bytes = static_cast<const uint8_t*>(rdata);
        reply.data.assign(bytes, bytes + size);
        self->sink.deliver(std::move(reply));
    }

    EngineSink& sink;
    std::string fullName;
    AvahiRecordBrowser* browser = nullptr;
};

// One entry group per registration. A collision, whether found at once in this daemon or later
// on the network, either ends the registration (no automatic rename) or moves it to the next
// free name.
class Registration final : public EngineOperation {
public:
    Registration(EngineSink& sink, RegisterRequest request) : sink(sink), request(std::move(request)) {}
    ~Registration() override {
        PollLock lock(sharedPoll());
        if (group) avahi_entry_group_free(group);
        avahi_string_list_free(txt);
    }

    DNSServiceErrorType updateTXT(const std::vector<uint8_t>& bytes) override {
        int error = 0;
        AvahiStringList* list = parseTXT(bytes, &error);
        if (error < 0) return kDNSServiceErr_BadParam;
        PollLock lock(sharedPoll());
        if (!group || dead) {
            avahi_string_list_free(list);
            return kDNSServiceErr_BadReference;
        }
        error = avahi_entry_group_update_service_txt_strlst(group, toInterface(request.interfaceIndex),
                                                            AVAHI_PROTO_UNSPEC, AvahiPublishFlags(0), name.c_str(),
                                                            request.type.c_str(), nullptr, list);
        if (error < 0) {
            avahi_string_list_free(list);
            return fromAvahi(error);
        }
        avahi_string_list_free(txt);
        txt = list;
        return kDNSServiceErr_NoError;
    }

    // Under the poll's lock.
    void publish() {
        for (;;) {
            int error = addEntries();
            if (error == AVAHI_OK) error = avahi_entry_group_commit(group);
            if (error == AVAHI_OK) return;
            if (error != AVAHI_ERR_COLLISION) return fail(fromAvahi(error));
            if (!renameAfterCollision()) return;
        }
    }

    int addEntries() {
        avahi_entry_group_reset(group);
        AvahiIfIndex interface = toInterface(request.interfaceIndex);
        int error = avahi_entry_group_add_service_strlst(group, interface, AVAHI_PROTO_UNSPEC, AvahiPublishFlags(0),
                                                         name.c_str(), request.type.c_str(), nullptr, nullptr,
                                                         ntohs(request.portNetworkOrder), txt);
        for (const auto& subtype : request.subtypes) {
            if (error < 0) break;
            std::string full = subtype + "._sub." + request.type;
            error = avahi_entry_group_add_service_subtype(group, interface, AVAHI_PROTO_UNSPEC, AvahiPublishFlags(0),
                                                          name.c_str(), request.type.c_str(), nullptr, full.c_str());
        }
        return error;
    }

    bool renameAfterCollision() {
        if (request.noAutoRename) {
            fail(kDNSServiceErr_NameConflict);
            return false;
        }
        char* next = avahi_alternative_service_name(name.c_str());
        if (!next) {
            fail(kDNSServiceErr_NoMemory);
            return false;
        }
        name = next;
        avahi_free(next);
        return true;
    }

    void fail(DNSServiceErrorType error) {
        dead = true;
        if (group) avahi_entry_group_reset(group);
        EngineReply reply;
        reply.add = false;
        reply.error = error;
        reply.name = name;
        sink.deliver(std::move(reply));
    }

    static void callback(AvahiEntryGroup* group, AvahiEntryGroupState state, void* context) {
        auto* self = static_cast<Registration*>(context);
        if (self->dead || self->group != group) return;
        if (state == AVAHI_ENTRY_GROUP_ESTABLISHED) {
            EngineReply reply;
            reply.name = self->name;
            self->sink.deliver(std::move(reply));
        } else if (state == AVAHI_ENTRY_GROUP_COLLISION) {
            if (self->renameAfterCollision()) self->publish();
        } else if (state == AVAHI_ENTRY_GROUP_FAILURE) {
            self->fail(fromAvahi(avahi_client_errno(avahi_entry_group_get_client(group))));
        }
    }

    EngineSink& sink;
    const RegisterRequest request;
    std::string name;
    AvahiStringList* txt = nullptr;
    AvahiEntryGroup* group = nullptr;
    bool dead = false;
};

class AvahiEngineClient final : public EngineClient {
public:
    explicit AvahiEngineClient(EngineClientSink& sink) : _sink(sink) {}
    ~AvahiEngineClient() override {
        PollLock lock(sharedPoll());
        if (_client) avahi_client_free(_client);
    }

    DNSServiceErrorType open() {
        PollLock lock(sharedPoll());
        int error = 0;
        _client = avahi_client_new(avahi_threaded_poll_get(sharedPoll()), AvahiClientFlags(0), &AvahiEngineClient::stateChanged,
                                   this, &error);
        if (!_client) return kDNSServiceErr_ServiceNotRunning;
        return kDNSServiceErr_NoError;
    }

    DNSServiceErrorType browse(const BrowseRequest& request, EngineSink& sink,
                               std::unique_ptr<EngineOperation>* out) override {
        auto browse = std::make_unique<Browse>(sink, request.type);
        std::string type = request.subtype.empty() ? request.type : request.subtype + "._sub." + request.type;
        PollLock lock(sharedPoll());
        browse->browser = avahi_service_browser_new(_client, toInterface(request.interfaceIndex), AVAHI_PROTO_UNSPEC,
                                                    type.c_str(), "local", AvahiLookupFlags(0), &Browse::callback,
                                                    browse.get());
        if (!browse->browser) return fromAvahi(avahi_client_errno(_client));
        *out = std::move(browse);
        return kDNSServiceErr_NoError;
    }

    DNSServiceErrorType resolve(const ResolveRequest& request, EngineSink& sink,
                                std::unique_ptr<EngineOperation>* out) override {
        auto resolve = std::make_unique<Resolve>(sink);
        PollLock lock(sharedPoll());
        resolve->resolver = avahi_service_resolver_new(_client, toInterface(request.interfaceIndex), AVAHI_PROTO_UNSPEC,
                                                       request.name.c_str(), request.type.c_str(), "local",
                                                       AVAHI_PROTO_UNSPEC, AVAHI_LOOKUP_NO_ADDRESS,
                                                       &Resolve::callback, resolve.get());
        if (!resolve->resolver) return fromAvahi(avahi_client_errno(_client));
        *out = std::move(resolve);
        return kDNSServiceErr_NoError;
    }

    DNSServiceErrorType query(const QueryRequest& request, EngineSink& sink,
                              std::unique_ptr<EngineOperation>* out) override {
        auto query = std::make_unique<Query>(sink);
        query->fullName = request.fullName;
        PollLock lock(sharedPoll());
        query->browser = avahi_record_browser_new(_client, toInterface(request.interfaceIndex), AVAHI_PROTO_UNSPEC,
                                                  request.fullName.c_str(), request.rrclass, request.rrtype,
                                                  AvahiLookupFlags(0), &Query::callback, query.get());
        if (!query->browser) return fromAvahi(avahi_client_errno(_client));
        *out = std::move(query);
        return kDNSServiceErr_NoError;
    }

    DNSServiceErrorType registerService(const RegisterRequest& request, EngineSink& sink,
                                        std::unique_ptr<EngineOperation>* out) override {
        auto registration = std::make_unique<Registration>(sink, request);
        int error = 0;
        registration->txt = parseTXT(request.txt, &error);
        if (error < 0) return kDNSServiceErr_BadParam;
        PollLock lock(sharedPoll());
        if (request.name.empty()) {
            const char* host = avahi_client_get_host_name(_client);
            if (!host) return kDNSServiceErr_ServiceNotRunning;
            registration->name = host;
        } else {
            registration->name = request.name;
        }
        registration->group = avahi_entry_group_new(_client, &Registration::callback, registration.get());
        if (!registration->group) return fromAvahi(avahi_client_errno(_client));
        registration->publish();
        *out = std::move(registration);
        return kDNSServiceErr_NoError;
    }

private:
    static void stateChanged(AvahiClient* client, AvahiClientState state, void* context) {
        auto* self = static_cast<AvahiEngineClient*>(context);
        if (state == AVAHI_CLIENT_FAILURE && !self->_failed) {
            self->_failed = true;
            self->_sink.engineFailed();
        }
    }

    EngineClientSink& _sink;
    AvahiClient* _client = nullptr;
    bool _failed = false;
};

class AvahiEngine final : public Engine {
public:
    DNSServiceErrorType connect(EngineClientSink& sink, std::unique_ptr<EngineClient>* out) override {
        if (!sharedPoll()) return kDNSServiceErr_NoMemory;
        auto client = std::make_unique<AvahiEngineClient>(sink);
        DNSServiceErrorType error = client->open();
        if (error != kDNSServiceErr_NoError) return error;
        *out = std::move(client);
        return kDNSServiceErr_NoError;
    }
};

}  // namespace

Engine& avahiEngine() {
    static AvahiEngine* engine = new AvahiEngine;
    return *engine;
}

}  // namespace pf::dnssd
