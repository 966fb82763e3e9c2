/*
 * Finds resource files below one root folder. A lookup first checks the name, type and directory
 * as text, then builds the path and tests the disk, trying the display-height variant before the
 * plain file. Loading an image goes through the same lookup.
 */
#include "platform/graphics/ResourceFolder.h"

#include "platform/graphics/Image.h"
#include "VimmeraBuildPaths.h"

#include <cstdlib>
#include <sys/stat.h>

namespace pf {

ResourceFolder::ResourceFolder(std::string path, int displayHeight) : _path(std::move(path)), _displayHeight(displayHeight) {}

Ref<ResourceFolder> ResourceFolder::mainResources(int displayHeight) {
    // A variable that is set but empty counts as not set.
    const char* resources = std::getenv("VIMMERA_RESOURCES");
    return make<ResourceFolder>(resources && *resources ? resources : VIMMERA_BUILT_RESOURCES, displayHeight);
}

// A relative path of plain components: no "..", ".", empty parts, or backslashes.
static bool staysInside(std::string_view path, bool allowSlashes) {
    // Empty passes because type and directory are optional; pathForResource() refuses an empty
    // name itself.
    if (path.empty()) return true;
    // A NUL would end the path early once it is handed to stat() as a C string.
    if (path.front() == '/' || path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos)
        return false;
    size_t start = 0;
    // The bound includes size(), so "a/" gets a second turn with an empty part and is refused.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash != std::string_view::npos && !allowSlashes) return false;
        std::string_view part = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

static bool isFile(const std::string& path) {
    struct stat info;
    // stat() follows symbolic links, and a folder of the right name does not count.
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<std::string> ResourceFolder::pathForResource(std::string_view name, std::string_view type,
                                                           std::string_view directory) const {
    if (name.empty() || !staysInside(name, false) || !staysInside(type, false) || !staysInside(directory, true))
        return std::nullopt;
    std::string folder = _path + "/" + (directory.empty() ? std::string() : std::string(directory) + "/");
    // An empty type adds no dot.
    std::string extension = type.empty() ? std::string() : "." + std::string(type);
    std::string variant = folder + std::string(name) + "@" + std::to_string(_displayHeight) + extension;
    if (isFile(variant)) return variant;
    std::string plain = folder + std::string(name) + extension;
    if (isFile(plain)) return plain;
    return std::nullopt;
}

Ref<Image> ResourceFolder::imageNamed(std::string_view name, std::string_view type, std::string_view directory) const {
    auto path = pathForResource(name, type, directory);
    return path ? Image::imageWithContentsOfFile(*path) : nullptr;
}

}  // namespace pf
