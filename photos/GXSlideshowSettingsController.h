#pragma once

#include "platform/base/IndexPath.h"
#include "platform/base/Value.h"
#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class GXMenuItem;
class GXOstrelMenuView;
class GXPhotoMediaCollection;
class GXOstrelSlideshowMusicSetting;
class KRXDataClient;
class KRXDataQuery;
class KRXDataServer;
class KRXScreenSaverTheme;
namespace pf {
class Notification;
class Timer;
}

// The slideshow settings screen: theme, transition and time per slide (of the themes that take
// them), shuffling and repeating, background music and its shuffling, over a live preview of the
// photos at hand (the view, a GXOstrelMenuView). Every choice is stored at once; a row previews
// once the focus has rested on it for 2 s. Four menus share the list:
//
//   main (0) --theme with details--> theme details (1)
//   main --music--> music library (2) --a library--> playlists (3) [through the playlist screen
//   when the library is not connected]; Menu walks back along the way taken.
//
// Its class operations are the slideshow vocabulary that the photo player and the screen-saver
// settings share: the transitions with their titles, the transitions a random one is drawn from,
// the times per slide and the random draw of a theme. Main thread.
class GXSlideshowSettingsController : public GXViewController,
                                      public GXListViewDataSource,
                                      public GXListViewDelegate {
public:
    using PlayHandler = std::function<void(GXSlideshowSettingsController*)>;
    enum MenuType : int { kMainMenu = 0, kThemeDetailsMenu = 1, kMusicLibraryMenu = 2, kPlaylistMenu = 3 };
    static constexpr double kFocusSettleSeconds = 2.0;
    static constexpr double kRandomThemeSwapSeconds = 10.0;

    // Both may be null: no preview photos, no Play row.
    static pf::Ref<GXSlideshowSettingsController> initWithMediaCollectionPlayHandler(
        pf::Ref<GXPhotoMediaCollection> collection, PlayHandler playHandler);
    static pf::Ref<GXSlideshowSettingsController> init();
    GXSlideshowSettingsController();

    // The list's rows, by the menu shown.
    std::optional<int32_t> numberOfSectionsInList(GXListView& list) override;
    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listSectionHeaderForSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    std::optional<float> listHeightForItemAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    std::optional<float> listHeightForSectionHeader(GXListView& list, int32_t section) override;
    bool listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;

    bool gxEventAction(GXEvent& event) override;
    void wasPopped() override;

    GXOstrelMenuView* ostrelMenuView() const { return _ostrelMenuView.get(); }
    int currentMenuType() const { return _currentMenuType; }
    const PlayHandler& playHandler() const { return _playHandler; }
    bool focusSettling() const { return bool(_focusSettleTimer); }
    // The row whose focus is settling or was last previewed.
    const pf::IndexPath* ignoreRepeatEventsForIndexPath() const { return _ignoreRepeatEventsForIndexPath.get(); }
    bool randomThemeSwapping() const { return bool(_randomThemeSwappingTimer); }
    GXOstrelSlideshowMusicSetting* defaultMusicSettings() const { return _defaultMusicSettings.get(); }
    const std::optional<std::string>& defaultPlaylistName() const { return _defaultPlaylistName; }
    const std::vector<pf::Value>& menuHistory() const { return _menuHistory; }

    // Internal steps, named as the screen's parts call each other.
    void _switchToMenuTypeRememberCurrentMenu(int menuType, bool remember);
    void _returnToPreviousMenu();
    void _updateListFocusOnMenuSwitch();
    void _didFocusItemAtIndexPath(const pf::IndexPath& path);
    void _toggleTimePerSlide();
    void _setMusicServerPlaylistIDPlaylist(const pf::Ref<KRXDataServer>& server, const pf::Value& playlistID,
                                           const pf::Ref<pf::Object>& playlist);
    pf::Ref<KRXDataServer> _musicServerForMusicListViewIndexPath(const pf::IndexPath& path);
    const std::vector<pf::Ref<KRXDataServer>>& _allSharedComputers();
    bool _isCloudEnabled() const;
    std::vector<pf::Ref<KRXScreenSaverTheme>>& _slideshowThemes();
    size_t _indexOfCurrentSlideshowTheme();
    static size_t _indexOfStringItemInArrayItemCount(const std::string& item, const std::vector<std::string>& array,
                                                     size_t count);

    // What _indexOfTransitionID answers for an identifier not in the table.
    static constexpr size_t kTransitionNotFound = 0x7fffffff;

    // A theme key drawn from the settings' whole theme list; none when no theme can be drawn.
    static std::optional<std::string> randomlySelectedSlideshowThemeKey();
    // Draws among `themes`, never "Random" or "CoverCascade".
    static std::optional<std::string> _randomlySelectedSlideshowThemeKeyFromCollection(
        const std::vector<pf::Ref<KRXScreenSaverTheme>>& themes);

    // The localized transition titles in table order, without those that localize to "".
    static std::vector<std::string> slideshowTransitionTitles();
    // The identifier of the first transition whose localized title is `title`.
    static std::optional<std::string> transitionIdentifierForTitle(const std::string& title);
    // The transition/direction identifiers a "Random" transition draws from.
    static const std::vector<std::string>& randomTransitionIDs();
    // Seconds per slide the screen offers, in order.
    static const std::vector<int>& timePerSlideValues();

    // Title key and identifier of each transition, in display order.
    static const std::vector<std::pair<std::string, std::string>>& _transitionsData();
    static size_t _numberOfTransitions();
    static std::optional<std::string> _transitionTitleAtIndex(size_t index);
    static std::optional<std::string> _transitionIDAtIndex(size_t index);
    static size_t _indexOfTransitionID(const std::string& transitionID);

protected:
    ~GXSlideshowSettingsController() override;

private:
    void _setUp(pf::Ref<GXPhotoMediaCollection> collection, PlayHandler playHandler);
    GXListView* _list() const;
    std::string _titleForMenuType(int menuType);
    void _setFocusSettleTimer(pf::Ref<pf::Timer> timer);
    void _focusSettleTimerFired();
    void _swapSlideshowTheme();
    void _stopRandomThemeSwapping();
    void _clearMusicViewData();
    void _clearPlaylistNameQuery();
    void _initiatePlaylistNameQueryWithDefaultServer();
    void _initiatePlaylistNameQueryWithDataClient(const pf::Ref<KRXDataClient>& client);
    void _playlistNameDataClientStatusChanged(pf::Notification* notification);
    void _playlistNameQueryComplete(const pf::Ref<KRXDataQuery>& query);
    void _musicServersChangedNotification(pf::Notification* notification);
    void _lowMemoryNotification(pf::Notification* notification);
    void _showPlaylists(const pf::Ref<KRXDataServer>& server, const pf::Value& playlists);
    // Every visible row of the list, as menu items.
    std::vector<GXMenuItem*> _visibleMenuItems() const;
    void _markOnly(const pf::IndexPath& path);
    std::string _musicRowText();
    static uint32_t _clientTypeForServer(const KRXDataServer& server);

    // Menus.
    int32_t _rowsInSection(int menu, int32_t section);
    pf::Ref<GXMenuItem> _mainSettingsMenuItem(const pf::IndexPath& path);
    pf::Ref<GXMenuItem> _themeDetailsMenuItem(const pf::IndexPath& path);
    pf::Ref<GXMenuItem> _musicLibraryMenuItem(const pf::IndexPath& path);
    pf::Ref<GXMenuItem> _playlistMenuItem(const pf::IndexPath& path);
    std::optional<std::string> _headerKey(int menu, int32_t section) const;
    void _mainSettingsMenuDidFocus(const pf::IndexPath& path);
    void _themeDetailsMenuDidFocus(const pf::IndexPath& path);
    void _mainSettingsMenuDidSelect(const pf::IndexPath& path);
    void _themeDetailsMenuDidSelect(const pf::IndexPath& path);
    void _musicLibraryMenuDidSelect(const pf::IndexPath& path);
    void _playlistMenuDidSelect(const pf::IndexPath& path);
    pf::Value _playlistIDAtRow(int32_t row) const;

    pf::Ref<GXOstrelMenuView> _ostrelMenuView;
    std::vector<pf::Value> _menuHistory;
    std::optional<std::vector<pf::Ref<KRXScreenSaverTheme>>> _themes;
    pf::Ref<pf::Timer> _randomThemeSwappingTimer;
    int _currentMenuType = kMainMenu;
    bool _memoryWarningAlreadyReceived = false;
    std::optional<std::vector<pf::Ref<KRXDataServer>>> _musicServers;
    pf::Ref<KRXDataServer> _defaultMusicServer;
    std::optional<std::string> _defaultPlaylistName;
    pf::Ref<GXOstrelSlideshowMusicSetting> _defaultMusicSettings;
    pf::Ref<KRXDataQuery> _playlistNamePlaylistsQuery;
    bool _observingPlaylistNameClient = false;
    pf::Ref<KRXDataServer> _playlistsListViewServer;
    pf::Ref<KRXDataQuery> _playlistsListViewQuery;
    std::vector<pf::Value> _playlistsListViewPlaylists;
    pf::Ref<pf::Timer> _focusSettleTimer;
    pf::Ref<pf::IndexPath> _ignoreRepeatEventsForIndexPath;
    PlayHandler _playHandler;
};
