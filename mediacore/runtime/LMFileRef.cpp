/*
 * Implements file references, open files, directory iteration and volume queries with POSIX calls.
 * A reference holds a path, cached flags and a table of operations; public functions check the
 * record and mostly call through that table, and LMFileOpen makes a record with a second table for
 * the descriptor. The mount list is shared under a mutex and loaded on demand once
 * LMVolumeListInitialize has run; before that, "/" is the one known mount point. Mount points have
 * no parent, which is how volume roots are found. Queued requests of one file run in order on its
 * serial pool.
 */
#include "mediacore/runtime/LMFileRef.h"

#include "mediacore/runtime/LMCompletion.h"
#include "mediacore/runtime/LMFileName.h"
#include "mediacore/runtime/LMMutex.h"
#include "mediacore/runtime/LMRuntime.h"
#include "mediacore/runtime/LMStrUtilities.h"
#include "mediacore/runtime/LMSystemInfo.h"
#include "mediacore/runtime/LMTextEncoding.h"
#include "mediacore/runtime/LMTextSystem.h"
#include "mediacore/runtime/LMWorkPool.h"
#include "mediacore/runtime/LMThread.h"
#include "platform/base/Error.h"
#include "platform/base/Strings.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"

#include <dirent.h>
#include <fcntl.h>
#include <mntent.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <sys/xattr.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <vector>

// The POSIX backend. Its reference table and per-file table are filled once; the public calls
// check the record and forward through them.
struct LMFileRefOps {
    // Fills `ops`, `descriptor` and `noCache` of a record that LMFileOpen has zeroed. On failure
    // LMFileOpen frees the record, so an implementation must release just what it opened itself.
    OSStatus (*open)(const LMFileRef* ref, LMFourCharCode fork, uint32_t access, LMFile* file);
    OSStatus (*getCatalogInfo)(const LMFileRef* ref, LMFileCatalogInfo* info, UniChar* name);
    OSStatus (*getName)(const LMFileRef* ref, UniChar* name);
    OSStatus (*makeChild)(const LMFileRef* directory, const UniChar* name, LMFileRef* child);
    OSStatus (*makeChildUnicode)(const LMFileRef* directory, const UniChar* units, int64_t count, LMFileRef* child);
    OSStatus (*createDirectory)(const LMFileRef* directory, const UniChar* name, LMFileRef* created);
    OSStatus (*setModificationDate)(const LMFileRef* ref, uint32_t modificationDate);
    OSStatus (*setHidden)(const LMFileRef* ref, bool hidden);
    OSStatus (*setPermissions)(const LMFileRef* ref, uint16_t mode);
    OSStatus (*createFile)(const LMFileRef* directory, const UniChar* name, LMFileRef* created);
    OSStatus (*deleteItem)(const LMFileRef* ref);
    OSStatus (*moveInto)(const LMFileRef* ref, const LMFileRef* directory);
    OSStatus (*rename)(const LMFileRef* ref, const UniChar* name, LMFileRef* renamed);
    OSStatus (*lock)(const LMFileRef* ref);
    OSStatus (*unlock)(const LMFileRef* ref);
    OSStatus (*exchange)(const LMFileRef* a, const LMFileRef* b);
    OSStatus (*getParent)(const LMFileRef* ref, LMFileRef* parent);
    OSStatus (*checkAccess)(const LMFileRef* ref, uint32_t access);
    OSStatus (*openIterator)(const LMFileRef* directory, bool recursive, LMDirectoryIterator** iterator);
    OSStatus (*nextEntry)(LMDirectoryIterator* iterator, LMFileRef* entry, UniChar* name);
    OSStatus (*closeIterator)(LMDirectoryIterator* iterator);
};

// Reached through an open file's `ops`. The public LMFile functions have checked the record and
// the required pointers before they forward, so the implementations do not check them again.
struct LMFileOps {
    OSStatus (*close)(LMFile* file);
    OSStatus (*getLength)(LMFile* file, int64_t* length);
    OSStatus (*setLength)(LMFile* file, int64_t length);
    OSStatus (*getPosition)(LMFile* file, int64_t* position);
    OSStatus (*setPosition)(LMFile* file, int whence, int64_t offset);
    OSStatus (*allocate)(LMFile* file, int64_t length, int64_t* allocated);
    OSStatus (*read)(LMFile* file, void* buffer, int64_t count, int64_t* done);
    OSStatus (*readAt)(LMFile* file, int64_t offset, void* buffer, int64_t count, int64_t* done);
    OSStatus (*write)(LMFile* file, const void* buffer, int64_t count, int64_t* done);
    OSStatus (*writeAt)(LMFile* file, int64_t offset, const void* buffer, int64_t count, int64_t* done);
    OSStatus (*flush)(LMFile* file);
};

struct LMDirectoryIterator {
    uint32_t tag;  // 'IriD'
    LMFileRef directory;
    bool recursive;
    DIR* stream;
};

namespace {

constexpr uint32_t kFileTag = LMFourCC("fref");
constexpr uint32_t kIteratorTag = LMFourCC("IriD");
constexpr uint32_t kSecondsFrom1904To1970 = 2082844800u;

OSStatus errnoStatus(int e) { return LMErrnoToOSStatus(e); }

// ---- Mounted volumes ----

struct Volume {
    std::string mountPoint;
    std::string source;  // the mounted device ("/dev/sda1"), as the mount table names it
    uint32_t device;
    uint32_t blockSize;
    bool writable;
    bool local;
};

struct VolumeList {
    // Zeroed, hence not valid, until LMVolumeListInitialize sets it up; the look-ups test that
    // before locking.
    LMMutex mutex{};
    bool ready = false;
    std::vector<Volume> volumes;
};

// Allocated once and not deleted, so the list still exists when the cleanup procedure or late
// callers reach it while the process ends.
VolumeList& volumeList() {
    static VolumeList* list = new VolumeList();
    return *list;
}

// Rebuilds the list from the process's own mount table. The caller holds the mutex, and a table
// that cannot be opened leaves the list empty.
void loadVolumes(VolumeList& list) {
    list.volumes.clear();
    FILE* table = setmntent("/proc/self/mounts", "r");
    if (!table) return;
    while (struct mntent* entry = getmntent(table)) {
        if (std::strcmp(entry->mnt_type, "devfs") == 0) continue;
        struct stat info {};
        if (stat(entry->mnt_dir, &info) != 0) continue;
        struct statvfs space {};
        uint32_t blockSize = statvfs(entry->mnt_dir, &space) == 0 ? uint32_t(space.f_bsize) : 4096;
        // A reported 4096, and the 4096 assumed when statvfs fails, both become 1 MB; other sizes
        // stay as reported.
        if (blockSize == 4096) blockSize = 1048576;
        bool local = std::strcmp(entry->mnt_type, "nfs") != 0 && std::strcmp(entry->mnt_type, "cifs") != 0 &&
                     std::strcmp(entry->mnt_type, "smbfs") != 0;
        list.volumes.push_back({entry->mnt_dir, entry->mnt_fsname, uint32_t(info.st_dev), blockSize,
                                !hasmntopt(entry, "ro"), local});
    }
    endmntent(table);
}

void endVolumeList(void*, void*, void*) {
    VolumeList& list = volumeList();
    (void)LMMutexLock(&list.mutex);
    list.volumes.clear();
    // Clearing `ready` together with the list makes a later isMountPoint read the table again
    // instead of searching an empty list.
    list.ready = false;
    (void)LMMutexUnlock(&list.mutex);
}

bool isMountPoint(const std::string& path) {
    VolumeList& list = volumeList();
    // Without a set-up mutex the list must not be touched, so the answer falls back to the one
    // path that is surely mounted.
    if (!LMMutexIsValid(&list.mutex)) return path == "/";
    (void)LMMutexLock(&list.mutex);
    if (!list.ready) {
        loadVolumes(list);
        list.ready = true;
    }
    bool found = std::any_of(list.volumes.begin(), list.volumes.end(),
                             [&](const Volume& v) { return v.mountPoint == path; });
    (void)LMMutexUnlock(&list.mutex);
    return found || path == "/";
}

std::optional<Volume> volumeAt(const std::string& path) {
    if (!isMountPoint(path)) return std::nullopt;  // also loads the list
    VolumeList& list = volumeList();
    if (!LMMutexIsValid(&list.mutex)) return std::nullopt;
    (void)LMMutexLock(&list.mutex);
    std::optional<Volume> found;
    // The loop runs to the end so that the last match wins: a later mount at the same path covers
    // the earlier one.
    for (const Volume& volume : list.volumes)
        if (volume.mountPoint == path) found = volume;
    (void)LMMutexUnlock(&list.mutex);
    return found;
}

std::string& labelFolder() {
    static std::string folder = "/dev/disk/by-label";
    return folder;
}

// udev writes a label's unsafe characters as "\xNN".
std::string unescapeLabel(const std::string& name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        unsigned value = 0;
        // "My\x20Disk" becomes "My Disk". Both digits must lie inside the name; the index then
        // moves by 3 and the loop's own step completes the four characters of the escape.
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' &&
            std::sscanf(name.c_str() + i + 2, "%2x", &value) == 1) {
            out += char(value);
            i += 3;
        } else {
            out += name[i];
        }
    }
    return out;
}

