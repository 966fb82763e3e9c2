/*
 * Keeps the featured and personal station lists in one weakly shared instance, fills them with a
 * query to the radio data client and tells its observers around the changes a load, a deletion or
 * an incoming station makes. Client notifications can lead to _reloadData, whose completion on the
 * main queue goes through _updateWithStationsStatus, where the lists are replaced before the
 * status moves. The editing flag blocks loads, and the cache flag asks for fresh lists until a
 * load completes uncancelled. An edit runs from beginEditing through moves to endEditing, which
 * sends the resulting order.
 */
#include "radio/service/KRXRadioStationsDataSource.h"

#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/player/GXMediaPlayerManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "radio/service/KRXRadioDataClient.h"
#include "radio/service/KRXRadioStationsChangeObserver.h"

#include <algorithm>
#include <mutex>

namespace {

constexpr int32_t kLoadPriority = 1;
constexpr int32_t kDeletePriority = 2;
constexpr uint64_t kFreshLists = 2;

// The shared instance lives while a screen holds it; the next request after that makes another.
std::mutex sharedMutex;
// The slot is allocated once and not deleted, so code that runs late at exit still finds it. It
// holds a weak reference and so does not keep the instance alive.
pf::Weak<KRXRadioStationsDataSource>& sharedSlot() {
    static auto* slot = new pf::Weak<KRXRadioStationsDataSource>;
    return *slot;
}

pf::Ref<KRXDataQueryFilter> equals(const char* property, pf::Value value) {
    return KRXDataQueryFilter::filterWithPropertyOpValue(property, kKRXDataQueryFilterOpEqual, std::move(value));
}

KRXRadioStationsDataSource::Stations stationsFrom(const pf::Value& list) {
    KRXRadioStationsDataSource::Stations stations;
    // Entries that are not KRXDataCollection objects are dropped, so the result can be shorter
    // than the list, but the order is kept.
    for (const pf::Value& entry : list.arrayValue())
        if (auto station = entry.objectValueAs<KRXDataCollection>()) stations.push_back(station);
    return stations;
}

}  // namespace

pf::Ref<KRXRadioStationsDataSource> KRXRadioStationsDataSource::stationsDataSourceWithObserver(
    const pf::IWeak<KRXRadioStationsChangeObserver>& observer) {
    pf::Ref<KRXRadioStationsDataSource> shared;
    {
        std::lock_guard lock(sharedMutex);
        // The strong reference is taken under the lock, so an instance found here stays alive for
        // the rest of the call even if its last holder lets go.
        shared = sharedSlot().strongRef();
    }
    if (!shared) {
        // Made outside the lock: a connected client starts loading at once.
        shared = pf::make<KRXRadioStationsDataSource>(KRXRadioDataClient::radioDataClient());
        std::lock_guard lock(sharedMutex);
        sharedSlot() = pf::Weak<KRXRadioStationsDataSource>(shared.get());
    }
    if (!observer.isNull()) shared->addChangeObserver(observer);
    return shared;
}

void KRXRadioStationsDataSource::deletePersonalStation(const pf::Ref<KRXDataCollection>& station) {
    pf::Ref<KRXRadioStationsDataSource> shared;
    {
        std::lock_guard lock(sharedMutex);
        shared = sharedSlot().strongRef();
    }
    // The local list changes at once, without waiting for the service. With no live instance there
    // is no list to change, but the playback check and the delete request below still go ahead.
    if (shared) shared->_deletePersonalStation(station);
    pf::Ref<KRXRadioDataClient> client = KRXRadioDataClient::radioDataClient();
    pf::Ref<KRXDataCollection> playing = client->currentPlayingStation();
    if (playing && station && playing->isEqual(*station)) {
        if (auto player = GXMediaPlayerManager::sharedInstance()->activePlayer())
            (void)player->setStateWithError(kGXMediaPlayerStateStopped, nullptr);  // nothing to tell: the station goes
    }
    auto query = pf::make<KRXDataQuery>(kKRXRadioQueryTypeDelete);
    query->addDataQueryFilter(equals(kKRXDataPropertyQueryFilterData, pf::Value(pf::Ref<pf::Object>(station))));
    client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(query, kDeletePriority, nullptr, nullptr);
}

KRXRadioStationsDataSource::KRXRadioStationsDataSource(const pf::Ref<KRXRadioDataClient>& dataClient)
    : _dataClient(dataClient) {
    auto center = pf::NotificationCenter::defaultCenter();
    center->addObserverSelectorNameObject(this, &KRXRadioStationsDataSource::_dataClientDataUpdated,
                                          kKRXDataClientDataUpdateNotification, _dataClient.get());
    center->addObserverSelectorNameObject(this, &KRXRadioStationsDataSource::_dataClientStatusDidChange,
                                          kKRXDataClientStatusDidChangeNotification, _dataClient.get());
    center->addObserverSelectorNameObject(this, &KRXRadioStationsDataSource::_willAddStation,
                                          KRXRadioWillAddStationNotification, _dataClient.get());
    // For a client that is already connected the first load starts here; otherwise it waits for
    // _dataClientStatusDidChange to see the connection.
    if (_dataClient && _dataClient->status() == kKRXDataClientStatusConnected) _reloadData();
}

