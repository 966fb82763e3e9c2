/*
 * POSIX file helpers and the resolving of paths under one root folder. Most calls report failure
 * twice, by a false or empty result and through the optional error argument. Replacing a file goes
 * through a temporary sibling, a sync and a rename, and the temporary's name carries the process
 * id that the stale-file sweep later parses. The root override is shared state behind one mutex,
 * and a set of atomic countdowns lets tests make a chosen write, sync, rename or remove step fail.
 */
#include "platform/foundation/FileSystem.h"

#include "platform/base/Error.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <algorithm>
#include <filesystem>
#include <system_error>
#include <mutex>
#include <pwd.h>
#include <random>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace pf {

namespace {

// A function-local static is built on first use, so code running during static initialisation can
// call in here too.
std::mutex& rootMutex() {
    static std::mutex mutex;
    return mutex;
}
// Hold rootMutex() while touching the returned reference. An empty string means no override is
// set.
std::string& rootOverride() {
    static std::string root;
    return root;
}

// The fault hook: a countdown per operation; the call that brings it to zero fails.
std::array<std::atomic<int>, 4>& faultCountdowns() {
    static std::array<std::atomic<int>, 4> countdowns{};
    return countdowns;
}

// With a countdown of 3, two calls lower it to 2 and 1 and return false; the third takes it to 0
// and returns true. Later calls find 0 and pass, so a fault fires once.
bool injectFault(FileOperation operation) {
    auto& countdown = faultCountdowns()[static_cast<size_t>(operation)];
    int current = countdown.load();
    while (current > 0) {
        // A failed exchange reloads `current`, so threads racing here each take a different count
        // and just one of them sees 1.
        if (countdown.compare_exchange_weak(current, current - 1)) return current == 1;
    }
    return false;
}

// The constant false lets a caller report and return in one expression, or chain it after || as
// the steps below do.
bool fail(Ref<Error>* error, int errnoValue, const std::string& path) {
    setError(error, Error::posix(errnoValue, path));
    return false;
}

// An unset or empty HOME falls back to the password database entry of the real user id, then to
// /tmp.
std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return "/tmp";
}

// "a/b" gives "a", "b" gives "." and "/b" gives "/". A trailing slash counts as a separator, so
// "a/b/" gives "a/b".
std::string parentFolder(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Writes all of `contents`, retrying short writes and EINTR.
bool writeAll(int fd, std::string_view contents, const std::string& path, Ref<Error>* error) {
    size_t done = 0;
    while (done < contents.size()) {
        // Checked once per write attempt, so a retry after a short write counts again, and empty
        // contents never reach it.
        if (injectFault(FileOperation::Write)) return fail(error, EIO, path);
        ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(error, errno, path);
        }
        done += size_t(n);
    }
    return true;
}

bool syncDescriptor(int fd, const std::string& path, Ref<Error>* error) {
    if (injectFault(FileOperation::Sync)) return fail(error, EIO, path);
    if (::fsync(fd) != 0) return fail(error, errno, path);
    return true;
}

// The counter separates names within a process and the pid separates live processes; the random
// part helps when a pid is reused. removeStaleTemporaryFiles() relies on the ".tmp-<pid>-" start,
// so change the two together.
std::string temporaryName() {
    static std::atomic<uint64_t> counter{0};
    thread_local std::mt19937_64 random{std::random_device{}()};
    char name[64];
    snprintf(name, sizeof name, ".tmp-%d-%llu-%llx", int(getpid()),
             static_cast<unsigned long long>(counter.fetch_add(1)),
             static_cast<unsigned long long>(random() & 0xffffff));
    return name;
}

bool removeTree(const std::string& path, Ref<Error>* error) {
    struct stat info;
    // lstat() keeps a symbolic link from being followed: the link itself is unlinked and its
    // target stays.
    if (::lstat(path.c_str(), &info) != 0) return fail(error, errno, path);
    if (S_ISDIR(info.st_mode)) {
        auto entries = contentsOfDirectory(path, error);
        if (!entries) return false;
        for (const auto& name : *entries) {
            // The first failure stops the walk; entries removed before it stay removed.
            if (!removeTree(path + "/" + name, error)) return false;
        }
        if (::rmdir(path.c_str()) != 0) return fail(error, errno, path);
        return true;
    }
    if (::unlink(path.c_str()) != 0) return fail(error, errno, path);
    return true;
}

}  // namespace

