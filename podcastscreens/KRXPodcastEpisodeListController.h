#pragma once

#include "platform/base/Value.h"
#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"

#include <cstdint>
#include <string>
#include <vector>

class GXMediaMenuView;
class GXMenuItem;
class GXMetadataPreviewControl;

// What the episode screens of the podcast stations share: a menu of episode rows beside the
// focused episode's preview, blue markers for unplayed and partly played episodes, and the
// context menu that marks the selected row's episodes, or all of them, played or unplayed. A row
// stands for a group of episodes (one podcast's, or a single episode). Main thread.
class KRXPodcastEpisodeListController : public GXViewController, public GXListViewDataSource, public GXListViewDelegate {
public:
    using Episodes = std::vector<pf::Value>;

    static constexpr int64_t kPlayed = 0;
    static constexpr int64_t kPartlyPlayed = 1;
    static constexpr int64_t kUnplayed = 2;
    static constexpr int32_t kUnplayedAccessory = 19;
    static constexpr int32_t kPartlyPlayedAccessory = 20;
    static constexpr int32_t kMenuArrowAccessory = 1;

    // The episode's state for its podcast: played, partly played or unplayed.
    static int64_t watchedStateOfEpisode(const pf::Value& episode);
    // The highest state of the episodes; played for none.
    static int64_t watchedStateOfEpisodes(const Episodes& episodes);

    GXMediaMenuView* mediaMenuView() const { return _mediaMenuView.get(); }
    GXMetadataPreviewControl* metadataControl() const { return _metadataControl.get(); }
    const Episodes& shows() const { return _shows; }

    std::vector<pf::IRef<GXProvider>> providersForContextMenu() override;
    pf::IRef<GXProvider> cancelProviderForContextMenu() override { return {}; }

    std::optional<int32_t> numberOfSectionsInList(GXListView&) override { return 1; }
    std::optional<int32_t> listNumberOfRowsInSection(GXListView&, int32_t) override { return int32_t(_shows.size()); }
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listDidFocusItemAtIndexPath(GXListView&, const pf::IndexPath* path) override;

    void _markAsWatched();
    void _markAsUnwatched();
    void _markAllAsWatched();
    void _markAllAsUnwatched();
    void _markAsWatchedBlueDotParams(bool watched, const Episodes& episodes);

protected:
    explicit KRXPodcastEpisodeListController(const std::string& title);
    ~KRXPodcastEpisodeListController() override;

    // The episodes a row stands for, and every row's.
    virtual Episodes groupForRow(size_t row) const = 0;
    virtual std::vector<Episodes> allGroups() const = 0;
    // Whether a row of more than one episode shows its count and opens them on Select.
    virtual bool rowsStandForGroups() const { return false; }
    // What Select on a row of several episodes opens.
    virtual void openGroup(const pf::Value&, const Episodes&) {}

    void takeShows(Episodes shows) { _shows = std::move(shows); }
    void reloadList();
    // The selected row's index; none without a selection.
    std::optional<size_t> selectedRow() const;

    pf::Ref<GXMediaMenuView> _mediaMenuView;
    pf::Ref<GXMetadataPreviewControl> _metadataControl;

private:
    pf::Ref<GXMenuItem> rowForEpisode(GXListView& list, const pf::Value& episode, const Episodes& group);

    Episodes _shows;
};