KRXRadioStationsDataSource::~KRXRadioStationsDataSource() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

void KRXRadioStationsDataSource::addChangeObserver(const pf::IWeak<KRXRadioStationsChangeObserver>& observer) {
    // Freed observers go first, so that a new one placed at a reused address is not taken for one
    // already held by the pointer comparison below.
    std::erase_if(_changeObservers, [](const auto& held) { return held.isNull(); });
    for (const auto& held : _changeObservers)
        if (held.unsafePtr() == observer.unsafePtr()) return;
    _changeObservers.push_back(observer);
}

void KRXRadioStationsDataSource::setStatus(uint32_t status) {
    // Setting the current value again tells nobody, so each will/did pair stands for a real change
    // of status.
    if (status == _status) return;
    _willChangeStatus();
    _status = status;
    _didChangeStatus();
}

void KRXRadioStationsDataSource::reloadData() {
    // From a failed load the status goes back to idle first, so that the loading status shows.
    if (_status == kStatusFailed) setStatus(kStatusIdle);
    // With a connected client and no editing, observers see two changes after a failure: 3 to 0,
    // then 0 to 1. If _reloadData returns early, the status rests at 0.
    _reloadData();
}

void KRXRadioStationsDataSource::_reloadData() {
    // A load replaces the personal list as a whole, which would throw away moves made during the
    // edit.
    if (_editing) return;
    if (!_dataClient || _dataClient->status() != kKRXDataClientStatusConnected) return;
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeCollections);
    query->addDataQueryFilter(equals(kKRXDataPropertyStationIsFeatured, pf::Value(true)));
    if (_shouldIgnoreCachedResponse) query->addDataQueryFilter(equals(kKRXDataPropertyCachingStrategy, pf::Value(kFreshLists)));
    // The older query must be cancelled before its reference is overwritten. Its completion then
    // sees the cancelled status and leaves lists and status alone, so the newest request decides
    // what is shown.
    if (_pendingQuery) _pendingQuery->cancelProcessing();
    _pendingQuery = query;
    // Only an idle source goes to loading. A reload of lists already shown keeps the loaded status
    // until the result arrives.
    if (_status == kStatusIdle) setStatus(kStatusLoading);
    // The query holds the data source until its completion: a screen may let go meanwhile.
    pf::Ref<KRXRadioStationsDataSource> self(this);
    _dataClient->submitDataQueryPriorityWithCompletionQueueCompletionHandler(
        query, kLoadPriority, pf::DispatchQueue::main(), [self, query] {
            if (query->status() != kKRXDataQueryStatusCancelled) {
                self->_updateWithStationsStatus(query->results(),
                                                query->status() == kKRXDataQueryStatusFinished ? kStatusLoaded : kStatusFailed);
                // Cleared after a finished and after a failed load alike. A cancelled one leaves
                // it set.
                self->_shouldIgnoreCachedResponse = false;
            }
            // A newer query may have taken this place meanwhile; clearing it without the
            // comparison would make that one impossible to cancel.
            if (self->_pendingQuery == query) self->_pendingQuery = nullptr;
        });
}

void KRXRadioStationsDataSource::_updateWithStationsStatus(const pf::Value& results, uint32_t status) {
    // An observer told below may drop the last outside reference, and the lists and the status are
    // still to be written after that.
    pf::Ref<KRXRadioStationsDataSource> protectedThis(this);
    // The results hold the featured list at index 0 and the personal list at index 1. For [[a, b],
    // [c]] the featured list is a, b and the personal list is c. A null value or a single list
    // makes both null, so one is not kept without the other.
    bool bothLists = results.isArray() && results.count() >= 2;
    _willChangeStations();
    _featuredStations = bothLists ? std::optional(stationsFrom(results[size_t(0)])) : std::nullopt;
    _personalStations = bothLists ? std::optional(stationsFrom(results[size_t(1)])) : std::nullopt;
    _didChangeStations();
    // The status comes last, so an observer told of a loaded status already finds the new lists.
    setStatus(status);
}

void KRXRadioStationsDataSource::endEditing() {
    _editing = false;
    if (_personalStations) _updateStationsSortWithStations(*_personalStations);
}

void KRXRadioStationsDataSource::_updateStationsSortWithStations(const Stations& stations) {
    pf::Value identifiers = pf::Value::array();
    for (const auto& station : stations) {
        pf::Value identifier = station->valueForProperty(kKRXDataPropertyID);
        // Stations without an ID are left out of the order: IDs 7, null, 9 are sent as 7, 9. If
        // none is left, no query is sent.
        if (!identifier.isNull()) identifiers.append(identifier);
    }
    if (identifiers.count() == 0 || !_dataClient) return;
    auto query = pf::make<KRXDataQuery>(kKRXRadioQueryTypeUpdate);
    query->addDataQueryFilter(equals(kKRXDataPropertyStationsSortOrder, identifiers));
    _dataClient->submitDataQueryPriorityWithCompletionQueueCompletionHandler(query, kLoadPriority, nullptr, nullptr);
}

