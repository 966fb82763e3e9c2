#pragma once

#include "UniversalQueuemark/QMDPlaybackReporterProtocol.h"
#include "platform/base/Date.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

class QMKEvent;
class QMKPlaybackSummary;
class QMKSchedule;
class QMULiveActivityEvent;

// Reports the playback of live items (summaries of type EBS or Live) as live activity events:
// tuning in to a channel, tuning out of it, and the start and end of the programmes of the
// channel's schedule, which a one-shot timer follows from boundary to boundary. Reports are never
// retried. All of its work runs on QMDDefaultWorkQueue().
class QMDLivePlaybackReporter final : public pf::Object, public QMDPlaybackReporterProtocol {
public:
    enum State : unsigned { Idle = 0, TunedIn = 1 };
    enum Input : unsigned long { TuneIn = 0, TuneOut = 1, ContentBoundary = 2, ScheduleRefresh = 3 };
    using BoolCompletion = std::function<void(bool success)>;
    using ScheduleCompletion = std::function<void(pf::Ref<QMKSchedule> schedule)>;

    // The longest a timer waits; a boundary further away is looked at again when it fires.
    static constexpr double kMaximumTimerDelay = 7200;
    // Milliseconds after which the service may drop an activity whose schedule or programme
    // names no cleanup time: ten days.
    static constexpr int64_t kDefaultCleanupInterval = 864000000;
    // Seconds around a boundary within which a programme counts as ending or beginning there.
    static constexpr double kBoundaryFuzziness = 2.0;
    // A schedule refresh comes at most this often, so a service that keeps answering schedules
    // that have already ended is not asked again and again without pause.
    static constexpr double kMinimumRefreshInterval = 60;

    QMDLivePlaybackReporter();

    // Queues the work and returns; the completion's second value is always false.
    void reportPlaybackCompletion(const pf::Ref<QMKPlaybackSummary>& summary, Completion completion) override;
    // The schedule of the summary's channel from the service, or null.
    static void decorateSummaryCompletion(const pf::Ref<QMKPlaybackSummary>& summary, ScheduleCompletion completion);

    pf::Ref<QMKSchedule> schedule() const;
    // Keeps the stored schedule when the new one is equal to it.
    void setSchedule(pf::Ref<QMKSchedule> schedule);
    unsigned state() const { return _state.load(); }
    void setState(unsigned state) { _state.store(state); }
    pf::Ref<QMKPlaybackSummary> lastSummary() const;
    void setLastSummary(pf::Ref<QMKPlaybackSummary> summary);
    // The date the timer was asked for, and whether one is set.
    std::optional<pf::Date> timerDate() const;
    bool hasTimer() const;

    // The state machine. A tune-out may name the summary of the channel being left; without one
    // it is built from `lastSummary`.
    void _processInputCompletion(unsigned long input, BoolCompletion completion,
                                 pf::Ref<QMKPlaybackSummary> leaving = nullptr);
    static pf::Ref<QMULiveActivityEvent> _tuneEventFromSummaryScheduleTuneIn(const QMKPlaybackSummary& summary,
                                                                            const QMKSchedule& schedule, bool tuneIn);
    static pf::Ref<QMULiveActivityEvent> _contentEventFromSummaryScheduleEventContentBegin(
        const QMKPlaybackSummary& summary, const QMKSchedule& schedule, const QMKEvent& event, bool contentBegin);
    static void _reportPlayEventsCompletion(const std::vector<pf::Ref<QMULiveActivityEvent>>& events,
                                           BoolCompletion completion);

private:
    ~QMDLivePlaybackReporter() override;
    void report(pf::Ref<QMKPlaybackSummary> summary, Completion completion);
    void handleInput(unsigned long input, BoolCompletion completion, pf::Ref<QMKPlaybackSummary> leaving);
    void _doTuneCompletion(unsigned long input, pf::Ref<QMKPlaybackSummary> summary, BoolCompletion completion);
    void tuneWithSchedule(unsigned long input, pf::Date moment, const pf::Ref<QMKPlaybackSummary>& summary,
                          pf::Ref<QMKSchedule> schedule, BoolCompletion completion);
    void _doContentBoundaryWithCompletion(BoolCompletion completion);
    void _evaluateSchedule();
    void _configureTimerForDateInput(std::optional<pf::Date> date, unsigned long input);
    void timerFired(uint64_t generation, unsigned long input);
    void cancelTimerLocked();

    std::atomic<unsigned> _state{Idle};
    mutable std::mutex _summaryMutex;
    pf::Ref<QMKPlaybackSummary> _lastSummary;

    // The reporter's lock: the schedule, the timer and its date.
    mutable std::mutex _lock;
    pf::Ref<QMKSchedule> _schedule;
    bool _hasTimer = false;
    // Counts timers set: a firing of an older one (cancelled or replaced) does nothing.
    uint64_t _timerGeneration = 0;
    std::optional<pf::Date> _timerDate;
    std::optional<double> _lastRefresh;  // monotonic: the refreshes' hold-off
};
