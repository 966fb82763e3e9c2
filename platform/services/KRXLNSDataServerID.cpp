/*
 * Implements identity for a library ID: equality and hash use machine and database and leave the
 * service fields out.
 */
#include "platform/services/KRXLNSDataServerID.h"

#include "platform/base/Format.h"

KRXLNSDataServerID::KRXLNSDataServerID(uint64_t machineID, uint64_t databaseID,
                                       std::string serviceName, std::string serviceType,
                                       std::string serviceDomain)
    : _machineID(machineID),
      _databaseID(databaseID),
      _serviceName(std::move(serviceName)),
      _serviceType(std::move(serviceType)),
      _serviceDomain(std::move(serviceDomain)) {}

KRXLNSDataServerID::~KRXLNSDataServerID() = default;

bool KRXLNSDataServerID::isEqual(const pf::Object& other) const {
    auto* id = dynamic_cast<const KRXLNSDataServerID*>(&other);
    return id && id->_machineID == _machineID && id->_databaseID == _databaseID;
}

// Must use no field that isEqual ignores, or equal IDs could hash differently. Machine 2 and
// database 5 combine to 2 * 31 + 5 = 67; large values simply wrap around.
size_t KRXLNSDataServerID::hash() const {
    return std::hash<uint64_t>()(_machineID * 31 + _databaseID);
}

std::string KRXLNSDataServerID::description() const {
    return pf::format("%llu-%llu \"%s\"", (unsigned long long)_machineID,
                      (unsigned long long)_databaseID, _serviceName.c_str());
}
