#pragma once

#include "platform/base/Value.h"

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace pf {

class Error;

// The box's crash-report service for diagnostic logs: logs handed to it are copied into its
// spool (a folder only this user may enter, under the box root) as "pending", and a submission
// turns the pending ones "submitted". No server is known to it, so nothing leaves the machine; the
// spool is what a later upload would send. Any thread.
class DiagnosticSubmissionService {
public:
    static constexpr const char* kSpoolPath = "/var/mobile/Library/Logs/DiagnosticSubmissions";
    static constexpr size_t kMaxLogBytes = 64u << 20;

    struct Entry {
        std::string file;        // in the spool
        std::string source;      // the box path it was copied from
        std::string identifier;  // the push's
        int kind = 0;
        std::string state;       // "pending" or "submitted"
    };

    static DiagnosticSubmissionService& shared();

    // Copies each file (a box path; a link, a folder or a path leaving the root is refused and
    // logged) into the spool; answers how many were spooled.
    size_t addLogsWithIdentifierKind(const std::vector<std::string>& paths, const std::string& identifier, int kind);
    // Every pending log becomes submitted; answers how many.
    size_t submitLogs();
    // What the spool holds, oldest first.
    std::vector<Entry> entries() const;

private:
    DiagnosticSubmissionService() = default;
    std::string spoolFolder(Ref<Error>* error) const;
    std::vector<Entry> readManifest(const std::string& folder) const;
    bool writeManifest(const std::string& folder, const std::vector<Entry>& entries) const;

    mutable std::mutex _lock;
};

}  // namespace pf
