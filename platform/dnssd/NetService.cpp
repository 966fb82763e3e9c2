/*
 * Resolves or publishes one DNS-SD service through the C interface and passes the outcome to a
 * weakly held delegate. Each operation's reference goes into a ServiceRefSource, and static reply
 * functions turn the context pointer back into the service. A resolve ends at its first reply,
 * source error or time-out, whereas a publication stays until stop, an error or destruction.
 * Starting a resolve first stops whatever is running, a publication included.
 */
#include "platform/dnssd/NetService.h"

#include "platform/base/Format.h"
#include "platform/dnssd/DNSServiceDiscovery.h"
#include "platform/dnssd/ServiceRefSource.h"
#include "platform/foundation/Timer.h"

#include <arpa/inet.h>

#include <algorithm>

namespace pf {

namespace {

std::string localDomain(std::string domain) { return domain.empty() ? "local." : domain; }

}  // namespace

// The type of the fourth argument picks the constructor: 5 is a port to publish, 5u an interface
// to resolve on.
NetService::NetService(std::string domain, std::string type, std::string name, int port)
    : _domain(localDomain(std::move(domain))), _type(std::move(type)), _name(std::move(name)), _port(port) {}

NetService::NetService(std::string domain, std::string type, std::string name, uint32_t interfaceIndex)
    : _domain(localDomain(std::move(domain))), _type(std::move(type)), _name(std::move(name)),
      _interfaceIndex(interfaceIndex) {}

// The reply functions hold this object as a bare pointer, so the sources are invalidated before it
// goes. The delegate is not told.
NetService::~NetService() {
    if (_resolve) _resolve->invalidate();
    if (_publication) _publication->invalidate();
    if (_resolveTimer) _resolveTimer->invalidate();
}

std::string NetService::description() const {
    return format("<NetService %s.%s%s>", _name.c_str(), _type.c_str(), _domain.c_str());
}

Value::Dictionary NetService::dictionaryFromTXTRecordData(const Bytes& txt) {
    Value::Dictionary dictionary;
    size_t at = 0;
    while (at < txt.size()) {
        size_t length = txt[at];
        // The subtraction cannot wrap, because at is below the size here. For the bytes 03 'a' '='
        // '1', length 3 equals 4 - 0 - 1, so the entry fits and gives key "a" with data "1".
        if (length > txt.size() - at - 1) break;
        const uint8_t* entry = txt.data() + at + 1;
        at += 1 + length;
        if (length == 0) continue;
        const uint8_t* end = entry + length;
        // Only the first "=" splits, so "a=b=c" gives "b=c" under "a". An entry "=x" has an empty
        // key and is dropped.
        const uint8_t* equals = std::find(entry, end, uint8_t('='));
        std::string key(entry, equals);
        if (key.empty() || dictionary.count(key)) continue;
        Bytes value = equals == end ? Bytes() : Bytes(equals + 1, end);
        dictionary.emplace(std::move(key), Value(std::move(value)));
    }
    return dictionary;
}

void NetService::resolveWithTimeout(double seconds) {
    stop();
    DNSServiceRef ref = nullptr;
    DNSServiceErrorType error = DNSServiceResolve(&ref, 0, _interfaceIndex, _name.c_str(), _type.c_str(),
                                                  _domain.c_str(), &NetService::resolveReply, this);
    if (error != kDNSServiceErr_NoError) {
        // The delegate is called before this function returns, and may release the last reference
        // to the service.
        Ref<NetService> protectedThis(this);
        if (auto delegate = _delegate.strongRef()) delegate->netServiceDidNotResolve(*this, error);
        return;
    }
    // The service owns the source and the timer, so their blocks hold it weakly; a strong
    // reference would form a cycle.
    Weak<NetService> weakThis(this);
    _resolve = make<dnssd::ServiceRefSource>(ref, [weakThis](DNSServiceErrorType error) {
        if (Ref<NetService> strong = weakThis.strongRef()) strong->finishResolve(false, error);
    });
    _resolveTimer = Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(seconds, false, [weakThis](Timer*) {
        if (Ref<NetService> strong = weakThis.strongRef()) strong->finishResolve(false, kDNSServiceErr_Unknown);
    });
}

void NetService::resolveReply(DNSServiceRef, DNSServiceFlags, uint32_t interfaceIndex, DNSServiceErrorType error,
                              const char*, const char* host, uint16_t port, uint16_t length,
                              const unsigned char* txt, void* context) {
    auto* self = static_cast<NetService*>(context);
    if (error != kDNSServiceErr_NoError) return self->finishResolve(false, error);
    self->resolved(interfaceIndex, host, port, txt, length);
}

void NetService::resolved(uint32_t, const char* host, uint16_t portNetworkOrder, const uint8_t* txt, uint16_t length) {
    // The results are stored before finishResolve, because the delegate reads them from within its
    // callback.
    _hostName = host ? host : "";
    _port = ntohs(portNetworkOrder);
    // A null record makes the range empty whatever the length says, which clears bytes left by an
    // earlier resolve.
    _txt.assign(txt, txt + (txt ? length : 0));
    finishResolve(true, kDNSServiceErr_NoError);
}

void NetService::finishResolve(bool resolved, int32_t error) {
    // Reply, source error and time-out all end here. The first clears both members, so a later one
    // returns and the delegate hears one outcome per resolve.
    if (!_resolve && !_resolveTimer) return;
    Ref<NetService> protectedThis(this);
    if (_resolve) _resolve->invalidate();
    _resolve = nullptr;
    if (_resolveTimer) _resolveTimer->invalidate();
    _resolveTimer = nullptr;
    auto delegate = _delegate.strongRef();
    if (!delegate) return;
    if (resolved)
        delegate->netServiceDidResolveAddress(*this);
    else
        delegate->netServiceDidNotResolve(*this, error);
}

void NetService::publish() {
    if (_publication) return;
    DNSServiceRef ref = nullptr;
    // A service made without a port holds -1 and registers port 0.
    uint16_t port = htons(uint16_t(_port < 0 ? 0 : _port));
    // Without NoAutoRename a name taken on the network moves to the next free one, so a listener
    // stays reachable.
    DNSServiceErrorType error = DNSServiceRegister(&ref, 0, kDNSServiceInterfaceIndexAny, _name.c_str(),
                                                   _type.c_str(), _domain.c_str(), nullptr, port, 0, nullptr,
                                                   &NetService::registerReply, this);
    // No source exists yet, so the failure reaches the delegate before publish returns.
    if (error != kDNSServiceErr_NoError) return registered(error, nullptr);
    Weak<NetService> weakThis(this);
    _publication = make<dnssd::ServiceRefSource>(ref, [weakThis](DNSServiceErrorType error) {
        if (Ref<NetService> strong = weakThis.strongRef()) {
            strong->_publication = nullptr;
            strong->registered(error, nullptr);
        }
    });
}

void NetService::registerReply(DNSServiceRef, DNSServiceFlags, DNSServiceErrorType error, const char* name,
                               const char*, const char*, void* context) {
    static_cast<NetService*>(context)->registered(error, name);
}

void NetService::registered(int32_t error, const char* name) {
    Ref<NetService> protectedThis(this);
    if (error != kDNSServiceErr_NoError) {
        if (_publication) _publication->invalidate();
        _publication = nullptr;
        if (auto delegate = _delegate.strongRef()) delegate->netServiceDidNotPublish(*this, error);
        return;
    }
    // The daemon may have picked another name after a conflict; name() answers the registered one
    // from here on.
    if (name) _name = name;
    if (auto delegate = _delegate.strongRef()) delegate->netServiceDidPublish(*this);
}

void NetService::stop() {
    // Read before the members are cleared. The timer needs no check, since it is set only
    // alongside a resolve.
    bool wasActive = _resolve || _publication;
    if (_resolve) _resolve->invalidate();
    _resolve = nullptr;
    if (_resolveTimer) _resolveTimer->invalidate();
    _resolveTimer = nullptr;
    if (_publication) _publication->invalidate();
    _publication = nullptr;
    // An idle service stops silently, so the stop that opens a first resolve sends the delegate
    // nothing.
    if (!wasActive) return;
    Ref<NetService> protectedThis(this);
    if (auto delegate = _delegate.strongRef()) delegate->netServiceDidStop(*this);
}

}  // namespace pf
