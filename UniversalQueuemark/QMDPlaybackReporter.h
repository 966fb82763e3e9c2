#pragma once

#include "UniversalQueuemark/QMDPlaybackReporterProtocol.h"

#include <mutex>
#include <optional>
#include <set>
#include <string>

class QMKCache;
class QMKPlayActivityMetadata;
class QMUMessageHeaders;
class QMUPlayEvent;

// Reports on-demand playback as play events. Before the first report of an item it asks the
// service what the item is; the answers are cached for the last five items, and items the service
// does not know (404, 460) are not asked for again while the process lives.
class QMDPlaybackReporter final : public pf::Object, public QMDPlaybackReporterProtocol {
public:
    QMDPlaybackReporter() = default;

    // Runs on the manager's queue and returns once a request is queued; every refusal completes
    // at once with (false, false).
    void reportPlaybackCompletion(const pf::Ref<QMKPlaybackSummary>& summary, Completion completion) override;

    static pf::Ref<QMKCache> _cachedMetadataByIdentifier();
    static bool isKnownUnavailable(const std::string& identifier);
    static void markUnavailable(const std::string& identifier);
    // The bag's "uvSearch" "nowplaying-enabled", unless the shell's preferences hold
    // "_QMKNowPlayingEnabled".
    static bool _isNowPlayingEnabled();
    // The headers of every play-activity envelope, live ones too: the device's store front and
    // user agent, the account's DSID and the store cookies of the play-activity URL.
    static pf::Ref<QMUMessageHeaders> reportHeaders();
    // Forgets the cache and the unavailable items (a fresh process).
    static void resetForTesting();

private:
    ~QMDPlaybackReporter() override;
    static void decorateAndSend(pf::Ref<QMUPlayEvent> event, const pf::Ref<QMKPlayActivityMetadata>& metadata,
                                Completion completion);
    static void _reportPlayEvent(pf::Ref<QMUPlayEvent> event, Completion completion);
};
