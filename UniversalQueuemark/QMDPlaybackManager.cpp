/*
 * Takes each observed playback summary through checks, storage and sending. Reports run one at a
 * time on the manager's own queue, where account and settings are checked and on-demand summaries
 * are written to disk before the reporter for their type is called. The reporter's answer then
 * decides whether the file is removed, the report is retried once, or the file is kept. At
 * start-up, files left from an earlier run are queued again through the same path.
 */
#include "UniversalQueuemark/QMDPlaybackManager.h"

#include "UniversalQueuemark/QMDDefaultQueues.h"
#include "UniversalQueuemark/QMDLivePlaybackReporter.h"
#include "UniversalQueuemark/QMDPlaybackObserver.h"
#include "UniversalQueuemark/QMDPlaybackReporter.h"
#include "UniversalQueuemark/QMKCache.h"
#include "UniversalQueuemark/QMKLog.h"
#include "UniversalQueuemark/QMKPlaybackSummary.h"
#include "UniversalQueuemark/QMKSettingsCloudUtilities.h"
#include "UniversalQueuemark/QMKSettingsStore.h"
#include "UniversalQueuemark/QMKURLBag.h"
#include "UniversalQueuemark/QMKUserEnvironment.h"
#include "platform/base/Date.h"
#include "platform/base/Digest.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/store/QVURLBag.h"

#include <cmath>
#include <filesystem>

