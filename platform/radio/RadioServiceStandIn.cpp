/*
 * Keeps a radio service's state in memory and answers requests from it: a fixture, queued
 * outcomes, a journal of starts and play positions, all in one process-wide instance behind one
 * mutex. Methods lock for themselves, so one that holds the mutex must not call another. Replacing
 * the fixture leaves the outcomes, journal and positions as they were; reset() clears them
 * together.
 */
#include "platform/radio/RadioServiceStandIn.h"

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/JSON.h"

namespace pf {

RadioServiceStandIn& RadioServiceStandIn::shared() {
    static RadioServiceStandIn standIn;
    return standIn;
}

bool RadioServiceStandIn::loadFixture(const std::string& path) {
    auto contents = readFile(path);
    auto fixture = contents ? JSONObjectWithData(*contents) : std::nullopt;
    // A failed read, a failed parse or a root that is not a dictionary leaves the previous fixture
    // in place.
    if (!fixture || !fixture->isDictionary()) return false;
    setFixture(*fixture);
    return true;
}

void RadioServiceStandIn::setFixture(Value fixture) {
    std::lock_guard lock(_mutex);
    _fixture = std::move(fixture);
}

bool RadioServiceStandIn::hasFixture() const {
    std::lock_guard lock(_mutex);
    return _fixture.has_value();
}

Value RadioServiceStandIn::fixture() const {
    std::lock_guard lock(_mutex);
    return _fixture.value_or(Value());
}

void RadioServiceStandIn::editFixture(const std::function<void(Value&)>& edit) {
    // The lock is held while `edit` runs, so the callback must not call back into this object:
    // std::mutex is not recursive.
    std::lock_guard lock(_mutex);
    // An edit without a fixture starts from an empty dictionary, and hasFixture() is true from
    // then on.
    if (!_fixture) _fixture = Value::dictionary();
    edit(*_fixture);
}

void RadioServiceStandIn::scriptOutcome(const std::string& requestClass, Value outcome) {
    std::lock_guard lock(_mutex);
    _outcomes[requestClass].push_back(std::move(outcome));
}

bool RadioServiceStandIn::loadScript(const std::string& path) {
    auto contents = readFile(path);
    auto script = contents ? JSONObjectWithData(*contents) : std::nullopt;
    if (!script || !script->isDictionary()) return false;
    // No lock is held here because scriptOutcome() takes it for each outcome. New outcomes queue
    // behind those already waiting.
    for (const auto& [requestClass, outcomes] : script->dictionaryValue())
        for (const auto& outcome : outcomes.arrayValue()) scriptOutcome(requestClass, outcome);
    return true;
}

std::optional<Value> RadioServiceStandIn::takeOutcome(const std::string& requestClass) {
    std::lock_guard lock(_mutex);
    auto found = _outcomes.find(requestClass);
    // A drained queue keeps its map entry, so finding the class is not enough: front() needs at
    // least one element.
    if (found == _outcomes.end() || found->second.empty()) return std::nullopt;
    Value outcome = std::move(found->second.front());
    found->second.erase(found->second.begin());
    return outcome;
}

void RadioServiceStandIn::note(const std::string& requestClass, Value settings) {
    settings.setObjectForKey(requestClass, "class");
    std::lock_guard lock(_mutex);
    _journal.push_back(std::move(settings));
}

std::vector<Value> RadioServiceStandIn::journal() const {
    std::lock_guard lock(_mutex);
    return _journal;
}

Value RadioServiceStandIn::nextTracks(uint64_t stationID, int64_t count) {
    std::lock_guard lock(_mutex);
    Value tracks = Value::array();
    if (!_fixture) return tracks;
    // A featured station plays as the user's own do.
    for (const char* kind : {"stations", "featuredStations"})
        for (const auto& station : (*_fixture)[kind].arrayValue()) {
            if (uint64_t(station["stationID"].intValue()) != stationID) continue;
            const auto& list = station["tracks"].arrayValue();
            // An empty list must leave before the modulo below, which would divide by zero.
            if (list.empty()) return tracks;
            // The position starts at 0 and only grows; the modulo wraps it. With three tracks and
            // a count of 2, the first call gives tracks 0 and 1, the second 2 and 0.
            size_t& cursor = _trackCursor[stationID];
            for (int64_t i = 0; i < count; ++i) tracks.append(list[cursor++ % list.size()]);
            return tracks;
        }
    return tracks;
}

Value RadioServiceStandIn::stationWithHash(const std::string& hash) const {
    std::lock_guard lock(_mutex);
    if (!_fixture) return Value();
    for (const char* list : {"stations", "featuredStations"})
        for (const auto& station : (*_fixture)[list].arrayValue())
            if (station["stationHash"].stringValue() == hash) return station;
    return Value();
}

Value RadioServiceStandIn::nextTimedLookup() {
    std::lock_guard lock(_mutex);
    if (!_fixture) return Value();
    const auto& timed = (*_fixture)["metadata"]["timed"].arrayValue();
    // Unlike the tracks, these answers do not wrap: with two in the fixture, the third call gives
    // null.
    if (_timedCursor >= timed.size()) return Value();
    return timed[_timedCursor++];
}

void RadioServiceStandIn::reset() {
    std::lock_guard lock(_mutex);
    _fixture.reset();
    _outcomes.clear();
    _journal.clear();
    _trackCursor.clear();
    _timedCursor = 0;
}

}  // namespace pf
