// The live reporter's state machine:
//
//            input 0: tune in (report Tune_In, and Event_Start of the programme on the air)
//   Idle ──────────────────────────────────────────────────────────────► TunedIn
//     ▲                                                                  │  │ input 2: the programme
//     │        input 1: tune out (report Tune_Out, and Event_End)        │  │ boundary at the timer
//     └──────────────────────────────────────────────────────────────────┘  │ input 3: the schedule
//                                                                           ▼ refreshed (tune 3)
//   Any other input logs that it has no action and completes true.
//
// The state changes when the action starts, not when its report completes. Summaries feed the
// inputs (reportPlaybackCompletion); the timer feeds 2 and 3.
#include "UniversalQueuemark/QMDLivePlaybackReporter.h"

#include "UniversalQueuemark/QMDDefaultQueues.h"
#include "UniversalQueuemark/QMDPlaybackReporter.h"
#include "UniversalQueuemark/QMKEvent.h"
#include "UniversalQueuemark/QMKLog.h"
#include "UniversalQueuemark/QMKPlayActivityDecorateEBSOperation.h"
#include "UniversalQueuemark/QMKPlayActivityDecorateLiveOperation.h"
#include "UniversalQueuemark/QMKPlayActivityNetworkRequestOperation.h"
#include "UniversalQueuemark/QMKPlaybackSummary.h"
#include "UniversalQueuemark/QMKSchedule.h"
#include "UniversalQueuemark/QMULiveActivityEvent.h"
#include "UniversalQueuemark/QMUMessageHeaders.h"
#include "UniversalQueuemark/QMUMessageWireEnvelope.h"
#include "platform/base/Format.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/OperationQueue.h"

#include <cmath>
#include <memory>

namespace {

// Seconds to milliseconds, truncated toward zero.
int64_t milliseconds(double seconds) { return int64_t(std::trunc(seconds * 1000)); }

int64_t millisecondsSince1970(pf::Date date) { return milliseconds(date.timeIntervalSince1970()); }

// A rate that is not a number, such as a missing one, does not count as zero, so it does not cause
// a tune-out by itself.
bool isZeroRate(const pf::Value& rate) { return rate.isNumber() && rate.doubleValue() == 0; }

const char* dateText(const std::optional<pf::Date>& date) { return date ? "" : "(null)"; }

std::string describe(const std::optional<pf::Date>& date) { return date ? date->iso8601String() : dateText(date); }

// The summary of a playback that stopped now: what the reporter saw last, stopped, rate 0.
pf::Ref<QMKPlaybackSummary> stoppedCopy(const QMKPlaybackSummary& summary) {
    // Works on a copy of the fields, so the stored summary stays as it was. Channel and content
    // are kept, and the zero rate is what makes report() choose the tune-out for unchanged
    // content.
    QMKPlaybackSummary::Fields fields = summary.fields();
    fields.timestamp = pf::Date::now();
    fields.playbackState = QMKPlaybackSummary::Stopped;
    fields.playbackRate = pf::Value(0);
    return pf::make<QMKPlaybackSummary>(std::move(fields));
}

// Fills in what tune and content events have in common; the callers add the cause and the times.
// The age of the summary is sent in milliseconds, so 2.5 seconds becomes 2500.
pf::Ref<QMULiveActivityEvent> baseEvent(const QMKPlaybackSummary& summary, const QMKSchedule& schedule) {
    auto event = pf::make<QMULiveActivityEvent>();
    event->setBundleId(summary.bundleID());
    event->setProfileId(summary.externalProfileID());
    double age = summary.secondsSinceTimestamp();
    event->setMillisecondsSinceEvent(milliseconds(age));
    auto channel = pf::make<QMULiveActivityEventChannel>();
    channel->setChannelCanonicalId(schedule.serviceID());
    channel->setChannelBrandId(schedule.channelID());
    channel->setChannelInternalLegId(schedule.serviceID());
    channel->setChannelExternalLiveServiceId(schedule.externalServiceID());
    event->setChannel(channel);
    return event;
}

// The value is already in milliseconds, since callers add it to a millisecond clock; a fraction is
// dropped, so 1500.9 gives 1500. Only an absent value takes the default: a present 0 stays 0.
int64_t cleanupInterval(const std::optional<double>& cleanupTime) {
    return cleanupTime ? int64_t(std::trunc(*cleanupTime)) : QMDLivePlaybackReporter::kDefaultCleanupInterval;
}

}  // namespace

