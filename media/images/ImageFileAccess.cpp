#include "media/images/ImageFileAccess.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/URL.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"

std::string allowedImageFilePathForURL(const pf::URL& url) {
    if (!url.isFileURL()) return "";
    pf::Ref<pf::Bundle> bundle = pf::Bundle::mainBundle();
    const std::string roots[] = {bundle ? bundle->bundlePath() : std::string(), cachePath()};
    for (const auto& root : roots) {
        std::string inside = pf::resolvedPathInsideFolder(url.path(), root);
        if (!inside.empty()) return inside;
    }
    return "";
}