// The file system's label, which the system keeps as a link to the device named after it.
std::optional<std::string> volumeLabel(const std::string& mountPoint) {
    auto volume = volumeAt(mountPoint);
    // Sources such as "tmpfs" or "host:/share" are not device paths, so no label link can lead to
    // them.
    if (!volume || volume->source.empty() || volume->source[0] != '/') return std::nullopt;
    char device[PATH_MAX];
    if (!realpath(volume->source.c_str(), device)) return std::nullopt;
    std::error_code error;
    // A missing label folder sets `error` and gives an empty range, so the volume just has no
    // label.
    for (const auto& entry : std::filesystem::directory_iterator(labelFolder(), error)) {
        char target[PATH_MAX];
        // Both sides are resolved, because the mount table may itself name the device through a
        // link.
        if (realpath(entry.path().c_str(), target) && std::strcmp(target, device) == 0)
            return unescapeLabel(entry.path().filename().string());
    }
    return std::nullopt;
}

// ---- Names and paths ----

std::string utf8Name(const UniChar* name) {
    // Element 0 is the length; a value above 255 is clamped so that the view stays within a
    // UStr255.
    std::u16string_view units(reinterpret_cast<const char16_t*>(name + 1), std::min<UniChar>(name[0], 255));
    return LMUTF16ToUTF8(units);
}

// Writes a counted string and cuts it at 255 units; `ustr` must have room for 256. No NUL is
// added.
void setUStr(UniChar* ustr, std::string_view utf8) {
    std::u16string units = LMUTF8ToUTF16(utf8);
    size_t count = std::min<size_t>(units.size(), 255);
    ustr[0] = UniChar(count);
    std::memcpy(ustr + 1, units.data(), count * sizeof(UniChar));
}