namespace {

// An empty string is refused too; as a folder name it would put the file directly into the pending
// folder.
bool isDigitsOnly(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// Null when the file cannot be read or does not decode to a summary. The scan then deletes the
// file, while _serialize writes it anew.
pf::Ref<QMKPlaybackSummary> decodeSummary(const std::string& path) {
    auto bytes = pf::readRegularFileNoFollow(path, pf::kPFKeyedArchiveMaximumLength);
    if (!bytes) return nullptr;
    return pf::dynamicCast<QMKPlaybackSummary>(
        pf::KeyedUnarchiver::unarchiveObjectWithData(*bytes, QMKPlaybackSummary::archiveClasses()));
}

}  // namespace

pf::Ref<QMDPlaybackManager> QMDPlaybackManager::sharedManager() {
    static const pf::Ref<QMDPlaybackManager>& shared = pf::neverDestroyed(pf::make<QMDPlaybackManager>());
    return shared;
}

// Remembers at most five reported summaries. The queued blocks and the observer hold the manager
// weakly, so neither keeps it alive; with observe false no observer is made and observer() returns
// null.
QMDPlaybackManager::QMDPlaybackManager(bool observe) : _recentSummaries(pf::make<QMKCache>()) {
    _recentSummaries->setCountLimit(5);
    pf::Weak<QMDPlaybackManager> weak(this);
    // The scan is queued first, so it runs before any summary observed later.
    queue()->addOperationWithBlock([weak] {
        if (auto self = weak.strongRef()) self->_scanForPendingReports();
    });
    if (!observe) return;
    _observer = pf::make<QMDPlaybackObserver>([weak](const pf::Ref<QMKPlaybackSummary>& summary) {
        if (auto self = weak.strongRef()) self->_handlePlaybackSummary(summary);
    });
}

QMDPlaybackManager::~QMDPlaybackManager() = default;

pf::Ref<QMDPlaybackObserver> QMDPlaybackManager::observer() const { return _observer; }

pf::Ref<pf::OperationQueue> QMDPlaybackManager::queue() {
    // The queue is made on first use under the lock, so two callers cannot create one each and
    // break the one-at-a-time order.
    std::lock_guard lock(_mutex);
    if (!_queue) {
        _queue = pf::make<pf::OperationQueue>();
        _queue->setName("com.zelto.queuemarkd.PlaybackManagerQueue");
        _queue->setMaxConcurrentOperationCount(1);
    }
    return _queue;
}

pf::Ref<QMKPlaybackSummary> QMDPlaybackManager::lastSummary() const {
    std::lock_guard lock(_mutex);
    return _lastSummary;
}

void QMDPlaybackManager::setLastSummary(pf::Ref<QMKPlaybackSummary> summary) {
    std::lock_guard lock(_mutex);
    _lastSummary = std::move(summary);
}

// The key must be the one _catalogSummary used: the second of the successful report as a 64-bit
// integer.
pf::Ref<QMKPlaybackSummary> QMDPlaybackManager::reportedSummaryForID(const pf::Value& key) const {
    return _recentSummaries->objectForKey(key).objectValueAs<QMKPlaybackSummary>();
}

void QMDPlaybackManager::_handlePlaybackSummary(const pf::Ref<QMKPlaybackSummary>& summary) {
    _enqueuePlaybackSummarySerializeRetry(summary, true, true);
}

void QMDPlaybackManager::_enqueuePlaybackSummarySerializeRetry(const pf::Ref<QMKPlaybackSummary>& summary, bool serialize,
                                                               bool retry) {
    // Set at once, before the report waits its turn, so lastSummary() tells what was enqueued last
    // and not what was sent.
    setLastSummary(summary);
    QMKLog("QMDPlaybackManager: enqueue a summary");
    QMKDebugLog("QMDPlaybackManager: enqueue for dsid %@: %@ ",
                QMKLoggableDSID(QMKUserEnvironment::currentDSID().value_or("")), summary->description());
    pf::Ref<QMDPlaybackManager> protectedThis(this);  // lives for the process; the report must end
    queue()->addOperationWithBlock([protectedThis, summary, serialize, retry] {
        protectedThis->report(summary, serialize, retry);
    });
}

// Asked when the report runs, not when it is queued, so signing out or turning on private mode in
// between still stops it. A refusal leaves a file that is already stored where it is.
bool QMDPlaybackManager::_validateEnvironment() const {
    auto dsid = QMKUserEnvironment::currentDSID();
    auto settings = QMKSettingsStore::sharedSettings();
    if (!dsid || dsid->empty()) {
        QMKLog("QMDPlaybackManager: An active Lumora account is required to report play activity events.");
        return false;
    }
    if (settings->privateModeEnabled()) {
        QMKLog("QMDPlaybackManager: User has private mode enabled");
        return false;
    }
    if (!settings->optedIn()) {
        QMKLog("QMDPlaybackManager: User has not opted into feature");
        return false;
    }
    return true;
}

void QMDPlaybackManager::report(pf::Ref<QMKPlaybackSummary> summary, bool serialize, bool retry) {
    if (!_validateEnvironment()) {
        QMKLog("QMDPlaybackManager: An active environment is required to report play activity events.");
        return;
    }
    auto settings = QMKSettingsStore::sharedSettings();
    auto last = settings->lastSyncDate();
    if (!QMKSettingsCloudUtilities::isFreshSyncDate(last, QMKSettingsCloudUtilities::maximumSettingsAgeInBag())) {
        QMKLog("QMDPlaybackManager: Requesting settings sync");
        if (!settings->synchronize(QMKSettingsStore::SynchronizeDirection::FromCloud)) {
            QMKLog("QMDPlaybackManager: Mandatory settings sync failed");
            return;
        }
    }
    // Opting in was checked before, but the sync may have brought a different answer from the
    // cloud, so it is asked again.
    if (!settings->optedIn()) {
        QMKLog("QMDPlaybackManager: User has not opted into watch list feature");
        return;
    }
    // Written before sending, so a process that ends in mid-request leaves a file for the next
    // start's scan. Retries and scanned items pass serialize as false because their file was dealt
    // with earlier.
    if (summary->playbackType() == QMKPlaybackSummary::VOD && serialize) (void)_serialize(*summary);  // the report goes on

    QMDPlaybackReporterProtocol* reporter = _reporterForType(summary->playbackType());
    if (!reporter) return;
    pf::Ref<QMDPlaybackManager> protectedThis(this);
    // Success and a final failure both remove the file. A failure worth retrying is sent once
    // more, and if that fails too the file stays.
    reporter->reportPlaybackCompletion(summary, [protectedThis, summary, retry](bool success, bool shouldRetry) {
        if (success) {
            QMKLog("QMDPlaybackManager: Successful playback report");
            protectedThis->_catalogSummary(summary);
            protectedThis->_cleanupSummary(*summary);
        } else if (retry && shouldRetry) {
            QMKLog("QMDPlaybackManager: Retrying playback report");
            QMDDefaultWorkQueue()->async([protectedThis, summary] {
                // Passing retry as false is what limits this to one more attempt: the second
                // failure can no longer reach this branch.
                protectedThis->_enqueuePlaybackSummarySerializeRetry(summary, false, false);
            });
        } else if (shouldRetry) {
            // Tried twice: the next start-up sends it again rather than losing it.
            QMKLog("QMDPlaybackManager: Keeping failed report for later");
        } else {
            QMKLog("QMDPlaybackManager: Discarding failed report");
            protectedThis->_cleanupSummary(*summary);
        }
    });
}

// The reporter of the summary being reported: a summary still waiting when one of another kind
// arrives goes to its own kind's reporter.
QMDPlaybackReporterProtocol* QMDPlaybackManager::_reporterForType(int32_t type) {
    // On-demand maps to 0, both live kinds share 1, and anything else is -1, which leaves the
    // current reporter in place. That may still be null, which report() checks.
    int32_t wanted = type == QMKPlaybackSummary::VOD ? 0 : type == QMKPlaybackSummary::EBS || type == QMKPlaybackSummary::Live ? 1 : -1;
    std::lock_guard lock(_mutex);
    if (wanted == -1 || wanted == _reporterType) return _reporter;
    if (wanted == 0) {
        auto reporter = pf::make<QMDPlaybackReporter>();
        // A plain pointer into the object held by _reporterObject, so both must change together.
        // report() runs one at a time on the serial queue, which keeps the reporter from being
        // replaced between lookup and call.
        _reporter = reporter.get();
        _reporterObject = reporter;
    } else {
        auto reporter = pf::make<QMDLivePlaybackReporter>();
        _reporter = reporter.get();
        _reporterObject = reporter;
    }
    _reporterType = wanted;
    return _reporter;
}

std::string QMDPlaybackManager::_queueDir() {
    return pf::boxPath("/var/mobile/Library/Caches/com.zelto.queuemarkd/playback/pending");
}

// Gives folder, account and digest: account 123 with application a.b and item 9 becomes 123/
// followed by the 64 hex digits of the SHA-256 of "a.b-9". The same item always maps to the same
// file, so a newer summary replaces the older one.
std::optional<std::string> QMDPlaybackManager::_queuePathForSummary(const QMKPlaybackSummary& summary) {
    // The account folder comes from the summary: digits only, so it stays a folder of its own.
    if (!summary.accountID() || !isDigitsOnly(*summary.accountID())) return std::nullopt;
    // A digest of the application and item: any identifiers make a safe, distinct name.
    std::string name = summary.bundleID().value_or("") + "-" + summary.contentID().value_or("");
    auto digest = pf::sha256(name);
    return _queueDir() + "/" + *summary.accountID() + "/" + pf::hexString(digest);
}

bool QMDPlaybackManager::_serialize(const QMKPlaybackSummary& summary) const {
    auto path = _queuePathForSummary(summary);
    if (!path) return false;
    std::string folder = path->substr(0, path->rfind('/'));
    // Access modes 0700 and 0600 limit the viewing records to the owning user.
    if (!pf::createDirectory(folder, true, nullptr, 0700)) return false;
    // An equal summary already on disk counts as success and saves a write.
    if (auto stored = decodeSummary(*path); stored && stored->isEqualToSummary(&summary)) return true;
    auto data = pf::KeyedArchiver::archivedDataWithRootObject(summary);
    return data && pf::writeFileAtomically(*path, *data, nullptr, 0600);
}

void QMDPlaybackManager::_cleanupSummary(const QMKPlaybackSummary& summary) const {
    if (auto path = _queuePathForSummary(summary)) (void)pf::removeItem(*path);  // a missing file is as good
}

void QMDPlaybackManager::_catalogSummary(const pf::Ref<QMKPlaybackSummary>& summary) {
    // Whole seconds since 1970 serve as the key, so 1700000000.9 is stored under 1700000000.
    _recentSummaries->setObjectForKey(pf::Value(summary), pf::Value(int64_t(std::floor(pf::Date::now().timeIntervalSince1970()))));
}

// Sorts what an earlier run left behind. Files are only collected during the walk and are deleted
// or queued afterwards, so the folder tree does not change under the iterator.
void QMDPlaybackManager::_scanForPendingReports() {
    namespace fs = std::filesystem;
    const std::string top = _queueDir();
    std::error_code error;
    if (!fs::is_directory(top, error)) return;
    auto dsid = QMKUserEnvironment::currentDSID();
    std::vector<pf::Ref<QMKPlaybackSummary>> pending;
    std::vector<std::string> invalid;
    fs::recursive_directory_iterator walk(top, fs::directory_options::none, error);
    for (auto end = fs::recursive_directory_iterator(); !error && walk != end; walk.increment(error)) {
        const auto& entry = *walk;
        // True for names that start with a dot. Such files are left alone, and such folders are
        // not entered.
        if (entry.path().filename().string().rfind('.', 0) == 0) {
            if (entry.is_directory(error)) walk.disable_recursion_pending();
            continue;
        }
        // Symbolic links are skipped: they are neither read nor deleted.
        if (entry.is_directory(error) || entry.is_symlink(error)) continue;
        auto summary = decodeSummary(entry.path().string());
        // Only items of the current account are sent. Those of another account count as invalid,
        // as do all items when nobody is signed in.
        if (summary && dsid && summary->accountID() == dsid)
            pending.push_back(summary);
        else
            invalid.push_back(entry.path().string());
    }
    if (error) QMKLog("QMDPlaybackManager: [Error] scanning for pending reports %@ (%@)", error.message(), top);
    for (const auto& path : invalid) {
        // The folders above an item are named by the account's store id, which stays out of the log.
        QMKLog("QMDPlaybackManager: Deleting invalid item: %@", fs::path(path).filename().string());
        (void)pf::removeItem(path);  // what cannot be removed is found again next time
    }
    for (const auto& summary : pending) {
        QMKLog("QMDPlaybackManager: Found pending playback report. Enqueuing.");
        // The file already exists, so it is not written again, but the item gets its one retry
        // like a new report.
        _enqueuePlaybackSummarySerializeRetry(summary, false, true);
    }
    // Queued last, so on the serial queue it runs after the pending items have been handed to
    // their reporters, though their answers may still be outstanding.
    queue()->addOperationWithBlock([] { QMKLog("QMDPlaybackManager: Releasing pending reports transaction."); });
}
