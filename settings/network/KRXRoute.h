#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/network/NetworkStatistics.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

struct sockaddr;
class KRXRoute;

class KRXRouteDelegate {
public:
    virtual void routeRemoved(KRXRoute* route) = 0;

protected:
    ~KRXRouteDelegate() = default;
};

// The text of a socket address: "192.0.2.1", or eight upper-case groups of four hex digits for
// IPv6; none for any other family.
std::optional<std::string> KRXRouteAddressString(const sockaddr* address);
// The same for an address in its usual text form.
std::optional<std::string> KRXRouteAddressStringForText(const std::string& text);

// One route the network statistics service reports, with its latest counts and the ones
// before them. The texts and the delegate may be read from any thread; the two snapshots are
// read and written under the route's lock.
class KRXRoute final : public pf::Object {
public:
    // The route's host flag.
    static constexpr uint32_t kHostRouteFlag = 0x4;

    explicit KRXRoute(pf::RouteRecord source);
    static pf::Ref<KRXRoute> initWithStatSource(pf::RouteRecord source);

    // Takes the addresses from the service's description and its counts now.
    void configureRoute();
    // Reads the source's counts now: the latest become the previous ones.
    void updateCounts();
    // The service's report of counts; a description of the route.
    void countsReported(const pf::RouteCounts& counts);
    void descriptionReported(const pf::RouteRecord& description);
    void removedReported();

    uint64_t routeID() const { return _routeID; }
    uint64_t parentRouteID() const { return _parentRouteID; }
    uint64_t gatewayID() const { return _gatewayID; }
    uint32_t flags() const { return _flags; }
    std::optional<std::string> interfaceName() const;
    void setInterfaceName(std::optional<std::string> name);
    std::optional<std::string> gatewayIPAddress() const;
    void setGatewayIPAddress(std::optional<std::string> address);
    std::optional<std::string> destinationIPAddress() const;
    void setDestinationIPAddress(std::optional<std::string> address);
    pf::IWeak<KRXRouteDelegate> delegate() const;
    void setDelegate(pf::IWeak<KRXRouteDelegate> delegate);

    std::string description() const override { return cumulativeDescription(); }
    std::string cumulativeDescription() const;
    std::string deltaDescription() const;
    pf::Value statsDictionary() const { return cumulativeStatsDictionary(); }
    pf::Value cumulativeStatsDictionary() const;
    pf::Value deltaStatsDictionary() const;

    // Every count of a record under the statistics service's names.
    static pf::Value countsDictionary(const pf::RouteCounts& counts);

private:
    ~KRXRoute() override = default;
    pf::Value identity() const;
    std::string describe(const pf::RouteCounts& shown) const;

    const uint64_t _routeID;
    const uint64_t _parentRouteID = 0;
    const uint64_t _gatewayID = 0;
    const uint32_t _flags;
    const std::string _sourceGateway;
    const std::string _sourceDestination;
    mutable std::mutex _lock;
    std::optional<pf::RouteCounts> _statCounts;
    pf::RouteCounts _previouStatCounts;
    std::optional<std::string> _interfaceName, _gatewayIPAddress, _destinationIPAddress;
    pf::IWeak<KRXRouteDelegate> _delegate;
};
