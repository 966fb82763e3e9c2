#include "sharing/library/KRXServerInfoResponse.h"

#include "platform/base/Date.h"
#include "platform/services/KRXDMAPBuffer.h"
#include "radio/service/PFDeviceInterface.h"

#include <cmath>
#include <cstdlib>
#include <ctime>

namespace {

// The leading digits of a version part, as the client wrote them; 0 without any.
uint16_t versionPart(const std::string& text) {
    uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + uint32_t(c - '0');
        if (value > 0xffff) return 0xffff;
    }
    return uint16_t(value);
}

int32_t localOffsetFromGMT(time_t when) {
    struct tm local;
    if (!localtime_r(&when, &local)) return 0;
    return int32_t(local.tm_gmtoff);
}

}  // namespace

KRXServerInfoResponse::KRXServerInfoResponse(const std::optional<std::string>& clientSharingVersion,
                                             uint32_t serverSharingVersion)
    : _serverVersion(serverSharingVersion) {
    if (!clientSharingVersion) return;
    const std::string& version = *clientSharingVersion;
    size_t dot = version.find('.');
    _clientMajorVersion = versionPart(version.substr(0, dot));
    if (dot != std::string::npos) _clientMinorVersion = versionPart(version.substr(dot + 1));
}

KRXServerInfoResponse::~KRXServerInfoResponse() = default;

pf::Bytes KRXServerInfoResponse::responseBody() const {
    auto buffer = pf::make<KRXDMAPBuffer>();
    size_t server = buffer->addHeader("msrv");
    buffer->addInt32DataToAdd("mstt", 200);
    buffer->addInt32DataToAdd("mpro", 0x0002000a);
    buffer->addStrDataToAdd("minm", PFDeviceInterface::currentHWDeviceName());
    buffer->addInt32DataToAdd("apro", 0x0003000c);
    buffer->addInt32DataToAdd("aeSV", 0x0003000a);
    buffer->addInt32DataToAdd("mstm", 1800);
    buffer->addInt32DataToAdd("msdc", 1);
    buffer->addInt8DataToAdd("aeFP", 2);
    buffer->addInt8DataToAdd("aeFR", 100);
    buffer->addInt8DataToAdd("mslr", 1);
    buffer->addInt8DataToAdd("msal", 1);
    double now = std::floor(pf::Date::now().timeIntervalSince1970());
    buffer->addInt32DataToAdd("mstc", int32_t(uint32_t(int64_t(now))));
    buffer->addInt32DataToAdd("msto", localOffsetFromGMT(time_t(now)));
    if (_clientMajorVersion != 0) {
        buffer->addInt32DataToAdd("atSV", int32_t(_serverVersion));
        buffer->addInt16DataToAdd("ated", 1);
        buffer->addInt16DataToAdd("asgr", 3);
        buffer->addInt64DataToAdd("asse", 7341056);
        buffer->addInt64DataToAdd("aeSX", 3);
        for (const char* code : {"msed", "msup", "mspi", "msex", "msbr", "msqy", "msix"})
            buffer->addInt8DataToAdd(code, 1);
        buffer->addInt64DataToAdd("mscu", 101);
    }
    (void)buffer->updateHeaderAtOffset(server);  // the container was opened above
    return buffer->bufferData();
}