QMDLivePlaybackReporter::QMDLivePlaybackReporter() = default;
QMDLivePlaybackReporter::~QMDLivePlaybackReporter() = default;

// Hands out a reference taken under the lock, so the caller can go on using its schedule after
// another one has been stored.
pf::Ref<QMKSchedule> QMDLivePlaybackReporter::schedule() const {
    std::lock_guard lock(_lock);
    return _schedule;
}

void QMDLivePlaybackReporter::setSchedule(pf::Ref<QMKSchedule> schedule) {
    std::lock_guard lock(_lock);
    // The comparison needs two schedules. Passing null skips it and clears the stored one.
    if (schedule && _schedule && schedule->isEqual(*_schedule)) return;
    _schedule = std::move(schedule);
}

pf::Ref<QMKPlaybackSummary> QMDLivePlaybackReporter::lastSummary() const {
    std::lock_guard lock(_summaryMutex);
    return _lastSummary;
}

void QMDLivePlaybackReporter::setLastSummary(pf::Ref<QMKPlaybackSummary> summary) {
    std::lock_guard lock(_summaryMutex);
    _lastSummary = std::move(summary);
}

std::optional<pf::Date> QMDLivePlaybackReporter::timerDate() const {
    std::lock_guard lock(_lock);
    return _timerDate;
}

bool QMDLivePlaybackReporter::hasTimer() const {
    std::lock_guard lock(_lock);
    return _hasTimer;
}

// Callable from any thread: the work moves to the serial queue, where summaries are compared with
// their predecessor one after another.
void QMDLivePlaybackReporter::reportPlaybackCompletion(const pf::Ref<QMKPlaybackSummary>& summary, Completion completion) {
    // The queued work holds the reporter until it has run.
    pf::Ref<QMDLivePlaybackReporter> protectedThis(this);
    QMDDefaultWorkQueue()->async([protectedThis, summary, completion = std::move(completion)]() mutable {
        protectedThis->report(summary, std::move(completion));
    });
}

// Turns a summary into inputs by comparing it with the one before. For example, playing channel A
// and then playing channel B gives a tune-out of A followed by a tune-in to B, while a pause on A
// gives only a tune-out.
void QMDLivePlaybackReporter::report(pf::Ref<QMKPlaybackSummary> summary, Completion completion) {
    // The second value tells the manager not to retry, so a failed live report is discarded there.
    auto done = [completion](bool success) {
        if (completion) completion(success, false);
    };
    // Must be read before the new summary is stored below, or the summary would be compared with
    // itself and a change of channel would go unnoticed.
    pf::Ref<QMKPlaybackSummary> previous = lastSummary();
    if (!summary) {
        // A missing summary while tuned in is taken as the end of playback. The stopped copy then
        // runs through the same path as a real one, so the tune-out needs no code of its own.
        if (state() == TunedIn && previous) {
            QMKLog("QMDLivePlaybackReporter: Received nil summary while tuned in, generating tune-out");
            summary = stoppedCopy(*previous);
        } else {
            QMKLog("QMDLivePlaybackReporter: Received nil summary while idle, ignoring");
            return done(false);
        }
    }
    // Checked before the summary is stored: one without a channel must not replace the last usable
    // one, from which a later tune-out is built.
    if (!summary->channelID()) {
        QMKLog("QMDLivePlaybackReporter: Error: Failed to map bundleIdentifier %@ to channelID",
               summary->channelID().value_or("(null)"));
        return done(false);
    }
    setLastSummary(summary);

    // A tune-in follows only a summary that plays: a paused or stopped one has nothing to tune in to.
    bool plays = summary->playbackState() == QMKPlaybackSummary::Playing;
    pf::Ref<QMDLivePlaybackReporter> protectedThis(this);
    // Runs when the tune-out has been completed, so the two reports keep their order. The tune-in
    // follows even if the tune-out failed; without a tune-in, the tune-out's own result is passed
    // on.
    auto thenTuneInIfPlaying = [protectedThis, plays, done](bool tunedOut) {
        if (plays) {
            protectedThis->_processInputCompletion(TuneIn, done);
        } else {
            done(tunedOut);
        }
    };
    // The first summary has nothing to compare with. If it does not play, the tune-out input finds
    // the machine in Idle, which reports nothing and completes true.
    if (!previous) {
        if (plays) return _processInputCompletion(TuneIn, done);
        return _processInputCompletion(TuneOut, done);
    }
    // Same content: a zero rate means paused or stopped and tunes out. Repeated pauses do no harm,
    // since Idle has no action for a tune-out.
    if (summary->isSameContent(previous.get())) {
        if (isZeroRate(summary->playbackRate())) return _processInputCompletion(TuneOut, done);
        // Playing on after a pause tunes in again; playing on while tuned in reports nothing.
        if (state() == Idle && plays) return _processInputCompletion(TuneIn, done);
        return done(true);
    }
    // Another channel: the tune-out is of the channel being left.
    _processInputCompletion(TuneOut, thenTuneInIfPlaying, previous);
}

