/*
 * Opens the lock file and takes the lock in the constructor; a failed step stores its error and
 * leaves _fd at -1, which isHeld() tests.
 */
#include "platform/foundation/FileLock.h"

#include "platform/foundation/FileSystem.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace pf {

FileLock::FileLock(const std::string& lockPath, mode_t folderMode, Wait wait) {
    size_t slash = lockPath.find_last_of('/');
    if (slash != std::string::npos && slash > 0 &&
        !createDirectory(lockPath.substr(0, slash), true, &_error, folderMode))
        return;
    _fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (_fd < 0) {
        _error = Error::posix(errno, lockPath);
        return;
    }
    while (::flock(_fd, wait == Wait::No ? LOCK_EX | LOCK_NB : LOCK_EX) != 0) {
        // A signal can interrupt a blocking flock() before the lock is granted, so the wait starts
        // again.
        if (errno == EINTR) continue;
        _error = Error::posix(errno, lockPath);
        ::close(std::exchange(_fd, -1));
        return;
    }
}

FileLock::~FileLock() {
    if (_fd >= 0) ::close(_fd);  // closing releases the lock
}

}  // namespace pf
