#pragma once

#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class GXMediaMenuView;
class GXMenuItem;
class KRXBindingAdaptor;
class KRXFamilyDetailsResponse;
class KRXParvelAccountManager;
class SettingsPreviewView;
class ZQPrivacyFlow;
namespace pf {
class Notification;
class Timer;
}

// How long a rental check may go without an answer before the screen gives up on it.
inline constexpr double kSettingsRentalCheckTimeoutSeconds = 60;

// The Store settings: the store account, the store front, playback and preview quality, the
// order of favourites, cloud music matching, radio advertising, a check for new rentals, stopping
// the video cache's download and the store's privacy notice. The screen keeps little state: it
// shows what the store, the settings facade and the cloud data client hold and follows them.
// While a cloud sync runs the account rows are dimmed and refuse. Main thread; the store's
// changes may arrive on any thread and are taken to the main thread.
class SettingsStoreOptionsViewController : public GXViewController,
                                           public GXListViewDataSource,
                                           public GXListViewDelegate {
public:
    enum Section : int32_t { kAccountSection = 0, kPreferencesSection, kRentalsSection, kPrivacySection, kSectionCount };
    // The rows section 1 may show; generalSectionRowIndexes() says which it does.
    enum GeneralRow : int32_t { kStoreFrontRow = 0, kQualityRow, kPreviewsRow, kFavoritesRow, kMatchingRow, kRadioRow };
    enum RentalsRow : int32_t { kCheckRentalsRow = 0, kStopLoadingRow };

    static pf::Ref<SettingsStoreOptionsViewController> init();
    SettingsStoreOptionsViewController();
    // Makes the Store category open this screen (SettingsScreens); start-up calls it.
    static void registerScreen();

    static const char* StoreFrontChangingBinding() { return "StoreFrontChangingBinding"; }
    static const char* CurrentStoreFrontBinding() { return "CurrentStoreFrontBinding"; }
    static const char* PurchaseSyncStatusBinding() { return "PurchaseSyncStatusBinding"; }
    static const char* MusicSyncStatusBinding() { return "MusicSyncStatusBinding"; }

    GXMediaMenuView* menuView() const { return _menu.get(); }
    SettingsPreviewView* previewView() const { return _preview.get(); }
    const std::vector<int32_t>& generalSectionRowIndexes() const { return _generalSectionRowIndexes; }
    const pf::Ref<KRXFamilyDetailsResponse>& familyDetailsResponse() const { return _familyDetailsResponse; }
    bool isCheckingForRentals() const { return _checkingForRentals; }

    // The next playback resolution from `current`: SD to the highest the box plays, then down
    // one step at a time; Auto only ever starts the cycle.
    static int64_t nextPlaybackResolution(int64_t current, int64_t maximum);
    static bool _shouldDisableMenus();

    void updateBoundStoreFrontChanging();
    void updateBoundCurrentStoreFront();
    void _updateBoundSyncStatus();

    std::optional<int32_t> numberOfSectionsInList(GXListView& list) override;
    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listSectionHeaderForSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    void controlWasActivated() override;
    std::string accessibilityLabel() const override;

protected:
    ~SettingsStoreOptionsViewController() override;

private:
    void _setUp();
    GXListView* _list() const;
    void _reload();
    void _reloadStoreFrontRow();
    void _computeGeneralRows();
    void _setHelp(std::optional<std::string> text);
    void _selectAccountRow();
    void _selectGeneralRow(int32_t row);
    void _selectCheckRentals();
    void _selectStopLoading();
    void _dataClientStatusChanged(pf::Notification* notification);
    void _rentalRefreshCheckComplete(pf::Notification* notification);
    void _rentalCheckTimedOut(uint64_t check);
    void _stopRentalCheck();
    void _updateLoadingMenuItem(GXMenuItem* item);
    std::optional<std::string> _currentStoreFrontTitle() const;
    static std::optional<std::string> _currentAccountName();
    void _logout();
    void _push(pf::Ref<GXController> screen);

    pf::Ref<GXMediaMenuView> _menu;
    pf::Ref<SettingsPreviewView> _preview;
    pf::Ref<KRXBindingAdaptor> _bindings;
    pf::Ref<KRXParvelAccountManager> _parvelAccountManager;
    pf::Ref<KRXFamilyDetailsResponse> _familyDetailsResponse;
    // The store's privacy notice; without its bundle the last section has no row.
    pf::Ref<ZQPrivacyFlow> _privacyFlow;
    std::vector<int32_t> _generalSectionRowIndexes;
    pf::Ref<pf::Object> _rentalObservation;
    pf::Ref<pf::Timer> _rentalTimeout;
    pf::Ref<KRXBindingAdaptor> _accountNameBinding;
    uint64_t _rentalCheck = 0;
    bool _requireReloadOnActivation = false;
    bool _checkingForRentals = false;
};
