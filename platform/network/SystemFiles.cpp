/*
 * Reads system files whole, below a root prefix that tests can change; the lock covers only the
 * prefix, not the file reading.
 */
#include "platform/network/SystemFiles.h"

#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace pf::SystemFiles {
namespace {
std::mutex rootLock;
std::string& root() {
    // Never destroyed, so reads during program exit still find it.
    static auto* value = new std::string;
    return *value;
}
}  // namespace

std::string path(std::string_view systemPath) {
    std::lock_guard lock(rootLock);
    return root() + std::string(systemPath);
}

void setRootForTesting(std::string newRoot) {
    std::lock_guard lock(rootLock);
    root() = std::move(newRoot);
}

std::optional<std::string> read(std::string_view systemPath, size_t limit) {
    int fd = ::open(path(systemPath).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string contents;
    char buffer[8192];
    // Loops because one read may return only part of a file.
    while (contents.size() < limit) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0) break;
        // Cuts the last chunk so that contents never exceeds limit; longer files come back
        // truncated, not as a failure.
        contents.append(buffer, std::min(static_cast<size_t>(got), limit - contents.size()));
    }
    ::close(fd);
    return contents;
}

}  // namespace pf::SystemFiles
