#include "platform/services/ObliterationService.h"

#include "platform/base/Error.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/KRXLog.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pf {

namespace {

std::atomic<bool> unavailable{false};

// The exclusion paths as files under the root; false when one would leave it.
bool resolveExclusions(const Value& paths, const std::string& root, std::set<std::string>* resolved,
                       std::string* reason) {
    for (const auto& path : paths.arrayValue()) {
        if (!path.isString() || path.stringValue().empty()) {
            *reason = "an exclusion path is not a path";
            return false;
        }
        std::string inside = boxPath(path.stringValue());
        if (inside.empty() || (inside != root && !inside.starts_with(root + "/"))) {
            *reason = "exclusion path outside the box: " + path.stringValue();
            return false;
        }
        resolved->insert(inside);
    }
    return true;
}

bool isInsideOrSame(const std::string& path, const std::string& folder) {
    return path == folder || path.starts_with(folder + "/");
}

// Removes what lies in the folder (a descriptor opened without following links) except the kept
// paths and the folders that lead to them. Counts what could not be removed.
void eraseFolder(int folder, const std::string& path, const std::set<std::string>& kept, size_t* failures) {
    DIR* listing = fdopendir(folder);
    if (!listing) {
        ::close(folder);
        ++*failures;
        return;
    }
    std::vector<std::string> names;
    while (dirent* entry = readdir(listing)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    int fd = dirfd(listing);
    for (const auto& name : names) {
        std::string child = path + "/" + name;
        if (kept.count(child)) continue;
        bool leadsToKept = false;
        for (const auto& keep : kept) leadsToKept = leadsToKept || isInsideOrSame(keep, child);
        struct stat info {};
        if (fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            ++*failures;
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            int sub = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub < 0) {
                ++*failures;
                continue;
            }
            eraseFolder(sub, child, kept, failures);
            if (!leadsToKept && unlinkat(fd, name.c_str(), AT_REMOVEDIR) != 0) ++*failures;
        } else if (!leadsToKept && unlinkat(fd, name.c_str(), 0) != 0) {
            ++*failures;
        }
    }
    closedir(listing);
}

std::string realPath(const std::string& path) {
    char buffer[PATH_MAX];
    return ::realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

}  // namespace

void ObliterationService::setUnavailableForTesting(bool value) { unavailable.store(value); }

bool ObliterationService::requestErase(const Value& options, std::string* reason) {
    std::string why;
    std::string root = boxRoot();
    std::set<std::string> kept;
    if (root.empty()) why = "no box root";
    else if (options["ObliterationType"].stringValue() != "ObliterateDataPartition") why = "unknown erase type";
    else resolveExclusions(options["ExclusionPaths"], root, &kept, &why);
    if (why.empty()) {
        std::string path = boxPath(kRequestPath);
        Ref<Error> error;
        auto data = dataWithPropertyList(options, PropertyListFormat::XML, &error);
        if (!data || !createDirectory(path.substr(0, path.rfind('/')), true, &error) ||
            !writeFileAtomically(path, *data, &error, 0600))
            why = "cannot write the request: " + (error ? error->description() : std::string());
    }
    if (reason) *reason = why;
    return why.empty();
}

bool ObliterationService::performPendingErase(std::string* report) {
    std::string root = boxRoot();
    if (root.empty()) return false;
    std::string requestPath = boxPath(kRequestPath);
    auto request = readRegularFileNoFollow(requestPath, 1 << 20);
    if (!request) return false;
    auto say = [&](std::string text) {
        if (report) *report = std::move(text);
    };
    Value parsed = propertyListWithData(*request);
    std::optional<Value> options;
    if (parsed.isDictionary()) options = parsed;
    std::string resolvedRoot = realPath(root);
    const char* home = std::getenv("HOME");
    std::string why;
    std::set<std::string> kept;
    if (!options) why = "the request cannot be read";
    else if (resolvedRoot.empty() || resolvedRoot == "/") why = "the box root is the machine's root";
    else if (home && *home && realPath(home) == resolvedRoot) why = "the box root is the home folder";
    else resolveExclusions((*options)["ExclusionPaths"], root, &kept, &why);
    (void)::unlink(requestPath.c_str());
    if (!why.empty()) {
        say("erase refused: " + why);
        return false;
    }
    int folder = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) {
        say("erase refused: the box root cannot be opened");
        return false;
    }
    size_t failures = 0;
    eraseFolder(folder, root, kept, &failures);
    say(format("erased the box root keeping %lu paths (%lu items could not be removed)", kept.size(), failures));
    return true;
}

}  // namespace pf

int32_t mobile_obliterate(const pf::Value& options) {
    if (pf::unavailable.load()) {
        _KRXLog(3, kKRXSystemLog, "mobile_obliterate: the erase library failed to load");
        return -1;
    }
    std::string reason;
    if (!pf::ObliterationService::requestErase(options, &reason)) {
        _KRXLog(3, kKRXSystemLog, "mobile_obliterate: the erase entry refused the request: %@", reason);
        return -1;
    }
    return 0;
}
