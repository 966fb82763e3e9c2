#include "vaz/vurozu-core/src/Base/BoxPath.h"

#include <cstdlib>
#include <filesystem>

namespace duzuraz::DURAdiroz {

std::string boxRoot() {
    if (const char* root = std::getenv("VIMMERA_ROOT"); root && *root) return root;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return std::string(data) + "/vimmera";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.local/share/vimmera";
}

std::string boxPath(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(boxRoot()).lexically_normal();
    fs::path candidate(path);
    const std::string rootText = root.string();
    const bool alreadyInside = path.size() > rootText.size() && path.compare(0, rootText.size(), rootText) == 0 &&
                               path[rootText.size()] == '/';
    if (!alreadyInside) candidate = root / candidate.relative_path();
    candidate = candidate.lexically_normal();
    const fs::path relative = candidate.lexically_relative(root);
    if (relative.empty() || *relative.begin() == "..") return "";
    std::string result = candidate.string();
    while (result.size() > 1 && result.back() == '/') result.pop_back();
    return result;
}

}  // namespace duzuraz::DURAdiroz
