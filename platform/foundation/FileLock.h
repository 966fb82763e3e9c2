#pragma once

#include "platform/base/Error.h"

#include <string>
#include <sys/types.h>

namespace pf {

// An exclusive advisory lock (flock) on a lock file, held for the object's lifetime, so that two
// processes that read, merge and rewrite one file take turns. The lock file's folder is made
// with `folderMode` when missing.
class FileLock {
public:
    enum class Wait { UntilFree, No };
    // With Wait::No a lock another process holds is not waited for: isHeld() is false and the
    // error is EWOULDBLOCK.
    FileLock(const std::string& lockPath, mode_t folderMode, Wait wait = Wait::UntilFree);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool isHeld() const { return _fd >= 0; }
    // Why the lock is not held.
    const Ref<Error>& error() const { return _error; }

private:
    int _fd = -1;
    Ref<Error> _error;
};

}  // namespace pf
