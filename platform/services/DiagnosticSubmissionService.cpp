/*
 * Copies logs into a spool folder and records them in a property-list manifest beside them. Adding
 * a log writes its copy first and then lists it as pending; submitting changes states in the
 * manifest and leaves the copies alone. The public calls on the service take _lock and read the
 * manifest from disk again, so no list is kept in memory. The private helpers take no lock and
 * rely on the caller holding it.
 */
#include "platform/services/DiagnosticSubmissionService.h"

#include "platform/base/Error.h"
#include "platform/base/Format.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/KRXLog.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace pf {

namespace {

constexpr const char* kManifestName = "manifest.plist";

// The last component of a path kept to plain characters, for the spool's own file names.
std::string spoolName(const std::string& source, size_t index) {
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole string is kept.
    std::string base = source.substr(source.rfind('/') + 1);
    std::string safe;
    for (char c : base) safe += (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_') ? c : '_';
    // With index 2, "/logs/.a b" becomes ".a_b", then "log.a_b", and is spooled as "2-log.a_b".
    if (safe.empty() || safe[0] == '.') safe = "log" + safe;
    return format("%lu-%@", index, safe);
}

// O_EXCL makes an existing name fail instead of being overwritten. Short writes are continued, and
// a copy that cannot be completed and synced is removed, so true means the whole file is there.
bool writeNewFile(const std::string& path, const Bytes& contents) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < contents.size()) {
        ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
        if (n <= 0) break;
        done += size_t(n);
    }
    bool ok = done == contents.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) ::unlink(path.c_str());
    return ok;
}

}  // namespace

DiagnosticSubmissionService& DiagnosticSubmissionService::shared() {
    // Never deleted, so threads still running at exit do not meet a destroyed mutex.
    static auto* service = new DiagnosticSubmissionService;
    return *service;
}

// An empty string means failure, with the reason in error when the caller passed one.
std::string DiagnosticSubmissionService::spoolFolder(Ref<Error>* error) const {
    std::string folder = boxPath(kSpoolPath, error);
    if (folder.empty() || !createPrivateDirectory(folder, error)) return {};
    return folder;
}

std::vector<DiagnosticSubmissionService::Entry> DiagnosticSubmissionService::readManifest(const std::string& folder) const {
    std::vector<Entry> entries;
    auto data = readRegularFileNoFollow(folder + "/" + kManifestName, 16u << 20);
    // A manifest that cannot be read gives an empty list, just as a new spool does. The read is
    // limited to 16 MiB.
    if (!data) return entries;
    for (const Value& item : propertyListWithData(*data).arrayValue())
        entries.push_back({item["file"].stringValue(), item["source"].stringValue(), item["identifier"].stringValue(),
                           int(item["kind"].intValue()), item["state"].stringValue()});
    return entries;
}

// Writes the complete list each time, so callers must pass the old entries along with the new
// ones.
bool DiagnosticSubmissionService::writeManifest(const std::string& folder, const std::vector<Entry>& entries) const {
    Value list = Value::array();
    for (const auto& e : entries)
        list.append(Value::dictionary({{"file", e.file},
                                       {"source", e.source},
                                       {"identifier", e.identifier},
                                       {"kind", e.kind},
                                       {"state", e.state}}));
    auto data = dataWithPropertyList(list, PropertyListFormat::XML);
    return data && writeFileAtomically(folder + "/" + kManifestName, *data, nullptr, 0600);
}

size_t DiagnosticSubmissionService::addLogsWithIdentifierKind(const std::vector<std::string>& paths,
                                                              const std::string& identifier, int kind) {
    std::lock_guard lock(_lock);
    Ref<Error> error;
    std::string folder = spoolFolder(&error);
    if (folder.empty()) {
        _KRXLog(3, kKRXSystemLog, "Cannot prepare the diagnostic spool: %@", error);
        return 0;
    }
    std::vector<Entry> entries = readManifest(folder);
    size_t spooled = 0;
    for (const auto& path : paths) {
        std::string source = boxPath(path);
        // An empty box path counts as a refusal here, so one bad path is logged and skipped while
        // the rest go on.
        auto contents = source.empty() ? std::nullopt : readRegularFileNoFollow(source, kMaxLogBytes);
        if (!contents) {
            _KRXLog(3, kKRXSystemLog, "Diagnostic log refused: %@", path);
            continue;
        }
        // The list grows with each spooled log, so two files called "a.log" added to an empty
        // spool become "0-a.log" and "1-a.log". A refused file uses up no number.
        std::string name = spoolName(path, entries.size());
        if (!writeNewFile(folder + "/" + name, *contents)) {
            _KRXLog(3, kKRXSystemLog, "Cannot spool the diagnostic log %@", path);
            continue;
        }
        entries.push_back({name, path, identifier, kind, "pending"});
        ++spooled;
    }
    if (spooled && !writeManifest(folder, entries)) _KRXLog(3, kKRXSystemLog, "Cannot write the diagnostic spool's list");
    return spooled;
}

size_t DiagnosticSubmissionService::submitLogs() {
    std::lock_guard lock(_lock);
    std::string folder = spoolFolder(nullptr);
    if (folder.empty()) return 0;
    std::vector<Entry> entries = readManifest(folder);
    size_t submitted = 0;
    for (auto& entry : entries) {
        // Entries submitted earlier are not counted again, and with none pending the manifest is
        // not rewritten.
        if (entry.state != "pending") continue;
        entry.state = "submitted";
        ++submitted;
    }
    if (submitted && !writeManifest(folder, entries)) _KRXLog(3, kKRXSystemLog, "Cannot write the diagnostic spool's list");
    return submitted;
}

std::vector<DiagnosticSubmissionService::Entry> DiagnosticSubmissionService::entries() const {
    std::lock_guard lock(_lock);
    std::string folder = spoolFolder(nullptr);
    // New entries are appended at the end, which is what makes the manifest's order oldest first.
    return folder.empty() ? std::vector<Entry>{} : readManifest(folder);
}

}  // namespace pf
