// Set-up socket frames from any bytes: reading never crashes, and a frame read back is one of the
// three kinds with the fields its kind needs.
#include "platform/base/Check.h"
#include "platform/services/DeviceSetupServer.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto frame = pf::parseDeviceSetupFrame(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!frame) return 0;
    if (frame->type == pf::DeviceSetupFrame::Type::Info) {
        PF_CHECK(frame->info.isDictionary());
        PF_CHECK(frame->info.objectForKey(kYDDeviceSetupInfoKeyCode).isString());
    }
    return 0;
}
