/*
 * Fills the shared episode menu with a list handed in by the caller, one row per episode. Groups
 * hold a single episode, so rows show no count and marking a row touches that episode alone. Rows
 * change only through setShows.
 */
#include "podcastscreens/KRXPodcastFilteredStationController.h"

#include "ui/core/theme/GXScaling.h"
#include "ui/lists/GXMediaMenuView.h"

#include <stdexcept>

pf::Ref<KRXPodcastFilteredStationController> KRXPodcastFilteredStationController::init() {
    throw std::logic_error("use initWithTitle:shows:");
}

KRXPodcastFilteredStationController::KRXPodcastFilteredStationController(const std::string& title, const Episodes& shows)
    : KRXPodcastEpisodeListController(title) {
    setView(_mediaMenuView);
    setShows(shows);
}

KRXPodcastFilteredStationController::~KRXPodcastFilteredStationController() = default;

void KRXPodcastFilteredStationController::setShows(const Episodes& shows) {
    takeShows(shows);
    reloadList();
}

// Rebuilds the rows on return to the screen, so that their watched states are read anew.
void KRXPodcastFilteredStationController::controlWasActivated() {
    KRXPodcastEpisodeListController::controlWasActivated();
    reloadList();
}

std::optional<float> KRXPodcastFilteredStationController::listHeightForItemAtIndexPath(GXListView&, const pf::IndexPath&) {
    return GXScaleHeightToScreen(75);
}

KRXPodcastEpisodeListController::Episodes KRXPodcastFilteredStationController::groupForRow(size_t row) const {
    // A row past the end stands for no episodes.
    if (row >= shows().size()) return {};
    return {shows()[row]};
}

std::vector<KRXPodcastEpisodeListController::Episodes> KRXPodcastFilteredStationController::allGroups() const {
    std::vector<Episodes> groups;
    for (const auto& episode : shows()) groups.push_back({episode});
    return groups;
}
