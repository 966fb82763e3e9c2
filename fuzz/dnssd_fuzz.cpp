// DNS-SD text from any bytes: TXT records as remote services publish them, and service types as
// callers name them, never crash the readers.
#include "platform/dnssd/NetService.h"
#include "platform/dnssd/ServiceNames.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)pf::NetService::dictionaryFromTXTRecordData(pf::Bytes(data, data + size));
    pf::dnssd::ServiceType type;
    (void)pf::dnssd::parseServiceType(std::string_view(reinterpret_cast<const char*>(data), size), &type);
    return 0;
}
