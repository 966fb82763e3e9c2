#pragma once

#include "UniversalQueuemark/QMDPlaybackReporterProtocol.h"

// The reporter of live playback. Live reporting is not built yet: it refuses every summary, so the
// manager gives such a report up.
class QMDLivePlaybackReporter final : public pf::Object, public QMDPlaybackReporterProtocol {
public:
    QMDLivePlaybackReporter() = default;
    void reportPlaybackCompletion(const pf::Ref<QMKPlaybackSummary>& summary, Completion completion) override;

private:
    ~QMDLivePlaybackReporter() override;
};
