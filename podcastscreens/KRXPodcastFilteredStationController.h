#pragma once

#include "podcastscreens/KRXPodcastEpisodeListController.h"

// The episodes of one podcast within a station, each a row of its own. It shows the episodes it
// was given and never fetches.
class KRXPodcastFilteredStationController final : public KRXPodcastEpisodeListController {
public:
    // Throws std::logic_error: the screen needs its title and episodes.
    static pf::Ref<KRXPodcastFilteredStationController> init();
    KRXPodcastFilteredStationController(const std::string& title, const Episodes& shows);
    static pf::Ref<KRXPodcastFilteredStationController> initWithTitleShows(const std::string& title, const Episodes& shows) {
        return pf::make<KRXPodcastFilteredStationController>(title, shows);
    }

    void setShows(const Episodes& shows);
    void controlWasActivated() override;
    std::optional<float> listHeightForItemAtIndexPath(GXListView&, const pf::IndexPath&) override;

protected:
    Episodes groupForRow(size_t row) const override;
    std::vector<Episodes> allGroups() const override;

private:
    ~KRXPodcastFilteredStationController() override;
};
