/*
 * Shows a podcast station's episodes, by default one row per podcast. An activation starts a fetch
 * that passes through subscriptions, remote show info and bookmarks before it reaches the main
 * thread and setShows. setShows builds the rows and, when grouping, the map from podcast
 * identifier to episodes; showEmptyOrList then picks the view. groupForRow finds a row's episodes
 * through that map, so rows and map must be replaced together.
 */
#include "podcastscreens/KRXPodcastStationController.h"

#include "media/model/GXMediaType.h"
#include "platform/services/KRXBookmarkService.h"
#include "platform/services/KRXMainThread.h"
#include "podcasts/subscriptions/KRXPodcastManager.h"
#include "podcastscreens/KRXPodcastEmptyControl.h"
#include "podcastscreens/KRXPodcastFilteredStationController.h"
#include "store/catalog/KRXMusicStoreShowInfo.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <stdexcept>

namespace {

// Identifiers may be strings or integers: "42" and 42 give the same key. Other kinds give an empty
// string, which setShows takes as no identifier.
std::string textOf(const pf::Value& value) {
    if (value.isString()) return value.stringValue();
    if (value.isInteger()) return std::to_string(value.intValue());
    return std::string();
}

}  // namespace

pf::Ref<KRXPodcastStationController> KRXPodcastStationController::init() { throw std::logic_error("use initWithStation:"); }

KRXPodcastStationController::KRXPodcastStationController(const pf::Value& station)
    : KRXPodcastEpisodeListController(station["title"].isString() ? station["title"].stringValue() : std::string()),
      _station(station),
      _isGrouped(!station["ungroupedList"].boolValue()) {}

KRXPodcastStationController::~KRXPodcastStationController() = default;

void KRXPodcastStationController::controlWasActivated() {
    KRXPodcastEpisodeListController::controlWasActivated();
    // The prompt appears only while there are no rows; on a later activation the old rows stay up
    // during the fetch.
    if (shows().empty()) {
        auto prompt = pf::make<GXWaitPromptControl>();
        prompt->setPromptText(localizedStoreString("LumoraMusicStoreConnecting"));
        setView(prompt);
    }
    // Each step hands on once; only the latest fetch may set the episodes, and a screen that has
    // gone takes nothing.
    const uint64_t generation = ++_fetchGeneration;
    pf::Weak<KRXPodcastStationController> weak(this);
    if (auto manager = KRXPodcastManager::singleton()) {
        manager->fetchSubscriptionsForStationCompletionBlock(_station, [weak, generation](pf::Value episodes) {
            // Show info and bookmarks are fetched before the rows are built, since a row's marker
            // is read as the row is made.
            KRXMusicStoreShowInfo::fetchRemoteShowInfoForEpisodeItemsOfTypeTimeoutHandler(
                episodes, GXMediaType::podcast(), kShowInfoTimeout, [weak, generation, episodes] {
                    KRXBookmarkService::sharedInstance()->synchronizeWithCompletion([weak, generation, episodes] {
                        KRXPerformBlockOnMainThread([weak, generation, episodes] {
                            auto self = weak.strongRef();
                            // If one activation takes generation 4 and the next takes 5, a late
                            // reply carrying 4 is dropped here.
                            if (!self || generation != self->_fetchGeneration) return;
                            self->setShows(Episodes(episodes.arrayValue().begin(), episodes.arrayValue().end()));
                        });
                    });
                });
        });
    }
    // Redraws the present rows without waiting for the fetch to finish.
    reloadList();
}

void KRXPodcastStationController::setShows(const Episodes& episodes) {
    if (_isGrouped) {
        // Without this, a refresh would append to the old groups and, finding them filled, add no
        // rows for them.
        _collectionIDToShows.clear();
        Episodes rows;
        for (const auto& episode : episodes) {
            if (!episode.isDictionary()) continue;
            // An episode without a podcast identifier stands alone.
            const std::string id = textOf(episode["collection-id"]);
            if (id.empty()) {
                rows.push_back(episode);
                continue;
            }
            auto& group = _collectionIDToShows[id];
            // The first episode of a podcast becomes its row. Episodes A1, B1, A2 of podcasts A
            // and B give the rows A1 and B1, with A1 and A2 in A's group.
            if (group.empty()) rows.push_back(episode);
            group.push_back(episode);
        }
        takeShows(std::move(rows));
    } else {
        Episodes rows;
        for (const auto& episode : episodes)
            if (episode.isDictionary()) rows.push_back(episode);
        takeShows(std::move(rows));
    }
    showEmptyOrList();
}

void KRXPodcastStationController::showEmptyOrList() {
    if (!shows().empty()) {
        setView(_mediaMenuView);
        reloadList();
        return;
    }
    auto empty = pf::make<KRXPodcastEmptyControl>();
    empty->setHeaderText(_station["title"].isString() ? _station["title"].stringValue() : std::string());
    empty->setFooterText(localizedStoreString("PodcastsStationEmpty"));
    setView(empty);
}

std::optional<float> KRXPodcastStationController::listHeightForItemAtIndexPath(GXListView&, const pf::IndexPath&) {
    return GXScaleHeightToScreen(98);
}

KRXPodcastEpisodeListController::Episodes KRXPodcastStationController::groupForRow(size_t row) const {
    if (row >= shows().size()) return {};
    const pf::Value& episode = shows()[row];
    if (_isGrouped) {
        // Episodes without an identifier were not put in the map, so the lookup misses and the row
        // stands for itself alone.
        auto found = _collectionIDToShows.find(textOf(episode["collection-id"]));
        if (found != _collectionIDToShows.end()) return found->second;
    }
    return {episode};
}

std::vector<KRXPodcastEpisodeListController::Episodes> KRXPodcastStationController::allGroups() const {
    std::vector<Episodes> groups;
    for (size_t row = 0; row < shows().size(); ++row) groups.push_back(groupForRow(row));
    return groups;
}

// The new screen gets its own list of the group's episodes, so a later fetch here doesn't change
// which rows it shows.
void KRXPodcastStationController::openGroup(const pf::Value& episode, const Episodes& group) {
    auto screen = KRXPodcastFilteredStationController::initWithTitleShows(textOf(episode["collection-name"]), group);
    if (GXControllerStack* stack = GXApplicationStackManager::sharedInstance()->stack()) stack->pushController(screen);
}
