#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Where the box's versions come from and how two of them compare. Versions are decimal parts
// separated by "."; builds are digits and letters ("12A365"). Comparisons answer -1 (the first
// is older), 0 or 1, except the three-part one, whose code also says which part differs.
namespace KRXVersionInfo {

std::string currentOSVersion();
std::string currentOSBuildVersion();
// 0 equal; 1, 2, 3: a newer by its first, second, third part; 4, 5, 6: a older by that part.
// Missing parts count as 0, parts after the third are ignored.
int32_t compare3PartVersionWith3PartVersion(const std::string& a, const std::string& b);
int compareOSVersionAndBuildWithOSVersionAndBuild(const std::string& versionA,
                                                  const std::string& buildA,
                                                  const std::string& versionB,
                                                  const std::string& buildB);
// The part after the one "-" of the device's firmware version, else the whole of it.
std::string currentEFIVersion();
int compareEFIVersionWithEFIVersion(const std::string& a, const std::string& b);
std::string currentIRVersion();
// Two-part versions; anything else compares as the same, with a line in the log.
int compareIRVersionWithIRVersion(const std::string& a, const std::string& b);
std::string currentSIMainVersion();
std::string currentSIBootVersion();
bool isSIFirmwareValid();
// Three-part versions; anything else compares as the same, with a line in the log.
int compareSIVersionWithSIVersion(const std::string& a, const std::string& b);
// The main bundle's "PFBundleVersion".
std::string versionSoftware();
// The main bundle's "PFBundleSourceVersion"; none when missing or empty.
std::optional<std::string> versionSoftwareBuild();

// Strings compared with runs of digits taken as numbers ("12A100" after "12A99").
int compareNumerically(const std::string& a, const std::string& b);

}  // namespace KRXVersionInfo

namespace KRXTimeUtilities {
// Whether the clock reads a year after 2009: a clock that was never set reads an earlier one.
bool networkTimeIsApproximatelyCorrect();
}  // namespace KRXTimeUtilities
