#include "UniversalQueuemark/QMKSupportDirectory.h"

#include "platform/foundation/FileSystem.h"

#include <atomic>
#include <deque>
#include <mutex>

namespace {

// Every path resolved lives until exit: callers hold the reference they were given, and a
// forgotten one may still be read on another thread.
struct SupportDirectory {
    std::mutex mutex;
    std::deque<std::string> resolved;
    std::atomic<const std::string*> current{nullptr};
};

SupportDirectory& supportDirectory() {
    static SupportDirectory& directory = *new SupportDirectory;
    return directory;
}

}  // namespace

const std::string& QMKSupportDirectoryPath() {
    SupportDirectory& directory = supportDirectory();
    if (const std::string* path = directory.current.load(std::memory_order_acquire)) return *path;
    std::lock_guard lock(directory.mutex);
    if (const std::string* path = directory.current.load(std::memory_order_acquire)) return *path;
    const std::string& path = directory.resolved.emplace_back(pf::boxPath("/var/mobile/Library/com.zelto.QueuemarkKit"));
    directory.current.store(&path, std::memory_order_release);
    return path;
}

void QMKForgetSupportDirectoryPathForTesting() {
    SupportDirectory& directory = supportDirectory();
    std::lock_guard lock(directory.mutex);
    directory.current.store(nullptr, std::memory_order_release);
}
