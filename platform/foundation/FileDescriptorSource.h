#pragma once

#include "platform/base/Object.h"
#include "platform/foundation/LoopSet.h"

#include <functional>
#include <mutex>

namespace pf {

// Calls back on the loop's thread when a file descriptor has something to read (or has hung up).
// The descriptor stays the caller's to read and close; a callback that does not read it is called
// again at the next pass.
class FileDescriptorSource final : public Object {
public:
    FileDescriptorSource(int fd, std::function<void(int fd)> readable);

    int fileDescriptor() const { return _fd; }
    // Removes the source from every loop; call it before closing the descriptor.
    void invalidate();
    bool isValid() const;

private:
    ~FileDescriptorSource() override;
    friend class RunLoop;

    const int _fd;
    const std::function<void(int)> _readable;
    mutable std::mutex _mutex;
    bool _valid = true;
    LoopSet _loops;
};

}  // namespace pf