std::string lastComponent(const std::string& path) {
    if (path == "/") return "/";
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Works on the text alone and relies on makeRef having trimmed trailing slashes: "/a/b" gives
// "/a", "/a" gives "/", and "a" gives ".".
std::string parentPath(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string joined(const std::string& directory, const std::string& name) {
    return directory == "/" ? "/" + name : directory + "/" + name;
}

// Fills a reference for `path` without looking it up.
OSStatus makeRef(const std::string& path, LMFileRef* ref);

// Dates are seconds since 1904 in 32 bits, so 1970 is stored as 2082844800 and sums beyond
// 4294967295 wrap. A size is reported for regular files alone; `locked` and `finderFlags` stay 0
// for the caller to set.
void fillInfo(const struct stat& st, bool volumeRoot, LMFileCatalogInfo* info) {
    std::memset(info, 0, sizeof *info);
    info->isDirectory = S_ISDIR(st.st_mode);
    info->isVolumeRoot = volumeRoot;
    info->isSymbolicLink = S_ISLNK(st.st_mode);
    info->creationDate = uint32_t(uint64_t(st.st_ctime) + kSecondsFrom1904To1970);
    info->modificationDate = uint32_t(uint64_t(st.st_mtime) + kSecondsFrom1904To1970);
    info->dataLength = S_ISREG(st.st_mode) ? uint64_t(st.st_size) : 0;
}

constexpr const char* kHiddenAttribute = "user.hidden";

bool hasHiddenAttribute(const char* path) {
    char value = 0;
    // A longer value does not fit the 1-byte buffer and makes the call fail, so just the single
    // character '1' counts. A link is tested itself, not its target.
    return lgetxattr(path, kHiddenAttribute, &value, 1) == 1 && value == '1';
}

// The inode flags are reached through a descriptor; only files and folders are opened for
// them, so a device or a pipe is never opened by a look-up.
OSStatus withInodeFlags(const char* path, bool (*change)(int& flags, void* context), void* context, int* found) {
    // O_NONBLOCK keeps the open from waiting on a pipe without a writer, and O_NOFOLLOW makes a
    // link fail instead of reaching its target.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errnoStatus(errno);
    struct stat st {};
    OSStatus status = kLMNoErr;
    int flags = 0;
    if (fstat(fd, &st) != 0) {
        status = errnoStatus(errno);
    } else if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        status = kLMParamErr;
    } else if (ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
        status = errnoStatus(errno);
    } else if (change && change(flags, context) && ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0) {
        status = errnoStatus(errno);
    }
    close(fd);
    if (status == kLMNoErr && found) *found = flags;
    return status;
}

// The type test comes first, so a device or pipe is not opened. A file system without inode flags
// makes the query fail, and that reads as not locked.
bool isImmutable(const char* path, const struct stat& st) {
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return false;
    int flags = 0;
    return withInodeFlags(path, nullptr, nullptr, &flags) == kLMNoErr && (flags & FS_IMMUTABLE_FL);
}

// ---- Reference operations ----

OSStatus posixGetCatalogInfo(const LMFileRef* ref, LMFileCatalogInfo* info, UniChar* name) {
    struct stat st {};
    if (lstat(ref->path, &st) != 0) return errnoStatus(errno);
    // A link that leads to a directory is described by that directory, so `isSymbolicLink` comes
    // out false for it; a link to a file or to nothing is described as the link itself.
    if (S_ISLNK(st.st_mode)) {
        struct stat target {};
        if (stat(ref->path, &target) == 0 && S_ISDIR(target.st_mode)) st = target;
    }
    LMFileCatalogInfo local;
    fillInfo(st, S_ISDIR(st.st_mode) && isMountPoint(ref->path), &local);
    std::string component = lastComponent(ref->path);
    // Names starting with '.' are invisible by convention; the attribute adds the items hidden
    // through posixSetHidden.
    if (!component.empty() && component[0] == '.' && component != "/") local.finderFlags |= kLMFileInvisibleFlag;
    if (hasHiddenAttribute(ref->path)) local.finderFlags |= kLMFileInvisibleFlag;
    local.locked = isImmutable(ref->path, st);
    // The findings are cached in the caller's reference although it is passed as const, so the
    // object behind it must be writable. LMFileRefIsDirectory reads these flags instead of asking
    // again.
    auto* mutableRef = const_cast<LMFileRef*>(ref);
    mutableRef->flags = uint16_t(kLMFileRefKnown | (local.isDirectory ? kLMFileRefDirectory : 0) |
                                 (local.isVolumeRoot ? kLMFileRefVolumeRoot : 0) |
                                 (local.isSymbolicLink ? kLMFileRefSymbolicLink : 0));
    if (local.isDirectory) mutableRef->device = uint32_t(st.st_dev);
    if (info) *info = local;
    if (name) setUStr(name, component);
    return kLMNoErr;
}

// Only a mount point can have a label, as volumeAt finds nothing for other paths. They get the
// last component of the path, and so does a volume whose label is missing or empty.
OSStatus posixGetName(const LMFileRef* ref, UniChar* name) {
    auto label = volumeLabel(ref->path);
    setUStr(name, label && !label->empty() ? *label : lastComponent(ref->path));
    return kLMNoErr;
}

bool isAcceptableChildName(const std::string& name) {
    return pf::isSafeFileName(name);
}

// Builds the reference from text without looking at the disk, so the child need not exist.
// kLMBadNameErr from here is what makes createWithRetries try a legalized name.
OSStatus posixMakeChild(const LMFileRef* directory, const UniChar* name, LMFileRef* child) {
    std::string text = utf8Name(name);
    if (!isAcceptableChildName(text)) return kLMBadNameErr;
    return makeRef(joined(directory->path, text), child);
}

// `created` is written after mkdir has succeeded, and the closing look-up fills its flags. An
// existing item gives kLMDuplicateErr, which ends the attempts in createWithRetries.
OSStatus posixCreateDirectory(const LMFileRef* directory, const UniChar* name, LMFileRef* created) {
    LMFileRef child;
    OSStatus status = posixMakeChild(directory, name, &child);
    if (status != kLMNoErr) return status;
    if (mkdir(child.path, 0755) != 0) return errno == EEXIST ? kLMDuplicateErr : errnoStatus(errno);
    *created = child;
    return posixGetCatalogInfo(created, nullptr, nullptr);
}

OSStatus posixCreateFile(const LMFileRef* directory, const UniChar* name, LMFileRef* created) {
    LMFileRef child;
    OSStatus status = posixMakeChild(directory, name, &child);
    if (status != kLMNoErr) return status;
    // O_EXCL makes the check for an existing name and the creation one step, so a file made
    // meanwhile by another process is reported as a duplicate, not opened.
    int fd = open(child.path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return errno == EEXIST ? kLMDuplicateErr : errnoStatus(errno);
    close(fd);
    *created = child;
    return posixGetCatalogInfo(created, nullptr, nullptr);
}

// lstat keeps a link to a directory from being taken for one, so the link goes and its target
// stays. rmdir takes empty directories alone; LMFileRefDeleteTree empties them first.
OSStatus posixDelete(const LMFileRef* ref) {
    struct stat st {};
    if (lstat(ref->path, &st) != 0) return errnoStatus(errno);
    int result = S_ISDIR(st.st_mode) ? rmdir(ref->path) : unlink(ref->path);
    return result == 0 ? kLMNoErr : errnoStatus(errno);
}

// The item stays in the same directory. `renamed` gets a reference without cached flags, so
// LMFileRefIsDirectory looks it up on first use; `ref` still holds the old path.
OSStatus posixRename(const LMFileRef* ref, const UniChar* name, LMFileRef* renamed) {
    LMFileRef parent;
    OSStatus status = makeRef(parentPath(ref->path), &parent);
    LMFileRef target;
    if (status == kLMNoErr) status = posixMakeChild(&parent, name, &target);
    if (status != kLMNoErr) return status;
    struct stat st {};
    // rename would silently replace an existing file, so its presence is tested first; lstat also
    // notices a dangling link.
    if (lstat(target.path, &st) == 0) return kLMDuplicateErr;
    if (::rename(ref->path, target.path) != 0) return errnoStatus(errno);
    if (renamed) *renamed = target;
    return kLMNoErr;
}

// Subtracts in 64 bits, so a date before 1970 becomes a negative time: 0 gives -2082844800. The
// access time is left as it is.
OSStatus posixSetModificationDate(const LMFileRef* ref, uint32_t modificationDate) {
    struct timespec times[2] = {};
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = time_t(int64_t(modificationDate) - int64_t(kSecondsFrom1904To1970));
    return utimensat(AT_FDCWD, ref->path, times, 0) == 0 ? kLMNoErr : errnoStatus(errno);
}

OSStatus posixSetHidden(const LMFileRef* ref, bool hidden) {
    if (hidden) {
        return lsetxattr(ref->path, kHiddenAttribute, "1", 1, 0) == 0 ? kLMNoErr : errnoStatus(errno);
    }
    // Removing an attribute that is not there counts as done. A name that starts with '.' stays
    // invisible all the same, because posixGetCatalogInfo tests that separately.
    if (lremovexattr(ref->path, kHiddenAttribute) == 0 || errno == ENODATA) return kLMNoErr;
    return errnoStatus(errno);
}

OSStatus posixSetPermissions(const LMFileRef* ref, uint16_t mode) {
    return chmod(ref->path, mode_t(mode & 07777)) == 0 ? kLMNoErr : errnoStatus(errno);
}

// The `change` callback of withInodeFlags; `context` points to a bool, true to lock. Returning
// false when the flag already has the wanted state spares the write, which needs a privilege that
// reading does not.
bool setImmutable(int& flags, void* context) {
    int wanted = *static_cast<bool*>(context) ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    if (wanted == flags) return false;
    flags = wanted;
    return true;
}

OSStatus posixLock(const LMFileRef* ref) {
    bool locked = true;
    return withInodeFlags(ref->path, setImmutable, &locked, nullptr);
}

OSStatus posixUnlock(const LMFileRef* ref) {
    bool locked = false;
    return withInodeFlags(ref->path, setImmutable, &locked, nullptr);
}

// One atomic swap of the two names, so no reader ever sees either path missing.
OSStatus posixExchange(const LMFileRef* a, const LMFileRef* b) {
    // Both paths must exist on one mounted file system; otherwise the call fails and neither
    // changes.
    if (renameat2(AT_FDCWD, a->path, AT_FDCWD, b->path, RENAME_EXCHANGE) != 0) return errnoStatus(errno);
    return kLMNoErr;
}

OSStatus posixCheckAccess(const LMFileRef* ref, uint32_t access) {
    int mode = ((access & kLMFileAccessRead) ? R_OK : 0) | ((access & kLMFileAccessWrite) ? W_OK : 0) |
               ((access & kLMFileAccessExecute) ? X_OK : 0);
    // With no access bit set the mask is 0 and the call just tests existence.
    return ::access(ref->path, mode ? mode : F_OK) == 0 ? kLMNoErr : errnoStatus(errno);
}

OSStatus posixGetParent(const LMFileRef* ref, LMFileRef* parent) {
    // A mount point has no parent here. LMFileRefGetVolumeRoot depends on this refusal to stop its
    // climb, and LMFileRefGetHFSPath to give up at the volume's edge.
    if (std::strcmp(ref->path, "/") == 0 || isMountPoint(ref->path)) return kLMDirNotFoundErr;
    return makeRef(parentPath(ref->path), parent);
}

OSStatus posixOpenIterator(const LMFileRef* directory, bool recursive, LMDirectoryIterator** iterator) {
    DIR* stream = opendir(directory->path);
    if (!stream) return errno == ENOTDIR ? kLMNotADirectoryErr : errnoStatus(errno);
    // The iterator owns the stream from here on and posixCloseIterator closes it; when there is no
    // record to own it, it is closed at once.
    auto* record = new (std::nothrow) LMDirectoryIterator{kIteratorTag, *directory, recursive, stream};
    if (!record) {
        closedir(stream);
        return kLMMemFullErr;
    }
    *iterator = record;
    return kLMNoErr;
}

// Entries come in the order readdir gives, without "." and "..", and their flags are not looked
// up. The end of the directory and a read error both give kLMNotFoundErr.
OSStatus posixNextEntry(LMDirectoryIterator* iterator, LMFileRef* entry, UniChar* name) {
    while (struct dirent* item = readdir(iterator->stream)) {
        if (std::strcmp(item->d_name, ".") == 0 || std::strcmp(item->d_name, "..") == 0) continue;
        OSStatus status = makeRef(joined(iterator->directory.path, item->d_name), entry);
        if (status != kLMNoErr) continue;  // a name too long for a reference cannot be named
        if (name) setUStr(name, item->d_name);
        return kLMNoErr;
    }
    return kLMNotFoundErr;
}

OSStatus posixCloseIterator(LMDirectoryIterator* iterator) {
    closedir(iterator->stream);
    iterator->tag = 0;
    delete iterator;
    return kLMNoErr;
}

// ---- Per-file operations ----

// A file written without caching (downloads that are not read back soon) tells the kernel after
// each write that its pages may go, so that a large file does not push everything else out.
void dropCachedPages(const LMFile* file) {
    // A length of 0 covers the file to its end. Pages not yet written back are left in place by
    // this call, which is why posixClose asks again after its sync.
    if (file->noCache) (void)posix_fadvise(file->descriptor, 0, 0, POSIX_FADV_DONTNEED);  // advice only
}

OSStatus posixClose(LMFile* file) {
    if (file->access & 0x37) (void)fsync(file->descriptor);  // a failed flush still closes
    // Pages that were dirty at the last write are clean now and can go too.
    dropCachedPages(file);
    if (file->noCache) (void)posix_fadvise(file->descriptor, 0, 0, POSIX_FADV_NORMAL);
    close(file->descriptor);
    file->descriptor = -1;
    return kLMNoErr;
}

OSStatus posixGetLength(LMFile* file, int64_t* length) {
    struct stat st {};
    if (fstat(file->descriptor, &st) != 0) return errnoStatus(errno);
    *length = st.st_size;
    return kLMNoErr;
}

// Cuts the file or extends it with zeros; the position does not move.
OSStatus posixSetLength(LMFile* file, int64_t length) {
    if (length < 0) return kLMParamErr;
    return ftruncate(file->descriptor, off_t(length)) == 0 ? kLMNoErr : errnoStatus(errno);
}

OSStatus posixGetPosition(LMFile* file, int64_t* position) {
    off_t at = lseek(file->descriptor, 0, SEEK_CUR);
    if (at < 0) return errnoStatus(errno);
    *position = at;
    return kLMNoErr;
}

OSStatus posixSetPosition(LMFile* file, int whence, int64_t offset) {
    int mode = whence == kLMFromEnd ? SEEK_END : whence == kLMFromCurrent ? SEEK_CUR : SEEK_SET;
    return lseek(file->descriptor, off_t(offset), mode) < 0 ? errnoStatus(errno) : kLMNoErr;
}

OSStatus posixAllocate(LMFile* file, int64_t length, int64_t* allocated) {
    // posix_fallocate returns the error number instead of setting errno. The range starts at 0, so
    // on success the file is at least `length` long.
    int result = posix_fallocate(file->descriptor, 0, off_t(length));
    if (result != 0) return errnoStatus(result);
    if (allocated) *allocated = length;
    return kLMNoErr;
}

// Repeats until the count is met, since one system call may move fewer bytes. Positioned transfers
// leave the descriptor's position alone; others advance it. Reading 100 bytes where 60 remain
// gives kLMEOFErr with `done` 60.
OSStatus transfer(LMFile* file, bool writing, int64_t offset, bool positioned, void* buffer, int64_t count,
                  int64_t* done) {
    int64_t total = 0;
    while (total < count) {
        auto* at = static_cast<uint8_t*>(buffer) + total;
        ssize_t n;
        if (writing) {
            n = positioned ? pwrite(file->descriptor, at, size_t(count - total), off_t(offset + total))
                           : ::write(file->descriptor, at, size_t(count - total));
        } else {
            n = positioned ? pread(file->descriptor, at, size_t(count - total), off_t(offset + total))
                           : ::read(file->descriptor, at, size_t(count - total));
        }
        // A signal arrived before this call moved a byte; the same request is made again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // After an error the count is reported as 0, even if earlier rounds moved bytes.
            if (done) *done = 0;
            return errnoStatus(errno);
        }
        if (n == 0) break;
        total += n;
    }
    if (done) *done = total;
    if (total < count) return writing ? OSStatus(-34) : kLMEOFErr;
    return kLMNoErr;
}

OSStatus posixRead(LMFile* file, void* buffer, int64_t count, int64_t* done) {
    return transfer(file, false, 0, false, buffer, count, done);
}
OSStatus posixReadAt(LMFile* file, int64_t offset, void* buffer, int64_t count, int64_t* done) {
    return transfer(file, false, offset, true, buffer, count, done);
}
OSStatus posixWrite(LMFile* file, const void* buffer, int64_t count, int64_t* done) {
    OSStatus status = transfer(file, true, 0, false, const_cast<void*>(buffer), count, done);
    dropCachedPages(file);
    return status;
}
OSStatus posixWriteAt(LMFile* file, int64_t offset, const void* buffer, int64_t count, int64_t* done) {
    OSStatus status = transfer(file, true, offset, true, const_cast<void*>(buffer), count, done);
    dropCachedPages(file);
    return status;
}
OSStatus posixFlush(LMFile* file) { return fsync(file->descriptor) == 0 ? kLMNoErr : errnoStatus(errno); }

const LMFileOps kPOSIXFileOps = {posixClose,  posixGetLength, posixSetLength, posixGetPosition,
                                 posixSetPosition, posixAllocate, posixRead, posixReadAt,
                                 posixWrite,  posixWriteAt,   posixFlush};

// Opens existing files; nothing here creates one. With neither read nor write asked for, the
// descriptor is read-only.
OSStatus posixOpen(const LMFileRef* ref, LMFourCharCode fork, uint32_t access, LMFile* file) {
    if (fork != kLMDataFork) return kLMParamErr;
    bool read = access & kLMFileAccessRead, write = access & kLMFileAccessWrite;
    int flags = O_CLOEXEC | (write ? (read ? O_RDWR : O_WRONLY) : O_RDONLY);
    int fd = open(ref->path, flags);
    if (fd < 0) return errnoStatus(errno);
    // The lock is advisory and binds those who also use flock. LOCK_NB gives up at once if another
    // holder has it, and closing the descriptor releases it.
    if ((access & kLMFileAccessExclusive) && flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved because close can change errno.
        int e = errno;
        close(fd);
        return errnoStatus(e);
    }
    file->ops = &kPOSIXFileOps;
    file->descriptor = fd;
    file->noCache = write && (access & kLMFileAccessNoCache);
    return kLMNoErr;
}

// An entry left null is unsupported by this backend: LMFileRefMakeChildUnicode answers the gap
// with kLMUnimplementedErr, and a new public call through an optional entry needs the same test.
const LMFileRefOps kPOSIXRefOps = {
    .open = posixOpen,
    .getCatalogInfo = posixGetCatalogInfo,
    .getName = posixGetName,
    .makeChild = posixMakeChild,
    .makeChildUnicode = nullptr,
    .createDirectory = posixCreateDirectory,
    .setModificationDate = posixSetModificationDate,
    .setHidden = posixSetHidden,
    .setPermissions = posixSetPermissions,
    .createFile = posixCreateFile,
    .deleteItem = posixDelete,
    .moveInto = nullptr,
    .rename = posixRename,
    .lock = posixLock,
    .unlock = posixUnlock,
    .exchange = posixExchange,
    .getParent = posixGetParent,
    .checkAccess = posixCheckAccess,
    .openIterator = posixOpenIterator,
    .nextEntry = posixNextEntry,
    .closeIterator = posixCloseIterator,
};

// Trailing slashes go because paths are compared as text with mount points and split at the last
// '/'; "/" itself stays. The path with its NUL must fit the record. Zeroing first clears the
// cached flags, and a failed call leaves a reference that LMFileRefIsValid rejects.
OSStatus makeRef(const std::string& path, LMFileRef* ref) {
    std::memset(ref, 0, sizeof *ref);
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    if (trimmed.empty() || trimmed.size() >= sizeof ref->path) return kLMParamErr;
    ref->backend = kLMPOSIXBackend;
    ref->ops = &kPOSIXRefOps;
    std::memcpy(ref->path, trimmed.c_str(), trimmed.size() + 1);
    return kLMNoErr;
}

bool validFile(const LMFile* file) { return file && file->tag == kFileTag && file->ops && file->descriptor >= 0; }

// Tries to create under `name`; a rejected name is made legal, then strictly legal.
OSStatus createWithRetries(const LMFileRef* directory, const UniChar* name, LMFileRef* created,
                           OSStatus (*create)(const LMFileRef*, const UniChar*, LMFileRef*)) {
    // `name` must be a whole 256-unit buffer, since it is copied at full size below. A duplicate
    // ends the attempts, so no differently spelled item appears beside the existing one.
    OSStatus status = create(directory, name, created);
    if (status == kLMNoErr || status == kLMDuplicateErr) return status;
    LMFileNameLegalRequest request{};
    std::memcpy(request.name, name, sizeof(UStr255));
    if (status == kLMBadNameErr) {
        (void)LMUStrNormalize(request.name, 0);  // the name stays as it was when it cannot be
        if (LMFileNameMakeLegal(&request) == kLMNoErr) {
            status = create(directory, request.result, created);
            if (status == kLMNoErr || status == kLMDuplicateErr) return status;
        }
    }
    // Starts from the caller's name again, not from the normalized copy. Whatever the error was,
    // the last attempt uses the strict rule and a limit of 31, counted in bytes of the system
    // 8-bit encoding because `countUnits` is false.
    std::memcpy(request.name, name, sizeof(UStr255));
    request.maxLength = 31;
    request.replace = LMFileNameStrictReplace;
    OSStatus legal = LMFileNameMakeLegal(&request);
    // With no legal name to try, the caller gets the error of the creation itself.
    if (legal != kLMNoErr) return status;
    return create(directory, request.result, created);
}

}  // namespace

