#pragma once

#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class GXControllerStack;
class GXMediaMenuView;
class KRXScreenSaverTheme;
class SettingsChooseAlbumArtworkController;
namespace pf {
class Notification;
}

// The label the screen-saver screen carries; the source choosers pop back to it.
inline constexpr const char* kSettingsScreenSaverControllerLabel = "KRXScreenSaverControllerLabel";
// The screen-saver photo chooser, registered by the photo feature in SettingsScreens.
inline constexpr const char* kSettingsChooseScreenSaverPhotosClassName = "SettingsChooseScreenSaverPhotosController";

// One row of the theme section: a theme shown with photos (target 0) or album artwork (target 1).
struct SettingsScreenSaverThemeItem {
    static constexpr int32_t kTargetPhotos = 0;
    static constexpr int32_t kTargetAlbumArtwork = 1;

    pf::Ref<KRXScreenSaverTheme> theme;
    std::string title;
    int32_t target = kTargetPhotos;
};

// The Settings appliance's screen-saver screen: when the saver starts, whether it may come up
// while music plays, a preview, the photo or album-artwork source, and one row per theme and
// target (in store demo mode the store's own saver first). Every value is read afresh from the
// settings facade and the screen-saver archive when a row is built and written at once. Main
// thread.
class SettingsScreenSaverController : public GXViewController,
                                      public GXListViewDataSource,
                                      public GXListViewDelegate {
public:
    // Under "SettingsScreenSaverController" in the Settings screens.
    static void registerScreen();

    // Without a chooser given the screen makes its own.
    static pf::Ref<SettingsScreenSaverController> init(
        pf::Ref<SettingsChooseAlbumArtworkController> albumArtworkController = nullptr);
    SettingsScreenSaverController();

    GXMediaMenuView* menuView() const { return _menuView.get(); }
    SettingsChooseAlbumArtworkController* albumArtworkController() const { return _albumArtworkController.get(); }
    // Built on first use and after a refresh was asked for.
    const std::vector<SettingsScreenSaverThemeItem>& screensaverThemeItems();

    void wasExhumed() override;

    std::optional<int32_t> numberOfSectionsInList(GXListView& list) override;
    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listSectionHeaderForSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    std::string accessibilityLabel() const override;

    // The start-after cycle: 2, 5, 10, 15, 30 minutes, never (-1), and back to 2.
    static int64_t nextTimeout(int64_t minutes);

    void _reloadListByRefreshingScreensaverThemeItems();

protected:
    ~SettingsScreenSaverController() override;

private:
    void _setUp(pf::Ref<SettingsChooseAlbumArtworkController> albumArtworkController);
    pf::Ref<GXControl> _settingsItemAtRow(int32_t row);
    std::optional<pf::Ref<GXControl>> _screenSaverItemAtRow(int32_t row);
    bool _handleSettingsSelectionAtRow(int32_t row);
    bool _handleScreenSaverSelectionAtRow(int32_t row);
    std::string _timeoutString();
    void _incrementTimeout();
    void _toggleMusicPref();
    void _showChoosePhotos();
    void _screenSaverPrefetchStarted(pf::Notification* notification);
    void _screenSaverPrefetchStopped(pf::Notification* notification);
    void _setPrefetchIndicatorShown(bool shown);
    static pf::Ref<pf::IndexPath> _prefetchIndicatorIndexPath();
    std::vector<SettingsScreenSaverThemeItem> _slideshowThemeItems();
    bool _isAlbumArtSelected();
    void _dataServersChanged(pf::Notification* notification);
    // The store-demo row comes first in store demo mode.
    static int32_t _themeRowOffset();
    void _reloadList();

    pf::Ref<GXMediaMenuView> _menuView;
    pf::Ref<SettingsChooseAlbumArtworkController> _albumArtworkController;
    std::vector<SettingsScreenSaverThemeItem> _screensaverThemeItems;
    bool _screensaverThemeItemsBuilt = false;
    bool _screensaverThemeItemsRequireRefreshing = false;
};
