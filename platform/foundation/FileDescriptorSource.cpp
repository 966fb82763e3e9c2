#include "platform/foundation/FileDescriptorSource.h"

#include <utility>

namespace pf {

FileDescriptorSource::FileDescriptorSource(int fd, std::function<void(int)> readable)
    : _fd(fd), _readable(std::move(readable)) {}
FileDescriptorSource::~FileDescriptorSource() = default;

void FileDescriptorSource::invalidate() {
    Ref<FileDescriptorSource> protectedThis(this);
    {
        std::lock_guard lock(_mutex);
        _valid = false;
    }
    // Removing also wakes each loop, so one asleep in poll() stops watching the descriptor.
    _loops.removeFromAll(this);
}

bool FileDescriptorSource::isValid() const {
    std::lock_guard lock(_mutex);
    return _valid;
}

}  // namespace pf