// A valid mutex means an earlier call has done the work, so a repeated call returns at once and
// registers no second cleanup.
OSStatus LMVolumeListInitialize() {
    VolumeList& list = volumeList();
    if (LMMutexIsValid(&list.mutex)) return kLMNoErr;
    OSStatus status = LMMutexInit(&list.mutex);
    if (status != kLMNoErr) return status;
    (void)LMMutexLock(&list.mutex);
    loadVolumes(list);
    list.ready = true;
    (void)LMMutexUnlock(&list.mutex);
    return LMRegisterCleanup(endVolumeList, nullptr, nullptr, nullptr);
}

bool LMFileRefIsValid(const LMFileRef* ref) { return ref && ref->backend == kLMPOSIXBackend && ref->ops; }

// The item must exist. On failure the reference is zeroed and so cannot pass LMFileRefIsValid.
// Links and ".." stay in the path as written.
OSStatus LMFileRefFromPath(const char* path, LMFileRef* ref) {
    if (!path || !ref) return kLMParamErr;
    OSStatus status = makeRef(path, ref);
    if (status == kLMNoErr) status = ref->ops->getCatalogInfo(ref, nullptr, nullptr);
    if (status != kLMNoErr) std::memset(ref, 0, sizeof *ref);
    return status;
}

OSStatus LMFileRefGetCatalogInfo(const LMFileRef* ref, LMFileCatalogInfo* info, UniChar* name) {
    if (!LMFileRefIsValid(ref)) return kLMParamErr;
    return ref->ops->getCatalogInfo(ref, info, name);
}

OSStatus LMFileRefGetName(const LMFileRef* ref, UniChar* name) {
    if (!LMFileRefIsValid(ref) || !name) return kLMParamErr;
    return ref->ops->getName(ref, name);
}

OSStatus LMFileRefGetParent(const LMFileRef* ref, LMFileRef* parent) {
    if (!LMFileRefIsValid(ref) || !parent) return kLMParamErr;
    return ref->ops->getParent(ref, parent);
}

