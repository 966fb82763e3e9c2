/*
 * Measures a path's allocated blocks with lstat, so a symbolic link is measured itself and its
 * target is not followed.
 */
#include "platform/services/FileManagerKRXAdditions.h"

#include <cerrno>
#include <sys/stat.h>

uint64_t krx_onDiskSizeOfFileAtPathStatus(const std::string& path, int* status) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        if (status) *status = errno ? errno : EIO;
        return 0;
    }
    if (status) *status = 0;
    return static_cast<uint64_t>(info.st_blocks) * 512;
}
