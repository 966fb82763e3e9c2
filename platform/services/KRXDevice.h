#pragma once

#include <optional>
#include <string>

// What the box says about itself, from boxPath("/etc/vimmera/device.plist") (read on every call,
// so a test can rewrite it). A missing file or key gives "" for the serial number and the
// hardware model, YES for 1080p output and NO for store demo mode. Any thread.
namespace KRXDevice {

inline constexpr const char* kKRXDeviceSerialNumberKey = "SerialNumber";
inline constexpr const char* kKRXDeviceHardwareModelKey = "HardwareModel";
inline constexpr const char* kKRXDeviceSupports1080pKey = "Supports1080pOutput";
inline constexpr const char* kKRXDeviceStoreDemoModeKey = "StoreDemoMode";
inline constexpr const char* kKRXDeviceSystemVersionKey = "SystemVersion";
inline constexpr const char* kKRXDeviceSystemBuildVersionKey = "SystemBuildVersion";
inline constexpr const char* kKRXDeviceFirmwareVersionKey = "FirmwareVersion";
inline constexpr const char* kKRXDeviceUniqueIdentifierKey = "UniqueIdentifier";

std::string serialNumber();
std::string hardwareModel();
// "" when the device file does not say.
std::string systemVersion();
std::string systemBuildVersion();
std::string firmwareVersion();
// The identifier that tells this box from every other (device authorizations name it); "" when
// the device file does not say.
std::string uniqueIdentifier();
bool supports1080pOutput();
bool isStoreDemoMode();

// A maker-internal build: fixed when the program is built, never read from a file or a setting.
bool runningAnInternalBuild();
// Tests only: nullopt goes back to the built-in value.
void setInternalBuildOverrideForTesting(std::optional<bool> internal);

}  // namespace KRXDevice
