#pragma once

#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-core/src/RODO/OpenSSLLib.h"
#include "vaz/vurozu-core/src/RODO/RODOLib.h"
#include "vaz/vurozu-core/src/RODO/RodoCryptoFactory.h"
#include "vaz/vurozu-core/src/SystemControl/SystemControl.h"
#include "vaz/vurozu-device/velorn/DeviceLib.h"
#include "vaz/vurozu-device/velorn/DuzurazHost.h"
#include "vaz/vurozu-partners/src/HttpClient/HttpLib.h"

#include "tests/vaz/support/ToolHost.h"
#include "tests/vaz/support/ToolStub.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vaztest {

// The client library of a by-hand tool, up as the box has it for a device registered with the
// tool keys: the fixed box trusting `caFile`, the device layer, system control and data, the
// message security and the HTTP client, pointed at the control service at `serviceUrl`. False
// when the CA does not load (the HTTP client is then not up).
inline bool startToolLibrary(const std::string& serviceUrl, const std::string& caFile) {
    using Bytes = std::vector<uint8_t>;
    auto host = std::make_shared<ToolHost>();
    host->caFile = caFile;
    duzuraz::DuzurazHost::setSharedInstance(host);
    (void)duzuraz::crypto::OpenSSLLib::init(Bytes(64, 7));
    duzuraz::device::DeviceLib::init();
    duzuraz::systemcontrol::SystemControlRegistry::setSystemControl(
        std::make_shared<duzuraz::systemcontrol::SystemControl>());
    duzuraz::config::SystemDataRegistry::instance().reset(std::make_unique<duzuraz::config::SystemData>());
    (void)duzuraz::crypto::RodoCryptoFactory::init();
    rodo::RODOLib::init();
    if (duzuraz::http::HttpLib::init(caFile) != duzuraz::DZErr_OK) return false;
    duzuraz::config::SystemData& data = *duzuraz::config::SystemDataRegistry::instance().get();
    data.setZadoUrl(serviceUrl + "/zado/controller");
    data.setCurrentDeviceAccount("1");
    const std::string ticket = "TICKET";
    data.setAuthData(Bytes(ticket.begin(), ticket.end()), {"zid", "szid"}, 2000000000);
    data.setDuzurazID({"zid", "szid"});
    duzuraz::crypto::RodoCryptoFactory::setKeys(toolEncryptionKey(), toolHmacKey());
    return true;
}

// Takes down what `startToolLibrary` brought up, in the reverse order.
inline void stopToolLibrary() {
    duzuraz::http::HttpLib::cleanup();
    rodo::RODOLib::cleanup();
    duzuraz::config::SystemDataRegistry::instance().reset();
    duzuraz::systemcontrol::SystemControlRegistry::setSystemControl(nullptr);
    duzuraz::device::DeviceLib::cleanup();
    duzuraz::DuzurazHost::setSharedInstance(nullptr);
}

}  // namespace vaztest
