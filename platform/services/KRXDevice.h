#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the box says about itself, from boxPath("/etc/vimmera/device.plist") (read on every call,
// so a test can rewrite it). The system version and build are the exception: they are read once
// per process (per box root), because an applied update rewrites them and the system running now
// stays what it was until the restart. A missing file or key gives "" for the strings, YES for
// 1080p output and NO for store demo mode. Any thread.
namespace KRXDevice {

inline constexpr const char* kKRXDeviceSerialNumberKey = "SerialNumber";
inline constexpr const char* kKRXDeviceHardwareModelKey = "HardwareModel";
inline constexpr const char* kKRXDeviceSupports1080pKey = "Supports1080pOutput";
inline constexpr const char* kKRXDeviceStoreDemoModeKey = "StoreDemoMode";
inline constexpr const char* kKRXDeviceStoreDemoAccessSequenceKey = "StoreDemoAccessSequence";
inline constexpr const char* kKRXDeviceSupportsBluetoothLEKey = "SupportsBluetoothLE";
inline constexpr const char* kKRXDeviceSupportsHighDefinitionKey = "hd";
inline constexpr const char* kKRXDeviceSystemVersionKey = "SystemVersion";
inline constexpr const char* kKRXDeviceSystemBuildVersionKey = "SystemBuildVersion";
inline constexpr const char* kKRXDeviceFirmwareVersionKey = "FirmwareVersion";
inline constexpr const char* kKRXDeviceUniqueIdentifierKey = "UniqueIdentifier";
inline constexpr const char* kKRXDeviceProductTypeKey = "ProductType";
inline constexpr const char* kKRXDeviceSystemReleaseTypeKey = "SystemReleaseType";
inline constexpr const char* kKRXDeviceHostUUIDKey = "HostUUID";
inline constexpr const char* kKRXDeviceModelNumberKey = "ModelNumber";
inline constexpr const char* kKRXDeviceMarketingPartNumberKey = "MarketingPartNumber";
inline constexpr const char* kKRXDeviceRegionInfoKey = "RegionInfo";
inline constexpr const char* kKRXDeviceInverseUniqueIdentifierKey = "InverseUniqueIdentifier";
// The store demo switch of the settings, which wins over the device file once it is set.
inline constexpr const char* kKRXDemoSettingsDomain = "com.zelto.demo-settings";
inline constexpr const char* kKRXDevicePath = "/etc/vimmera/device.plist";

std::string serialNumber();
std::string hardwareModel();
// "" when the device file does not say.
std::string systemVersion();
std::string systemBuildVersion();
std::string firmwareVersion();
// The identifier that tells this box from every other (device authorizations name it); "" when
// the device file does not say.
std::string uniqueIdentifier();
// "Box4,1"; "" when the device file does not say.
std::string productType();
// "Customer", "Beta" …; "" counts as missing.
std::string systemReleaseType();
// What the About screen shows of the box: "" when the device file does not say.
std::string modelNumber();
std::string marketingPartNumber();
// Appended to the part number ("LL/A").
std::string regionInfo();
// The identifier the usage-data screen shows for support.
std::string inverseUniqueID();
// The identifier the box announces itself by on the local network (the device file's
// "LintroID"); "" when the device file does not say.
std::string lintroID();
bool supports1080pOutput();
// Whether the box shows high-definition video; YES when the device file does not say.
bool supportsHighDefinition();
// Whether the box has a Bluetooth LE radio; NO when the device file does not say.
bool supportsBluetoothLE();
// The box's host UUID as 32 lower-case hex digits: the device file's "HostUUID" (16 bytes of data,
// or their hex digits, dashes allowed), else the system's machine id; nullopt when neither holds
// 16 bytes.
std::optional<std::string> hostUUID();
// What a channel is told identifies the box: 40 lower-case hex digits, HMAC-SHA256 of the
// namespace (the channel's merchant identifier; "" for none) under a device secret of the
// keychain, cut to 20 bytes. Channels cannot tell one box's identifiers for two namespaces apart
// or learn its serial. The secret is made on the first use; "" when the keychain fails in any
// other way than not holding it yet (a new secret would change every channel's identifier).
std::string channelIdentifierForNamespace(const std::string& nameSpace);
// "StoreDemoMode" of kKRXDemoSettingsDomain when that holds a number (the Settings switch, which
// holds after a restart), else the device file's.
bool isStoreDemoMode();
// The device file's "StoreDemoAccessSequence", provisioned with the box: the remote action codes
// that open a store demo box's locked rows. Nullopt when the file does not hold the key; a value
// that is not a list reads as an empty one, an entry that is not a number as 0.
std::optional<std::vector<int64_t>> storeDemoAccessSequence();

// A maker-internal build: fixed when the program is built, never read from a file or a setting.
bool runningAnInternalBuild();
// Tests only: nullopt goes back to the built-in value.
void setInternalBuildOverrideForTesting(std::optional<bool> internal);
// Tests only: forgets the system version and build read so far, as a new process would.
void reloadForTesting();

}  // namespace KRXDevice
