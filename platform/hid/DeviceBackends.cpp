/*
 * Opens an infrared receiver through a hidraw or evdev node and feeds its events to an
 * InfraredReceiverService. openDeviceBackend() checks and opens the node, prepares the matching
 * decoder, then registers the descriptor with the event thread's run loop. From then on the read
 * functions drain the descriptor whenever it is ready, decode the records and pass the events to
 * the service. The returned pointer owns the device, and a hang-up or read error ends the reading
 * but leaves the object in place.
 */
#include "platform/hid/DeviceBackends.h"

#include "platform/base/Error.h"
#include "platform/foundation/FileDescriptorSource.h"
#include "platform/foundation/RunLoop.h"
#include "platform/hid/EvdevScanDecoder.h"
#include "platform/hid/HIDEventSystem.h"
#include "platform/hid/HidrawReportDecoder.h"
#include "platform/hid/InfraredReceiverService.h"
#include "platform/services/KRXLog.h"

#include <libevdev/libevdev.h>
#include <linux/hidraw.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pf {

namespace {

constexpr const char* kLogComponent = "hid";

// A receiver on a device of the machine: it speaks none of the pairing or learning protocol.
class DeviceReceiver final : public InfraredReceiverDevice {
public:
    std::optional<std::string> firmwareVersion() override { return std::nullopt; }
    bool supportsPairingAndLearning() override { return false; }
    bool remoteInRange() override { return false; }
};

// The open device: its descriptor, read on the event thread until this goes.
struct OpenDevice {
    int fd = -1;
    // The service is given this member's address, so it is declared first and destroyed after the
    // service reference.
    DeviceReceiver receiver;
    Ref<InfraredReceiverService> service;
    Ref<FileDescriptorSource> source;
    libevdev* evdev = nullptr;
    std::optional<HidrawReportDecoder> hidraw;
    std::optional<EvdevScanDecoder> scans;

    // The source is invalidated before the descriptor closes, so the run loop does not watch a
    // closed or reused number. libevdev_free() leaves the descriptor open, hence the separate
    // close.
    ~OpenDevice() {
        if (source) source->invalidate();
        if (evdev) libevdev_free(evdev);
        if (fd >= 0) ::close(fd);
    }
};

Ref<Error> pathError(const std::string& path, const char* why) {
    return Error::withDescription("PFHIDErrorDomain", 22, "\"" + path + "\" " + why);
}

// Only the kinds of device this layer reads, named by their real path (no link elsewhere).
int openDevice(const std::string& path, const char* prefix, Ref<Error>* error) {
    char resolved[PATH_MAX];
    // The path must equal its own resolved form, so links, ".." and doubled slashes are refused: a
    // link under /dev/input/by-id fails even if it leads to /dev/input/event3.
    if (!::realpath(path.c_str(), resolved) || std::string(resolved) != path ||
        !std::string_view(resolved).starts_with(prefix)) {
        if (error) *error = pathError(path, "is not a device this back end reads");
        return -1;
    }
    // The read loops run until EAGAIN and would block the event thread without O_NONBLOCK.
    // O_NOFOLLOW refuses a name that has become a link since the check.
    int fd = ::open(resolved, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode)) {
        if (error) *error = fd < 0 ? Error::posix(errno, path) : pathError(path, "is not a character device");
        if (fd >= 0) ::close(fd);
        return -1;
    }
    return fd;
}

// For /dev/input/event3 this resolves /sys/class/input/event3/device and reads the first line of
// "protocols" in the directory above the result. A missing file, or a line over 4096 bytes, gives
// an empty string.
std::string readProtocols(const std::string& eventPath) {
    std::string name = eventPath.substr(eventPath.rfind('/') + 1);
    char resolved[PATH_MAX];
    std::string device = "/sys/class/input/" + name + "/device";
    if (!::realpath(device.c_str(), resolved)) return {};
    std::string parent(resolved);
    parent = parent.substr(0, parent.rfind('/'));
    std::ifstream file(parent + "/protocols");
    std::string text;
    std::getline(file, text);
    return text.size() > 4096 ? std::string() : text;
}

// The device has gone (unplugged, or an error it will not recover from): watching a hung-up
// descriptor would only spin the event thread.
void stopReading(OpenDevice* device) {
    _KRXLog(3, kLogComponent, "The infrared receiver's device stopped answering; no more events from it");
    device->source->invalidate();
}

