/*
 * Turns browse results into counted instances, and resolve requests into endpoints in the library
 * directory. A found service gets its own entry in _instances and a first resolve, which delivers
 * the TXT record that decides whether the listener hears of it. A later resolveService sets the
 * entry's resolving flag, resolves again, queries the host's address and ends in finishResolve.
 * Every callback looks its entry up by instance name, so results for an instance already dropped
 * do nothing. stopBrowsing undoes all of it and also runs before each new browse and in the
 * destructor.
 */
#include "platform/services/KRXLNSDNSSDDiscovery.h"

#include "platform/dnssd/DNSServiceDiscovery.h"
#include "platform/dnssd/ServiceRefSource.h"
#include "platform/foundation/Timer.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXLNSDataServerConfiguration.h"
#include "platform/services/KRXLNSDataServerID.h"
#include "platform/services/KRXLNSLibraryDirectory.h"
#include "platform/services/KRXLog.h"

#include <arpa/inet.h>

#include <charconv>

namespace {

// Tells a missing key (nullopt) from one that is present without text (empty string). The callers
// depend on this: an "hG" without a value still differs from a non-empty group and excludes the
// instance, while a missing "hG" lets it through.
std::optional<std::string> txtText(const pf::Value::Dictionary& txt, const char* key) {
    auto it = txt.find(key);
    if (it == txt.end()) return std::nullopt;
    if (it->second.isData()) return std::string(it->second.dataValue().begin(), it->second.dataValue().end());
    if (it->second.isString()) return it->second.stringValue();
    return std::string();
}

// Accepts the text only if all of it is a number that fits T; anything else gives nullopt, so the
// caller's default applies. In base 16, "0x1F" loses its prefix and gives 31, and "1F" gives the
// same. A bare "0x" is too short to lose the prefix, so parsing stops at the "x" and it is
// rejected.
template <typename T> std::optional<T> parseNumber(std::optional<std::string> text, int base) {
    if (!text) return std::nullopt;
    std::string_view digits = *text;
    if (base == 16 && digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        digits.remove_prefix(2);
    T value{};
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    // The end check rejects trailing characters such as "12ab" in base 10, and the error check
    // rejects values too large for T.
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty()) return std::nullopt;
    return value;
}

}  // namespace

KRXLNSDNSSDDiscovery::KRXLNSDNSSDDiscovery(std::function<OwnLibrary()> ownLibrary)
    : _ownLibrary(std::move(ownLibrary)) {}

KRXLNSDNSSDDiscovery::~KRXLNSDNSSDDiscovery() { stopBrowsing(); }