// Inputs are queued even when the caller is already on the work queue, so each one is handled
// after the work ahead of it. The weak reference keeps a waiting input from prolonging the
// reporter's life.
void QMDLivePlaybackReporter::_processInputCompletion(unsigned long input, BoolCompletion completion,
                                                      pf::Ref<QMKPlaybackSummary> leaving) {
    pf::Weak<QMDLivePlaybackReporter> weakThis(this);
    QMDDefaultWorkQueue()->async([weakThis, input, completion = std::move(completion), leaving] {
        if (auto strong = weakThis.strongRef()) return strong->handleInput(input, completion, leaving);
        // A released reporter is Idle without a reporter.
        if (input == TuneIn) return;
        QMKLog("QMDLivePlaybackReporter: [StateMachine][Idle] No action for input %lu", input);
        if (completion) completion(true);
    });
}

// Runs on the serial work queue, so checking the state and then setting it is not interrupted by
// another input.
void QMDLivePlaybackReporter::handleInput(unsigned long input, BoolCompletion completion,
                                          pf::Ref<QMKPlaybackSummary> leaving) {
    auto noAction = [&](const char* state) {
        QMKLog("QMDLivePlaybackReporter: [StateMachine][%@] No action for input %lu", state, input);
        if (completion) completion(true);
    };
    if (state() == Idle) {
        if (input != TuneIn) return noAction("Idle");
        // Set before the schedule is requested. A second tune-in arriving while the first is still
        // waiting for the service then finds TunedIn and is not reported twice.
        setState(TunedIn);
        return _doTuneCompletion(input, lastSummary(), std::move(completion));
    }
    switch (input) {
    case TuneOut:
        // The timer is left running here. Should it fire while Idle, its input ends in noAction.
        setState(Idle);
        // On a change of channel lastSummary() is already the new channel, so the old one has to
        // come in through leaving. For a pause there is no leaving summary and the last one names
        // the right channel.
        return _doTuneCompletion(input, leaving ? leaving : lastSummary(), std::move(completion));
    case ContentBoundary: return _doContentBoundaryWithCompletion(std::move(completion));
    case ScheduleRefresh: return _doTuneCompletion(input, lastSummary(), std::move(completion));
    }
    noAction("TunedIn");
}

