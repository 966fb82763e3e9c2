#include "ui/core/foundation/FileManagerGXAdditions.h"

#include "platform/foundation/FileSystem.h"
#include "platform/services/KRXLog.h"

#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

std::string userFolder(const char* boxFolder, const char* fallback) {
    std::string path = pf::boxPath(boxFolder);
    return path.empty() ? pf::boxPath(fallback) : path;
}

// A fresh folder only this user can enter, made under the box root (or, without one, under the
// system's temporary folder), never a fixed, guessable name.
std::string privateFolder() {
    std::vector<std::string> bases;
    if (std::string tmp = pf::boxPath("/var/tmp"); !tmp.empty()) bases.push_back(tmp);
    const char* system = std::getenv("TMPDIR");
    bases.push_back(system && *system ? system : "/tmp");
    for (const auto& base : bases) {
        if (!pf::createDirectory(base, true)) continue;
        std::string pattern = base + "/Vimmera.XXXXXX";
        if (mkdtemp(pattern.data())) return pattern;
    }
    return {};
}

std::string joinPath(const std::string& folder, const std::string& name) {
    if (!folder.empty() && folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

}  // namespace

namespace {

// The paths are worked out once per box root: the root is fixed for a running box, but a
// process may be re-rooted (each test gets a fresh one), and a path kept from an earlier root
// would point outside the present box.
struct BoxPaths {
    std::string root;
    std::string cache, preferences, applicationSupport;
};

BoxPaths currentBoxPaths() {
    static std::mutex lock;
    static BoxPaths* paths = nullptr;
    std::string root = pf::boxRoot();
    std::lock_guard guard(lock);
    if (!paths || paths->root != root) {
        std::string caches = pf::boxPath("/var/mobile/Library/Caches");
        auto* fresh = new BoxPaths{
            root, caches.empty() ? privateFolder() : caches + "/Vimmera",
            userFolder("/var/mobile/Library/Preferences", "/var/mobile/Library/Preferences"),
            userFolder("/var/mobile/Library/Application Support/Dorvane",
                       "/var/mobile/Library/Application Support/Dorvane")};
        delete paths;
        paths = fresh;
    }
    return *paths;
}

}  // namespace

std::string cachePath() { return currentBoxPaths().cache; }
std::string videoCachePath() { return cachePath() + "/Video"; }
std::string mediaFolderPath() { return cachePath() + "/VimmeraMedia"; }
std::string preferencesPath() { return currentBoxPaths().preferences; }
std::string ourApplicationSupportPath() { return currentBoxPaths().applicationSupport; }

bool removeContentsOfDirectoryAtPath(const std::string& path, pf::Ref<pf::Error>* error) {
    pf::Ref<pf::Error> listingError;
    auto entries = pf::contentsOfDirectory(path, &listingError);
    if (!entries) {
        // A folder that is not there has nothing in it; one that cannot be listed is a failure.
        if (pf::isNoSuchFileError(listingError.get())) return true;
        pf::setError(error, listingError);
        return false;
    }
    bool allRemoved = true;
    for (const auto& name : *entries) {
        std::string item = joinPath(path, name);
        pf::Ref<pf::Error> removeError;
        if (!pf::removeItem(item, &removeError)) {
            _KRXLog(3, kKRXSystemLog, "Error: %@ removing item at path: %@", removeError, item);
            pf::setError(error, removeError);
            allRemoved = false;
        }
    }
    return allRemoved;
}

std::optional<pf::Date> mostRecentModDateInDirectoryAtPath(const std::string& path,
                                                          pf::Ref<pf::Error>* error) {
    auto entries = pf::contentsOfDirectory(path, error);
    if (!entries) return std::nullopt;
    std::optional<pf::Date> latest;
    for (const auto& name : *entries) {
        std::string item = joinPath(path, name);
        pf::Ref<pf::Error> readError;
        auto attributes = pf::attributesOfItem(item, &readError);
        if (!attributes) {
            _KRXLog(3, kKRXSystemLog, "Error: %@ getting most recent mod date of item at path: %@",
                    readError, item);
            pf::setError(error, readError);
            continue;
        }
        if (!latest || attributes->modificationDate > *latest) latest = attributes->modificationDate;
    }
    return latest;
}

std::optional<pf::Date> modDateOfFileAtPath(const std::string& path, pf::Ref<pf::Error>* error) {
    auto attributes = pf::attributesOfItem(path, error);
    if (!attributes) return std::nullopt;
    return attributes->modificationDate;
}
