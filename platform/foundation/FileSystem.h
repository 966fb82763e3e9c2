#pragma once

#include "platform/base/Date.h"
#include "platform/base/Forward.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

// The box's file functions. Every path the system names ("/var/mobile/Library/...") lives under
// the box's root folder; boxPath() maps it there. Failures are pf::Errors of the POSIX domain
// (code = errno, PFFilePathErrorKey = the path).
namespace pf {

// The root: setBoxRoot()'s folder, else $VIMMERA_ROOT, else $XDG_DATA_HOME/vimmera, else
// ~/.local/share/vimmera.
std::string boxRoot();
// For `vimmera --root`; an empty path goes back to the environment.
void setBoxRoot(std::string path);
// For a store shared by the whole process that holds the records of the box root in force: tells
// when the root is another than at the last question (the first question included). Not locked.
class BoxRootWatch {
public:
    [[nodiscard]] bool rootChanged();

private:
    std::string _root;
    bool _asked = false;
};

// `path` (absolute or not) resolved under the root. "." and ".." are folded; a path that would
// climb above the root answers "" with EINVAL.
[[nodiscard]] std::string boxPath(std::string_view path, Ref<Error>* error = nullptr);

// `folder` + "/" + `name` for a name that may come from outside input: an empty name, ".", "..",
// or one holding '/' or a NUL byte is refused ("" with EINVAL), so the result stays in `folder`.
[[nodiscard]] std::string childPath(std::string_view folder, std::string_view name,
                                    Ref<Error>* error = nullptr);
[[nodiscard]] bool isSafeFileName(std::string_view name);
// The path resolved (links followed, "." and ".." folded) when it names an existing item strictly
// inside the existing `folder` (also resolved); "" otherwise. For paths taken from outside input.
[[nodiscard]] std::string resolvedPathInsideFolder(const std::string& path, const std::string& folder);

// Writes a temporary file in the same folder, syncs it, renames it over `path` and syncs the
// folder: a reader (or a crash) sees the old file or the new one, never part of either.
[[nodiscard]] bool writeFileAtomically(const std::string& path, std::string_view contents,
                                       Ref<Error>* error = nullptr, mode_t mode = 0644);
[[nodiscard]] bool writeFileAtomically(const std::string& path, const Bytes& contents,
                                       Ref<Error>* error = nullptr, mode_t mode = 0644);

// Removes the temporary files that writers killed in the middle of writeFileAtomically left in
// `folder` (those of processes that no longer run). Callers hold whatever lock guards the folder.
void removeStaleTemporaryFiles(const std::string& folder);

[[nodiscard]] std::optional<Bytes> readFile(const std::string& path, Ref<Error>* error = nullptr);
// A file named by someone else: only a regular file, no link followed, at most `maxBytes`.
[[nodiscard]] std::optional<Bytes> readRegularFileNoFollow(const std::string& path, size_t maxBytes = SIZE_MAX);
[[nodiscard]] std::optional<std::string> readTextFile(const std::string& path,
                                                      Ref<Error>* error = nullptr);

bool fileExists(const std::string& path, bool* isDirectory = nullptr);
// Removes a file, or a folder with everything in it. A missing item is an error (ENOENT).
[[nodiscard]] bool removeItem(const std::string& path, Ref<Error>* error = nullptr);
// rename(2): replaces an existing file at `to`.
[[nodiscard]] bool moveItem(const std::string& from, const std::string& to,
                            Ref<Error>* error = nullptr);
// An existing folder counts as success.
[[nodiscard]] bool createDirectory(const std::string& path, bool withIntermediateDirectories,
                                   Ref<Error>* error = nullptr, mode_t mode = 0755);
// A folder only this user may use, for sockets and state that another user must not plant or
// read: made 0700 when missing; an existing one must be a real directory (not a link) of our
// effective uid, and is closed to others if it was not. EPERM otherwise.
[[nodiscard]] bool createPrivateDirectory(const std::string& path, Ref<Error>* error = nullptr);
// Entry names without "." and "..", sorted.
[[nodiscard]] std::optional<std::vector<std::string>> contentsOfDirectory(
    const std::string& path, Ref<Error>* error = nullptr);

struct FileAttributes {
    uint64_t size = 0;
    Date modificationDate;
    bool isDirectory = false;
    bool isRegularFile = false;
    bool isSymbolicLink = false;
    mode_t permissions = 0;
};
// lstat(2) of the item: a symbolic link is described, not followed.
[[nodiscard]] std::optional<FileAttributes> attributesOfItem(const std::string& path,
                                                             Ref<Error>* error = nullptr);

// True for "no such file" in the POSIX domain or the file-error code 260.
bool isNoSuchFileError(const Error* error);
inline constexpr int64_t kPFFileReadNoSuchFileError = 260;

// Tests only: makes the Nth call (1 = the next) of an operation in the atomic write path (or of
// removeItem) fail with EIO. 0 turns the fault off.
enum class FileOperation { Write, Sync, Rename, Remove };
void setFileFaultForTesting(FileOperation operation, int nthCall);
void clearFileFaultsForTesting();

}  // namespace pf
