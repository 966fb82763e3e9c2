#include "vaz/vurozu-core/src/MediaControl/ContentHeaderDownloaderManager.h"

namespace duzuraz::mediacontrol {

std::shared_ptr<ContentHeaderDownloaderManager> ContentHeaderDownloaderManager::sharedInstance() {
    static const auto instance = std::make_shared<ContentHeaderDownloaderManager>();
    return instance;
}

}  // namespace duzuraz::mediacontrol