// Picks the request by playback type: Live needs a channel and a service ID, EBS a channel and a
// content ID. With any of these missing, or with another type, the completion gets null at once
// and no request is made.
void QMDLivePlaybackReporter::decorateSummaryCompletion(const pf::Ref<QMKPlaybackSummary>& summary,
                                                        ScheduleCompletion completion) {
    pf::Ref<QMKPlayActivityScheduleOperation> operation;
    if (summary && summary->channelID()) {
        if (summary->playbackType() == QMKPlaybackSummary::Live && summary->serviceID()) {
            operation = QMKPlayActivityDecorateLiveOperation::initWithChannelIDServiceID(*summary->channelID(),
                                                                                        *summary->serviceID());
        } else if (summary->playbackType() == QMKPlaybackSummary::EBS && summary->contentID()) {
            operation = QMKPlayActivityDecorateEBSOperation::initWithChannelIDExternalContentID(*summary->channelID(),
                                                                                               *summary->contentID());
        }
    }
    if (!operation) {
        QMKLog("QMDLivePlaybackReporter: decorate failed -- unsupported playback type");
        if (completion) completion(nullptr);
        return;
    }
    // The block receives the operation as its argument instead of capturing it, so the operation
    // does not keep itself alive through its own block. The cast holds because the block is set
    // only on schedule operations.
    operation->setRequestCompletionBlock([completion](QMKNetworkRequestOperation* finished) {
        auto decorate = static_cast<QMKPlayActivityScheduleOperation*>(finished);
        pf::Ref<QMKSchedule> schedule;
        // The dictionary is read only after a request without error; otherwise the schedule stays
        // null, which callers treat as a failed decoration.
        if (!finished->error()) schedule = QMKSchedule::initWithDictionary(decorate->dataDictionary());
        if (completion) completion(schedule);
    });
    QMDDefaultOperationQueue()->addOperation(operation);
}

void QMDLivePlaybackReporter::_doTuneCompletion(unsigned long input, pf::Ref<QMKPlaybackSummary> summary,
                                                BoolCompletion completion) {
    // Taken before the request goes out. If the user tunes in at 20:29:59 and the service answers
    // at 20:30:01, the programme reported is the one that was on the air at 20:29:59.
    pf::Date moment = pf::Date::now();
    // Stamped when the refresh starts, not when it is answered, so the hold-off between refreshes
    // also covers the time the request takes. It uses uptime, which a change of the wall clock
    // does not move.
    if (input == ScheduleRefresh) {
        std::lock_guard lock(_lock);
        _lastRefresh = pf::Clock::currentUptime();
    }
    pf::Weak<QMDLivePlaybackReporter> weakThis(this);
    decorateSummaryCompletion(summary, [weakThis, input, moment, summary, completion](pf::Ref<QMKSchedule> schedule) {
        // The answer comes in on the operation's side. Going back to the work queue keeps the rest
        // of the tune in order with other inputs.
        QMDDefaultWorkQueue()->async([weakThis, input, moment, summary, completion, schedule] {
            // A released reporter's decorations go nowhere.
            if (auto strong = weakThis.strongRef()) strong->tuneWithSchedule(input, moment, summary, schedule, completion);
        });
    });
}

// Second half of a tune, once the schedule is known. A tune-in sends Tune_In and Event_Start, a
// tune-out sends Tune_Out and Event_End, and a refresh sends only Event_Start. The programme event
// is left out when nothing was on the air at that moment.
void QMDLivePlaybackReporter::tuneWithSchedule(unsigned long input, pf::Date moment,
                                               const pf::Ref<QMKPlaybackSummary>& summary, pf::Ref<QMKSchedule> schedule,
                                               BoolCompletion completion) {
    if (!schedule) {
        QMKLog("QMDLivePlaybackReporter: decorate failed");
        if (completion) completion(false);
        return;
    }
    std::vector<pf::Ref<QMULiveActivityEvent>> events;
    if (input == TuneIn || input == TuneOut) {
        QMKLog("QMDLivePlaybackReporter: will report tune %@", input == TuneIn ? "in" : "out");
        events.push_back(_tuneEventFromSummaryScheduleTuneIn(*summary, *schedule, input == TuneIn));
    }
    if (auto onAir = schedule->eventForDate(moment)) {
        QMKLog("QMDLivePlaybackReporter: will report event");
        events.push_back(_contentEventFromSummaryScheduleEventContentBegin(*summary, *schedule, *onAir, input != TuneOut));
    }
    pf::Weak<QMDLivePlaybackReporter> weakThis(this);
    // What follows the report does not depend on its success: a failed report still lets the timer
    // be set, so one lost request does not end the boundary reports.
    _reportPlayEventsCompletion(events, [weakThis, completion, input, schedule](bool success) {
        auto strong = weakThis.strongRef();
        if (!strong) return;
        QMKLog("QMDLivePlaybackReporter: Live activity report success: %d", int(success));
        if (completion) completion(success);
        // A tune-out's schedule is that of the channel being left: it is never kept. Every other
        // tune sets the timer again even when the schedule is unchanged: a boundary that passed
        // while paused was dropped in Idle, and without a new timer the reports would stop there.
        if (input == TuneOut) return;
        QMDDefaultWorkQueue()->async([strong, schedule] {
            // The schedule has to be stored first, because _evaluateSchedule reads it from the
            // member. The state is checked here, on the work queue, because a tune-out may have
            // been handled while the report was under way.
            strong->setSchedule(schedule);
            if (strong->state() == TunedIn) strong->_evaluateSchedule();
        });
    });
}

