#pragma once

#include "platform/base/Object.h"

#include <cstdint>
#include <string>

inline constexpr const char* kKRXLNSServiceType = "_lanshare._tcp.";

// Names a computer's shared library: the computer (machine ID) and its library (database ID),
// with the network service it was found under. Two IDs are equal when machine and database are,
// so an ID read back from an archive (without the service) finds the live server.
class KRXLNSDataServerID final : public pf::Object {
public:
    KRXLNSDataServerID(uint64_t machineID, uint64_t databaseID, std::string serviceName,
                       std::string serviceType = kKRXLNSServiceType,
                       std::string serviceDomain = "local.");

    uint64_t machineID() const { return _machineID; }
    uint64_t databaseID() const { return _databaseID; }
    const std::string& serviceName() const { return _serviceName; }
    const std::string& serviceType() const { return _serviceType; }
    const std::string& serviceDomain() const { return _serviceDomain; }

    bool isEqual(const pf::Object& other) const override;
    size_t hash() const override;
    std::string description() const override;

private:
    ~KRXLNSDataServerID() override;
    const uint64_t _machineID;
    const uint64_t _databaseID;
    const std::string _serviceName;
    const std::string _serviceType;
    const std::string _serviceDomain;
};
