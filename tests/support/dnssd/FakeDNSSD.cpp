/*
 * Answers DNS-SD requests from memory, so tests can script a network without a daemon. A client's
 * request becomes an Operation, which first gets replies for what already exists and then hears
 * later changes through announceLocked (browses) and changedLocked (resolves and queries). Replies
 * go through deliverLocked, which passes them to the sink at once or parks them in _pending until
 * the clock reaches their time. One recursive mutex guards the whole world, and methods ending in
 * Locked expect it to be held. Clients and operations are listed by raw pointer and take
 * themselves off in their destructors, so the world must outlive them.
 */
#include "tests/support/dnssd/FakeDNSSD.h"

#include "platform/dnssd/ServiceNames.h"

#include <arpa/inet.h>

#include <algorithm>

namespace vtest {

using pf::dnssd::EngineReply;

namespace {

enum class Kind { Browse, Resolve, Query, Register };

// Escapes the instance name, so a query's full name has to be in the same escaped form to match,
// as in "name._x._tcp.local.".
std::string fullName(const std::string& name, const std::string& type) {
    return pf::dnssd::escapeInstanceName(name) + "." + type + ".local.";
}

}  // namespace

class FakeDNSSD::Operation final : public pf::dnssd::EngineOperation {
public:
    Operation(FakeDNSSD& world, Client& client, pf::dnssd::EngineSink& sink, Kind kind)
        : world(world), client(client), sink(sink), kind(kind) {}
    ~Operation() override;
    DNSServiceErrorType updateTXT(const std::vector<uint8_t>& txt) override;

    void deliverLocked(EngineReply reply);

    FakeDNSSD& world;
    Client& client;
    pf::dnssd::EngineSink& sink;
    const Kind kind;
    pf::dnssd::BrowseRequest browse;
    pf::dnssd::ResolveRequest resolve;
    pf::dnssd::QueryRequest query;
    pf::dnssd::RegisterRequest request;
    // A registration once established: the instance it shows as.
    bool established = false;
    // Lives inside the operation, so instancesLocked can hand out its address while the operation
    // is listed.
    Instance instance;
};

// One connection to the fake daemon. Once failed is set it stays set: restarting the daemon lets
// new clients connect but doesn't revive this one.
class FakeDNSSD::Client final : public pf::dnssd::EngineClient {
public:
    Client(FakeDNSSD& world, pf::dnssd::EngineClientSink& sink) : world(world), sink(sink) {}
    ~Client() override {
        std::lock_guard lock(world._mutex);
        std::erase(world._clients, this);
    }

    // Common path of the four request kinds. The lock is held from the failed check to the end, so
    // no change of the world can fall between the initial replies and the listing that brings
    // later ones.
    template <typename Setup>
    DNSServiceErrorType start(Kind kind, pf::dnssd::EngineSink& sink, std::unique_ptr<pf::dnssd::EngineOperation>* out,
                              Setup setup) {
        std::lock_guard lock(world._mutex);
        if (failed) return kDNSServiceErr_ServiceNotRunning;
        auto operation = std::make_unique<Operation>(world, *this, sink, kind);
        // The request must be filled in before the operation is listed or answered, because
        // matching reads it.
        setup(*operation);
        world._operations.push_back(operation.get());
        // Sinks may receive replies before *out is set. A name conflict also arrives as a reply,
        // so this function still returns NoError for it.
        if (kind == Kind::Register)
            world.registerLocked(*operation);
        else
            world.deliverInitialLocked(*operation);
        *out = std::move(operation);
        return kDNSServiceErr_NoError;
    }

