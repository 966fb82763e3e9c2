/*
 * Starts a DNS-SD browse and turns its replies into found and removed calls on a weakly held
 * delegate. A search passes `this` as the raw reply context and gives the reference to a
 * ServiceRefSource, which brings replies to browseReply and then reply. The map of services
 * decides what is reported: an add when its key is new, a removal when its key is present. stop()
 * and the failure closure clear the source and the map before telling the delegate, so it can
 * start a new search from that call.
 */
#include "platform/dnssd/NetServiceBrowser.h"

#include "platform/dnssd/NetService.h"
#include "platform/dnssd/ServiceRefSource.h"

namespace pf {

NetServiceBrowser::NetServiceBrowser() = default;

NetServiceBrowser::~NetServiceBrowser() {
    // Replies carry a raw pointer to this object, and a source that is still processing outlives
    // the release of `_browse`, so it is shut down explicitly.
    if (_browse) _browse->invalidate();
}

void NetServiceBrowser::searchForServicesOfTypeInDomain(const std::string& type, const std::string& domain) {
    Ref<NetServiceBrowser> protectedThis(this);
    if (_browse) return failed(kDNSServiceErr_BadParam);
    DNSServiceRef ref = nullptr;
    std::string searched = domain.empty() ? "local." : domain;
    DNSServiceErrorType error = DNSServiceBrowse(&ref, 0, kDNSServiceInterfaceIndexAny, type.c_str(),
                                                 searched.c_str(), &NetServiceBrowser::browseReply, this);
    if (error != kDNSServiceErr_NoError) return failed(error);
    Weak<NetServiceBrowser> weakThis(this);
    // Captured weakly: the browser owns the source, which owns this closure, so a strong reference
    // would be a cycle.
    _browse = make<dnssd::ServiceRefSource>(ref, [weakThis](DNSServiceErrorType error) {
        Ref<NetServiceBrowser> strong = weakThis.strongRef();
        if (!strong) return;
        strong->_browse = nullptr;
        strong->_services.clear();
        strong->failed(error);
    });
    if (auto delegate = _delegate.strongRef()) delegate->netServiceBrowserWillSearch(*this);
}

void NetServiceBrowser::failed(DNSServiceErrorType error) {
    if (auto delegate = _delegate.strongRef()) delegate->netServiceBrowserDidNotSearch(*this, error);
}

void NetServiceBrowser::stop() {
    if (!_browse) return;
    Ref<NetServiceBrowser> protectedThis(this);
    _browse->invalidate();
    _browse = nullptr;
    _services.clear();
    if (auto delegate = _delegate.strongRef()) delegate->netServiceBrowserDidStopSearch(*this);
}

void NetServiceBrowser::browseReply(DNSServiceRef, DNSServiceFlags flags, uint32_t interfaceIndex,
                                    DNSServiceErrorType error, const char* name, const char* type,
                                    const char* domain, void* context) {
    static_cast<NetServiceBrowser*>(context)->reply(flags, interfaceIndex, error, name, type, domain);
}

void NetServiceBrowser::reply(DNSServiceFlags flags, uint32_t interfaceIndex, DNSServiceErrorType error,
                              const char* name, const char* type, const char* domain) {
    if (error != kDNSServiceErr_NoError || !name || !type || !domain) return;
    Ref<NetServiceBrowser> protectedThis(this);
    bool moreComing = flags & kDNSServiceFlagsMoreComing;
    // The interface is part of the key: an instance seen on interfaces 2 and 3 is two services,
    // and losing it on 2 removes just that one.
    Key key{name, type, domain, interfaceIndex};
    auto delegate = _delegate.strongRef();
    if (flags & kDNSServiceFlagsAdd) {
        if (_services.count(key)) return;
        auto service = make<NetService>(domain, type, name, interfaceIndex);
        _services.emplace(key, service);
        if (delegate) delegate->netServiceBrowserDidFindServiceMoreComing(*this, *service, moreComing);
        return;
    }
    auto found = _services.find(key);
    if (found == _services.end()) return;
    // Taken out before the erase, since the map may hold the last reference and the delegate is
    // still to be given the object.
    Ref<NetService> service = found->second;
    _services.erase(found);
    if (delegate) delegate->netServiceBrowserDidRemoveServiceMoreComing(*this, *service, moreComing);
}

}  // namespace pf