// After one successful look-up the answer comes from the cached flags, so a later change on disk
// goes unnoticed. A failed look-up counts as not a directory.
bool LMFileRefIsDirectory(LMFileRef* ref) {
    if (!LMFileRefIsValid(ref)) return false;
    if (!(ref->flags & kLMFileRefKnown) && ref->ops->getCatalogInfo(ref, nullptr, nullptr) != kLMNoErr) return false;
    return ref->flags & kLMFileRefDirectory;
}

// The child must exist, unlike in LMPathAppendComponent, which names a path without looking. On a
// failed look-up both outputs are zeroed.
OSStatus LMFileRefMakeChild(const LMFileRef* directory, const UniChar* name, LMFileRef* child, LMFileCatalogInfo* info) {
    if (!LMFileRefIsValid(directory) || !name || !child) return kLMParamErr;
    OSStatus status = directory->ops->makeChild(directory, name, child);
    if (status == kLMNoErr) status = child->ops->getCatalogInfo(child, info, nullptr);
    if (status != kLMNoErr) {
        std::memset(child, 0, sizeof *child);
        if (info) std::memset(info, 0, sizeof *info);
    }
    return status;
}

OSStatus LMFileRefMakeChildUnicode(const LMFileRef* directory, const UniChar* units, int64_t count, LMFileRef* child) {
    if (!LMFileRefIsValid(directory) || !units || !child) return kLMParamErr;
    if (!directory->ops->makeChildUnicode) return kLMUnimplementedErr;
    return directory->ops->makeChildUnicode(directory, units, count, child);
}

// Finds a child by name without regard to case by listing the directory, and returns it under its
// spelling on disk. At most 32767 entries are examined; after that, as after a listing error, the
// result is kLMNotFoundErr.
OSStatus LMFileRefLookupChild(const LMFileRef* directory, const UniChar* name, uint32_t kinds, LMFileRef* child) {
    if (!LMFileRefIsValid(directory) || !name || !child) return kLMParamErr;
    std::string wanted = utf8Name(name);
    LMDirectoryIterator* iterator = nullptr;
    OSStatus status = LMDirectoryIteratorOpen(directory, false, &iterator);
    if (status != kLMNoErr) return status;
    status = kLMNotFoundErr;
    LMFileRef entry;
    UStr255 entryName;
    for (int seen = 0; seen < 32767; ++seen) {
        if (LMDirectoryIteratorNext(iterator, &entry, entryName) != kLMNoErr) break;
        // The name is compared before the kind, as finding the kind costs file system calls.
        if (!pf::equalsCaseInsensitive(utf8Name(entryName), wanted)) continue;
        bool isDirectory = LMFileRefIsDirectory(&entry);
        if ((isDirectory && !(kinds & kLMLookupDirectories)) || (!isDirectory && !(kinds & kLMLookupFiles))) continue;
        *child = entry;
        status = kLMNoErr;
        break;
    }
    (void)LMDirectoryIteratorClose(iterator);
    return status;
}

OSStatus LMFileRefCreateFile(const LMFileRef* directory, const UniChar* name, LMFileRef* file) {
    if (!LMFileRefIsValid(directory) || !name || !file) return kLMParamErr;
    return createWithRetries(directory, name, file, directory->ops->createFile);
}

OSStatus LMFileRefCreateDirectory(const LMFileRef* directory, const UniChar* name, LMFileRef* created) {
    if (!LMFileRefIsValid(directory) || !name || !created) return kLMParamErr;
    return createWithRetries(directory, name, created, directory->ops->createDirectory);
}

OSStatus LMFileRefRename(const LMFileRef* ref, const UniChar* newName, LMFileRef* renamed) {
    if (!LMFileRefIsValid(ref) || !newName) return kLMParamErr;
    return ref->ops->rename(ref, newName, renamed);
}

OSStatus LMFileRefDelete(const LMFileRef* ref) {
    if (!LMFileRefIsValid(ref)) return kLMParamErr;
    return ref->ops->deleteItem(ref);
}

OSStatus LMFileRefSetModificationDate(const LMFileRef* ref, uint32_t modificationDate) {
    if (!LMFileRefIsValid(ref)) return kLMParamErr;
    if (!ref->ops->setModificationDate) return kLMUnimplementedErr;
    return ref->ops->setModificationDate(ref, modificationDate);
}

OSStatus LMFileRefSetHidden(const LMFileRef* ref, bool hidden) {
    if (!LMFileRefIsValid(ref)) return kLMParamErr;
    if (!ref->ops->setHidden) return kLMUnimplementedErr;
    return ref->ops->setHidden(ref, hidden);
}

OSStatus LMFileRefSetPermissions(const LMFileRef* ref, uint16_t mode) {
    if (!LMFileRefIsValid(ref)) return kLMParamErr;
    if (!ref->ops->setPermissions) return kLMUnimplementedErr;
    return ref->ops->setPermissions(ref, mode);
}

OSStatus LMFileRefLock(const LMFileRef* ref) {
    if (!LMFileRefIsValid(ref)) return kLMParamErr;
    if (!ref->ops->lock) return kLMUnimplementedErr;
    return ref->ops->lock(ref);
}

OSStatus LMFileRefUnlock(const LMFileRef* ref) {
    if (!LMFileRefIsValid(ref)) return kLMParamErr;
    if (!ref->ops->unlock) return kLMUnimplementedErr;
    return ref->ops->unlock(ref);
}

OSStatus LMFileRefExchangeContents(const LMFileRef* a, const LMFileRef* b) {
    if (!LMFileRefIsValid(a) || !LMFileRefIsValid(b) || a->ops != b->ops) return kLMParamErr;
    if (!a->ops->exchange) return kLMUnimplementedErr;
    return a->ops->exchange(a, b);
}

OSStatus LMFileRefCheckAccess(const LMFileRef* ref, uint32_t access) {
    if (!LMFileRefIsValid(ref)) return kLMParamErr;
    if (!ref->ops->checkAccess) return kLMUnimplementedErr;
    return ref->ops->checkAccess(ref, access);
}

// The comparison is textual: a link and its target, or "/a/../b" and "/b", are different.
bool LMFileRefEqual(const LMFileRef* a, const LMFileRef* b) {
    if (!LMFileRefIsValid(a) || !LMFileRefIsValid(b)) return false;
    if (std::strcmp(a->path, b->path) != 0) return false;
    struct stat sa {}, sb {};
    if (stat(a->path, &sa) != 0 || stat(b->path, &sb) != 0) return true;  // same name, nothing to tell apart
    return sa.st_dev == sb.st_dev;
}

// The pointer test comes first, so two null pointers are equal before validity matters. The disk
// is not consulted.
bool LMFileRefEqualCaseInsensitive(const LMFileRef* a, const LMFileRef* b) {
    if (a == b) return true;
    if (!LMFileRefIsValid(a) || !LMFileRefIsValid(b)) return false;
    return pf::equalsCaseInsensitive(a->path, b->path);
}