void readHidraw(OpenDevice* device) {
    uint8_t record[256];
    for (;;) {
        // Each read of a hidraw node returns one report, so a record is never split over two turns
        // of the loop.
        ssize_t n = ::read(device->fd, record, sizeof record);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
        // Zero bytes or any other error counts as the device being gone.
        if (n <= 0) return stopReading(device);
        std::string reason;
        auto events = device->hidraw->decode(std::span<const uint8_t>(record, size_t(n)), HIDEvent::currentTimestamp(), &reason);
        // A refused record is only logged, and reading goes on with the next.
        if (!reason.empty()) _KRXLog(4, kLogComponent, "Dropped a hidraw record: %@", reason);
        for (auto& event : events) device->service->deviceSentEvent(event);
    }
}

void readEvdev(OpenDevice* device) {
    input_event record;
    for (;;) {
        int rc = libevdev_next_event(device->evdev, LIBEVDEV_READ_FLAG_NORMAL, &record);
        // The kernel's buffer overflowed and events were lost. The decoder is told, then the
        // catch-up events are read and thrown away, as they describe current state rather than a
        // scan.
        if (rc == LIBEVDEV_READ_STATUS_SYNC) {
            (void)device->scans->feed(record);  // the SYN_DROPPED: a half-read scan is lost
            while (rc == LIBEVDEV_READ_STATUS_SYNC) rc = libevdev_next_event(device->evdev, LIBEVDEV_READ_FLAG_SYNC, &record);
            // The catch-up ended with -EAGAIN or an error; a lasting error shows up again in the
            // normal read.
            continue;
        }
        if (rc == -EAGAIN || rc == -EINTR) return;
        if (rc != LIBEVDEV_READ_STATUS_SUCCESS) return stopReading(device);
        if (auto event = device->scans->feed(record)) device->service->deviceSentEvent(*event);
    }
}

}  // namespace

std::shared_ptr<void> openDeviceBackend(HIDEventSystem* system, const std::string& kind, const std::string& path,
                                        Ref<InfraredReceiverService>* service, Ref<Error>* error) {
    // Each early return below drops this pointer, and the destructor releases whatever had been
    // opened by then.
    auto device = std::make_shared<OpenDevice>();
    if (kind == "hidraw") {
        device->fd = openDevice(path, "/dev/hidraw", error);
        if (device->fd < 0) return nullptr;
        int size = 0;
        hidraw_report_descriptor descriptor{};
        // The size is checked against the capacity of the fixed array that the next ioctl fills.
        if (::ioctl(device->fd, HIDIOCGRDESCSIZE, &size) != 0 || size <= 0 || size > HID_MAX_DESCRIPTOR_SIZE) {
            if (error) *error = pathError(path, "has no readable report descriptor");
            return nullptr;
        }
        // HIDIOCGRDESC takes from this field how many bytes to copy, so it is set before the call.
        descriptor.size = uint32_t(size);
        if (::ioctl(device->fd, HIDIOCGRDESC, &descriptor) != 0) {
            if (error) *error = Error::posix(errno, path);
            return nullptr;
        }
        std::string reason;
        device->hidraw = HidrawReportDecoder::fromDescriptor(std::span<const uint8_t>(descriptor.value, descriptor.size), &reason);
        if (!device->hidraw) {
            _KRXLog(3, kLogComponent, "Refused the report descriptor of %@: %@", path, reason);
            if (error) *error = pathError(path, "has a report descriptor of another shape");
            return nullptr;
        }
    } else {
        // Any kind other than "hidraw" is handled as evdev.
        device->fd = openDevice(path, "/dev/input/event", error);
        if (device->fd < 0) return nullptr;
        if (libevdev_new_from_fd(device->fd, &device->evdev) != 0) {
            if (error) *error = pathError(path, "is not an input device");
            return nullptr;
        }
        device->scans.emplace(readProtocols(path));
    }
    device->service = make<InfraredReceiverService>(system, &device->receiver);
    // Held weakly: the event system may drop the device while the event thread is reading it, and
    // the read in progress keeps it until it returns.
    std::weak_ptr<OpenDevice> weak = device;
    const bool isHidraw = kind == "hidraw";
    // A strong pointer here would also form a cycle, since the device holds the source and the
    // source holds this callback; the device would then never close.
    device->source = make<FileDescriptorSource>(device->fd, [weak, isHidraw](int) {
        if (auto open = weak.lock()) isHidraw ? readHidraw(open.get()) : readEvdev(open.get());
    });
    // The event thread may call back as soon as the source is added, so the decoder, service and
    // source must be in place by now.
    HIDEventSystem::eventThreadRunLoop()->addFileDescriptorSource(device->source.get(), kRunLoopDefaultMode);
    *service = device->service;
    return device;
}

}  // namespace pf