// While _asked is false the answer is true whatever the root is; after that it is true once per
// difference from the root last seen.
bool BoxRootWatch::rootChanged() {
    std::string root = boxRoot();
    if (_asked && root == _root) return false;
    _asked = true;
    _root = std::move(root);
    return true;
}

std::string boxRoot() {
    {
        // The copy to return is made before the guard unlocks, so a concurrent setBoxRoot() cannot
        // change it midway.
        std::lock_guard lock(rootMutex());
        if (!rootOverride().empty()) return rootOverride();
    }
    if (const char* root = std::getenv("VIMMERA_ROOT"); root && *root) return root;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return std::string(data) + "/vimmera";
    return homeFolder() + "/.local/share/vimmera";
}

// Trailing slashes go, but a lone "/" stays. An empty path clears the override, and boxRoot() goes
// back to the environment.
void setBoxRoot(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (!path.empty() && path.front() != '/') {
        // A relative root would move with the working folder; pin it now.
        char cwd[4096];
        if (::getcwd(cwd, sizeof cwd)) path = std::string(cwd) + "/" + path;
    }
    std::lock_guard lock(rootMutex());
    rootOverride() = std::move(path);
}

// Resolves the path as text, without looking at the disk: "a/../b//c" becomes the root plus
// "/b/c", and a leading slash makes no difference. An empty result means the path was refused.
std::string boxPath(std::string_view path, Ref<Error>* error) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        std::string_view part = path.substr(start, slash - start);
        start = slash + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // Nothing is left to pop, so this ".." would climb above the root; "a/../.." fails
            // here at its second "..".
            if (parts.empty()) {
                setError(error, Error::posix(EINVAL, std::string(path)));
                return {};
            }
            parts.pop_back();
            continue;
        }
        // The system calls stop at a NUL byte, so they would see a shorter path than the one
        // checked here.
        if (part.find('\0') != std::string_view::npos) {
            setError(error, Error::posix(EINVAL, std::string(path)));
            return {};
        }
        parts.push_back(part);
    }
    std::string result = boxRoot();
    for (auto part : parts) {
        result += '/';
        result += part;
    }
    return result;
}

bool isSafeFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

// Both paths must exist, because canonical() fails otherwise; it also resolves links, so the
// comparison is between real locations.
std::string resolvedPathInsideFolder(const std::string& path, const std::string& folder) {
    if (path.empty() || folder.empty()) return {};
    std::error_code ec;
    std::filesystem::path resolvedFolder = std::filesystem::canonical(folder, ec);
    if (ec) return {};
    std::filesystem::path resolvedPath = std::filesystem::canonical(path, ec);
    if (ec) return {};
    auto mismatch = std::mismatch(resolvedFolder.begin(), resolvedFolder.end(), resolvedPath.begin(),
                                  resolvedPath.end());
    // The comparison goes by whole components: "/a/bc" is not inside "/a/b". The folder itself is
    // refused too, since nothing of the path remains after the match.
    if (mismatch.first != resolvedFolder.end() || mismatch.second == resolvedPath.end()) return {};
    return resolvedPath.string();
}

std::string childPath(std::string_view folder, std::string_view name, Ref<Error>* error) {
    if (!isSafeFileName(name)) {
        setError(error, Error::posix(EINVAL, std::string(name)));
        return {};
    }
    std::string result(folder);
    if (result.empty() || result.back() != '/') result += '/';
    result += name;
    return result;
}

