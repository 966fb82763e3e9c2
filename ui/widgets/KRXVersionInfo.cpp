#include "ui/widgets/KRXVersionInfo.h"

#include "platform/base/Date.h"
#include "platform/foundation/Bundle.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXLog.h"
#include "ui/widgets/KRXHIDSystemClientInterface.h"

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace KRXVersionInfo {
namespace {

constexpr const char* kVersionLog = "GXLog";

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return parts;
}

// Leading digits (after an optional sign), 0 when there are none; out-of-range values clamp.
long long integerPart(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 10); }

int order(long long a, long long b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

std::string currentOSVersion() { return KRXDevice::systemVersion(); }
std::string currentOSBuildVersion() { return KRXDevice::systemBuildVersion(); }

int32_t compare3PartVersionWith3PartVersion(const std::string& a, const std::string& b) {
    auto partsA = split(a, '.');
    auto partsB = split(b, '.');
    for (size_t i = 0; i < 3; ++i) {
        long long pa = i < partsA.size() ? integerPart(partsA[i]) : 0;
        long long pb = i < partsB.size() ? integerPart(partsB[i]) : 0;
        if (pa < pb) return int32_t(4 + i);
        if (pa > pb) return int32_t(1 + i);
    }
    return 0;
}

int compareNumerically(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (std::isdigit(static_cast<unsigned char>(a[i])) &&
            std::isdigit(static_cast<unsigned char>(b[j]))) {
            size_t si = i, sj = j;
            while (si < a.size() && a[si] == '0') ++si;
            while (sj < b.size() && b[sj] == '0') ++sj;
            size_t ei = si, ej = sj;
            while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei]))) ++ei;
            while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej]))) ++ej;
            // Longer runs of significant digits are larger numbers, whatever their length.
            if (ei - si != ej - sj) return ei - si < ej - sj ? -1 : 1;
            int c = a.compare(si, ei - si, b, sj, ej - sj);
            if (c != 0) return c < 0 ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

int compareOSVersionAndBuildWithOSVersionAndBuild(const std::string& versionA,
                                                  const std::string& buildA,
                                                  const std::string& versionB,
                                                  const std::string& buildB) {
    _KRXForceLog(5, kVersionLog, "VERS: comparing OS %@ with %@", versionA, versionB);
    _KRXForceLog(5, kVersionLog, "VERS: comparing OS build %@ with %@", buildA, buildB);
    int32_t code = compare3PartVersionWith3PartVersion(versionA, versionB);
    if (code == 0) return compareNumerically(buildA, buildB);
    return code < 4 ? 1 : -1;
}

std::string currentEFIVersion() {
    std::string firmware = KRXDevice::firmwareVersion();
    auto pieces = split(firmware, '-');
    return pieces.size() == 2 ? pieces[1] : firmware;
}

int compareEFIVersionWithEFIVersion(const std::string& a, const std::string& b) {
    _KRXForceLog(5, kVersionLog, "VERS: comparing EFI version %@ with %@", a, b);
    return compareNumerically(a, b);
}

std::string currentIRVersion() { return KRXHIDSystemClientInterface::sharedMCUVersion(); }

int compareIRVersionWithIRVersion(const std::string& a, const std::string& b) {
    _KRXForceLog(5, kVersionLog, "VERS: comparing IR version %@ with %@.", a, b);
    auto partsA = split(a, '.');
    auto partsB = split(b, '.');
    if (partsA.size() != 2 || partsB.size() != 2) {
        _KRXLog(3, kKRXSystemLog,
                "VERS: Attempt to compare bad IR versions (%@ vs %@) - returning PFOrderedSame", a, b);
        return 0;
    }
    for (size_t i = 0; i < 2; ++i)
        if (int o = order(integerPart(partsA[i]), integerPart(partsB[i]))) return o;
    return 0;
}

std::string currentSIMainVersion() { return "0.0.0"; }

std::string currentSIBootVersion() {
    _KRXForceLog(5, kVersionLog, "SETTINGS: No graphics version available for current hardware.");
    return "0.0.0";
}

bool isSIFirmwareValid() { return true; }

int compareSIVersionWithSIVersion(const std::string& a, const std::string& b) {
    auto partsA = split(a, '.');
    auto partsB = split(b, '.');
    if (partsA.size() != 3 || partsB.size() != 3) {
        _KRXLog(3, kKRXSystemLog, "VERS: Attempt to compare bad SI versions");
        return 0;
    }
    long long va[3], vb[3];
    for (size_t i = 0; i < 3; ++i) {
        va[i] = integerPart(partsA[i]);
        vb[i] = integerPart(partsB[i]);
    }
    _KRXForceLog(5, kVersionLog, "VERS: comparing SI version %ld.%ld.%04ld with %ld.%ld.%04ld",
                 long(va[0]), long(va[1]), long(va[2]), long(vb[0]), long(vb[1]), long(vb[2]));
    for (size_t i = 0; i < 3; ++i)
        if (int o = order(va[i], vb[i])) return o;
    return 0;
}

std::string versionSoftware() {
    auto bundle = pf::Bundle::mainBundle();
    return bundle ? bundle->infoDictionary()["PFBundleVersion"].stringValue() : std::string();
}

std::optional<std::string> versionSoftwareBuild() {
    auto bundle = pf::Bundle::mainBundle();
    if (!bundle) return std::nullopt;
    // A copy: the dictionary is a temporary that goes at the end of the statement.
    const std::string source = bundle->infoDictionary()["PFBundleSourceVersion"].stringValue();
    if (source.empty()) return std::nullopt;
    return source;
}

}  // namespace KRXVersionInfo

namespace KRXTimeUtilities {

bool networkTimeIsApproximatelyCorrect() {
    auto seconds = std::time_t(pf::Date::now().timeIntervalSince1970());
    std::tm local{};
    if (!localtime_r(&seconds, &local)) return false;
    return local.tm_year + 1900 > 2009;
}

}  // namespace KRXTimeUtilities
