#pragma once

#include "apps/computers/VideoController.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXTabControl.h"

#include <cstdint>
#include <optional>
#include <string>

class GXMenuItem;
class KRXDataType;

// A shared library's TV shows, podcasts or Lumora U courses. The form the content menu opens has
// the tabs Unwatched, All and By Date and opens on the tab last left for its media type:
// Unwatched and All list one row per show (episodes grouped by their album ID), By Date every
// episode. A show of several episodes opens its episode list, a show of one plays it. A playlist
// opens as a list of its items. The preview shows the focused episode's artwork and metadata, or
// a show's artwork. Main thread.
class ShowsController final : public VideoController, public GXTabControlDelegate {
public:
    enum TabKind : uint32_t { kByDate = 0, kAll = 1, kUnwatched = 2 };
    static constexpr const char* kShowNameKey = "kShowNameKey";
    static constexpr const char* kShowEpisodes = "kShowEpisodes";

    static pf::Ref<ShowsController> showsControllerWithMediaType(const pf::Ref<KRXDataType>& mediaType,
                                                                 pf::Ref<KRXDataClient> client, uint32_t clientType);
    static pf::Ref<ShowsController> showsControllerForCollection(const pf::Ref<KRXDataCollection>& collection,
                                                                 const pf::Ref<KRXDataType>& mediaType, bool playAllItems,
                                                                 pf::Ref<KRXDataClient> client, uint32_t clientType);
    static pf::Ref<ShowsController> showsControllerForShowWithID(const pf::Value& showID, const std::string& name,
                                                                 bool unwatched, const pf::Ref<KRXDataType>& mediaType,
                                                                 pf::Ref<KRXDataClient> client, uint32_t clientType);
    // What a playlists list opens a playlist of shows with; null for other media types.
    static pf::Ref<GXController> controllerForKRXMediaType(const pf::Ref<KRXDataType>& mediaType,
                                                           const pf::Ref<KRXDataCollection>& collection,
                                                           const pf::Ref<KRXDataClient>& client, uint32_t clientType,
                                                           bool playAllItems);

    ShowsController(pf::Ref<KRXDataType> mediaType, pf::Ref<KRXDataClient> client, uint32_t clientType);

    KRXDataType* mediaType() const { return _mediaType.get(); }
    const pf::Value& showID() const { return _showID; }
    bool isShowList() const { return !_showID.isNull(); }
    // The kind of the list now: the selected tab's, 0 without tabs.
    TabKind currentTabKind() const { return TabKind(selectedTabKind()); }
    std::string tabControlItemPreferenceKey() const;

    pf::Ref<KRXDataQuery> newPreDataQuery() override;
    bool preDataQueryComplete(const pf::Value& results) override;
    pf::Ref<KRXDataQuery> newDataQueryWithoutSort();
    pf::Ref<KRXDataQuery> newDataQuery() override;
    bool dataQueryComplete(KRXDataQuery& query) override;
    pf::Ref<KRXDataQuery> newPreviewQueryForIndexPath(const pf::IndexPath& path) override;
    pf::Ref<pf::Error> errorForNoContent() override;
    pf::Ref<pf::IndexPath> defaultIndexPathToSelect() override;
    std::string typeaheadPropertyName() const override;
    pf::Ref<KRXDataItem> dataItemAtIndexPath(const pf::IndexPath& path) override;
    pf::Value rowObjectAtIndexPath(const pf::IndexPath& path) override;
    pf::Value currentItems() override;

    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView&, const pf::IndexPath& path) override;
    bool listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidPlayItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;

    void tabControlWillSelectTabItem(GXTabControl& tabControl, GXTabControlItem& item) override;
    void tabControlDidSelectTabItem(GXTabControl& tabControl, GXTabControlItem& item) override;
    // Left empty on the box: the tabs are made once with the screen and never change.
    void tabControlDidChangeNumberOfTabItems(GXTabControl&) override {}

    void wasPopped() override;

    // The show groups of the results, of all episodes or of the not fully watched ones.
    pf::Value _getUnwatchedItemsByShow(bool unwatchedOnly);
    // The row of the first episode not fully watched, if any.
    std::optional<int32_t> _lastUnwatchedMediaItemRowIndex();

private:
    ~ShowsController() override;
    bool isTVShows() const;
    bool showsGroups() const;
    pf::Value& _showItems();
    void _dropCaches();
    void _updateDisplayPlaylists();
    pf::Ref<GXMenuItem> _menuItemForShow(const pf::Value& group);
    pf::Ref<GXMenuItem> _menuItemForEpisode(const KRXDataItem& episode);
    void _updatePreviewForRowInData(int32_t row, const pf::Value& items);
    void _clearPreview();
    bool _playEpisodeRow(int32_t row);
    void _mediaItemPropertySet(pf::Notification* notification);

    pf::Ref<KRXDataType> _mediaType;
    pf::Value _showID;
    std::string _showName;
    bool _unwatchedShows = false;
    bool _playAllItems = false;
    pf::Value _tvShowsSortedByShowName;
    pf::Value _unwatchedItemsByShow, _itemsByShow, _showItemsCache;
};