bool writeFileAtomically(const std::string& path, std::string_view contents, Ref<Error>* error,
                         mode_t mode) {
    const std::string folder = parentFolder(path);
    // The temporary sits in the target's own folder because rename() cannot cross file systems.
    const std::string temporary = folder + "/" + temporaryName();
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) return fail(error, errno, temporary);
    // The umask may have narrowed the mode; secrets ask for 0600 and get exactly that.
    bool ok = ::fchmod(fd, mode) == 0 || fail(error, errno, temporary);
    // The data is synced before the rename, so that after a crash the new name does not lead to
    // contents that never reached the disk.
    ok = ok && writeAll(fd, contents, path, error) && syncDescriptor(fd, path, error);
    // The descriptor is closed even after a failure, but a close error is reported only when no
    // earlier one was.
    if (::close(fd) != 0 && ok) ok = fail(error, errno, path);
    if (ok && injectFault(FileOperation::Rename)) ok = fail(error, EIO, path);
    if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) ok = fail(error, errno, path);
    if (!ok) {
        (void)::unlink(temporary.c_str());  // the failure is already reported; leave no litter
        return false;
    }
    // The rename is an entry in the folder, so the folder needs its own sync. A failure from here
    // on returns false although the new contents are already in place.
    int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) return fail(error, errno, folder);
    ok = syncDescriptor(folderFd, folder, error);
    ::close(folderFd);
    return ok;
}

bool writeFileAtomically(const std::string& path, const Bytes& contents, Ref<Error>* error,
                         mode_t mode) {
    return writeFileAtomically(
        path, std::string_view(reinterpret_cast<const char*>(contents.data()), contents.size()),
        error, mode);
}

void removeStaleTemporaryFiles(const std::string& folder) {
    auto entries = contentsOfDirectory(folder);
    if (!entries) return;
    for (const auto& name : *entries) {
        if (name.rfind(".tmp-", 0) != 0) continue;
        char* end = nullptr;
        long pid = std::strtol(name.c_str() + 5, &end, 10);
        // For ".tmp-123-0-ab" the number ends at a '-' and gives 123; names of another shape are
        // left alone.
        if (pid <= 0 || !end || *end != '-') continue;
        // Signal 0 only probes. Just ESRCH proves that the process is gone; EPERM, for one, means
        // it is alive under another user, and its file may still be in use.
        if (pid == long(getpid()) || ::kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
        (void)::unlink((folder + "/" + name).c_str());  // litter only; a failure changes nothing
    }
}

std::optional<std::string> readTextFile(const std::string& path, Ref<Error>* error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        fail(error, errno, path);
        return std::nullopt;
    }
    std::string contents;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            // close() may overwrite errno, so it is kept for the error.
            int saved = errno;
            ::close(fd);
            fail(error, saved, path);
            return std::nullopt;
        }
        if (n == 0) break;
        contents.append(buffer, size_t(n));
    }
    ::close(fd);
    return contents;
}

std::optional<Bytes> readFile(const std::string& path, Ref<Error>* error) {
    auto text = readTextFile(path, error);
    if (!text) return std::nullopt;
    // No decoding takes place in readTextFile(), so these are the file's exact bytes.
    return Bytes(text->begin(), text->end());
}

bool fileExists(const std::string& path, bool* isDirectory) {
    struct stat info;
    // stat() follows links, so a dangling link counts as missing. On false, *isDirectory is left
    // untouched.
    if (::stat(path.c_str(), &info) != 0) return false;
    if (isDirectory) *isDirectory = S_ISDIR(info.st_mode);
    return true;
}

bool removeItem(const std::string& path, Ref<Error>* error) {
    // Counts once per call, not per entry of the tree.
    if (injectFault(FileOperation::Remove)) return fail(error, EIO, path);
    return removeTree(path, error);
}

bool moveItem(const std::string& from, const std::string& to, Ref<Error>* error) {
    // Shares its countdown with the rename step of writeFileAtomically().
    if (injectFault(FileOperation::Rename)) return fail(error, EIO, from);
    if (::rename(from.c_str(), to.c_str()) != 0) return fail(error, errno, from);
    return true;
}

