// The play-event queue: events open when an item starts or resumes, close when it ends, and the
// closed ones go to the radio service in batches. The queue has its own lock, because a stream's
// pings are filed from whatever thread their metadata loaded on.
#include "radio/service/KRXRadioDataClient.h"

#include "media/model/GXMediaPlayer.h"
#include "media/player/GXMediaPlayerManager.h"
#include "platform/radio/RadioRecords.h"
#include "platform/radio/RadioRequests.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMainThread.h"
#include "radio/service/KRXRadioPlayEvent.h"
#include "radio/service/KRXRadioStation.h"
#include "radio/service/PFDeviceInterface.h"

#include <algorithm>

namespace {

constexpr const char* kLog = kKRXRadioLogComponent;
// Events of failed requests wait for the next batch, but not without end.
constexpr size_t kMaxQueuedPlayEvents = 500;

// Tells pings, which carry timed metadata, from the events opened for an item. Null and an empty
// data value both count as no metadata; a value of another type counts as metadata whatever it
// holds.
bool hasTimedMetadata(const KRXRadioPlayEvent& event) {
    const pf::Value& metadata = event.radioPlayEvent()->timedMetadata;
    return !metadata.isNull() && !(metadata.isData() && metadata.dataValue().empty());
}

pf::Value eventsValue(const std::vector<pf::Ref<KRXRadioPlayEvent>>& events) {
    pf::Value array = pf::Value::array();
    for (const auto& event : events) array.append(pf::Value(event));
    return array;
}

}  // namespace

// The vector is copied under the lock, so a caller can walk it while other threads add events. The
// events in it are still the queued ones, and a later close shows in them.
std::vector<pf::Ref<KRXRadioPlayEvent>> KRXRadioDataClient::jinglePlayEventsQueue() const {
    std::lock_guard lock(_jinglePlayEventsQueueLock);
    return _jinglePlayEventsQueue;
}

// An event that already has a station keeps it; otherwise it takes the one playing now, which may
// be none. Null events are dropped.
void KRXRadioDataClient::_addPlayEventToQueue(const pf::Ref<KRXRadioPlayEvent>& event) {
    if (!event) return;
    if (!event->station()) event->setStation(_playingRadioStation());
    std::lock_guard lock(_jinglePlayEventsQueueLock);
    _jinglePlayEventsQueue.push_back(event);
}

void KRXRadioDataClient::_openPlayEventForItemAtTime(const pf::Ref<KRXDataItem>& item, double startTime,
                                                     const char* logFormat) {
    pf::Ref<KRXRadioPlayEvent> event = KRXRadioPlayEvent::initWithDataItem(item);
    if (!event) return;
    event->radioPlayEvent()->startTimeInTrack = startTime;
    _addPlayEventToQueue(event);
    _KRXLog(5, kLog, logFormat, event);
}