namespace {

// The path with every link and "." or ".." resolved; the part of it that does not exist yet
// is kept as written below the part that does.
std::string resolvedPath(const LMFileRef* ref) {
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(ref->path, error);
    if (error) return ref->path;
    std::string text = resolved.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

}  // namespace

// Compared where the items really are: a link inside the directory that leads out of it does
// not make what it leads to a descendant, and "a/../b" is not inside "a".
bool LMFileRefIsAncestorOf(const LMFileRef* directory, const LMFileRef* item) {
    if (!LMFileRefIsValid(directory) || !LMFileRefIsValid(item)) return false;
    const std::string outer = resolvedPath(directory);
    const std::string inner = resolvedPath(item);
    // The root already ends in '/', so the general test, which looks for '/' right after the
    // prefix, cannot serve it.
    if (outer == "/") return inner.size() > 1 && inner[0] == '/';
    // The separator check keeps "/a/bc" from counting as inside "/a/b", and the length check
    // excludes the directory itself.
    return inner.size() > outer.size() + 1 && inner.compare(0, outer.size(), outer) == 0 &&
           inner[outer.size()] == '/';
}

// Climbs parent by parent until LMFileRefGetParent refuses, as it does at a mount point. The flags
// are set by hand because makeRef leaves them 0; LMFileRefGetVolumeInfo adds the device.
OSStatus LMFileRefGetVolumeRoot(const LMFileRef* ref, LMFileRef* root) {
    if (!LMFileRefIsValid(ref) || !root) return kLMParamErr;
    LMFileRef current = *ref;
    LMFileRef parent;
    while (LMFileRefGetParent(&current, &parent) == kLMNoErr) current = parent;
    *root = current;
    root->flags = kLMFileRefKnown | kLMFileRefDirectory | kLMFileRefVolumeRoot;
    return kLMNoErr;
}

OSStatus LMFileRefGetVolumeSpace(const LMFileRef* ref, LMVolumeSpace* space) {
    if (!LMFileRefIsValid(ref) || !space) return kLMParamErr;
    struct statvfs info {};
    if (statvfs(ref->path, &info) != 0) return errnoStatus(errno);
    // The block counts are in units of f_frsize, not f_bsize. f_bavail leaves out blocks reserved
    // for the superuser; 1000 such blocks of 4096 are reported as 4096000 available bytes.
    uint64_t blockSize = info.f_frsize ? info.f_frsize : 4096;
    space->blockSize = uint32_t(blockSize);
    space->totalBlocks = info.f_blocks;
    space->availableBlocks = info.f_bavail;
    space->totalBytes = blockSize * info.f_blocks;
    space->availableBytes = blockSize * info.f_bavail;
    return kLMNoErr;
}

// Works from the volume's root rather than from the item given. Failing to read the space is an
// error, while a failed stat or name look-up is passed over.
OSStatus LMFileRefGetVolumeInfo(const LMFileRef* ref, LMVolumeInfo* info, UniChar* name) {
    if (!LMFileRefIsValid(ref) || !info) return kLMParamErr;
    std::memset(info, 0, sizeof *info);
    OSStatus status = LMFileRefGetVolumeRoot(ref, &info->root);
    if (status == kLMNoErr) status = LMFileRefGetVolumeSpace(&info->root, &info->space);
    if (status != kLMNoErr) return status;
    struct stat st {};
    if (stat(info->root.path, &st) == 0) info->root.device = uint32_t(st.st_dev);
    info->attributes = 0x68;
    struct statvfs vfs {};
    if (statvfs(info->root.path, &vfs) != 0) vfs.f_bsize = 4096;
    VolumeList& list = volumeList();
    if (LMMutexIsValid(&list.mutex)) {
        (void)LMMutexLock(&list.mutex);
        for (const Volume& volume : list.volumes) {
            if (volume.mountPoint == info->root.path && !volume.local) info->attributes |= 0x04;
        }
        (void)LMMutexUnlock(&list.mutex);
    }
    if (vfs.f_flag & (1ul << 22)) info->attributes |= 0x10;
    info->preferredTransferSize = vfs.f_bsize == 4096 || vfs.f_bsize == 0 ? 1048576 : uint32_t(vfs.f_bsize);
    if (name) (void)info->root.ops->getName(&info->root, name);  // the volume's own name
    return kLMNoErr;
}

namespace {

// Only the root of a mounted volume can be unmounted; anything else is the caller's mistake.
OSStatus unmountVolume(const LMFileRef* volume) {
    // isMountPoint accepts "/", so the root needs its own refusal.
    if (!LMFileRefIsValid(volume) || !isMountPoint(volume->path) || std::strcmp(volume->path, "/") == 0)
        return kLMParamErr;
    // The system call itself: <sys/mount.h> does not mix with the kernel header this file needs.
    if (syscall(SYS_umount2, volume->path, 0) != 0) return errnoStatus(errno);
    VolumeList& list = volumeList();
    if (LMMutexIsValid(&list.mutex)) {
        (void)LMMutexLock(&list.mutex);
        list.ready = false;  // read the mount table again on next use
        (void)LMMutexUnlock(&list.mutex);
    }
    return kLMNoErr;
}

}  // namespace

OSStatus LMVolumeUnmount(const LMFileRef* volume) { return unmountVolume(volume); }

// The box has no tray to open: ejecting takes the volume away, as unmounting does.
OSStatus LMVolumeEject(const LMFileRef* volume) { return unmountVolume(volume); }

// Two items are on one volume when their roots have the same path, ignoring case. If either root
// cannot be found the answer is false.
bool LMVolumeCompare(const LMFileRef* a, const LMFileRef* b) {
    LMFileRef rootA, rootB;
    if (LMFileRefGetVolumeRoot(a, &rootA) != kLMNoErr || LMFileRefGetVolumeRoot(b, &rootB) != kLMNoErr) return false;
    return strcasecmp(rootA.path, rootB.path) == 0;
}

void LMSetVolumeLabelFolderForTesting(const char* folder) {
    labelFolder() = folder && *folder ? folder : "/dev/disk/by-label";
}

// Collects names from the item upwards and writes them in reverse, root excluded: "/m/a/b" under
// "/m" gives ":a:b", and the root itself gives an empty string. An item outside `root` is noticed
// when the climb reaches the top of the volume, and yields kLMDirNotFoundErr.
OSStatus LMFileRefGetHFSPath(const LMFileRef* item, const LMFileRef* root, UniChar* path) {
    if (!LMFileRefIsValid(item) || !LMFileRefIsValid(root) || !path) return kLMParamErr;
    path[0] = 0;
    std::vector<std::string> names;
    LMFileRef current = *item;
    while (!LMFileRefEqual(&current, root)) {
        names.push_back(lastComponent(current.path));
        LMFileRef parent;
        if (LMFileRefGetParent(&current, &parent) != kLMNoErr) return kLMDirNotFoundErr;
        current = parent;
    }
    std::string text;
    for (auto name = names.rbegin(); name != names.rend(); ++name) text += ":" + *name;
    std::u16string units = LMUTF8ToUTF16(text);
    // Checked before setUStr, which would cut the path silently.
    if (units.size() > 255) return kLMMemFullErr;
    setUStr(path, text);
    return kLMNoErr;
}

OSStatus LMFileRefGetTypeFromExtension(const LMFileRef* ref, LMFourCharCode* type) {
    if (!LMFileRefIsValid(ref) || !type) return kLMParamErr;
    UStr255 name;
    setUStr(name, lastComponent(ref->path));
    *type = LMFourCharCodeFromUStrExtension(name);
    return kLMNoErr;
}

namespace {

// One whole-file job: a non-null `input` makes it a write, otherwise it is a read into `output`.
// The record lives on the stack of the public call, which is why perform has to wait for the
// thread.
struct Transfer {
    const LMFileRef* ref;
    const UniChar* name;
    const pf::Value* input;
    pf::Value* output;
    uint32_t flags;
    LMFileRef* written;
    OSStatus status;
    LMCoopCompletion done;
};

OSStatus statusOf(const pf::Error* error) {
    if (!error) return kLMIOErr;
    if (pf::isNoSuchFileError(error)) return kLMNotFoundErr;
    return errnoStatus(int(error->code()));
}

OSStatus readWhole(const LMFileRef* ref, pf::Value* data) {
    pf::Ref<pf::Error> error;
    auto bytes = pf::readFile(ref->path, &error);
    if (!bytes) return statusOf(error.get());
    *data = pf::Value(std::move(*bytes));
    return kLMNoErr;
}

// The name is used as given, without the retries of LMFileRefCreateFile, so an unacceptable one
// fails with kLMBadNameErr.
OSStatus writeWhole(const LMFileRef* directory, const UniChar* name, const pf::Value& data, uint32_t flags,
                    LMFileRef* written) {
    LMFileRef child;
    OSStatus status = directory->ops->makeChild(directory, name, &child);
    if (status != kLMNoErr) return status;
    pf::Ref<pf::Error> error;
    if (!pf::writeFileAtomically(child.path, data.dataValue(), &error)) {
        return statusOf(error.get());
    }
    if (flags & kLMTransferNoCache) {
        // The atomic write has synced the file, so all of its pages can go.
        int fd = open(child.path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd >= 0) {
            (void)posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);  // advice only
            close(fd);
        }
    }
    status = child.ops->getCatalogInfo(&child, nullptr, nullptr);
    if (status == kLMNoErr && written) *written = child;
    return status;
}

void* runTransfer(void* argument) {
    auto* job = static_cast<Transfer*>(argument);
    // The status is stored before the signal, since the waiting side reads it and lets the record
    // go once it wakes.
    job->status = job->input ? writeWhole(job->ref, job->name, *job->input, job->flags, job->written)
                             : readWhole(job->ref, job->output);
    (void)LMCoopCompletionSignal(&job->done);
    return nullptr;
}

// Runs the transfer on the caller's thread, or on a thread of its own while the calling
// cooperative worker waits.
OSStatus perform(Transfer& job) {
    if (!(job.flags & kLMTransferOnOwnThread)) {
        runTransfer(&job);
        return job.status;
    }
    // The wait is a cooperative one, so the caller must be a cooperative worker; others are turned
    // away before a thread exists.
    if (!LMThreadIsCoopWorker()) return kLMParamErr;
    OSStatus status = LMCoopCompletionInit(&job.done, 0, nullptr);
    if (status != kLMNoErr) return status;
    pthread_t thread;
    status = LMThreadCreate(runTransfer, &job, 7, 0, &thread, "LMFileTransfer");
    if (status == kLMNoErr) status = LMCoopCompletionWait(&job.done);
    (void)LMCoopCompletionDispose(&job.done);
    return status == kLMNoErr ? job.status : status;
}

}  // namespace

OSStatus LMFileRefCopyData(const LMFileRef* ref, pf::Value* data, uint32_t flags) {
    if (!LMFileRefIsValid(ref) || !data) return kLMParamErr;
    Transfer job{ref, nullptr, nullptr, data, flags, nullptr, kLMNoErr, {}};
    return perform(job);
}