// The same name gives the same ID on every run, so a computer that sends no usable "MID" keeps its
// identity for as long as it keeps its instance name.
uint64_t KRXLNSDNSSDDiscovery::machineIDForInstanceName(const std::string& name) {
    uint64_t hash = 0xcbf29ce484222325ull;
    // The bytes must be unsigned: a negative char would be sign-extended and flip the upper 56
    // bits of the hash as well. The single byte "a" gives 0xaf63dc4c8601ec8c.
    for (unsigned char c : name) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

void KRXLNSDNSSDDiscovery::startBrowsing(const std::string& groupID, bool, KRXLNSDiscoveryListener* listener) {
    // Has to come before the assignments below, because stopping clears _listener.
    stopBrowsing();
    _groupID = groupID;
    _listener = listener;
    _browser = pf::make<pf::NetServiceBrowser>();
    _browser->setDelegate(pf::IWeak<pf::NetServiceBrowserDelegate>(this));
    _browser->searchForServicesOfTypeInDomain(kServiceType, "local.");
}

// Drops the instances without reporting them as lost, so the listener must forget its own servers.
// Calling it with no browse running does nothing harmful, since the browser is checked and the map
// is then empty.
void KRXLNSDNSSDDiscovery::stopBrowsing() {
    if (_browser) _browser->stop();
    _browser = nullptr;
    for (auto& [name, instance] : _instances) {
        stopAddressLookup(instance);
        instance.service->stop();
    }
    _instances.clear();
    _listener = nullptr;
}

void KRXLNSDNSSDDiscovery::netServiceBrowserDidFindServiceMoreComing(pf::NetServiceBrowser&, pf::NetService& found,
                                                                     bool) {
    // One instance seen on several interfaces counts once.
    if (_instances.count(found.name())) return;
    auto service = pf::make<pf::NetService>(found.domain(), found.type(), found.name());
    service->setDelegate(pf::IWeak<pf::NetServiceDelegate>(this));
    // The entry is stored before the resolve starts, because the resolve callbacks find their
    // instance through this map.
    _instances[found.name()].service = service;
    service->resolveWithTimeout(kResolveTimeout);
}

void KRXLNSDNSSDDiscovery::netServiceBrowserDidRemoveServiceMoreComing(pf::NetServiceBrowser&, pf::NetService& gone,
                                                                       bool) {
    auto it = _instances.find(gone.name());
    if (it == _instances.end()) return;
    // Read before the erase destroys the entry. Only counted instances were announced to the
    // listener, so only their loss is reported.
    const bool counted = it->second.counted;
    stopAddressLookup(it->second);
    it->second.service->stop();
    _instances.erase(it);
    if (counted && _listener) _listener->discoveryLostService(gone.name());
}

void KRXLNSDNSSDDiscovery::netServiceBrowserDidNotSearch(pf::NetServiceBrowser&, int32_t error) {
    // A box without a DNS-SD daemon is one that simply finds no computers: said once, quietly.
    if (error == kDNSServiceErr_ServiceNotRunning) {
        if (!_toldNoDaemon) _KRXLog(5, kKRXSystemLog, "Lanshare browse: no DNS-SD daemon, no computers are listed");
        _toldNoDaemon = true;
    } else {
        _KRXLog(3, kKRXSystemLog, "Lanshare browse failed: %ld", long(error));
    }
    if (_listener) _listener->discoveryNetworkChanged(false);
}

// Serves both the first resolve after discovery and a requested one. Host and port are stored
// first because countInstance compares them with the box's own, and lookUpAddress queries that
// host. An instance left out earlier is judged again on each resolve, as its TXT record may have
// changed.
void KRXLNSDNSSDDiscovery::netServiceDidResolveAddress(pf::NetService& service) {
    auto it = _instances.find(service.name());
    if (it == _instances.end()) return;
    Instance& instance = it->second;
    instance.hostName = service.hostName();
    instance.port = service.port();
    if (!instance.counted) countInstance(service.name(), instance);
    if (instance.resolving) lookUpAddress(service.name(), instance);
}

void KRXLNSDNSSDDiscovery::netServiceDidNotResolve(pf::NetService& service, int32_t) {
    auto it = _instances.find(service.name());
    // A failure is passed on only while a requested resolve is waiting; nobody awaits the outcome
    // of the first one.
    if (it != _instances.end() && it->second.resolving) finishResolve(service.name(), std::nullopt);
}

void KRXLNSDNSSDDiscovery::countInstance(const std::string& name, Instance& instance) {
    const auto txt = pf::NetService::dictionaryFromTXTRecordData(instance.service->TXTRecordData());
    if (auto group = txtText(txt, "hG"); group && *group != _groupID) return;
    const uint64_t machine =
        parseNumber<uint64_t>(txtText(txt, "MID"), 16).value_or(machineIDForInstanceName(name));
    const OwnLibrary own = _ownLibrary ? _ownLibrary() : OwnLibrary();
    // A machine ID of 0 and an empty host name mean "not known", and neither takes part in the
    // comparison. Without these checks, a computer sending "MID" as 0 would be mistaken for the
    // box itself.
    if ((own.machineID && machine == own.machineID) ||
        (!own.hostName.empty() && instance.hostName == own.hostName && instance.port == own.port))
        return;
    instance.counted = true;
    instance.machineID = machine;
    // The default 196620 is 3 * 65536 + 12, version 3.12 in the packed form of the configuration.
    const uint32_t version = parseNumber<uint32_t>(txtText(txt, "Version"), 10).value_or(kDefaultSharingVersion);
    const uint64_t database = parseNumber<uint64_t>(txtText(txt, "Database ID"), 16).value_or(0);
    std::string displayName = txtText(txt, "Machine Name").value_or("");
    if (displayName.empty()) displayName = name;
    auto id = pf::make<KRXLNSDataServerID>(machine, database, name, kServiceType, "local.");
    if (_listener)
        _listener->discoveryFoundService(
            pf::make<KRXLNSDataServerConfiguration>(id, kKRXDataServerTypeLibrary, version, displayName));
}

void KRXLNSDNSSDDiscovery::resolveService(const std::string& serviceName) {
    auto it = _instances.find(serviceName);
    // An unknown or uncounted instance is answered with a failure at once, from within this call,
    // so the caller must be ready for the answer before it asks.
    if (it == _instances.end() || !it->second.counted) {
        if (_listener) _listener->discoveryResolvedService(serviceName, false);
        return;
    }
    it->second.resolving = true;
    // A fresh resolve: the computer may have moved since it was found.
    it->second.service->resolveWithTimeout(kResolveTimeout);
}

// Ends in finishResolve by one of four ways: the query cannot start, a reply arrives, the query's
// source reports an error, or the timer fires.
void KRXLNSDNSSDDiscovery::lookUpAddress(const std::string& name, Instance& instance) {
    // A service may report its address more than once during one resolve; the earlier query and
    // timer must not run beside the new ones.
    stopAddressLookup(instance);
    // The C callback gets this pair as a raw pointer, so the instance has to keep it until the
    // query is invalidated.
    instance.addressContext = std::make_unique<std::pair<KRXLNSDNSSDDiscovery*, std::string>>(this, name);
    DNSServiceRef ref = nullptr;
    if (DNSServiceQueryRecord(&ref, 0, 0, instance.hostName.c_str(), kDNSServiceType_A, kDNSServiceClass_IN,
                              &KRXLNSDNSSDDiscovery::addressReply, instance.addressContext.get()) !=
        kDNSServiceErr_NoError) {
        finishResolve(name, std::nullopt);
        return;
    }
    pf::Weak<KRXLNSDNSSDDiscovery> weakThis(this);
    instance.addressQuery = pf::make<pf::dnssd::ServiceRefSource>(ref, [weakThis, name](DNSServiceErrorType) {
        if (auto self = weakThis.strongRef()) self->finishResolve(name, std::nullopt);
    });
    // A record query stays open until it is cancelled, even if no answer ever comes. The timer
    // bounds the wait, so the listener still gets its answer.
    instance.addressTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kResolveTimeout, false, [weakThis, name](pf::Timer*) {
        if (auto self = weakThis.strongRef()) self->finishResolve(name, std::nullopt);
    });
}

