#pragma once

#include "platform/services/KRXBindingAdaptor.h"
#include "platform/services/KRXImage.h"
#include "radio/service/KRXRadioHistoryControllerInterface.h"
#include "ui/controllers/GXViewController.h"
#include "ui/controls/GXTabControl.h"
#include "ui/lists/GXListView.h"

#include <optional>
#include <string>
#include <vector>

class GXMediaMenuView;
class GXMenuItem;
class GXMusicContextMenuUtility;
class KRXDataItem;
class KRXHistorySectionData;
class KRXRadioDataClient;
class KRXRadioHistoryDataSource;
class KRXRadioPlayer;
class KRXRadioPlayerViewController;
class KRXRadioWishListDataSource;
namespace pf {
class IndexPath;
class Notification;
}

// The radio's History screen: two tabs, the tracks recently played on the user's stations
// (grouped by station) and the radio wish list, each row with its artwork, artist and, where
// the store offers them, an album-offer and a price button, and a last row that clears the whole
// list after a confirmation. Selecting a row previews it with a headless player (an audio ad
// plays in a full-screen player screen); the context menu creates stations, views the album and
// offers the music menu's other actions. Main thread.
class KRXRadioHistoryController final : public GXViewController,
                                        public GXTabControlDelegate,
                                        public GXListViewDataSource,
                                        public GXListViewDelegate,
                                        public KRXRadioHistoryControllerInterface {
public:
    // Button kinds of a row, in the order of its buttons; 0 is the row itself.
    static constexpr int32_t kActionRow = 0;
    static constexpr int32_t kActionAlbumOffer = 1;
    static constexpr int32_t kActionBuy = 2;
    static constexpr const char* kClearAllDialogIdentifier = "KRXRadioClearAllConfirmationDialog";

    KRXRadioHistoryController();

    pf::Ref<KRXRadioDataClient> dataClient() const;
    KRXRadioHistoryDataSource* historyDataSource() const { return _historyDataSource.get(); }
    KRXRadioWishListDataSource* wishListDataSource() const { return _wishListDataSource.get(); }
    GXMusicContextMenuUtility* menuUtility() const { return _menuUtility.get(); }
    bool isPresentingPlayerViewController() const { return _presentingPlayerViewController; }
    // The player of the row being previewed or played; null otherwise.
    KRXRadioPlayer* headlessPlayer() const { return _headlessPlayer.get(); }

    // KRXRadioHistoryControllerInterface, for the data sources.
    GXMediaMenuView* mediaMenuView() override { return _mediaMenuView.get(); }
    void updateListFocusableState() override { _updateListFocusableState(); }

    void controlWasActivated() override;
    void controlWasDeactivated() override;
    void wasPopped() override;
    void windowMaxBoundsChanged() override;
    bool gxEventAction(GXEvent& event) override;
    std::vector<pf::IRef<GXProvider>> providersForContextMenu() override;
    pf::IRef<GXProvider> cancelProviderForContextMenu() override { return nullptr; }

    void tabControlWillSelectTabItem(GXTabControl& tabControl, GXTabControlItem& item) override;
    void tabControlDidSelectTabItem(GXTabControl& tabControl, GXTabControlItem& item) override;
    // Left empty on the box: the tabs are made once with the screen and never change.
    void tabControlDidChangeNumberOfTabItems(GXTabControl&) override {}

    std::optional<int32_t> numberOfSectionsInList(GXListView& list) override;
    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listSectionHeaderForSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    std::optional<float> listHeightForSectionHeader(GXListView& list, int32_t section) override;
    std::optional<float> listHeightForItemAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listWillFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidPlayItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override {
        return listDidSelectItemAtIndexPath(list, path);
    }

    // The chosen entry of the context menu.
    void handleContextMenuSelection(const pf::Value& sender);

    std::optional<std::string> _currentReportingString() const;
    static std::vector<int32_t> _actionTypesForDataItem(const KRXDataItem& item);
    static int32_t _actionTypeForButtonAtIndex(size_t index, const KRXDataItem& item);
    std::vector<pf::Ref<KRXHistorySectionData>> _listSectionData() const;
    pf::Ref<KRXDataItem> _dataItemAtIndexPath(const pf::IndexPath& path) const;
    bool _isClearAllSection(int32_t section) const;
    bool _isClearAllIndexPath(const pf::IndexPath& path) const;
    GXTabControl* _tabControl() const;
    bool _isHistoryTabSelected() const;
    bool _isWishListTabSelected() const;
    void _confirmClearingAllItems();
    void _clearAllItems();

private:
    ~KRXRadioHistoryController() override;

    GXListView* _list() const;
    void _dataItemPropertySet(pf::Notification* notification);
    void _reportPageViewed();
    std::string _titleForClearAllMenuItem() const;
    void _didSelectMenuItem(GXMenuItem& menuItem, const pf::Ref<KRXDataItem>& item, const pf::IndexPath& path);
    void _didSelectAdditionalAlbumOfferButtonForDataItem(const pf::Ref<KRXDataItem>& item);
    void _startNewHeadlessPlayerWithItem(const pf::Ref<KRXDataItem>& item, const pf::IndexPath& path);
    void _stopSongOrPreviewPlayback();
    void _changeDataSource();
    void _updateListFocusableState();
    void _showRadioIcon();
    void _bindProgressOfMenuItem(GXMenuItem& menuItem);
    // The menu item of the row shown at the path (its own, or that of an action-button row).
    GXMenuItem* _visibleMenuItemAtIndexPath(const pf::IndexPath& path) const;

    pf::Weak<KRXRadioDataClient> _dataClient;
    pf::Ref<GXMediaMenuView> _mediaMenuView;
    pf::Ref<KRXRadioHistoryDataSource> _historyDataSource;
    pf::Ref<KRXRadioWishListDataSource> _wishListDataSource;
    pf::Ref<GXMusicContextMenuUtility> _menuUtility;
    pf::Ref<KRXRadioPlayer> _headlessPlayer;
    // The ad player screen this screen pushed, removed (and only it) when its ad ends.
    pf::Weak<KRXRadioPlayerViewController> _playerViewController;
    bool _presentingPlayerViewController = false;
    pf::Ref<KRXBindingAdaptor> _progressBinding;
};
