#include "UniversalQueuemark/QMKSupportDirectory.h"

#include "platform/foundation/FileSystem.h"

const std::string& QMKSupportDirectoryPath() {
    static const std::string path = [] {
        std::string resolved = pf::boxPath("/var/mobile/Library/com.zelto.QueuemarkKit");
        return resolved;
    }();
    return path;
}
