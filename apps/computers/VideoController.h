#pragma once

#include "platform/services/KRXDataCollection.h"
#include "ui/controllers/GXDataQueryController.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class GXMenuItem;
class GXTabControl;
class GXTabControlItem;

// Yes when the item is not fully watched (unwatched or partly watched).
bool VideoItemIsUnwatched(const KRXDataItem* item);

// The base of a shared library's video lists (movies, home videos, TV shows, podcasts, Lumora U):
// the watched state of items and groups, the unwatched subset of the results, a context menu that
// marks the focused item watched or unwatched, an optional tab bar in the list header whose
// selected tab is part of the list's identity (each tab keeps its own saved selection), and the
// shared layout: section 0 holds at most the playlists row, section 1 the rows of currentItems().
// Saved selections are keyed by item IDs, which survive a reload. Main thread.
class VideoController : public GXDataQueryController {
public:
    static constexpr const char* kPlaylistsItemID = "playlists";
    static constexpr const char* kMediaCollectionIDKey = "kMediaCollectionIDKey";

    VideoController(pf::Ref<KRXDataClient> client, uint32_t clientType);

    // 0 for no items; 2 as soon as one is unwatched; else 1 when one is partly watched; else 0.
    static int32_t getWatchedState(const pf::Value& items);

    KRXDataCollection* mediaItemsCollection() const { return _mediaItemsCollection.get(); }
    void setMediaItemsCollection(pf::Ref<KRXDataCollection> collection) { _mediaItemsCollection = std::move(collection); }
    bool displayPlaylistsMenuItem() const { return _displayPlaylistsMenuItem; }
    void setDisplayPlaylistsMenuItem(bool display) { _displayPlaylistsMenuItem = display; }

    // The objects of section 1 in row order; none here.
    virtual pf::Value currentItems() { return pf::Value::array(); }
    // The object a row stands for: an item, a group (a dictionary) or a group's name; null for
    // section 0 and outside the rows.
    virtual pf::Value rowObjectAtIndexPath(const pf::IndexPath& path);
    // The results that are not fully watched, in their order.
    pf::Value unwatchedItems() const;

    std::vector<pf::IRef<GXProvider>> providersForContextMenu() override;
    pf::IRef<GXProvider> cancelProviderForContextMenu() override { return {}; }
    std::optional<std::string> controllerIdentifier() const override;
    std::optional<std::string> _listIdentifier() const;

    void addTabControlToListHeader();
    GXTabControl* tabControl() const;
    static pf::Ref<GXTabControlItem> tabControlItemWithIdentifier(const std::string& label, uint32_t identifier);
    GXTabControlItem* tabControlItemForIdentifier(uint32_t identifier) const;
    static uint32_t identifierForTabControlItem(const GXTabControlItem& item);

    // A tab identifier as a tab kind: 0, 1 and 2 stand for themselves, anything else for 1.
    static uint32_t tabKindForIdentifier(uint32_t identifier) { return identifier <= 2 ? identifier : 1; }
    // The kind of the selected tab; 0 without a tab control.
    uint32_t selectedTabKind() const;
    // The kind stored under the key; 1 when none was.
    static uint32_t lastSelectedTabKindForKey(const std::string& key);
    // After a tab change: reloads the list under the tab's own identity and restores the tab's
    // saved selection (the first row the first time).
    void reloadListForSelectedTab();

    // The shared layout: the playlists row (52 points at 720 lines) over a divider when shown,
    // then the rows of currentItems() (75 points).
    std::optional<int32_t> numberOfSectionsInList(GXListView&) override { return 2; }
    std::optional<int32_t> listNumberOfRowsInSection(GXListView&, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listSectionHeaderForSection(GXListView&, int32_t section) override;
    std::optional<float> listHeightForSectionHeader(GXListView&, int32_t section) override;
    std::optional<float> listHeightForItemAtIndexPath(GXListView&, const pf::IndexPath& path) override;
    static pf::Ref<GXMenuItem> playlistsMenuItem();
    // Focus on the playlists row: the base's preview of the media type's items.
    bool focusPlaylistsRow(GXListView& list, const pf::IndexPath& path);
    // The unplayed mark for state 2, the partly played mark for 1.
    static void addWatchedStateAccessory(GXMenuItem& row, int32_t state);
    // The items among the values, in order.
    static std::vector<pf::Ref<KRXDataItem>> itemsOf(const pf::Value& values);

    std::optional<std::string> listItemIDForIndexPath(GXListView& list, const pf::IndexPath& path) override;
    std::optional<pf::Ref<pf::IndexPath>> listIndexPathForItemID(GXListView& list, const std::string& itemID) override;

    bool _handleContextMenuMarkWatchedSelection(GXControl& sender) { return _markSelectedItem(true); }
    bool _handleContextMenuMarkUnwatchedSelection(GXControl& sender) { return _markSelectedItem(false); }

    // The row's item ID: "playlists" in section 0, an item's ID, a group's collection ID, a
    // group's name; none for anything else.
    static std::optional<std::string> itemIDForRowObject(const pf::IndexPath& path, const pf::Value& object);

protected:
    ~VideoController() override;

private:
    bool _markSelectedItem(bool watched);

    pf::Ref<KRXDataCollection> _mediaItemsCollection;
    bool _displayPlaylistsMenuItem = false;
};