bool createDirectory(const std::string& path, bool withIntermediateDirectories, Ref<Error>* error,
                     mode_t mode) {
    if (path.empty()) return fail(error, EINVAL, path);
    bool isDirectory = false;
    // An existing folder is success and keeps its permissions; anything else at the path is
    // EEXIST.
    if (fileExists(path, &isDirectory)) return isDirectory || fail(error, EEXIST, path);
    if (withIntermediateDirectories) {
        const std::string parent = parentFolder(path);
        // The recursion ends at the first existing ancestor; "/" is its own parent, which the
        // comparison catches.
        if (parent != path && !createDirectory(parent, true, error, mode)) return false;
    }
    // EEXIST is accepted because the folder can appear after the check above, made by another
    // process or, for "a/b/", by the parent step that just created "a/b".
    if (::mkdir(path.c_str(), mode) != 0 && errno != EEXIST) return fail(error, errno, path);
    return true;
}

std::optional<Bytes> readRegularFileNoFollow(const std::string& path, size_t maxBytes) {
    // O_NOFOLLOW covers the last component only; links earlier in the path are still followed.
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat info;
    // Checking the open descriptor, not the path, ensures that the file examined is the file read.
    // The size limit is applied before the buffer is allocated.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || uint64_t(info.st_size) > maxBytes) {
        ::close(fd);
        return std::nullopt;
    }
    Bytes bytes(size_t(info.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += size_t(n);
    }
    ::close(fd);
    // A file that shrank after fstat() gives no result instead of a partial one.
    if (done != bytes.size()) return std::nullopt;
    return bytes;
}

bool createPrivateDirectory(const std::string& path, Ref<Error>* error) {
    if (!createDirectory(path, true, error, 0700)) return false;
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0) return fail(error, errno, path);
    // createDirectory() accepts a link to a folder, but lstat() shows the link itself, so it ends
    // here with EPERM, as does a folder owned by another user.
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) return fail(error, EPERM, path);
    if ((info.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0) return fail(error, errno, path);
    return true;
}

std::optional<std::vector<std::string>> contentsOfDirectory(const std::string& path,
                                                            Ref<Error>* error) {
    DIR* dir = ::opendir(path.c_str());
    if (!dir) {
        fail(error, errno, path);
        return std::nullopt;
    }
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        names.emplace_back(name);
    }
    ::closedir(dir);
    // readdir() promises no order; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<FileAttributes> attributesOfItem(const std::string& path, Ref<Error>* error) {
    struct stat info;
    // Describes a link itself, so a link to a folder has isDirectory false here, while
    // fileExists() reports true for it.
    if (::lstat(path.c_str(), &info) != 0) {
        fail(error, errno, path);
        return std::nullopt;
    }
    FileAttributes attributes;
    attributes.size = uint64_t(info.st_size);
    attributes.modificationDate = Date::dateWithTimeIntervalSince1970(
        double(info.st_mtim.tv_sec) + double(info.st_mtim.tv_nsec) / 1e9);
    attributes.isDirectory = S_ISDIR(info.st_mode);
    attributes.isRegularFile = S_ISREG(info.st_mode);
    attributes.isSymbolicLink = S_ISLNK(info.st_mode);
    attributes.permissions = info.st_mode & 07777;
    return attributes;
}

// Accepts both forms of the error, the POSIX code and the Foundation one; null is not a match.
bool isNoSuchFileError(const Error* error) {
    if (!error) return false;
    if (error->domain() == PFPOSIXErrorDomain) return error->code() == ENOENT;
    return error->domain() == PFFoundationErrorDomain && error->code() == kPFFileReadNoSuchFileError;
}

// Zero or less disarms the operation. One writeFileAtomically() syncs twice, so Sync with 2 fails
// at the folder, after the rename.
void setFileFaultForTesting(FileOperation operation, int nthCall) {
    faultCountdowns()[static_cast<size_t>(operation)].store(nthCall > 0 ? nthCall : 0);
}

void clearFileFaultsForTesting() {
    for (auto& countdown : faultCountdowns()) countdown.store(0);
}

}  // namespace pf