void QMDLivePlaybackReporter::_doContentBoundaryWithCompletion(BoolCompletion completion) {
    // The date the timer aimed at, not the current time: the timer may run late, and the
    // programmes are looked up around the boundary itself.
    std::optional<pf::Date> date = timerDate();
    pf::Ref<QMKSchedule> schedule = this->schedule();
    pf::Ref<QMKPlaybackSummary> summary = lastSummary();
    std::vector<pf::Ref<QMKEvent>> adjacent;
    // The tolerance lets programmes that do not meet exactly share a boundary, as when one ends at
    // 20:00:00 and the next starts at 20:00:01.
    if (schedule && date) adjacent = schedule->adjacentEventsForDateFuzziness(*date, kBoundaryFuzziness);
    if (adjacent.empty() || !summary) {
        QMKLog("QMDLivePlaybackReporter: No events found at content boundary");
        if (completion) completion(true);
        // Called directly because this method already runs on the work queue. After a report, by
        // contrast, the call is queued there from the request's completion.
        _evaluateSchedule();
        return;
    }
    std::vector<pf::Ref<QMULiveActivityEvent>> events{
        _contentEventFromSummaryScheduleEventContentBegin(*summary, *schedule, *adjacent[0], false)};
    if (adjacent.size() == 2)
        events.push_back(_contentEventFromSummaryScheduleEventContentBegin(*summary, *schedule, *adjacent[1], true));
    pf::Weak<QMDLivePlaybackReporter> weakThis(this);
    size_t count = adjacent.size();
    _reportPlayEventsCompletion(events, [weakThis, completion, count](bool success) {
        auto strong = weakThis.strongRef();
        if (!strong) return;
        QMKLog("QMDLivePlaybackReporter: Live activity content boundary report success: %d numEvents: %lu", int(success),
               static_cast<unsigned long>(count));
        if (completion) completion(success);
        // The next boundary: without it the timer would stop after the first programme.
        QMDDefaultWorkQueue()->async([strong] { strong->_evaluateSchedule(); });
    });
}

// A tune has no programme of its own, so its expected start is the present moment. The cleanup
// time counts from the same reading of the clock: at 1,000,000 ms and with no cleanup time in the
// schedule it is 865,000,000 ms.
pf::Ref<QMULiveActivityEvent> QMDLivePlaybackReporter::_tuneEventFromSummaryScheduleTuneIn(const QMKPlaybackSummary& summary,
                                                                                          const QMKSchedule& schedule,
                                                                                          bool tuneIn) {
    auto event = baseEvent(summary, schedule);
    int64_t now = millisecondsSince1970(pf::Date::now());
    event->setExpectedStartTimeEpochMillis(now);
    event->setCleanupTimeEpochMillis(now + cleanupInterval(schedule.cleanupTime()));
    event->setCause(tuneIn ? QMULiveActivityEvent::Tune_In : QMULiveActivityEvent::Tune_Out);
    return event;
}

