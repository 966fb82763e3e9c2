/*
 * Holds the radio stations, skip dates and version in memory and writes them to a property list
 * after a station update, a skip or a version step. Stations from the service enter through
 * applyStations, which reports the differences; postChanges then announces them as a separate
 * step. One mutex guards the model's state, and methods ending in Locked expect it to be held
 * already. A station has a lock of its own, taken inside the model's and not the other way round.
 * Previews and descriptor queues stay in memory.
 */
#include "platform/radio/RadioModel.h"

#include "platform/base/Error.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/radio/RadioRecords.h"
#include "platform/radio/RadioServiceStandIn.h"
#include "platform/services/KRXLog.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kModelFile = "/var/mobile/Library/Radio/RadioModel.plist";

// Skip records are filed under this text. ID 42 gives "id:42"; ID 0 with hash "abc" gives
// "hash:abc". The prefixes keep a hash made of digits from matching an ID.
std::string stationKey(const RadioStation& station) {
    return station.stationID() ? "id:" + std::to_string(station.stationID()) : "hash:" + station.stationHash();
}

// Must build the same text as stationKey, since applyStations compares the two to pair incoming
// fields with a station it already holds.
std::string keyOfFields(const pf::Value& fields) {
    uint64_t id = uint64_t(fields["stationID"].intValue());
    return id ? "id:" + std::to_string(id) : "hash:" + fields["stationHash"].stringValue();
}

// A station as the model keeps it: the service's track list stays with the service.
pf::Value withoutTracks(pf::Value fields) {
    fields.removeObjectForKey("tracks");
    return fields;
}

}  // namespace

pf::Ref<RadioModel> RadioModel::sharedModel() {
    static std::mutex mutex;
    static auto* models = new std::map<std::string, pf::Ref<RadioModel>>;  // lives until exit
    std::string path = pf::boxPath(kModelFile);
    // Held through the load as well, so a second caller for the same path waits and gets a filled
    // model. Each path has its own entry, so a changed box root leads to a different model.
    std::lock_guard lock(mutex);
    auto& model = (*models)[path];
    if (!model) {
        model = pf::make<RadioModel>();
        std::lock_guard modelLock(model->_mutex);
        model->loadLocked(path);
    }
    return model;
}

// The result is separate from the shared model and is not entered in its map.
pf::Ref<RadioModel> RadioModel::modelReadFromFile() {
    auto model = pf::make<RadioModel>();
    std::lock_guard lock(model->_mutex);
    model->loadLocked(pf::boxPath(kModelFile));
    return model;
}

void RadioModel::loadLocked(const std::string& path) {
    // Set before anything can return early, so a model without a readable file starts empty and
    // still knows where to save.
    _path = path;
    pf::Ref<pf::Error> error;
    pf::Value stored = pf::propertyListWithContentsOfFile(path, &error);
    if (!stored.isDictionary()) return;
    _globalVersion = uint64_t(stored["globalVersion"].intValue());
    for (const auto& fields : stored["stations"].arrayValue())
        if (fields.isDictionary()) _stations.push_back(pf::make<RadioStation>(fields));
    for (const auto& [key, dates] : stored["skips"].dictionaryValue())
        for (const auto& date : dates.arrayValue()) _skips[key].push_back(date.dateValue());
}

// Rewrites the whole file from memory, so its cost grows with all stations and skips, not with the
// size of the change.
void RadioModel::saveLocked() const {
    pf::Value stations = pf::Value::array();
    for (const auto& station : _stations) stations.append(station->fields());
    pf::Value skips = pf::Value::dictionary();
    for (const auto& [key, dates] : _skips) {
        pf::Value list = pf::Value::array();
        for (const auto& date : dates) list.append(date);
        skips.setObjectForKey(list, key);
    }
    pf::Value stored = pf::Value::dictionary(
        {{"globalVersion", int64_t(_globalVersion)}, {"stations", stations}, {"skips", skips}});
    std::string folder = _path.substr(0, _path.find_last_of('/'));
    pf::Ref<pf::Error> error;
    // The write is tried only once the folder is there. A failure is logged and not passed on; the
    // state in memory stands. Mode 0600 lets only the file's owner read and write it.
    if (!pf::createPrivateDirectory(folder, &error) ||
        !pf::writePropertyListToFile(stored, _path, pf::PropertyListFormat::Binary, &error, 0600))
        _KRXLog(3, "Radio", "Could not keep the radio model: %@", error);
}

uint64_t RadioModel::globalVersion() const {
    std::lock_guard lock(_mutex);
    return _globalVersion;
}

std::vector<pf::Ref<RadioStation>> RadioModel::stations() const {
    std::lock_guard lock(_mutex);
    // The vector is a copy, but its entries are the model's own station objects, so a later
    // applyStations shows through them.
    return _stations;
}

pf::Ref<RadioStation> RadioModel::stationWithID(uint64_t stationID) const {
    std::lock_guard lock(_mutex);
    for (const auto& station : _stations)
        if (station->stationID() == stationID) return station;
    return nullptr;
}

void RadioModel::setTrackPlaybackDescriptorQueueForStation(
    const std::optional<std::vector<pf::Ref<RadioTrackPlaybackDescriptor>>>& queue, RadioStation& station) {
    std::lock_guard lock(_mutex);
    station.setTrackPlaybackDescriptorQueue(queue.value_or(std::vector<pf::Ref<RadioTrackPlaybackDescriptor>>{}));
}

