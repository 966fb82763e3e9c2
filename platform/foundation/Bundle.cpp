/*
 * Finds resource files in a folder, with localized variants in ".lproj" subfolders, and gives
 * access to its Info.plist. The path lookups check the names they are given, build a candidate
 * path and return it if a regular file is there, or an empty string if not. One shared main bundle
 * is created on first use; its cache and path override are guarded by a mutex. Bundles keep only
 * their path, so each lookup sees the folder as it is then.
 */
#include "platform/foundation/Bundle.h"

#include "platform/foundation/PropertyList.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace pf {

namespace {

std::mutex& mainBundleMutex() {
    // Allocated and never freed, like the two statics below, so that code running during static
    // destruction can still use it.
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

std::string& mainBundlePathOverride() {
    static std::string* path = new std::string;
    return *path;
}

Ref<Bundle>& mainBundleCache() {
    static Ref<Bundle>* cache = new Ref<Bundle>;
    return *cache;
}

std::string defaultMainBundlePath() {
    // The environment variable wins over the executable's location; set but empty counts as unset.
    if (const char* named = std::getenv("VIMMERA_RESOURCES"); named && *named) return named;
    std::error_code ec;
    auto executable = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "resources";
    // An executable at /opt/app/run gives /opt/app/resources. If the link can't be read, the
    // relative "resources" above depends on the working directory.
    return (executable.parent_path() / "resources").string();
}

bool isSafeComponent(std::string_view name, bool allowSlash) {
    if (name == "." || name == "..") return false;
    if (!allowSlash && name.find('/') != std::string_view::npos) return false;
    if (name.find('\0') != std::string_view::npos) return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t slash = name.find('/', start);
        std::string_view part = name.substr(start, slash == std::string_view::npos ? slash : slash - start);
        // Checks each part between slashes, so "a/../b" is refused while "a..b" passes. An empty
        // name passes as well, which lets callers leave out the type or directory.
        if (part == "..") return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

}  // namespace

// Trailing slashes are dropped so that "/a/b/" and "/a/b" compare equal; the size test keeps "/"
// itself.
Bundle::Bundle(std::string path) : _path(std::move(path)) {
    while (_path.size() > 1 && _path.back() == '/') _path.pop_back();
}

Ref<Bundle> Bundle::bundleWithPath(const std::string& path) {
    std::error_code ec;
    // Null for an empty path or one that isn't a directory. mainBundle() makes no such check, so
    // its lookups may simply find nothing.
    if (path.empty() || !std::filesystem::is_directory(path, ec)) return nullptr;
    return make<Bundle>(path);
}

Ref<Bundle> Bundle::mainBundle() {
    // Asked for on every text lookup: made once, and again only when the path is changed.
    Ref<Bundle>* cached = &mainBundleCache();
    // Covers the creation as well, so two threads asking first get the same bundle, and the
    // override can't change while it is read.
    std::lock_guard lock(mainBundleMutex());
    if (!*cached) {
        const std::string& path = mainBundlePathOverride();
        *cached = make<Bundle>(path.empty() ? defaultMainBundlePath() : path);
    }
    return *cached;
}

void Bundle::setMainBundlePath(const std::string& path) {
    std::lock_guard lock(mainBundleMutex());
    mainBundlePathOverride() = path;
    // Holders of the old bundle keep it; the next mainBundle() call makes one for the new path.
    mainBundleCache() = nullptr;
}

std::vector<std::string> Bundle::localizations() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(_path, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const auto& entry = it->path();
        if (entry.extension() == ".lproj" && it->is_directory(ec)) names.push_back(entry.stem().string());
    }
    // Directory order is unspecified; sorting makes the fallback search below give the same answer
    // each time.
    std::sort(names.begin(), names.end());
    return names;
}

std::string Bundle::fileIfPresent(std::string_view folder, std::string_view name,
                                  std::string_view type) const {
    std::filesystem::path path(_path);
    if (!folder.empty()) path /= std::string(folder);
    std::string file(name);
    // Appended, not substituted for an extension: "a.b" with type "png" is "a.b.png".
    if (!type.empty()) file += "." + std::string(type);
    path /= file;
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) ? path.string() : std::string();
}

std::string Bundle::pathForResourceOfType(std::string_view name, std::string_view type) const {
    return pathForResourceOfTypeInDirectory(name, type, {});
}

std::string Bundle::pathForResourceOfTypeInDirectory(std::string_view name, std::string_view type,
                                                     std::string_view directory) const {
    if (name.empty() || !isSafeComponent(name, false) || !isSafeComponent(type, false) ||
        !isSafeComponent(directory, true))
        return {};
    // A file outside the ".lproj" folders wins over each localized one.
    if (std::string found = fileIfPresent(directory, name, type); !found.empty()) return found;
    // Base and the development language are tried before the rest in sorted order. They may appear
    // again in that list, which costs a repeated lookup but can't change the result.
    std::vector<std::string> order = {"Base", kDevelopmentLocalization};
    for (auto& localization : localizations()) order.push_back(localization);
    for (const auto& localization : order) {
        std::string found =
            pathForResourceOfTypeInDirectoryForLocalization(name, type, directory, localization);
        if (!found.empty()) return found;
    }
    return {};
}

std::string Bundle::pathForResourceOfTypeInDirectoryForLocalization(
    std::string_view name, std::string_view type, std::string_view directory,
    std::string_view localization) const {
    if (name.empty() || localization.empty() || !isSafeComponent(name, false) ||
        !isSafeComponent(type, false) || !isSafeComponent(directory, true) ||
        !isSafeComponent(localization, false))
        return {};
    std::string folder = std::string(localization) + ".lproj";
    // The language folder sits inside the directory: "images" and "fr" give "images/fr.lproj".
    if (!directory.empty()) folder = std::string(directory) + "/" + folder;
    return fileIfPresent(folder, name, type);
}

Value Bundle::infoDictionary() const {
    std::error_code error;
    std::string path = _path + "/Info.plist";
    // A missing file, like one whose top level isn't a dictionary, gives an empty dictionary, so
    // callers needn't test for null. The file is read again on each call.
    if (!std::filesystem::is_regular_file(path, error)) return Value::dictionary();
    Value info = propertyListWithContentsOfFile(path);
    return info.isDictionary() ? info : Value::dictionary();
}

bool Bundle::isEqual(const Object& other) const {
    auto* bundle = dynamic_cast<const Bundle*>(&other);
    // Paths are compared as text, so a symbolic link to the same folder counts as a different
    // bundle.
    return bundle && bundle->_path == _path;
}

}  // namespace pf
