/*
 * Declares a browser that keeps one NetService for each instance it has found, and the delegate
 * interface through which it reports them. A search begins with searchForServicesOfTypeInDomain
 * and ends with stop(), a failure or the browser's destruction.
 */
#pragma once

#include "platform/base/Object.h"
#include "platform/dnssd/DNSServiceDiscovery.h"

#include <map>
#include <string>
#include <tuple>

namespace pf {

class NetService;
class NetServiceBrowser;
namespace dnssd {
class ServiceRefSource;
}

// Told on the run loop of the thread that started the search.
class NetServiceBrowserDelegate {
public:
    virtual ~NetServiceBrowserDelegate() = default;
    virtual void netServiceBrowserWillSearch(NetServiceBrowser& browser) {}
    virtual void netServiceBrowserDidFindServiceMoreComing(NetServiceBrowser& browser, NetService& service,
                                                            bool moreComing) {}
    virtual void netServiceBrowserDidRemoveServiceMoreComing(NetServiceBrowser& browser, NetService& service,
                                                              bool moreComing) {}
    // Comes when a search can't start, and also when a running one fails later; isSearching() is
    // false by then unless the call refused a second search.
    virtual void netServiceBrowserDidNotSearch(NetServiceBrowser& browser, int32_t error) {}
    // Sent when stop() ends a running search; a stop() with nothing running is silent, and so is
    // destruction.
    virtual void netServiceBrowserDidStopSearch(NetServiceBrowser& browser) {}
};

// Browses one service type. Each (name, type, domain, interface) is one service object, found
// once and removed once.
class NetServiceBrowser final : public Object {
public:
    NetServiceBrowser();

    void setDelegate(IWeak<NetServiceBrowserDelegate> delegate) { _delegate = std::move(delegate); }
    // "" is "local.".
    void searchForServicesOfTypeInDomain(const std::string& type, const std::string& domain);
    void stop();
    // Already true inside netServiceBrowserWillSearch, and already false inside
    // netServiceBrowserDidStopSearch.
    bool isSearching() const { return bool(_browse); }

private:
    ~NetServiceBrowser() override;
    void reply(DNSServiceFlags flags, uint32_t interfaceIndex, DNSServiceErrorType error, const char* name,
               const char* type, const char* domain);
    void failed(DNSServiceErrorType error);
    static void browseReply(DNSServiceRef, DNSServiceFlags, uint32_t, DNSServiceErrorType, const char*, const char*,
                            const char*, void*);

    using Key = std::tuple<std::string, std::string, std::string, uint32_t>;
    IWeak<NetServiceBrowserDelegate> _delegate;
    // Null whenever no search is running; this is the whole of the searching state.
    Ref<dnssd::ServiceRefSource> _browse;
    // Emptied without removal calls when a search stops or fails, so a delegate must drop its own
    // list then.
    std::map<Key, Ref<NetService>> _services;
};

}  // namespace pf
