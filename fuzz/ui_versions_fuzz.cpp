// Version strings from device files and downloaded bags: two versions, one a line, through every
// comparison. A comparison must not crash and must answer the same order read the other way.
#include "ui/widgets/KRXVersionInfo.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t newline = input.find('\n');
    std::string a = input.substr(0, newline);
    std::string b = newline == std::string::npos ? std::string() : input.substr(newline + 1);

    int32_t forward = KRXVersionInfo::compare3PartVersionWith3PartVersion(a, b);
    int32_t backward = KRXVersionInfo::compare3PartVersionWith3PartVersion(b, a);
    if (forward < 0 || forward > 6) std::abort();
    if ((forward == 0) != (backward == 0)) std::abort();
    if (forward != 0 && (forward < 4) == (backward < 4)) std::abort();
    if (KRXVersionInfo::compareNumerically(a, b) != -KRXVersionInfo::compareNumerically(b, a)) std::abort();
    if (KRXVersionInfo::compareIRVersionWithIRVersion(a, b) != -KRXVersionInfo::compareIRVersionWithIRVersion(b, a))
        std::abort();
    if (KRXVersionInfo::compareSIVersionWithSIVersion(a, b) != -KRXVersionInfo::compareSIVersionWithSIVersion(b, a))
        std::abort();
    return 0;
}