void KRXLNSDNSSDDiscovery::addressReply(DNSServiceRef, DNSServiceFlags, uint32_t, DNSServiceErrorType error,
                                        const char*, uint16_t type, uint16_t, uint16_t length, const void* data,
                                        uint32_t, void* context) {
    auto* query = static_cast<std::pair<KRXLNSDNSSDDiscovery*, std::string>*>(context);
    KRXLNSDNSSDDiscovery* self = query->first;
    // Copied, because finishResolve frees the context that holds the original string.
    const std::string name = query->second;
    if (error != kDNSServiceErr_NoError || type != kDNSServiceType_A || length != 4) {
        // A reply without an error but of another type or length is skipped and the query goes on
        // waiting; an error ends the resolve.
        if (error != kDNSServiceErr_NoError) self->finishResolve(name, std::nullopt);
        return;
    }
    char text[INET_ADDRSTRLEN] = {};
    if (!inet_ntop(AF_INET, data, text, sizeof text)) return self->finishResolve(name, std::nullopt);
    self->finishResolve(name, std::string(text));
}

void KRXLNSDNSSDDiscovery::stopAddressLookup(Instance& instance) {
    if (instance.addressTimer) instance.addressTimer->invalidate();
    instance.addressTimer = nullptr;
    // The query is invalidated before its context is freed, since a callback in between would read
    // freed memory. Each member is checked or may be null, so repeated calls are fine.
    if (instance.addressQuery) instance.addressQuery->invalidate();
    instance.addressQuery = nullptr;
    instance.addressContext.reset();
}

void KRXLNSDNSSDDiscovery::finishResolve(const std::string& name, std::optional<std::string> address) {
    auto it = _instances.find(name);
    // The first outcome clears resolving, and later ones stop here, so one request gives the
    // listener one answer even if a reply and the timer both arrive.
    if (it == _instances.end() || !it->second.resolving) return;
    // The listener may let go of this discovery while it handles the answer.
    pf::Ref<KRXLNSDNSSDDiscovery> protectedThis(this);
    Instance& instance = it->second;
    instance.resolving = false;
    // The lookup's source may be the caller: it goes once the reply is handled.
    auto query = instance.addressQuery;
    stopAddressLookup(instance);
    // The endpoint is entered before the listener hears of success, so a client that connects in
    // response already finds it.
    if (address)
        KRXLNSLibraryDirectory::sharedInstance()->setEndpointForMachineID(*address, uint16_t(instance.port),
                                                                          instance.machineID);
    else
        _KRXLog(3, kKRXSystemLog, "Lanshare library %@ not reached", name);
    if (_listener) _listener->discoveryResolvedService(name, address.has_value());
}
