#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <mutex>
#include <optional>
#include <string>

class QMDPlaybackObserver;
class QMDPlaybackReporterProtocol;
class QMKCache;
class QMKPlaybackSummary;
namespace pf {
class OperationQueue;
}

// Reports every significant playback summary, one at a time, through the reporter of the
// summary's kind, once the user may be reported on (an account, private mode off, opted in,
// settings pulled recently). On-demand summaries wait in pending files until they are delivered
// or given up, so a restart sends them again; a failed report is tried once more at once, and one
// that failed twice stays for the next start.
class QMDPlaybackManager final : public pf::Object {
public:
    // Scans for pending reports, then starts observing unless `observe` is false (tests feed
    // summaries themselves).
    explicit QMDPlaybackManager(bool observe = true);

    static pf::Ref<QMDPlaybackManager> sharedManager();

    pf::Ref<pf::OperationQueue> queue();
    pf::Ref<QMDPlaybackObserver> observer() const;
    pf::Ref<QMKPlaybackSummary> lastSummary() const;
    void setLastSummary(pf::Ref<QMKPlaybackSummary> summary);
    pf::Ref<QMKPlaybackSummary> reportedSummaryForID(const pf::Value& key) const;

    void _handlePlaybackSummary(const pf::Ref<QMKPlaybackSummary>& summary);
    void _enqueuePlaybackSummarySerializeRetry(const pf::Ref<QMKPlaybackSummary>& summary, bool serialize, bool retry);

    // The folder of the pending reports, one folder per account below it.
    static std::string _queueDir();
    // None when the summary cannot be stored: no account of digits only.
    static std::optional<std::string> _queuePathForSummary(const QMKPlaybackSummary& summary);

private:
    ~QMDPlaybackManager() override;
    bool _validateEnvironment() const;
    void report(pf::Ref<QMKPlaybackSummary> summary, bool serialize, bool retry);
    QMDPlaybackReporterProtocol* _reporterForType(int32_t playbackType);
    void _scanForPendingReports();
    bool _serialize(const QMKPlaybackSummary& summary) const;
    void _cleanupSummary(const QMKPlaybackSummary& summary) const;
    void _catalogSummary(const pf::Ref<QMKPlaybackSummary>& summary);

    mutable std::mutex _mutex;
    pf::Ref<pf::OperationQueue> _queue;
    pf::Ref<QMKPlaybackSummary> _lastSummary;
    pf::Ref<pf::Object> _reporterObject;
    QMDPlaybackReporterProtocol* _reporter = nullptr;
    int32_t _reporterType = -1;
    pf::Ref<QMKCache> _recentSummaries;
    pf::Ref<QMDPlaybackObserver> _observer;
};
