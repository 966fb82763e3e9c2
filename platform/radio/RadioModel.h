#pragma once

#include "platform/base/Date.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class RadioStation;
class RadioTrackPlaybackDescriptor;

inline constexpr const char* RadioModelDidChangeNotification = "RadioModelDidChangeNotification";

// The user's radio: stations in the service's order, the global version, the per-station queues
// of track playback descriptors, skip records and preview stations. One per box root, kept in
// boxPath("/var/mobile/Library/Radio/RadioModel.plist"). Any thread; one lock.
class RadioModel final : public pf::Object {
public:
    static pf::Ref<RadioModel> sharedModel();

    uint64_t globalVersion() const;
    std::vector<pf::Ref<RadioStation>> stations() const;
    pf::Ref<RadioStation> stationWithID(uint64_t stationID) const;

    // A null queue empties it. Posts nothing: the caller made the change.
    void setTrackPlaybackDescriptorQueueForStation(const std::optional<std::vector<pf::Ref<RadioTrackPlaybackDescriptor>>>& queue,
                                                   RadioStation& station);
    void removeTrackPlaybackDescriptorQueuesForAllStations();

    // Skips over the station's last skipInterval clock seconds (all when 0).
    uint64_t numberOfTracksSkippedForStation(const RadioStation& station) const;
    void noteTrackWasSkippedForStation(const RadioStation& station);
    void noteTrackWasSkippedForStationOnDate(const RadioStation& station, pf::Date date);
    // Fewer skips than the station's skipFrequency, and its skipping on.
    bool canSkipTracksForStation(const RadioStation& station) const;

    std::vector<pf::Ref<RadioStation>> previewStations() const;
    void deletePreviewStation(const RadioStation& station);
    // A station for a dictionary whose "station-hash" names one the service knows; else null.
    pf::Ref<RadioStation> newPreviewStationWithDictionary(const pf::Value& dictionary);

    // Empties the model and removes its file.
    void deleteAllData();

    // The framework's side. Lays the service's stations over the model (one object per station,
    // updated in place) and answers what changed; does not post.
    struct Changes {
        std::vector<pf::Ref<RadioStation>> inserted, updated, deleted;
        bool empty() const { return inserted.empty() && updated.empty() && deleted.empty(); }
    };
    Changes applyStations(const pf::Value& stationFields);
    // One more completed synchronisation or edit; answers the new version.
    uint64_t advanceGlobalVersion();
    // "RadioModelDidChangeNotification" with the changes, when there are any.
    void postChanges(const Changes& changes);

    // Reads the file of the current box root afresh (tests: the state another process left).
    static pf::Ref<RadioModel> modelReadFromFile();

private:
    RadioModel() = default;
    ~RadioModel() override = default;
    template <typename T, typename... Args> friend pf::Ref<T> pf::make(Args&&... args);
    void loadLocked(const std::string& path);
    void saveLocked() const;

    mutable std::mutex _mutex;
    std::string _path;
    uint64_t _globalVersion = 0;
    std::vector<pf::Ref<RadioStation>> _stations;
    std::vector<pf::Ref<RadioStation>> _previews;
    std::map<std::string, std::vector<pf::Date>> _skips;  // by station key
};
