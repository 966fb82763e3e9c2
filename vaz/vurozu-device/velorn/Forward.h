#pragma once

namespace duzuraz {
class DuzurazHost;
class DuzurazPlaybackHost;
namespace device {
class DeviceLib;
struct DeviceCredentials;
class EventQueue;
class FileSystem;
class IBufferManager;
class IPlaybackDevice;
class ISystem;
class PlaybackDeviceDravik;
class PlaybackDeviceTarnby;
}  // namespace device
}  // namespace duzuraz
