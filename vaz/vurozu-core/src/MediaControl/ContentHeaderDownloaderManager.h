#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace duzuraz::mediacontrol {

// The content-header downloads of media control. Their cache of movie headers comes with the
// header item; what stands is the clearing the library asks for when the device is deactivated,
// counted so that it can be seen.
class ContentHeaderDownloaderManager {
public:
    static std::shared_ptr<ContentHeaderDownloaderManager> sharedInstance();

    void clearManifestCache() { ++mClears; }
    uint64_t manifestCacheClears() const { return mClears; }

private:
    std::atomic<uint64_t> mClears{0};
};

}  // namespace duzuraz::mediacontrol
