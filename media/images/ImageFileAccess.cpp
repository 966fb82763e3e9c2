#include "media/images/ImageFileAccess.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/URL.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

std::filesystem::path resolved(const std::string& path) {
    std::error_code ec;
    std::filesystem::path canonical = std::filesystem::canonical(path, ec);
    return ec ? std::filesystem::path() : canonical;
}

bool isInside(const std::filesystem::path& path, const std::filesystem::path& folder) {
    if (folder.empty()) return false;
    auto mismatch = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return mismatch.first == folder.end() && mismatch.second != path.end();
}

}  // namespace

std::string allowedImageFilePathForURL(const pf::URL& url) {
    if (!url.isFileURL()) return "";
    std::filesystem::path file = resolved(url.path());
    if (file.empty()) return "";
    pf::Ref<pf::Bundle> bundle = pf::Bundle::mainBundle();
    const std::string roots[] = {bundle ? bundle->bundlePath() : std::string(), cachePath()};
    for (const auto& root : roots) {
        if (!root.empty() && isInside(file, resolved(root))) return file.string();
    }
    return "";
}