    DNSServiceErrorType browse(const pf::dnssd::BrowseRequest& r, pf::dnssd::EngineSink& sink,
                               std::unique_ptr<pf::dnssd::EngineOperation>* out) override {
        return start(Kind::Browse, sink, out, [&](Operation& o) { o.browse = r; });
    }
    DNSServiceErrorType resolve(const pf::dnssd::ResolveRequest& r, pf::dnssd::EngineSink& sink,
                                std::unique_ptr<pf::dnssd::EngineOperation>* out) override {
        return start(Kind::Resolve, sink, out, [&](Operation& o) { o.resolve = r; });
    }
    DNSServiceErrorType query(const pf::dnssd::QueryRequest& r, pf::dnssd::EngineSink& sink,
                              std::unique_ptr<pf::dnssd::EngineOperation>* out) override {
        return start(Kind::Query, sink, out, [&](Operation& o) { o.query = r; });
    }
    DNSServiceErrorType registerService(const pf::dnssd::RegisterRequest& r, pf::dnssd::EngineSink& sink,
                                        std::unique_ptr<pf::dnssd::EngineOperation>* out) override {
        return start(Kind::Register, sink, out, [&](Operation& o) { o.request = r; });
    }

    FakeDNSSD& world;
    pf::dnssd::EngineClientSink& sink;
    bool failed = false;
};

FakeDNSSD::Operation::~Operation() {
    std::lock_guard lock(world._mutex);
    std::erase(world._operations, this);
    // Parked replies point at this operation, so they must go with it or clockDidChange would
    // follow a dangling pointer.
    std::erase_if(world._pending, [&](const Pending& p) { return p.operation == this; });
    // Ending a registration withdraws it from running browses. The operation is already off the
    // list, so its name is free by now. A registration whose client failed, or that never got its
    // name, announces nothing.
    if (established && !client.failed) world.announceLocked(instance, instance.sightings, false);
}

void FakeDNSSD::Operation::deliverLocked(EngineReply reply) {
    if (client.failed) return;
    // With a delay of 2 at uptime 10 the reply is due at 12. The due time is fixed here, so a
    // later setReplyDelay doesn't move it, and after a change to 0 new replies can overtake parked
    // ones.
    if (world._delay > 0)
        world._pending.push_back({this, std::move(reply), pf::Clock::currentUptime() + world._delay});
    else
        sink.deliver(std::move(reply));
}

DNSServiceErrorType FakeDNSSD::Operation::updateTXT(const std::vector<uint8_t>& txt) {
    std::lock_guard lock(world._mutex);
    if (client.failed) return kDNSServiceErr_ServiceNotRunning;
    // A registration refused for a name conflict has no instance to update.
    if (!established) return kDNSServiceErr_BadReference;
    // The old state is copied first because changedLocked works out who to tell by comparing the
    // two.
    Instance before = instance;
    instance.txt = txt;
    world.changedLocked(instance, before);
    return kDNSServiceErr_NoError;
}

FakeDNSSD::FakeDNSSD() {
    pf::dnssd::setEngine(this);
    // Hooks into the clock so that clockDidChange runs when it moves, which is what releases
    // parked replies.
    pf::Clock::addSleeper(this);
}

FakeDNSSD::~FakeDNSSD() {
    pf::Clock::removeSleeper(this);
    pf::dnssd::setEngine(nullptr);
}

void FakeDNSSD::setReplyDelay(double seconds) {
    std::lock_guard lock(_mutex);
    _delay = seconds;
}

void FakeDNSSD::clockDidChange() {
    std::lock_guard lock(_mutex);
    double now = pf::Clock::currentUptime();
    std::vector<Pending> due;
    std::vector<Pending> waiting;
    // Splits the parked replies by time, keeping the order they were made in. A due time equal to
    // now counts as reached.
    for (auto& p : _pending) (p.due <= now ? due : waiting).push_back(std::move(p));
    // _pending is put back before anything is delivered, so replies parked by a sink during the
    // loop below join the new list instead of being overwritten.
    _pending = std::move(waiting);
    for (auto& p : due)
        if (!p.operation->client.failed) p.operation->sink.deliver(std::move(p.reply));
}

DNSServiceErrorType FakeDNSSD::connect(pf::dnssd::EngineClientSink& sink, std::unique_ptr<pf::dnssd::EngineClient>* out) {
    std::lock_guard lock(_mutex);
    if (!_running) return kDNSServiceErr_ServiceNotRunning;
    auto client = std::make_unique<Client>(*this, sink);
    _clients.push_back(client.get());
    *out = std::move(client);
    return kDNSServiceErr_NoError;
}

// Remotes come first, then established registrations. The pointers lead into _remotes and the
// operations, so they hold only until either changes. Registrations of a failed client are left
// out: they are no longer seen and their names no longer count as taken.
std::vector<const FakeDNSSD::Instance*> FakeDNSSD::instancesLocked() const {
    std::vector<const Instance*> all;
    for (const auto& remote : _remotes) all.push_back(&remote);
    for (const Operation* o : _operations)
        if (o->kind == Kind::Register && o->established && !o->client.failed) all.push_back(&o->instance);
    return all;
}

const FakeDNSSD::Instance* FakeDNSSD::findLocked(const std::string& name, const std::string& type) const {
    for (const Instance* i : instancesLocked())
        if (i->name == name && i->type == type) return i;
    return nullptr;
}

namespace {

bool browseMatches(const pf::dnssd::BrowseRequest& browse, const FakeDNSSD::Instance& instance,
                   const FakeDNSSD::Sighting& sighting) {
    if (browse.type != instance.type) return false;
    // Interface 0 in a browse means any interface; another value must equal the sighting's. The
    // sighting's address family plays no part in matching.
    if (browse.interfaceIndex && browse.interfaceIndex != sighting.interfaceIndex) return false;
    return browse.subtype.empty() ||
           std::find(instance.subtypes.begin(), instance.subtypes.end(), browse.subtype) != instance.subtypes.end();
}

EngineReply browseReply(const FakeDNSSD::Instance& instance, const FakeDNSSD::Sighting& sighting, bool add) {
    EngineReply reply;
    reply.add = add;
    reply.interfaceIndex = sighting.interfaceIndex;
    reply.family = sighting.family;
    reply.name = instance.name;
    // Instances store the type without its final dot, and replies carry it: "_x._tcp" goes out as
    // "_x._tcp.".
    reply.type = instance.type + ".";
    reply.domain = "local.";
    return reply;
}

EngineReply resolveReply(const FakeDNSSD::Instance& instance, uint32_t interfaceIndex) {
    EngineReply reply;
    // A resolve for any interface (0) is answered with that of the first sighting, or 0 when there
    // is none.
    reply.interfaceIndex = interfaceIndex ? interfaceIndex
                                          : (instance.sightings.empty() ? 0 : instance.sightings[0].interfaceIndex);
    reply.name = fullName(instance.name, instance.type);
    reply.host = instance.host;
    reply.portNetworkOrder = htons(instance.port);
    reply.data = instance.txt;
    return reply;
}

EngineReply queryReply(const pf::dnssd::QueryRequest& query, std::vector<uint8_t> data, bool add) {
    EngineReply reply;
    reply.add = add;
    reply.interfaceIndex = query.interfaceIndex;
    reply.name = query.fullName;
    reply.rrtype = query.rrtype;
    reply.rrclass = query.rrclass;
    reply.data = std::move(data);
    return reply;
}

bool resolveMatches(const pf::dnssd::ResolveRequest& resolve, const FakeDNSSD::Instance& instance) {
    return resolve.name == instance.name && resolve.type == instance.type;
}

// The rdata an instance answers a query with, or none.
std::vector<uint8_t> answer(const pf::dnssd::QueryRequest& query, const FakeDNSSD::Instance& instance) {
    if (query.rrtype == kDNSServiceType_TXT && query.fullName == fullName(instance.name, instance.type))
        return instance.txt;
    if (query.fullName != instance.host) return {};
    if (query.rrtype == kDNSServiceType_A) return instance.ipv4;
    if (query.rrtype == kDNSServiceType_AAAA) return instance.ipv6;
    return {};
}

}  // namespace

void FakeDNSSD::deliverInitialLocked(Operation& operation) {
    std::set<std::string> answered;
    for (const Instance* instance : instancesLocked()) {
        if (operation.kind == Kind::Browse) {
            // Replies go out per sighting, so an instance seen over IPv4 and IPv6 on one interface
            // gives a browse two adds.
            for (const Sighting& sighting : instance->sightings)
                if (browseMatches(operation.browse, *instance, sighting))
                    operation.deliverLocked(browseReply(*instance, sighting, true));
        } else if (operation.kind == Kind::Resolve) {
            if (resolveMatches(operation.resolve, *instance))
                operation.deliverLocked(resolveReply(*instance, operation.resolve.interfaceIndex));
        } else if (operation.kind == Kind::Query) {
            std::vector<uint8_t> data = answer(operation.query, *instance);
            // Several of the process's registrations share one host: its address is one record.
            std::string key(data.begin(), data.end());
            // insert reports whether the bytes are new, so equal answers are sent once: two
            // registrations with the same host give one A record.
            if (!data.empty() && answered.insert(key).second)
                operation.deliverLocked(queryReply(operation.query, data, true));
        }
    }
}

// The sightings are passed apart from the instance because a sighting being withdrawn may already
// be gone from it.
void FakeDNSSD::announceLocked(const Instance& instance, const std::vector<Sighting>& sightings, bool add) {
    for (Operation* o : _operations) {
        if (o->kind != Kind::Browse) continue;
        for (const Sighting& sighting : sightings)
            if (browseMatches(o->browse, instance, sighting)) o->deliverLocked(browseReply(instance, sighting, add));
    }
}

// Running resolves answer again; queries see the old answer go and the new one come.
void FakeDNSSD::changedLocked(const Instance& now, const Instance& before) {
    // An address change alone reaches queries but not resolves, since a resolve reply carries
    // host, port and TXT.
    for (Operation* o : _operations) {
        if (o->kind == Kind::Resolve && resolveMatches(o->resolve, now) &&
            (now.host != before.host || now.port != before.port || now.txt != before.txt))
            o->deliverLocked(resolveReply(now, o->resolve.interfaceIndex));
        if (o->kind != Kind::Query) continue;
        std::vector<uint8_t> old = answer(o->query, before);
        std::vector<uint8_t> current = answer(o->query, now);
        // A change that doesn't touch what this query asked for is silent, so a new port sends
        // nothing to a TXT query.
        if (old == current) continue;
        if (!old.empty()) o->deliverLocked(queryReply(o->query, old, false));
        if (!current.empty()) o->deliverLocked(queryReply(o->query, current, true));
    }
}

// Picks a free name, fills in the instance, then replies to the registrant before telling the
// browses. The operation is already listed at this point but not established, so findLocked can't
// take it for a rival.
std::string FakeDNSSD::registerLocked(Operation& registration) {
    const auto& request = registration.request;
    std::string base = request.name.empty() ? std::string("vimmera-fake") : request.name;
    auto taken = [&](const std::string& name) {
        return findLocked(name, request.type) || _takenNames.count({name, request.type});
    };
    std::string name = base;
    // With "Lamp" and "Lamp #2" taken, the first pass makes "Lamp #2", the second "Lamp #3", and
    // the loop ends there. The number is always added to the base, so suffixes don't pile up.
    for (int n = 2; taken(name); ++n) {
        // Without renaming, the first clash ends the attempt: the error goes to the sink and
        // established stays false.
        if (request.noAutoRename) {
            EngineReply reply;
            reply.add = false;
            reply.error = kDNSServiceErr_NameConflict;
            reply.name = name;
            registration.deliverLocked(std::move(reply));
            return {};
        }
        name = base + " #" + std::to_string(n);
    }
    Instance& instance = registration.instance;
    instance.name = name;
    instance.type = request.type;
    instance.subtypes = request.subtypes;
    // Two sightings on one interface, so a matching browse gets two adds for one registration.
    instance.sightings = {{kLocalInterface, Family::IPv4}, {kLocalInterface, Family::IPv6}};
    instance.host = kHostName;
    instance.port = ntohs(request.portNetworkOrder);
    instance.txt = request.txt;
    instance.ipv4.assign(std::begin(kLocalIPv4), std::end(kLocalIPv4));
    instance.ipv6.assign(std::begin(kLocalIPv6), std::end(kLocalIPv6));
    // Set before the announcement, so the instance already counts as existing when a sink hears of
    // it.
    registration.established = true;
    EngineReply reply;
    reply.name = name;
    registration.deliverLocked(std::move(reply));
    announceLocked(instance, instance.sightings, true);
    return name;
}

// Covers requests that were running before the instance came; those started later find it through
// deliverInitialLocked.
void FakeDNSSD::addRemote(Instance instance) {
    std::lock_guard lock(_mutex);
    _remotes.push_back(std::move(instance));
    const Instance& added = _remotes.back();
    announceLocked(added, added.sightings, true);
    for (Operation* o : _operations) {
        if (o->kind == Kind::Resolve && resolveMatches(o->resolve, added))
            o->deliverLocked(resolveReply(added, o->resolve.interfaceIndex));
        if (o->kind == Kind::Query) {
            std::vector<uint8_t> data = answer(o->query, added);
            if (!data.empty()) o->deliverLocked(queryReply(o->query, data, true));
        }
    }
}

void FakeDNSSD::setRemoteTXT(const std::string& name, const std::string& type, std::vector<uint8_t> txt) {
    std::lock_guard lock(_mutex);
    for (Instance& remote : _remotes) {
        if (remote.name != name || remote.type != type) continue;
        // Works on a copy so that the stored instance still holds the old TXT for the comparison.
        // A name and type that match nothing leave the world as it was.
        Instance changed = remote;
        changed.txt = std::move(txt);
        updateRemoteLocked(remote, std::move(changed));
        return;
    }
}

void FakeDNSSD::updateRemote(Instance instance) {
    std::lock_guard lock(_mutex);
    for (Instance& remote : _remotes) {
        if (remote.name != instance.name || remote.type != instance.type) continue;
        // Sightings given by the caller are replaced by the stored ones, because this path doesn't
        // announce to browses.
        instance.sightings = remote.sightings;
        updateRemoteLocked(remote, std::move(instance));
        return;
    }
}

void FakeDNSSD::updateRemoteLocked(Instance& remote, Instance changed) {
    // The old state is moved out and the new one put in the same slot, so the instance keeps its
    // place in _remotes.
    Instance before = std::move(remote);
    remote = std::move(changed);
    changedLocked(remote, before);
}

void FakeDNSSD::removeRemoteSighting(const std::string& name, const std::string& type, Sighting sighting) {
    std::lock_guard lock(_mutex);
    for (auto it = _remotes.begin(); it != _remotes.end(); ++it) {
        if (it->name != name || it->type != type) continue;
        auto& s = it->sightings;
        auto found = std::find_if(s.begin(), s.end(), [&](const Sighting& x) {
            return x.interfaceIndex == sighting.interfaceIndex && x.family == sighting.family;
        });
        // A sighting the instance doesn't have is ignored, and no removal is sent.
        if (found == s.end()) return;
        s.erase(found);
        // The copy passed in is announced, as the stored one has just been erased. This must come
        // before the instance itself may go on the next line.
        announceLocked(*it, {sighting}, false);
        if (s.empty()) _remotes.erase(it);
        return;
    }
}

void FakeDNSSD::removeRemote(const std::string& name, const std::string& type) {
    std::lock_guard lock(_mutex);
    for (auto it = _remotes.begin(); it != _remotes.end(); ++it) {
        if (it->name != name || it->type != type) continue;
        // Moved out before the erase, so the removal can be announced from an instance that is no
        // longer listed.
        Instance gone = std::move(*it);
        _remotes.erase(it);
        announceLocked(gone, gone.sightings, false);
        return;
    }
}

// Affects later registrations; one already established keeps its name.
void FakeDNSSD::takeName(const std::string& name, const std::string& type) {
    std::lock_guard lock(_mutex);
    _takenNames.insert({name, type});
}

void FakeDNSSD::failDaemon() {
    std::lock_guard lock(_mutex);
    _running = false;
    for (Client* client : _clients) {
        if (client->failed) continue;
        // Marked failed before the sink is told, so a request made from within engineFailed is
        // already refused.
        client->failed = true;
        // Parked replies are dropped so that none arrives after the failure notice.
        std::erase_if(_pending, [&](const Pending& p) { return &p.operation->client == client; });
        client->sink.engineFailed();
    }
}

// Remotes and taken names survive a failure, so a new client sees the same network. Registrations
// made through failed clients have to be made again.
void FakeDNSSD::restartDaemon() {
    std::lock_guard lock(_mutex);
    _running = true;
}

}  // namespace vtest