void KRXRadioStationsDataSource::movePersonalStationAtIndexToIndex(size_t from, size_t to) {
    if (!_personalStations || from >= _personalStations->size()) return;
    Stations moved = *_personalStations;
    pf::Ref<KRXDataCollection> station = moved[from];
    moved.erase(moved.begin() + static_cast<std::ptrdiff_t>(from));
    // The target counts in the shortened list and is capped at its end. With A, B, C, D, moving 0
    // to 2 gives B, C, A, D, and moving 1 to 9 gives A, C, D, B. Observers are not told of a move.
    moved.insert(moved.begin() + static_cast<std::ptrdiff_t>(std::min(to, moved.size())), station);
    _personalStations = std::move(moved);
}

void KRXRadioStationsDataSource::_deletePersonalStation(const pf::Ref<KRXDataCollection>& station) {
    pf::Ref<KRXRadioStationsDataSource> protectedThis(this);
    Stations remaining;
    if (_personalStations)
        for (const auto& held : *_personalStations)
            if (!(station && held->isEqual(*station))) remaining.push_back(held);
    _willChangeStations();
    _personalStations = std::move(remaining);
    _didChangeStations();
}

void KRXRadioStationsDataSource::tellObservers(void (KRXRadioStationsChangeObserver::*call)(KRXRadioStationsDataSource&)) {
    // A copy: an observer may add another, or be freed, while it is told.
    auto observers = _changeObservers;
    // The strong reference keeps the observer alive during its call; one that has been freed is
    // skipped.
    for (const auto& weak : observers)
        if (pf::IRef<KRXRadioStationsChangeObserver> observer = weak.strongRef()) ((*observer).*call)(*this);
}

void KRXRadioStationsDataSource::_willChangeStations() {
    tellObservers(&KRXRadioStationsChangeObserver::radioStationsDataSourceWillChangeStations);
}
void KRXRadioStationsDataSource::_didChangeStations() {
    tellObservers(&KRXRadioStationsChangeObserver::radioStationsDataSourceDidChangeStations);
}
void KRXRadioStationsDataSource::_willChangeStatus() {
    tellObservers(&KRXRadioStationsChangeObserver::radioStationsDataSourceWillChangeStatus);
}
void KRXRadioStationsDataSource::_didChangeStatus() {
    tellObservers(&KRXRadioStationsChangeObserver::radioStationsDataSourceDidChangeStatus);
}

void KRXRadioStationsDataSource::_dataClientDataUpdated(pf::Notification* notification) {
    const pf::Value& info = notification->userInfo()[kKRXDataClientDataUpdateDataInfo];
    if (!info[kKRXDataClientDataStationsChanged].boolValue()) return;
    // Set before the reload, because _reloadData reads it while building the query. During an edit
    // no query is built and the flag stays set for a later load.
    _shouldIgnoreCachedResponse = true;
    _reloadData();
}

void KRXRadioStationsDataSource::_dataClientStatusDidChange(pf::Notification*) {
    pf::Ref<KRXRadioStationsDataSource> protectedThis(this);
    int32_t status = _dataClient->status();
    if (status == kKRXDataClientStatusConnected) {
        // Back to idle first, since _reloadData shows the loading status only from idle.
        setStatus(kStatusIdle);
        _reloadData();
    } else if (status == kKRXDataClientStatusNotConnected) {
        // A null result clears both lists, so stations of the lost connection are not shown.
        // Statuses other than these two change nothing.
        _updateWithStationsStatus(pf::Value(), kStatusIdle);
    }
}

void KRXRadioStationsDataSource::_willAddStation(pf::Notification* notification) {
    pf::Ref<KRXRadioStationsDataSource> protectedThis(this);
    auto added = notification->userInfo()[kKRXDataPropertyStation].objectValueAs<KRXDataObject>();
    pf::Value hash = added ? added->valueForProperty(kKRXDataPropertyStationHash) : pf::Value();
    if (!_featuredStations) return;
    Stations kept;
    bool matched = false;
    for (const auto& station : *_featuredStations) {
        // Stations are matched by hash, and a null hash matches none, so stations without one are
        // not removed together.
        if (!hash.isNull() && station->valueForProperty(kKRXDataPropertyStationHash) == hash) {
            matched = true;
            _shouldIgnoreCachedResponse = true;
            _reloadData();
        } else {
            kept.push_back(station);
        }
    }
    // Without a match the featured list is unchanged, and observers are not told.
    if (!matched) return;
    _willChangeStations();
    _featuredStations = std::move(kept);
    _didChangeStations();
}