// The expected start is the programme's scheduled one and is left unset when unknown, while the
// cleanup time counts from now. The cleanup interval is the programme's, not the schedule's.
pf::Ref<QMULiveActivityEvent> QMDLivePlaybackReporter::_contentEventFromSummaryScheduleEventContentBegin(
    const QMKPlaybackSummary& summary, const QMKSchedule& schedule, const QMKEvent& programme, bool contentBegin) {
    auto event = baseEvent(summary, schedule);
    int64_t now = millisecondsSince1970(pf::Date::now());
    if (programme.startDate()) event->setExpectedStartTimeEpochMillis(millisecondsSince1970(*programme.startDate()));
    event->setCleanupTimeEpochMillis(now + cleanupInterval(programme.cleanupTime()));
    event->setCause(contentBegin ? QMULiveActivityEvent::Event_Start : QMULiveActivityEvent::Event_End);
    auto content = pf::make<QMULiveActivityEventContent>();
    // The length needs both ends. A programme from 20:00 to 20:30 lasts 1800 seconds and is sent
    // as 1800000; with either date missing the field stays unset.
    if (programme.startDate() && programme.endDate())
        content->setContentMediaLengthInMilliseconds(milliseconds(programme.endDate()->timeIntervalSinceDate(*programme.startDate())));
    content->setContentCanonicalId(programme.canonicalID());
    content->setContentBrandId(programme.channelID());
    content->setContentIsDone(false);
    content->setContentExternalPlayableId(programme.externalPlayableID());
    content->setContentInternalLegId(programme.legID());
    event->setContent(content);
    return event;
}

// Puts all events of one occasion into a single envelope in the order given, so a programme's end
// and the next one's start travel in one request and succeed or fail together.
void QMDLivePlaybackReporter::_reportPlayEventsCompletion(const std::vector<pf::Ref<QMULiveActivityEvent>>& events,
                                                          BoolCompletion completion) {
    auto envelope = pf::make<QMUMessageWireEnvelope>();
    envelope->setVersion(1);
    envelope->setHeaders(QMDPlaybackReporter::reportHeaders());
    for (const auto& event : events) envelope->addLiveActivityEvents(event);
    auto report = QMKPlayActivityNetworkRequestOperation::initWithMessageEnvelope(envelope);
    QMKLog("QMDLivePlaybackReporter: Queueing activity report for events: %p", static_cast<const void*>(envelope.get()));
    report->setRequestCompletionBlock([completion](QMKNetworkRequestOperation* finished) {
        // There may be no response at all, for instance when the connection failed, so the status
        // is logged only if one exists. Success is judged by the operation's error alone.
        auto response = finished->fullResponse().response;
        QMKLog("QMDLivePlaybackReporter: success: %d response:%@", int(!finished->error()),
               response ? pf::format("%ld", long(response->statusCode())) : std::string("(null)"));
        if (completion) completion(!finished->error());
    });
    QMDDefaultOperationQueue()->addOperation(report);
}

// The caller must hold _lock; std::mutex is not recursive, so taking it again here would deadlock.
// The block handed to the queue stays there, and raising the generation makes timerFired ignore
// it.
void QMDLivePlaybackReporter::cancelTimerLocked() {
    if (!_hasTimer) return;
    QMKLog("QMDLivePlaybackReporter: Cancelling existing timer");
    _hasTimer = false;
    ++_timerGeneration;
}

