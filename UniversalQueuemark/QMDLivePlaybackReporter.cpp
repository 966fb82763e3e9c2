#include "UniversalQueuemark/QMDLivePlaybackReporter.h"

QMDLivePlaybackReporter::~QMDLivePlaybackReporter() = default;

void QMDLivePlaybackReporter::reportPlaybackCompletion(const pf::Ref<QMKPlaybackSummary>&, Completion completion) {
    if (completion) completion(false, false);
}
