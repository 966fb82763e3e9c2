#pragma once

#include "platform/base/Value.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace pf {

// The radio service's peer here: its state is a fixture (JSON keyed by the framework's field
// names: "stations" with their "tracks", "featuredStations", "genres" by parent node, "search" by
// term, "history", "wishList", "likes" by station, "metadata" {"byItem", "timed"}, "terms"), and
// requests answer from it as the service would. Scripted outcomes per request class go first, in
// order. Without a fixture every request ends with status 3 and error code 1. A journal keeps
// every start, with its class and settings, in memory.
class RadioServiceStandIn {
public:
    static RadioServiceStandIn& shared();

    [[nodiscard]] bool loadFixture(const std::string& path);
    void setFixture(Value fixture);
    bool hasFixture() const;
    Value fixture() const;
    // Changes the state in place (an edit of the service, or a test renaming a station).
    void editFixture(const std::function<void(Value& fixture)>& edit);

    // {"status", "errorCode", "dialog", "skipIncrement", "skipDate", "delay"}: the next start of
    // that class answers it instead of the service.
    void scriptOutcome(const std::string& requestClass, Value outcome);
    // {"RadioGetTracksRequest": [outcome…], …}.
    [[nodiscard]] bool loadScript(const std::string& path);
    std::optional<Value> takeOutcome(const std::string& requestClass);

    void note(const std::string& requestClass, Value settings);
    std::vector<Value> journal() const;

    // The next `count` tracks of a station's list, going on after the last request, wrapping.
    Value nextTracks(uint64_t stationID, int64_t count);
    // The fields of a station or featured station the service knows by its hash; null otherwise.
    Value stationWithHash(const std::string& hash) const;
    // The next answer of the timed-metadata lookups, in fixture order.
    Value nextTimedLookup();

    void reset();

private:
    RadioServiceStandIn() = default;

    mutable std::mutex _mutex;
    std::optional<Value> _fixture;
    std::map<std::string, std::vector<Value>> _outcomes;
    std::vector<Value> _journal;
    std::map<uint64_t, size_t> _trackCursor;
    size_t _timedCursor = 0;
};

}  // namespace pf
