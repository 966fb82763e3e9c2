#pragma once

#include "platform/base/Object.h"

#include <functional>

class QMKPlaybackSummary;

// Reports one playback summary to the watch-list service. The completion runs exactly once, with
// whether the report was delivered and whether a failed one may be tried again.
class QMDPlaybackReporterProtocol {
public:
    using Completion = std::function<void(bool success, bool shouldRetry)>;
    virtual ~QMDPlaybackReporterProtocol() = default;
    virtual void reportPlaybackCompletion(const pf::Ref<QMKPlaybackSummary>& summary, Completion completion) = 0;
};