// Only the last event in the queue is compared with the item. If it belongs to the item and is
// open, it is closed in place; if it is closed already, this is a second report of the same end
// and is ignored. Otherwise a new event is made and closed at once, so an end without a recorded
// start still counts.
void KRXRadioDataClient::_recordJinglePlayEventWithItemEndReason(const pf::Ref<KRXDataItem>& item, int64_t endReason) {
    if (!item) return;
    pf::Ref<GXMediaPlayer> player = GXMediaPlayerManager::sharedInstance()->activePlayer();
    double elapsed = player ? player->elapsedTime() : 0;
    double duration = player ? player->duration() : 0;
    // Held in milliseconds here but stored in seconds: a value of 30000 gives a startTimeInTrack
    // of 30.
    pf::Value startTime = item->valueForProperty(kKRXDataPropertyStartTime);
    pf::Ref<RadioStation> station = _playingRadioStation();
    auto close = [&](KRXRadioPlayEvent& event) {
        // A ping is filed off the main thread without its station; it learns it here.
        if (!event.station()) event.setStation(station);
        RadioMutablePlayEvent& record = *event.radioPlayEvent();
        // The item's own start (milliseconds) wins over where the opener thought it started.
        if (startTime.isNumber()) record.startTimeInTrack = startTime.doubleValue() / 1000;
        record.endTimeInTrack = elapsed;
        record.endReason = endReason;
        record.datePlayed = pf::Date::now();
        event.setTrackDuration(duration);
        // Both calls of this lambda hold the queue lock, so each close gets its own, higher
        // number. _requeuePlayEvents sorts by it.
        event.setCloseOrder(++_closedPlayEventCount);
    };

    std::lock_guard lock(_jinglePlayEventsQueueLock);
    pf::Ref<KRXRadioPlayEvent> last = _jinglePlayEventsQueue.empty() ? nullptr : _jinglePlayEventsQueue.back();
    if (last && last->dataItem() == item) {
        if (last->isClosed()) {
            _KRXLog(5, kLog, "[Reporting] Ignored play event with end reason [%lu] Event [%@]", (unsigned long)endReason, last);
            return;
        }
        close(*last);
        _KRXLog(5, kLog, "[Reporting] Recorded play event [%@]", last);
        return;
    }
    pf::Ref<KRXRadioPlayEvent> event = KRXRadioPlayEvent::initWithDataItem(item);
    if (!event) return;
    close(*event);
    // Pushed directly, because the lock that _addPlayEventToQueue takes is already held here.
    _jinglePlayEventsQueue.push_back(event);
    _KRXLog(5, kLog, "[Reporting] Recorded play event [%@]", event);
}

// Puts a ping in front of the first open event that has no metadata, so that the open event stays
// last, where the recording of its end looks for it. With A closed and B open, a ping P gives A,
// P, B. If no such event is open, the ping goes to the end.
void KRXRadioDataClient::_insertPlayEventForItemWithTimedMetadata(const pf::Ref<KRXDataItem>& item,
                                                                  const pf::Value& timedMetadata) {
    pf::Ref<KRXRadioPlayEvent> event = KRXRadioPlayEvent::initWithDataItemTimedMetadata(item, timedMetadata);
    if (!event) return;
    std::lock_guard lock(_jinglePlayEventsQueueLock);
    auto open = std::find_if(_jinglePlayEventsQueue.begin(), _jinglePlayEventsQueue.end(),
                             [](const auto& queued) { return !queued->isClosed() && !hasTimedMetadata(*queued); });
    _jinglePlayEventsQueue.insert(open, event);
}

std::vector<pf::Ref<KRXRadioPlayEvent>> KRXRadioDataClient::_takeClosedPlayEvents() {
    std::vector<pf::Ref<KRXRadioPlayEvent>> closed;
    // Each event goes with the station it was heard on; one that never learnt it goes with the
    // station playing, and with none it waits for one.
    pf::Ref<RadioStation> playing = _playingRadioStation();
    std::lock_guard lock(_jinglePlayEventsQueueLock);
    for (const auto& event : _jinglePlayEventsQueue)
        if (event->isClosed() && !event->station()) event->setStation(playing);
    // The partition is stable, so both the events taken and those left keep their order. With A
    // closed, B open and C closed, all with stations, A and C are returned and B stays.
    auto open = std::stable_partition(_jinglePlayEventsQueue.begin(), _jinglePlayEventsQueue.end(),
                                      [](const auto& event) { return event->isClosed() && event->station(); });
    closed.assign(_jinglePlayEventsQueue.begin(), open);
    _jinglePlayEventsQueue.erase(_jinglePlayEventsQueue.begin(), open);
    return closed;
}

// Each event is added under its own station, so one batch can cover several stations. An event
// without a station is left out.
pf::Ref<RadioPlayEventCollection> KRXRadioDataClient::_playEventCollectionWithEvents(
    const std::vector<pf::Ref<KRXRadioPlayEvent>>& events) {
    auto collection = RadioMutablePlayEventCollection::initWithDeviceName(PFDeviceInterface::currentHWDeviceName());
    for (const auto& event : events)
        if (event->station()) collection->addPlayEventsForStation({event->radioPlayEvent()}, *event->station());
    return collection->copy();
}