OSStatus LMFileRefWriteData(const LMFileRef* directory, const UniChar* name, const pf::Value& data, uint32_t flags,
                            LMFileRef* written) {
    if (!LMFileRefIsValid(directory) || !name || !data.isData()) return kLMParamErr;
    Transfer job{directory, name, &data, nullptr, flags, written, kLMNoErr, {}};
    return perform(job);
}

OSStatus LMFileOpen(const LMFileRef* ref, LMFourCharCode fork, uint32_t access, LMFile** file) {
    if (!LMFileRefIsValid(ref) || !file) return kLMParamErr;
    auto* record = static_cast<LMFile*>(std::calloc(1, sizeof(LMFile)));
    if (!record) {
        *file = reinterpret_cast<LMFile*>(~uintptr_t(0));
        return kLMMemFullErr;
    }
    record->tag = kFileTag;
    record->access = access;
    record->fork = fork;
    record->ref = *ref;
    record->serialNumber = LMNextSerialNumber();
    // 0 is a valid descriptor, so a record that is not open yet is marked with -1.
    record->descriptor = -1;
    OSStatus status = ref->ops->open(ref, fork, access, record);
    if (status != kLMNoErr) {
        std::free(record);
        *file = nullptr;
        return status;
    }
    *file = record;
    return kLMNoErr;
}

// The record is freed whatever the close returns, so the pointer must not be used again. The pool
// goes first because queued requests hold a pointer to this record.
OSStatus LMFileClose(LMFile* file) {
    if (!validFile(file)) return kLMNotOpenErr;
    // Queued requests finish before the descriptor goes.
    if (file->ioPool) (void)LMWorkPoolDispose(static_cast<LMWorkPool*>(file->ioPool), 0);
    file->ioPool = nullptr;
    OSStatus status = file->ops->close(file);
    file->tag = 0;
    std::free(file);
    return status;
}

OSStatus LMFileGetEOF(LMFile* file, int64_t* length) {
    if (!validFile(file) || !length) return kLMParamErr;
    return file->ops->getLength(file, length);
}
OSStatus LMFileSetEOF(LMFile* file, int64_t length) {
    if (!validFile(file)) return kLMParamErr;
    return file->ops->setLength(file, length);
}
OSStatus LMFileGetPosition(LMFile* file, int64_t* position) {
    if (!validFile(file) || !position) return kLMParamErr;
    return file->ops->getPosition(file, position);
}
OSStatus LMFileSetPosition(LMFile* file, int whence, int64_t offset) {
    if (!validFile(file)) return kLMParamErr;
    return file->ops->setPosition(file, whence, offset);
}
OSStatus LMFileAllocate(LMFile* file, int64_t length, int64_t* allocated) {
    if (!validFile(file) || length < 0) return kLMParamErr;
    return file->ops->allocate(file, length, allocated);
}
// Moves the position that queued requests of the same file also use, so mixing the two changes
// where each one reads; LMFileReadAt leaves it alone.
OSStatus LMFileRead(LMFile* file, void* buffer, int64_t count, int64_t* done) {
    if (!validFile(file) || !buffer || count < 0) return kLMParamErr;
    return file->ops->read(file, buffer, count, done);
}
OSStatus LMFileReadAt(LMFile* file, int64_t offset, void* buffer, int64_t count, int64_t* done) {
    if (!validFile(file) || !buffer || count < 0 || offset < 0) return kLMParamErr;
    return file->ops->readAt(file, offset, buffer, count, done);
}
OSStatus LMFileWrite(LMFile* file, const void* buffer, int64_t count, int64_t* done) {
    if (!validFile(file) || !buffer || count < 0) return kLMParamErr;
    return file->ops->write(file, buffer, count, done);
}
OSStatus LMFileWriteAt(LMFile* file, int64_t offset, const void* buffer, int64_t count, int64_t* done) {
    if (!validFile(file) || !buffer || count < 0 || offset < 0) return kLMParamErr;
    return file->ops->writeAt(file, offset, buffer, count, done);
}
OSStatus LMFileFlush(LMFile* file) {
    if (!validFile(file)) return kLMParamErr;
    return file->ops->flush(file);
}

namespace {

// The folders of one domain, as box paths.
struct DomainFolders {
    const char* library;
    const char* home;
};

// Several selectors share one set of folders. An unknown one gives null, which LMFindFolder turns
// into kLMDirNotFoundErr.
const DomainFolders* domainFor(int16_t selector) {
    static const DomainFolders system{"/System/Library", "/var/root"};
    static const DomainFolders user{"/var/mobile/Library", "/var/mobile"};
    static const DomainFolders local{"/Library", "/var/root"};
    static const DomainFolders network{"/Network/Library", "/var/root"};
    switch (selector) {
    case -32768: case -32766: return &system;
    case -32767: case -32763: return &user;
    case -32765: return &local;
    case -32764: return &network;
    default: return nullptr;
    }
}

// Some types depend on the domain and others have one fixed place: 'pref' with selector -32767 is
// "/var/mobile/Library/Preferences", while 'apps' is "/Applications" whatever the domain. An empty
// string marks an unknown type.
std::string folderPath(const DomainFolders& domain, LMFourCharCode type) {
    std::string library = domain.library, home = domain.home;
    switch (type) {
    case LMFourCC("apps"): return "/Applications";
    case LMFourCC("cusr"): return home;
    case LMFourCC("pref"): return library + "/Preferences";
    case LMFourCC("fram"): return "/System/Library/Frameworks";
    case LMFourCC("pfrm"): return "/System/Library/PrivateFrameworks";
    case LMFourCC("dlib"): return library;
    case LMFourCC("docs"): return home + "/Documents";
    case LMFourCC("desk"): return home + "/Desktop";
    case LMFourCC("cach"): return library + "/Caches";
    case LMFourCC("flnt"): return "/var/tmp";
    case LMFourCC("usrs"): return "/var";
    case LMFourCC("sdat"): return "/var/Shared";
    default: return {};
    }
}

}  // namespace

OSStatus LMFindFolder(int16_t selector, LMFourCharCode folderType, bool create, LMFileRef* folder) {
    if (!folder) return kLMParamErr;
    std::memset(folder, 0, sizeof *folder);
    const DomainFolders* domain = domainFor(selector);
    std::string path = domain ? folderPath(*domain, folderType) : std::string();
    if (path.empty()) return kLMDirNotFoundErr;
    // The tables hold box paths; pf::boxPath gives the path that is really looked up, and an empty
    // answer means there is none.
    std::string resolved = pf::boxPath(path);
    if (resolved.empty()) return kLMDirNotFoundErr;
    bool isDirectory = false;
    // A missing folder is an error unless `create` is set. An existing item that is not a
    // directory is left alone and reported as not found.
    if (!pf::fileExists(resolved, &isDirectory)) {
        if (!create || !pf::createDirectory(resolved, true)) return kLMDirNotFoundErr;
    } else if (!isDirectory) {
        return kLMDirNotFoundErr;
    }
    return LMFileRefFromPath(resolved.c_str(), folder);
}

// Either argument may be null. `name` is a counted string: element 0 is the length and element 1
// the first character, so the length is tested first.
bool LMFileIsInvisible(const LMFileCatalogInfo* info, const UniChar* name) {
    if (info && (info->finderFlags & kLMFileInvisibleFlag)) return true;
    return name && name[0] > 0 && name[1] == u'.';
}

// The path is built without looking at the disk, so the item need not exist and no flags are
// cached.
OSStatus LMPathAppendComponent(const char* directoryPath, const char* name, LMFileRef* ref) {
    if (!directoryPath || !name || !ref) return kLMParamErr;
    if (!isAcceptableChildName(name)) return kLMBadNameErr;
    return makeRef(joined(directoryPath, name), ref);
}

OSStatus LMDirectoryIteratorOpen(const LMFileRef* directory, bool recursive, LMDirectoryIterator** iterator) {
    if (!LMFileRefIsValid(directory) || !iterator) return kLMParamErr;
    return directory->ops->openIterator(directory, recursive, iterator);
}

OSStatus LMDirectoryIteratorNext(LMDirectoryIterator* iterator, LMFileRef* entry, UniChar* name) {
    if (!iterator || iterator->tag != kIteratorTag || !entry) return kLMParamErr;
    return iterator->directory.ops->nextEntry(iterator, entry, name);
}

OSStatus LMDirectoryIteratorClose(LMDirectoryIterator* iterator) {
    if (!iterator || iterator->tag != kIteratorTag) return kLMParamErr;
    return iterator->directory.ops->closeIterator(iterator);
}

