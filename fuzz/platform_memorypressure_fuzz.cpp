// The kernel's memory figures (/proc/pressure/memory, then /proc/meminfo after the first NUL
// byte) from any bytes: reading never crashes, and a pressure line that names a figure decides.
#include "platform/base/Check.h"
#include "platform/services/MemoryPressureMonitor.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    size_t split = text.find('\0');
    std::optional<std::string> pressure = text.substr(0, split);
    std::optional<std::string> meminfo;
    if (split != std::string::npos) meminfo = text.substr(split + 1);
    auto both = pf::MemoryPressureMonitor::pressureFromTexts(pressure, meminfo);
    auto alone = pf::MemoryPressureMonitor::pressureFromTexts(pressure, std::nullopt);
    if (alone) PF_CHECK(both == alone);
    (void)pf::MemoryPressureMonitor::pressureFromTexts(std::nullopt, meminfo);
    return 0;
}