// The events leave the queue here, and from then on only the returned value holds them for
// sending. Whoever takes it must pass it to _settlePendingPlayEvents, with false on failure, or
// the events of a failed request are lost.
KRXRadioDataClient::PendingPlayEvents KRXRadioDataClient::_pendingPlayEventsByClearingQueue() {
    PendingPlayEvents pending;
    pending.events = _takeClosedPlayEvents();
    pending.collection = _playEventCollectionWithEvents(pending.events);
    return pending;
}

void KRXRadioDataClient::_settlePendingPlayEvents(const PendingPlayEvents& pending, bool delivered) {
    if (delivered || pending.events.empty()) return;
    _KRXLog(5, kLog, "[Reporting] Requeued the play events of a failed request Events [%@].", eventsValue(pending.events));
    _requeuePlayEvents(pending.events);
}

// Sends the closed events as one request; open ones stay queued until a later flush. The reason is
// used for the log alone.
void KRXRadioDataClient::_reportJinglePlayEventsWithReason(const std::string& reason) {
    PendingPlayEvents pending = _pendingPlayEventsByClearingQueue();
    if (pending.events.empty()) return;
    _KRXLog(5, kLog, "[Reporting] Flushing jingle play events on [%@] Events [%@].", reason, eventsValue(pending.events));
    auto request = pf::make<RadioPlayEventsRequest>(pending.collection);
    // Kept only to match the start and completion lines in the log; it is never dereferenced.
    const void* address = request.get();
    pf::Value stationName = _playbackStation ? _playbackStation->valueForProperty(kKRXDataPropertyName) : pf::Value();
    _KRXLog(5, kLog, "Radio client started jingle play events request for station [%@] [%p].", stationName, address);
    pf::Weak<KRXRadioDataClient> weakThis(this);
    // The handler holds the events itself, so they last until the answer comes. It holds the
    // client weakly: if the client is gone by then, the events of a failed request go with it.
    request->startWithCompletionHandler([weakThis, pending, address](const pf::Ref<pf::Error>& error) {
        _KRXLog(5, kLog, "Radio client play event request completed with error [%@] [%p].", error, address);
        if (!error) return;
        KRXPerformBlockOnMainThread([weakThis, pending] {
            if (auto self = weakThis.strongRef()) self->_settlePendingPlayEvents(pending, false);
        });
    });
}

void KRXRadioDataClient::_requeuePlayEvents(const std::vector<pf::Ref<KRXRadioPlayEvent>>& events) {
    std::lock_guard lock(_jinglePlayEventsQueueLock);
    _jinglePlayEventsQueue.insert(_jinglePlayEventsQueue.begin(), events.begin(), events.end());
    // Requests out at once fail in any order: the closed events in front go back to the order
    // they were closed in, so that they are sent so and the bound drops the oldest.
    auto closed = std::find_if(_jinglePlayEventsQueue.begin(), _jinglePlayEventsQueue.end(),
                               [](const auto& event) { return !event->isClosed(); });
    // Say one batch closed as 1 to 3 and another as 4 and 5. If the first fails before the second,
    // the front of the queue reads 4, 5, 1, 2, 3, and sorting restores 1 to 5. The sort stops at
    // the first open event, which has no place in that order yet.
    std::stable_sort(_jinglePlayEventsQueue.begin(), closed,
                     [](const auto& a, const auto& b) { return a->closeOrder() < b->closeOrder(); });
    if (_jinglePlayEventsQueue.size() <= kMaxQueuedPlayEvents) return;
    // The size counts open events too. With 512 queued, the 12 at the front are dropped.
    size_t dropped = _jinglePlayEventsQueue.size() - kMaxQueuedPlayEvents;
    _jinglePlayEventsQueue.erase(_jinglePlayEventsQueue.begin(), _jinglePlayEventsQueue.begin() + ptrdiff_t(dropped));
    _KRXLog(3, kLog, "[Reporting] Dropped the [%lu] oldest play events of failed requests.", (unsigned long)dropped);
}

void KRXRadioDataClient::_jinglePlayEventsFlushTimerFired(pf::Timer*) { _reportJinglePlayEventsWithReason("Timer"); }