// Drops the current timer and sets the next. With programmes at 20:00 to 20:30 and 20:45 to 21:00,
// a call at 20:10 aims at 20:30, one at 20:35 aims at 20:45, and one after 21:00 aims at the
// schedule's end to fetch a new schedule.
void QMDLivePlaybackReporter::_evaluateSchedule() {
    pf::Ref<QMKSchedule> schedule;
    {
        std::lock_guard lock(_lock);
        cancelTimerLocked();
        schedule = _schedule;
    }
    auto summary = lastSummary();
    // Only Live playback follows boundaries. For other types the old timer has been cancelled
    // above and no new one is set.
    if (!schedule || !summary || summary->playbackType() != QMKPlaybackSummary::Live) return;
    pf::Date now = pf::Date::now();
    // The programme on the air whose end is still ahead: at a boundary the one that just ended
    // is on the air too (ends are inclusive), and its end must not be chosen again.
    pf::Ref<QMKEvent> current;
    for (const auto& event : schedule->events()) {
        if (event->spansDate(now) && *event->endDate() > now) {
            current = event;
            break;
        }
    }
    std::optional<pf::Date> date;
    const char* context;
    unsigned long input = ContentBoundary;
    if (current) {
        date = current->endDate();
        context = "_current event ends";
    } else if (auto next = schedule->eventAfterDate(now)) {
        date = next->startDate();
        context = "_next event begins";
    } else {
        // The end may be unknown or already past. Both give a delay of zero or less, and the
        // refresh hold-off then decides how long to wait.
        date = schedule->endDate();
        context = "_no event found";
        input = ScheduleRefresh;
    }
    QMKLog("QMDLivePlaybackReporter: Set up timer for %@ context: %@", describe(date), context);
    _configureTimerForDateInput(date, input);
}

void QMDLivePlaybackReporter::_configureTimerForDateInput(std::optional<pf::Date> date, unsigned long input) {
    std::lock_guard lock(_lock);
    // Keeps the full date even if the delay is cut below; timerFired compares against it to see
    // how much of the wait is left.
    _timerDate = date;
    _hasTimer = true;
    // Each timer remembers its own number. Setting a new one raises the counter, so an earlier
    // block that still fires no longer matches.
    uint64_t generation = ++_timerGeneration;
    pf::Date now = pf::Date::now();
    double delay = date ? date->timeIntervalSinceDate(now) : 0;
    // A boundary three hours away asks for 10800 seconds and waits 7200. When that timer fires,
    // about 3600 seconds are left and a second timer covers them.
    if (delay > kMaximumTimerDelay) {
        QMKLog("QMDLivePlaybackReporter: Requested fire date exceeds max, clamping: %@", describe(date));
        delay = kMaximumTimerDelay;
    }
    // If the last refresh began 10 seconds ago and the schedule has already ended, the wait
    // becomes 60 - 10 = 50 seconds. Once 60 seconds have passed the difference is no longer
    // positive and the delay stands.
    if (input == ScheduleRefresh && _lastRefresh)
        delay = std::max(delay, kMinimumRefreshInterval - (pf::Clock::currentUptime() - *_lastRefresh));
    pf::Weak<QMDLivePlaybackReporter> weakThis(this);
    // A date already past gives a negative delay, which is raised to 0 so the timer fires as soon
    // as the queue gets to it.
    QMDDefaultWorkQueue()->after(std::max(delay, 0.0), [weakThis, generation, input] {
        if (auto strong = weakThis.strongRef()) strong->timerFired(generation, input);
    });
}

// Turns a firing into an input of the state machine, which still decides by its state whether
// anything is reported.
void QMDLivePlaybackReporter::timerFired(uint64_t generation, unsigned long input) {
    {
        std::unique_lock lock(_lock);
        if (!_hasTimer || generation != _timerGeneration) return;
        // A cut delay fires early: wait out the rest rather than report a boundary before its time.
        if (_timerDate && _timerDate->timeIntervalSinceDate(pf::Date::now()) > 0.001 && input == ContentBoundary) {
            // Copied while the lock is held. The lock must be released before
            // _configureTimerForDateInput, which takes it again.
            auto date = _timerDate;
            lock.unlock();
            QMKLog("QMDLivePlaybackReporter: Timer fired early, waiting until %@", describe(date));
            _configureTimerForDateInput(date, input);
            return;
        }
        // Only the flag is cleared. _timerDate stays, because the content boundary handler reads
        // it to find the programmes that meet there.
        _hasTimer = false;
    }
    _processInputCompletion(input, [input](bool success) {
        QMKLog("QMDLivePlaybackReporter: Done processing timer input: %lu. success %d", input, int(success));
    });
}
