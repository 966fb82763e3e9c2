/*
 * Reports free space and capacity of the file system holding the box root, and derives the
 * repository limits from the capacity. Each figure is looked up first in its scripted value under
 * a mutex, then with statvfs, so a scripted capacity also moves all four limits. The mode is a
 * separate atomic that no size depends on.
 */
#include "platform/services/KRXDiskSpaceUtility.h"

#include "platform/foundation/FileSystem.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <sys/statvfs.h>

namespace {

std::mutex scriptMutex;
std::optional<uint64_t> scriptedFree;
std::optional<uint64_t> scriptedCapacity;
std::atomic<int32_t> partitionMode{0};

bool statRoot(struct statvfs& info) { return ::statvfs(pf::boxRoot().c_str(), &info) == 0; }

constexpr uint64_t kGiB = uint64_t(1) << 30;
constexpr uint64_t kMiB = uint64_t(1) << 20;

}  // namespace

uint64_t KRXDiskSpaceUtility::mediaFreeSpace() {
    {
        std::lock_guard lock(scriptMutex);
        if (scriptedFree) return *scriptedFree;
    }
    struct statvfs info {};
    if (!statRoot(info)) return 0;
    // Widened before multiplying so the product is 64-bit. f_bavail counts the blocks open to
    // unprivileged users, in units of f_frsize.
    return uint64_t(info.f_bavail) * info.f_frsize;
}

uint64_t KRXDiskSpaceUtility::mediaCapacity() {
    {
        std::lock_guard lock(scriptMutex);
        if (scriptedCapacity) return *scriptedCapacity;
    }
    struct statvfs info {};
    if (!statRoot(info)) return 0;
    return uint64_t(info.f_blocks) * info.f_frsize;
}

// With 40 GiB a quarter is 10, capped to 8 GiB, and one file may take 6; with 20 GiB both limits
// are 5 GiB.
uint64_t KRXDiskSpaceUtility::primaryStreamedMediaRepositorySize() { return std::min(mediaCapacity() / 4, 8 * kGiB); }

uint64_t KRXDiskSpaceUtility::primaryStreamedMediaRespositoryMaxFileSize() {
    return std::min(6 * kGiB, primaryStreamedMediaRepositorySize());
}

uint64_t KRXDiskSpaceUtility::shortContentStreamedMediaRepositorySize() { return std::min(mediaCapacity() / 20, kGiB); }

uint64_t KRXDiskSpaceUtility::shortContentStreamedMediaRespositoryMaxFileSize() {
    return std::min(512 * kMiB, shortContentStreamedMediaRepositorySize());
}

void KRXDiskSpaceUtility::setMode(int32_t mode) { partitionMode.store(mode, std::memory_order_relaxed); }

int32_t KRXDiskSpaceUtility::mode() { return partitionMode.load(std::memory_order_relaxed); }

void KRXDiskSpaceUtility::setScriptedFreeSpaceForTesting(std::optional<uint64_t> bytes) {
    std::lock_guard lock(scriptMutex);
    scriptedFree = bytes;
}

void KRXDiskSpaceUtility::setScriptedCapacityForTesting(std::optional<uint64_t> bytes) {
    std::lock_guard lock(scriptMutex);
    scriptedCapacity = bytes;
}
