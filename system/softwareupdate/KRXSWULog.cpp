#include "system/softwareupdate/KRXSWULog.h"

#include "platform/base/Date.h"
#include "platform/base/Error.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileSystem.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace {

std::mutex pathMutex;
std::string* updateLogPath = nullptr;

}  // namespace

void KRXSWUUpdateLogPathInit() {
    std::lock_guard lock(pathMutex);
    if (!updateLogPath) updateLogPath = new std::string(pf::format("%@/UpdateLog.txt", cachePath()));
}

std::string KRXSWUUpdateLogPath() {
    KRXSWUUpdateLogPathInit();
    std::lock_guard lock(pathMutex);
    return *updateLogPath;
}

void KRXSWUUpdateLogResetForTesting() {
    std::lock_guard lock(pathMutex);
    delete updateLogPath;
    updateLogPath = nullptr;
}

void KRXSWUAppendToUpdateLog(bool isError, std::string_view text) {
    std::string path = KRXSWUUpdateLogPath();
    // No link is followed: a planted link must not aim our writes at another file.
    const int flags = O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(path.c_str(), flags, 0600);
    if (fd < 0 && errno == ENOENT && pf::createDirectory(path.substr(0, path.rfind('/')), true))
        fd = ::open(path.c_str(), flags, 0600);  // a fresh box has no cache folder yet
    if (fd < 0) {
        _KRXLog(3, kKRXSWULogComponent, "failed to open file %@: %d", path, errno);
        return;
    }
    if (!text.empty()) {
        std::string line = pf::format("%s[%@] %@\n", isError ? "ERROR: " : "",
                                      pf::Clock::currentDate().iso8601String(), std::string(text));
        // One write for the whole line: O_APPEND makes it land whole at the end, whatever other
        // threads or processes append meanwhile.
        ssize_t written;
        do {
            written = ::write(fd, line.data(), line.size());
        } while (written < 0 && errno == EINTR);
        if (written != static_cast<ssize_t>(line.size()))
            _KRXLog(3, kKRXSWULogComponent, "failed to flush log file: %d", written < 0 ? errno : EIO);
    }
    if (::close(fd) != 0) _KRXLog(3, kKRXSWULogComponent, "failed to close log file: %d", errno);
}

void KRXSWUBeginUpdateLogSection() {
    std::string path = KRXSWUUpdateLogPath();
    if (!pf::fileExists(path)) return;
    pf::Ref<pf::Error> error;
    auto attributes = pf::attributesOfItem(path, &error);
    if (!attributes) {
        _KRXLog(3, kKRXSWULogComponent, "Failed to get size of update log file: %@", error);
        return;
    }
    if (attributes->size < kKRXSWUUpdateLogSizeCap) {
        KRXSWUAppendToUpdateLog(false, "\n\n-------\n");
        return;
    }
    if (!pf::removeItem(path, &error))
        _KRXLog(3, kKRXSWULogComponent, "Failed to clear update log file: %@", error);
}

namespace krxswu_detail {

void log(int level, const char* component, bool toFile, bool isError, const std::string& message) {
    if (toFile) KRXSWUAppendToUpdateLog(isError, message);
    if (KRXLogIsEnabled(level, component)) KRXLogWrite(level, component, message, false);
}

}  // namespace krxswu_detail
