/*
 * Unpacks a tar, plain or gzip-compressed, through libarchive, while making the files and folders
 * itself. Both entry points differ only in how they open the archive and share one loop, which
 * takes entries in order and stops at the first one refused. Entry and byte totals run across the
 * whole archive. Helpers report a refusal as text, with the empty string meaning success, and the
 * loop logs it.
 */
#include "channels/script/KRXResourceArchive.h"

#include "platform/foundation/FileSystem.h"
#include "platform/services/KRXLog.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <unistd.h>

#include <functional>

namespace {

constexpr const char* kLogComponent = "FEED_PARSER";
constexpr size_t kBlockSize = 131072;

// Owns the libarchive handle, so each early return in extract frees it; copying is deleted because
// two owners would free it twice.
struct ArchiveReader {
    archive* handle = archive_read_new();
    ~ArchiveReader() {
        if (handle) archive_read_free(handle);
    }
    ArchiveReader() = default;
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;
};

std::string parentPath(const std::string& path) {
    size_t slash = path.rfind('/');
    // "/a/b/c" gives "/a/b"; a path without a slash, or whose only slash is the first character,
    // gives "".
    return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

// Why an entry's path may not be extracted, or "" when it may.
std::string refusalForEntryPath(const std::string& path) {
    if (path.empty()) return "empty path";
    if (path[0] == '/') return "absolute path " + path;
    size_t start = 0;
    // Compares whole components, so "a/../b" is refused while "a..b" passes. The bound includes
    // the size itself, which lets the last component end the loop without a special case.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0) return "path climbs out of the folder: " + path;
        start = end + 1;
    }
    return "";
}

bool writeEntryData(archive* reader, const std::string& path, uint64_t* written, std::string* why) {
    // O_EXCL makes the open fail if anything already has this name, and O_NOFOLLOW refuses a link
    // as the last component. The mode is fixed here, not taken from the entry.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        *why = "cannot create " + path;
        return false;
    }
    char buffer[65536];
    bool ok = true;
    for (;;) {
        la_ssize_t count = archive_read_data(reader, buffer, sizeof buffer);
        if (count == 0) break;
        if (count < 0) {
            *why = archive_error_string(reader) ? archive_error_string(reader) : "unreadable data";
            ok = false;
            break;
        }
        *written += static_cast<uint64_t>(count);
        // The total is checked before the block is written: exactly 10,485,760 bytes pass, and the
        // block that goes past them isn't written. Counting bytes actually read means the size
        // stated in the header isn't relied on.
        if (*written > kKRXResourceArchiveMaximumBytes) {
            *why = "archive holds more than 10485760 bytes";
            ok = false;
            break;
        }
        // A write may take only part of the block, so the rest is offered again from where it
        // stopped.
        for (la_ssize_t done = 0; done < count;) {
            ssize_t n = ::write(fd, buffer + done, static_cast<size_t>(count - done));
            if (n <= 0) {
                *why = "cannot write " + path;
                ok = false;
                break;
            }
            done += n;
        }
        if (!ok) break;
    }
    ::close(fd);
    return ok;
}

