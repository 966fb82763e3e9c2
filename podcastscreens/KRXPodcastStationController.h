#pragma once

#include "podcastscreens/KRXPodcastEpisodeListController.h"

#include <map>

// The episodes of one podcast station, one row per podcast (a row of several episodes shows
// their count and opens them) or, for an ungrouped station, one row per episode. Each activation
// asks for the station's episodes, their remote watch records and the bookmarks anew.
class KRXPodcastStationController final : public KRXPodcastEpisodeListController {
public:
    static constexpr double kShowInfoTimeout = 30;

    // Throws std::logic_error: a station screen needs its station.
    static pf::Ref<KRXPodcastStationController> init();
    explicit KRXPodcastStationController(const pf::Value& station);
    static pf::Ref<KRXPodcastStationController> initWithStation(const pf::Value& station) {
        return pf::make<KRXPodcastStationController>(station);
    }

    const pf::Value& station() const { return _station; }
    bool isGrouped() const { return _isGrouped; }
    void setShows(const Episodes& episodes);

    void controlWasActivated() override;
    std::optional<float> listHeightForItemAtIndexPath(GXListView&, const pf::IndexPath&) override;

protected:
    Episodes groupForRow(size_t row) const override;
    std::vector<Episodes> allGroups() const override;
    bool rowsStandForGroups() const override { return _isGrouped; }
    void openGroup(const pf::Value& episode, const Episodes& group) override;

private:
    ~KRXPodcastStationController() override;
    void showEmptyOrList();

    const pf::Value _station;
    const bool _isGrouped;
    std::map<std::string, Episodes> _collectionIDToShows;
    uint64_t _fetchGeneration = 0;
};