void RadioModel::removeTrackPlaybackDescriptorQueuesForAllStations() {
    std::lock_guard lock(_mutex);
    for (const auto& station : _stations) station->setTrackPlaybackDescriptorQueue({});
    for (const auto& station : _previews) station->setTrackPlaybackDescriptorQueue({});
}

uint64_t RadioModel::numberOfTracksSkippedForStation(const RadioStation& station) const {
    std::lock_guard lock(_mutex);
    auto found = _skips.find(stationKey(station));
    if (found == _skips.end()) return 0;
    double interval = station.skipInterval();
    if (interval <= 0) return found->second.size();
    // Skips are stored with the model and come with the service's answers, so they stay wall
    // dates; one the clock has since been set back behind counts no more than an old one.
    pf::Date now = pf::Clock::currentDate();
    // With an interval of 3600, a skip 600 seconds ago counts and one 7200 seconds ago does not.
    // Old dates stay in the list and are filtered out here. The absolute value makes a date 7200
    // seconds ahead drop out too.
    return uint64_t(std::count_if(found->second.begin(), found->second.end(),
                                  [&](pf::Date date) { return std::abs(now.timeIntervalSinceDate(date)) <= interval; }));
}

void RadioModel::noteTrackWasSkippedForStation(const RadioStation& station) {
    noteTrackWasSkippedForStationOnDate(station, pf::Clock::currentDate());
}

void RadioModel::noteTrackWasSkippedForStationOnDate(const RadioStation& station, pf::Date date) {
    std::lock_guard lock(_mutex);
    _skips[stationKey(station)].push_back(date);
    saveLocked();
}

bool RadioModel::canSkipTracksForStation(const RadioStation& station) const {
    if (!station.skipEnabled()) return false;
    int64_t frequency = station.skipFrequency();
    // A frequency of 0 or less means no limit. With 6, five counted skips still allow another and
    // six do not. The lock is not taken here because the counting method takes it, and a
    // std::mutex cannot be locked twice by one thread.
    return frequency <= 0 || numberOfTracksSkippedForStation(station) < uint64_t(frequency);
}

std::vector<pf::Ref<RadioStation>> RadioModel::previewStations() const {
    std::lock_guard lock(_mutex);
    return _previews;
}

void RadioModel::deletePreviewStation(const RadioStation& station) {
    std::lock_guard lock(_mutex);
    // Equality goes by station key, so the argument need not be the very object in the list.
    std::erase_if(_previews, [&](const pf::Ref<RadioStation>& preview) { return preview->isEqual(station); });
}

pf::Ref<RadioStation> RadioModel::newPreviewStationWithDictionary(const pf::Value& dictionary) {
    const std::string& hash = dictionary["station-hash"].stringValue();
    // The service is asked before the model's lock is taken, so other threads are not held up
    // meanwhile.
    pf::Value fields = hash.empty() ? pf::Value() : pf::RadioServiceStandIn::shared().stationWithHash(hash);
    if (!fields.isDictionary()) return nullptr;
    fields = withoutTracks(fields);
    fields.setObjectForKey(true, "isPreviewOnly");
    auto station = pf::make<RadioStation>(fields);
    std::lock_guard lock(_mutex);
    _previews.push_back(station);
    return station;
}

void RadioModel::deleteAllData() {
    std::lock_guard lock(_mutex);
    // The path is kept, so the next save creates the file again.
    _globalVersion = 0;
    _stations.clear();
    _previews.clear();
    _skips.clear();
    ::unlink(_path.c_str());
}

RadioModel::Changes RadioModel::applyStations(const pf::Value& stationFields) {
    Changes changes;
    std::lock_guard lock(_mutex);
    // Built in the order given, which becomes the model's order. With A and B held and a changed B
    // plus a new C given, B is updated, C inserted, A deleted, and the model ends as B, C.
    std::vector<pf::Ref<RadioStation>> next;
    for (const auto& given : stationFields.arrayValue()) {
        if (!given.isDictionary()) continue;
        pf::Value fields = withoutTracks(given);
        std::string key = keyOfFields(fields);
        auto found = std::find_if(_stations.begin(), _stations.end(),
                                  [&](const pf::Ref<RadioStation>& station) { return stationKey(*station) == key; });
        if (found == _stations.end()) {
            next.push_back(pf::make<RadioStation>(fields));
            changes.inserted.push_back(next.back());
        } else {
            // A station whose fields are the same is kept but reported in no list, so an identical
            // answer leads to no notification.
            if ((*found)->fields() != fields) {
                (*found)->updateFields(fields);
                changes.updated.push_back(*found);
            }
            next.push_back(*found);
        }
    }
    for (const auto& station : _stations)
        if (std::find(next.begin(), next.end(), station) == next.end()) changes.deleted.push_back(station);
    _stations = std::move(next);
    saveLocked();
    return changes;
}

uint64_t RadioModel::advanceGlobalVersion() {
    std::lock_guard lock(_mutex);
    ++_globalVersion;
    saveLocked();
    // Read while still locked, so each caller gets the number of its own step.
    return _globalVersion;
}

// Takes no lock, so an observer may call back into the model. Call it after applyStations has
// returned.
void RadioModel::postChanges(const Changes& changes) {
    if (changes.empty()) return;
    auto list = [](const std::vector<pf::Ref<RadioStation>>& stations) {
        pf::Value array = pf::Value::array();
        for (const auto& station : stations) array.append(pf::Value(station));
        return array;
    };
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        RadioModelDidChangeNotification, this,
        pf::Value::dictionary({{"inserted", list(changes.inserted)}, {"updated", list(changes.updated)}, {"deleted", list(changes.deleted)}}));
}