// Why the entry was not extracted, or "" when it was.
std::string extractEntry(archive* reader, archive_entry* entry, const std::string& folder, size_t* count,
                         uint64_t* written) {
    // An entry without a name becomes "", which is refused as an empty path.
    const char* rawName = archive_entry_pathname(entry);
    std::string entryPath = rawName ? rawName : "";
    while (entryPath.size() > 1 && entryPath.back() == '/') entryPath.pop_back();
    // Only one leading "./" is removed, after the trailing slashes: "./img/" becomes "img", and
    // "./" becomes ".", the folder itself.
    if (entryPath.rfind("./", 0) == 0) entryPath = entryPath.substr(2);
    if (std::string why = refusalForEntryPath(entryPath); !why.empty()) return why;
    // Counts before comparing, so entry 4,096 is accepted and the next one stops the unpacking.
    // Folders and "." count too.
    if (++*count > kKRXResourceArchiveMaximumEntries) return "archive holds more than 4096 entries";
    const mode_t type = archive_entry_filetype(entry);
    // Links are recognised by their link fields as well as by type, because a hard link can
    // otherwise look like a regular file.
    if (archive_entry_hardlink(entry)) return "hard link " + entryPath;
    if (type == AE_IFLNK || archive_entry_symlink(entry)) return "symbolic link " + entryPath;
    if (type != AE_IFREG && type != AE_IFDIR) return "not a file or folder: " + entryPath;
    if (entryPath == ".") return "";
    const std::string target = folder + "/" + entryPath;
    // Every folder on the way must be a real folder inside the extraction folder.
    const std::string parent = parentPath(target);
    // Entries directly in the folder skip this. A deeper parent that doesn't resolve inside the
    // folder is created with its missing ancestors and then resolved again, since creating it
    // alone doesn't show where it ended up.
    if (parent != folder && pf::resolvedPathInsideFolder(parent, folder).empty()) {
        if (!pf::createDirectory(parent, true) || pf::resolvedPathInsideFolder(parent, folder).empty()) {
            return "path leaves the folder: " + entryPath;
        }
    }
    if (type == AE_IFDIR) {
        bool isDirectory = false;
        // A folder that already exists is accepted, as tars often list one after files inside it
        // have created it; a file in its place is refused.
        if (pf::fileExists(target, &isDirectory) ? !isDirectory : !pf::createDirectory(target, false)) {
            return "cannot create folder " + entryPath;
        }
        return "";
    }
    // Gives a repeated file its own message; the exclusive open would refuse it anyway.
    if (pf::fileExists(target)) return "entry repeated: " + entryPath;
    std::string why;
    (void)writeEntryData(reader, target, written, &why);
    return why;
}

bool extract(const std::function<int(archive*)>& open, const std::string& folder) {
    ArchiveReader reader;
    // Only these formats are enabled, so libarchive won't recognise any other container or
    // compression.
    if (!reader.handle || archive_read_support_format_tar(reader.handle) != ARCHIVE_OK ||
        archive_read_support_filter_gzip(reader.handle) != ARCHIVE_OK) {
        return false;
    }
    if (open(reader.handle) != ARCHIVE_OK) {
        _KRXLog(3, kLogComponent, "Cannot open up resource archive. %s", archive_error_string(reader.handle));
        return false;
    }
    // Nothing the archive says about owners or permissions is applied.
    archive_entry* entry = nullptr;
    size_t count = 0;
    uint64_t written = 0;
    for (;;) {
        // Moving to the next header also skips any data of the current entry that wasn't read.
        int status = archive_read_next_header(reader.handle, &entry);
        if (status == ARCHIVE_EOF) return true;
        // A warning still leaves a usable entry, so it is extracted like any other.
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN) {
            _KRXLog(3, kLogComponent, "Error reading entry header. %s", archive_error_string(reader.handle));
            return false;
        }
        if (std::string why = extractEntry(reader.handle, entry, folder, &count, &written); !why.empty()) {
            _KRXLog(3, kLogComponent, "Error extracting entry. %s", why);
            return false;
        }
    }
}

}  // namespace

bool KRXExtractResourceArchiveAtPath(const std::string& archivePath, const std::string& folder) {
    // The lambda borrows the path and is called before extract returns, so the reference stays
    // valid.
    return extract([&](archive* handle) { return archive_read_open_filename(handle, archivePath.c_str(), kBlockSize); },
                   folder);
}

bool KRXExtractResourceArchiveData(std::string_view data, const std::string& folder) {
    // libarchive reads from the caller's bytes without copying them, so they must stay unchanged
    // until this returns.
    return extract(
        [&](archive* handle) { return archive_read_open_memory(handle, data.data(), data.size()); }, folder);
}
