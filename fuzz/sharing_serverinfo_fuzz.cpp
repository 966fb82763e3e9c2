// A remote client's sharing version ("major.minor", any bytes): the server-info reply is always a
// well-formed DMAP container whose length covers exactly what follows its header.
#include "platform/base/Check.h"
#include "sharing/library/KRXServerInfoResponse.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string version(reinterpret_cast<const char*>(data), size);
    auto reply = pf::make<KRXServerInfoResponse>(version, 0x00030008);
    pf::Bytes body = reply->responseBody();
    PF_CHECK(body.size() >= 8);
    uint32_t length = uint32_t(body[4]) << 24 | uint32_t(body[5]) << 16 | uint32_t(body[6]) << 8 | body[7];
    PF_CHECK(length + 8 == body.size());
    return 0;
}
