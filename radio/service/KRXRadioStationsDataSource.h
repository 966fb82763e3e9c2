#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace pf {
class Notification;
}
class KRXDataCollection;
class KRXDataQuery;
class KRXRadioDataClient;
class KRXRadioStationsChangeObserver;

// The featured and the personal stations every radio screen shows, loaded through the radio data
// client and reloaded when it reports changed stations or a new connection. One instance is shared
// while any screen holds it. Main thread.
class KRXRadioStationsDataSource final : public pf::Object {
public:
    // Loading status.
    static constexpr uint32_t kStatusIdle = 0;
    static constexpr uint32_t kStatusLoading = 1;
    static constexpr uint32_t kStatusLoaded = 2;
    static constexpr uint32_t kStatusFailed = 3;

    using Stations = std::vector<pf::Ref<KRXDataCollection>>;

    // The shared instance (made over the shared radio data client when none lives), with
    // `observer` added when given; observers drop out when they are freed.
    static pf::Ref<KRXRadioStationsDataSource> stationsDataSourceWithObserver(
        const pf::IWeak<KRXRadioStationsChangeObserver>& observer = nullptr);
    // Takes the station out of the shared list, stops it when it plays, and asks the service to
    // delete it.
    static void deletePersonalStation(const pf::Ref<KRXDataCollection>& station);

    explicit KRXRadioStationsDataSource(const pf::Ref<KRXRadioDataClient>& dataClient);

    // Null before the first load and after a failed one.
    const std::optional<Stations>& featuredStations() const { return _featuredStations; }
    const std::optional<Stations>& personalStations() const { return _personalStations; }
    void setFeaturedStations(std::optional<Stations> stations) { _featuredStations = std::move(stations); }
    void setPersonalStations(std::optional<Stations> stations) { _personalStations = std::move(stations); }
    uint32_t status() const { return _status; }
    void setStatus(uint32_t status);
    pf::Ref<KRXRadioDataClient> dataClient() const { return _dataClient; }
    bool isEditing() const { return _editing; }
    bool shouldIgnoreCachedResponse() const { return _shouldIgnoreCachedResponse; }
    void setShouldIgnoreCachedResponse(bool ignore) { _shouldIgnoreCachedResponse = ignore; }
    pf::Ref<KRXDataQuery> pendingQuery() const { return _pendingQuery; }
    void addChangeObserver(const pf::IWeak<KRXRadioStationsChangeObserver>& observer);

    void reloadData();
    void beginEditing() { _editing = true; }
    // Sends the personal list's order to the service.
    void endEditing();
    // Indexes: the removal's in the list before the move, the insertion's in the shortened list.
    void movePersonalStationAtIndexToIndex(size_t from, size_t to);

    void _reloadData();
    void _updateWithStationsStatus(const pf::Value& results, uint32_t status);
    void _updateStationsSortWithStations(const Stations& stations);
    void _deletePersonalStation(const pf::Ref<KRXDataCollection>& station);
    void _willChangeStations();
    void _didChangeStations();
    void _willChangeStatus();
    void _didChangeStatus();
    void _willAddStation(pf::Notification* notification);
    void _dataClientDataUpdated(pf::Notification* notification);
    void _dataClientStatusDidChange(pf::Notification* notification);

private:
    ~KRXRadioStationsDataSource() override;
    void tellObservers(void (KRXRadioStationsChangeObserver::*call)(KRXRadioStationsDataSource&));

    std::optional<Stations> _featuredStations;
    std::optional<Stations> _personalStations;
    uint32_t _status = kStatusIdle;
    pf::Ref<KRXRadioDataClient> _dataClient;
    bool _editing = false;
    bool _shouldIgnoreCachedResponse = false;
    pf::Ref<KRXDataQuery> _pendingQuery;
    std::vector<pf::IWeak<KRXRadioStationsChangeObserver>> _changeObservers;
};
