/*
 * Unpacks an archive into a new folder, or reads one held in memory without writing anything,
 * under the same rules on paths, entry types and total size. Both entry points open a reader and
 * hand it to walk, which vets each header and then calls back for the entry; the callbacks use
 * readData for file contents. The byte total lives in walk and readData raises it through a
 * reference, so the limit covers the whole archive rather than each file. The first failure ends
 * the walk, and unpacking then removes its destination folder.
 */
#include "platform/assets/ASArchive.h"

#include "platform/assets/ASConstants.h"
#include "platform/base/Error.h"
#include "platform/base/Format.h"
#include "platform/foundation/FileSystem.h"

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <unistd.h>
#include <vector>

namespace as {
namespace {

// Frees the reader on every return path; archive_read_free also closes an archive that is still
// open.
struct ArchiveCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveCloser>;

// Unreadable archives and broken rules share this one code and differ only in the text. Failures
// of open, write and close are reported as POSIX errors instead.
pf::Ref<pf::Error> refusal(const std::string& reason) {
    return pf::Error::withDescription(ASErrorDomain, kASErrorArchiveRefused, reason);
}

ArchivePtr openReader() {
    ArchivePtr reader(archive_read_new());
    archive_read_support_filter_all(reader.get());
    archive_read_support_format_all(reader.get());
    return reader;
}

// A relative path of plain components: no "", ".", "..", no leading '/'. Trailing '/' of folders
// and "./" prefixes, which tar writes, are allowed.
bool relativePathIsSafe(std::string_view path, std::string* cleaned) {
    if (path.empty() || path.front() == '/') return false;
    std::string out;
    size_t start = 0;
    // Empty and "." components are dropped and the rest rejoined, so "./a//b/" becomes "a/b".
    // After the last component, start is one past the size, which ends the loop.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (part == "..") return false;
        if (part.find('\0') != std::string_view::npos) return false;
        if (!part.empty() && part != ".") {
            if (!out.empty()) out += '/';
            out += part;
        }
        start = end + 1;
    }
    if (out.empty()) return false;
    *cleaned = std::move(out);
    return true;
}

// Walks the archive; for each accepted entry calls `onEntry` (path, is folder, reader). Any entry
// that breaks the rules stops the walk with a refusal.
bool walk(archive* reader, uint64_t maximumBytes,
          const std::function<bool(const std::string&, bool, archive*, uint64_t&, pf::Ref<pf::Error>*)>& onEntry,
          pf::Ref<pf::Error>* error) {
    uint64_t total = 0;
    archive_entry* entry = nullptr;
    for (;;) {
        int status = archive_read_next_header(reader, &entry);
        if (status == ARCHIVE_EOF) return true;
        // Anything but a clean header ends the walk, libarchive's warnings included.
        if (status != ARCHIVE_OK) {
            pf::setError(error, refusal(pf::format("unreadable archive: %s", archive_error_string(reader))));
            return false;
        }
        const char* name = archive_entry_pathname(entry);
        std::string path;
        if (!name || !relativePathIsSafe(name, &path)) {
            pf::setError(error, refusal(pf::format("unsafe path in archive: %s", name ? name : "(none)")));
            return false;
        }
        // This must be asked apart from the file type, since a hard link entry can carry the type
        // of a regular file.
        if (archive_entry_hardlink(entry) || archive_entry_symlink(entry)) {
            pf::setError(error, refusal(pf::format("link in archive: %@", path)));
            return false;
        }
        mode_t type = archive_entry_filetype(entry);
        if (type != AE_IFREG && type != AE_IFDIR) {
            pf::setError(error, refusal(pf::format("special file in archive: %@", path)));
            return false;
        }
        if (type == AE_IFREG && archive_entry_size_is_set(entry)) {
            int64_t size = archive_entry_size(entry);
            // Subtracting keeps the sum from overflowing, and cannot wrap because total never
            // exceeds the maximum. With a maximum of 100 and 70 read, a size of 30 passes and 31
            // is refused before any of it is read.
            if (size < 0 || uint64_t(size) > maximumBytes - total) {
                pf::setError(error, refusal("archive larger than announced"));
                return false;
            }
        }
        if (!onEntry(path, type == AE_IFDIR, reader, total, error)) return false;
    }
}

// Reads the entry's data, counting it against the limit, handing each block to `sink`.
bool readData(archive* reader, uint64_t maximumBytes, uint64_t& total,
              const std::function<bool(const void*, size_t)>& sink, pf::Ref<pf::Error>* error) {
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    for (;;) {
        int status = archive_read_data_block(reader, &block, &size, &offset);
        if (status == ARCHIVE_EOF) return true;
        if (status != ARCHIVE_OK) {
            pf::setError(error, refusal(pf::format("unreadable archive: %s", archive_error_string(reader))));
            return false;
        }
        // Counts the bytes actually delivered, as an entry may state no size. The check comes
        // before the sink, so a block that would cross the limit is never written.
        if (size > maximumBytes - total) {
            pf::setError(error, refusal("archive larger than announced"));
            return false;
        }
        total += size;
        if (sink && !sink(block, size)) {
            pf::setError(error, pf::Error::posix(errno));
            return false;
        }
    }
}

bool writeAll(int fd, const void* bytes, size_t size) {
    const char* p = static_cast<const char*>(bytes);
    // A write may take only part of the block, so the loop goes on from where it stopped; an
    // interrupted call is repeated.
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

}  // namespace

bool unarchiveFile(const std::string& archivePath, const std::string& destination, uint64_t maximumBytes,
                   const std::function<void(double)>& progress, pf::Ref<pf::Error>* error) {
    // The destination must be new: a failed walk deletes it whole, which would otherwise take
    // earlier contents with it.
    if (pf::fileExists(destination)) {
        pf::setError(error, pf::Error::posix(EEXIST, destination));
        return false;
    }
    ArchivePtr reader = openReader();
    if (archive_read_open_filename(reader.get(), archivePath.c_str(), 64 * 1024) != ARCHIVE_OK) {
        pf::setError(error, refusal(pf::format("unreadable archive: %s", archive_error_string(reader.get()))));
        return false;
    }
    if (!pf::createDirectory(destination, true, error, 0755)) return false;
    bool ok = walk(reader.get(), maximumBytes,
        [&](const std::string& path, bool isFolder, archive* a, uint64_t& total, pf::Ref<pf::Error>* err) {
            std::string target = destination + "/" + path;
            // Parents come from earlier entries or are made here; as no link can be unpacked,
            // nothing below the destination can lead out of it.
            std::string parent = target.substr(0, target.rfind('/'));
            if (!pf::createDirectory(parent, true, err)) return false;
            if (isFolder) return pf::createDirectory(target, true, err);
            // O_EXCL makes a second entry for the same file fail, and with it the whole unpacking.
            // The mode is fixed, so permissions stored in the archive are not carried over.
            int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            if (fd < 0) {
                pf::setError(err, pf::Error::posix(errno, target));
                return false;
            }
            bool written = readData(a, maximumBytes, total,
                                    [&](const void* b, size_t n) { return writeAll(fd, b, n); }, err);
            // The descriptor is closed on failure too, but a close error is reported only if
            // writing succeeded, so it cannot replace the first error.
            if (::close(fd) != 0 && written) {
                pf::setError(err, pf::Error::posix(errno, target));
                written = false;
            }
            // Runs after each file, not after folders: 30 bytes unpacked of a maximum of 120 gives
            // 0.25. A zero maximum skips it, avoiding a division by zero.
            if (written && progress && maximumBytes > 0) progress(double(total) / double(maximumBytes));
            return written;
        },
        error);
    if (!ok) (void)pf::removeItem(destination);
    return ok;
}

bool checkArchiveData(std::string_view data, uint64_t maximumBytes, pf::Ref<pf::Error>* error) {
    ArchivePtr reader = openReader();
    if (archive_read_open_memory(reader.get(), data.data(), data.size()) != ARCHIVE_OK) {
        pf::setError(error, refusal(pf::format("unreadable archive: %s", archive_error_string(reader.get()))));
        return false;
    }
    return walk(reader.get(), maximumBytes,
                [&](const std::string&, bool isFolder, archive* a, uint64_t& total, pf::Ref<pf::Error>* err) {
                    // With no sink the data is still read and counted, so damaged contents and
                    // excess size are found as they are when unpacking.
                    return isFolder || readData(a, maximumBytes, total, nullptr, err);
                },
                error);
}

}  // namespace as