// Deletes depth first and stops at the first failure, so part of the tree may already be gone.
// `keepDirectory` applies to the top directory; the nested calls remove theirs.
OSStatus LMFileRefDeleteTree(const LMFileRef* directory, bool keepDirectory) {
    if (!LMFileRefIsValid(directory)) return kLMParamErr;
    LMDirectoryIterator* iterator = nullptr;
    OSStatus status = LMDirectoryIteratorOpen(directory, false, &iterator);
    if (status != kLMNoErr) return status;
    // The entries are collected before one is deleted, since removing items while readdir runs may
    // disturb the listing. The stream is closed before the recursion, so nested levels do not pile
    // up open descriptors.
    std::vector<LMFileRef> entries;
    LMFileRef entry;
    while (LMDirectoryIteratorNext(iterator, &entry, nullptr) == kLMNoErr) entries.push_back(entry);
    (void)LMDirectoryIteratorClose(iterator);
    for (LMFileRef& item : entries) {
        struct stat st {};
        bool isDirectory = lstat(item.path, &st) == 0 && S_ISDIR(st.st_mode);  // links are removed, not followed
        status = isDirectory ? LMFileRefDeleteTree(&item, false) : LMFileRefDelete(&item);
        if (status != kLMNoErr) return status;
    }
    // Comes last, as rmdir needs an empty directory.
    return keepDirectory ? kLMNoErr : LMFileRefDelete(directory);
}

namespace {

// Allocated by LMFileQueueIO and freed by performIO, or by LMFileQueueIO when posting fails.
// `buffer` is borrowed and must last until the callback.
struct IORequest {
    LMWorkItem item;  // first: the pool hands back the item
    LMFile* file;
    int kind;
    int64_t offset;
    int whence;
    void* buffer;
    int64_t count;
    LMFileIOCallback callback;
    void* refCon;
};

void performIO(LMWorkItem* item, void*) {
    auto* request = reinterpret_cast<IORequest*>(item);
    LMFile* file = request->file;
    // Offset 0 with `whence` 0 means the current position, so consecutive requests continue where
    // the last one ended. Going to such a place explicitly takes a kLMFileIOSeek request, which
    // sets the position in either case.
    bool positioned = request->offset != 0 || request->whence != 0;
    LMFileIOCompletion completion{kLMNoErr, request->buffer, request->count, 0};
    if (request->kind == kLMFileIOSeek || positioned) {
        completion.status = LMFileSetPosition(file, request->whence, request->offset);
    }
    if (completion.status == kLMNoErr && request->kind == kLMFileIORead) {
        completion.status = LMFileRead(file, request->buffer, request->count, &completion.done);
    } else if (completion.status == kLMNoErr && request->kind == kLMFileIOWrite) {
        completion.status = LMFileWrite(file, request->buffer, request->count, &completion.done);
    }
    // A short read at the end of the file keeps its count; other failures report 0.
    if (completion.status != kLMNoErr && completion.status != kLMEOFErr) completion.done = 0;
    // Both values are copied out so that the record can be freed before the callback runs,
    // whatever the callback then does.
    LMFileIOCallback callback = request->callback;
    void* refCon = request->refCon;
    std::free(request);
    callback(&completion, refCon);
}

}  // namespace

// Two threads that queue the first requests of a file at once must find one pool, or their
// requests would run out of order on two threads (and one pool would never be disposed).
static OSStatus ensureIOPool(LMFile* file) {
    static std::mutex poolCreation;
    std::lock_guard lock(poolCreation);
    if (file->ioPool) return kLMNoErr;
    LMWorkPool* pool = nullptr;
    OSStatus status = LMWorkPoolCreateSerial(7, "LMFileIO", &pool, nullptr);
    file->ioPool = pool;
    return status;
}

// With a callback given, a failure is both returned and delivered through the callback, on the
// caller's thread before this returns, so the caller should clean up in one of the two places. A
// null callback is merely answered with kLMParamErr.
OSStatus LMFileQueueIO(LMFile* file, int kind, int64_t offset, int whence, void* buffer, int64_t count,
                       LMFileIOCallback callback, void* refCon) {
    if (!callback) return kLMParamErr;
    OSStatus status = kLMNoErr;
    if (!validFile(file) || kind < kLMFileIORead || kind > kLMFileIOSeek || count < 0 ||
        (kind != kLMFileIOSeek && !buffer)) {
        status = kLMParamErr;
    }
    if (status == kLMNoErr) status = ensureIOPool(file);
    auto* request = status == kLMNoErr ? static_cast<IORequest*>(std::calloc(1, sizeof(IORequest))) : nullptr;
    if (status == kLMNoErr && !request) status = kLMMemFullErr;
    if (status == kLMNoErr) {
        *request = IORequest{{}, file, kind, offset, whence, buffer, count, callback, refCon};
        request->item.callback = performIO;
        status = LMWorkPoolPost(static_cast<LMWorkPool*>(file->ioPool), &request->item);
        // An item that was not accepted will not reach performIO, so it is freed here.
        if (status != kLMNoErr) std::free(request);
    }
    if (status != kLMNoErr) {
        LMFileIOCompletion failed{status, buffer, count, 0};
        callback(&failed, refCon);
    }
    return status;
}

namespace {

LMFourCharCode codeFrom(std::string_view text) {
    if (text.size() != 4) return LMFourCC("????");
    return LMFourCharCode(uint8_t(text[0])) << 24 | LMFourCharCode(uint8_t(text[1])) << 16 |
           LMFourCharCode(uint8_t(text[2])) << 8 | uint8_t(text[3]);
}

// Visits a directory before its contents. Direct children have depth 0, so maxDepth 0 lists one
// level and 2 lists three. Each level keeps its iterator open while the levels below run.
OSStatus walk(const LMFileRef* directory, uint32_t options, int depth, int maxDepth, LMFileVisitor visitor,
              void* context) {
    LMDirectoryIterator* iterator = nullptr;
    OSStatus status = LMDirectoryIteratorOpen(directory, false, &iterator);
    if (status == kLMDirNotFoundErr || status == kLMNotFoundErr) return kLMNoErr;
    if (status != kLMNoErr) return status;
    LMFileRef entry;
    UStr255 name;
    status = kLMNoErr;
    while (status == kLMNoErr && LMDirectoryIteratorNext(iterator, &entry, name) == kLMNoErr) {
        LMFileCatalogInfo info;
        if (LMFileRefGetCatalogInfo(&entry, &info, nullptr) != kLMNoErr) continue;  // gone meanwhile
        if (!(options & kLMWalkIncludeInvisible) && LMFileIsInvisible(&info, name)) continue;
        // A bundle is handed to the visitor but not entered, unless kLMWalkSkipBundles leaves it
        // out altogether. The test reads files inside the entry, so it runs for directories alone.
        bool bundle = info.isDirectory && LMFileGetBundlePackageInfo(&entry, nullptr, nullptr);
        if (bundle && (options & kLMWalkSkipBundles)) continue;
        status = visitor(&entry, &info, name, depth, context);
        if (status == kLMNoErr && info.isDirectory && !info.isSymbolicLink && !bundle && depth < maxDepth) {
            status = walk(&entry, options, depth + 1, maxDepth, visitor, context);
        }
    }
    (void)LMDirectoryIteratorClose(iterator);
    // A visitor that returns one of these two codes thereby ends the listing of this directory
    // alone; the level above sees kLMNoErr and goes on. Other errors travel up and stop the walk.
    return status == kLMDirNotFoundErr || status == kLMNotFoundErr ? kLMNoErr : status;
}

}  // namespace

OSStatus LMFileRefIterate(const LMFileRef* directory, uint32_t options, int maxDepth, LMFileVisitor visitor,
                          void* context) {
    if (!LMFileRefIsValid(directory) || !visitor) return kLMParamErr;
    return walk(directory, options, 0, maxDepth, visitor, context);
}

// Either output may be null, as when walk asks just whether this is a bundle; on false they are
// untouched. Files under "Contents" win over those at the top level.
bool LMFileGetBundlePackageInfo(const LMFileRef* ref, LMFourCharCode* type, LMFourCharCode* creator) {
    if (!LMFileRefIsValid(ref)) return false;
    std::string base = ref->path;
    for (const std::string& folder : {base + "/Contents", base}) {
        auto pkgInfo = pf::readFile(folder + "/PkgInfo");
        // The first four bytes are the type and the next four the creator: "APPLabcd" gives 'APPL'
        // and 'abcd'. Bytes after the eighth are ignored, and a shorter file falls through to
        // Info.plist.
        if (pkgInfo && pkgInfo->size() >= 8) {
            std::string text(pkgInfo->begin(), pkgInfo->begin() + 8);
            if (type) *type = codeFrom(text.substr(0, 4));
            if (creator) *creator = codeFrom(text.substr(4, 4));
            return true;
        }
        if (!pf::fileExists(folder + "/Info.plist")) continue;
        pf::Value info = pf::propertyListWithContentsOfFile(folder + "/Info.plist");
        if (!info.isDictionary()) continue;  // not readable: not a bundle
        if (type) *type = codeFrom(info["CFBundlePackageType"].stringValue());
        if (creator) *creator = codeFrom(info["CFBundleSignature"].stringValue());
        return true;
    }
    return false;
}
