// The slideshow settings screen itself; its class operations (the vocabulary) are in
// GXSlideshowSettingsController.cpp.

#include "photos/GXSlideshowSettingsController.h"

#include "media/model/GXPhotoMediaCollection.h"
#include "photos/KRXSlideshowPlaylistController.h"
#include "platform/base/Format.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/PFLayer.h"
#include "platform/services/KRXCloudDataClient.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXLNSManagerInterface.h"
#include "settings/store/GXOstrelSlideshowMusicSetting.h"
#include "settings/store/KRXScreenSaverTheme.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/core/events/GXApplicationInterface.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"
#include "ui/lists/GXOstrelMenuView.h"

#include <algorithm>

namespace {

// Keys of one _menuHistory entry. _switchToMenuTypeRememberCurrentMenu() writes them and
// _returnToPreviousMenu() reads them, so both must change together.
constexpr const char* kMenuTypeKey = "kMenuTypeKey";
constexpr const char* kSelectionRememberyKey = "kSelectionRememberyKey";
constexpr const char* kIgnoreCurrentFocusKey = "ignoreCurrentFocusKey";
constexpr const char* kMenuTitleKey = "kMenuTitleKey";
// Where a theme row keeps its theme.
constexpr const char* kSlideshowStyleLayerKey = "slideshowStyle";
constexpr int kQueryPriority = 1;
// The computers asked for: those sharing a library (2) or a photo application (8).
constexpr uint32_t kMusicSharingServerTypes = kKRXDataServerTypeLibrary | kKRXDataServerTypePhotoApp;
// Height before scaling; listHeightForItemAtIndexPath() fits it to the screen.
constexpr float kRowHeight = 52;

// The values are the list's own section and row numbers. Reordering them moves the rows, and the
// counts in numberOfSectionsInList() and _rowsInSection() have to follow.
enum MainSection : int32_t { kPlaySection = 0, kSettingsSection = 1, kThemesSection = 2 };
enum SettingsRow : int32_t { kShufflePhotosRow = 0, kRepeatPhotosRow = 1, kMusicRow = 2, kShuffleMusicRow = 3 };

// Decides by slideshow key whether choosing a theme opens its details. The arrow on the row is
// decided separately, by title key, in _mainSettingsMenuItem(); a new theme with details needs an
// entry in both.
bool themeHasDetails(const std::string& themeKey) { return themeKey == "Classic" || themeKey == "KenBurns"; }

std::string onOff(bool on) { return GXLocalizedString(on ? "SlideshowSettingsSettingOn" : "SlideshowSettingsSettingOff"); }

// False if either path is null, so two missing paths do not count as the same row.
bool samePath(const pf::IndexPath* a, const pf::IndexPath* b) { return a && b && a->isEqual(*b); }

// Null for a value that is not a data collection; sameID() then matches it with nothing.
pf::Value playlistIDOf(const pf::Value& playlist) {
    auto object = playlist.objectValueAs<KRXDataCollection>();
    return object ? object->valueForProperty(kKRXDataPropertyID) : pf::Value();
}

// Numbers are compared by integer value, and other kinds by equality. Two nulls are not the same:
// a missing identifier must not put a check mark on a row that has none either.
bool sameID(const pf::Value& a, const pf::Value& b) {
    if (a.isNumber() && b.isNumber()) return a.intValue() == b.intValue();
    return !a.isNull() && a == b;
}

}  // namespace

GXSlideshowSettingsController::GXSlideshowSettingsController() = default;

// Observers go first, so that no notification reaches a half torn down controller. The timers and
// queries hold only weak references to it, but they would go on running for nothing if they were
// not cancelled here.
GXSlideshowSettingsController::~GXSlideshowSettingsController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    _setFocusSettleTimer(nullptr);
    _stopRandomThemeSwapping();
    if (_ostrelMenuView) _ostrelMenuView->stopSlideshow();
    _clearPlaylistNameQuery();
    _clearMusicViewData();
}

pf::Ref<GXSlideshowSettingsController> GXSlideshowSettingsController::initWithMediaCollectionPlayHandler(
    pf::Ref<GXPhotoMediaCollection> collection, PlayHandler playHandler) {
    // The work is in _setUp() and not in the constructor because it takes counted and weak
    // references to the controller, which by then has an owner.
    auto controller = pf::make<GXSlideshowSettingsController>();
    controller->_setUp(std::move(collection), std::move(playHandler));
    return controller;
}

pf::Ref<GXSlideshowSettingsController> GXSlideshowSettingsController::init() {
    return initWithMediaCollectionPlayHandler(nullptr, {});
}

// Order matters here: the view must exist before _list() answers anything, the list needs its data
// source before the first menu is shown, and the play handler must be set before the rows are
// counted, since it decides whether there is a Play row.
void GXSlideshowSettingsController::_setUp(pf::Ref<GXPhotoMediaCollection> collection, PlayHandler playHandler) {
    auto facade = KRXSettingsFacade::sharedInstance();
    _playHandler = std::move(playHandler);
    _defaultMusicSettings = facade->ostrelSlideshowMusicSetting();
    // A library that is away keeps the choice: the music row says so until it is back.
    if (_defaultMusicSettings && !_defaultMusicSettings->serverID().isNull())
        _defaultMusicServer = KRXDataServer::findServerWithServerIDComparator(_defaultMusicSettings->serverID());

    _ostrelMenuView = GXOstrelMenuView::initWithMediaCollection(std::move(collection));
    setView(_ostrelMenuView);
    pf::Ref<GXSlideshowSettingsController> self(this);
    // Weak, because the controller owns the view that leads to the list; a strong reference back
    // would keep both alive for good.
    _list()->setDataSource(pf::IWeak<GXListViewDataSource>(self));
    _list()->setDelegate(pf::IWeak<GXListViewDelegate>(self));
    // Nothing to remember yet. The history stays empty, which gxEventAction() takes to mean that
    // the outermost menu is showing.
    _switchToMenuTypeRememberCurrentMenu(kMainMenu, false);

    auto center = pf::NotificationCenter::defaultCenter();
    center->addObserverSelectorNameObject(this, &GXSlideshowSettingsController::_lowMemoryNotification,
                                          GXMemoryPressureNotification, nullptr);
    // A change in the set of servers and a change in one server's status both make the cached list
    // of computers stale, so they share a handler.
    center->addObserverSelectorNameObject(this, &GXSlideshowSettingsController::_musicServersChangedNotification,
                                          kKRXDataServersChangedNotification, nullptr);
    center->addObserverSelectorNameObject(this, &GXSlideshowSettingsController::_musicServersChangedNotification,
                                          kKRXDataServerStatusDidChangeNotification, nullptr);

    _ostrelMenuView->switchToThemeKey(facade->ostrelSlideshowStyle());
    _ostrelMenuView->setLoopPhotos(true);
    _ostrelMenuView->playSlideshow();
    // The main menu is already up, showing an empty name if the playlist is not known yet. When
    // the query answers, _playlistNameQueryComplete() writes the name into that row.
    _initiatePlaylistNameQueryWithDefaultServer();
}

// Null until _setUp() has made the view.
GXListView* GXSlideshowSettingsController::_list() const { return _ostrelMenuView ? _ostrelMenuView->list() : nullptr; }

// MARK: Themes

std::vector<pf::Ref<KRXScreenSaverTheme>>& GXSlideshowSettingsController::_slideshowThemes() {
    // Filtered once and then kept, so a row number in the themes section means the same theme for
    // as long as this controller lives.
    if (!_themes) {
        _themes.emplace();
        for (const auto& theme : KRXSettingsFacade::sharedInstance()->screensaverThemes()) {
            // Themes of the screen saver that make no slideshow of a collection.
            if (theme->localizableKey() == "SlideshowSettingsFloatingMenuTitle" ||
                theme->localizableKey() == "SlideshowSettingsCoverCascadeMenuTitle")
                continue;
            _themes->push_back(theme);
        }
    }
    return *_themes;
}

// Answers 0 also when the stored style is not among the themes shown, for example one that
// _slideshowThemes() leaves out. With an empty list 0 is no valid index, so check for that before
// using it.
size_t GXSlideshowSettingsController::_indexOfCurrentSlideshowTheme() {
    std::string style = KRXSettingsFacade::sharedInstance()->ostrelSlideshowStyle();
    auto& themes = _slideshowThemes();
    for (size_t i = 0; i < themes.size(); ++i)
        if (themes[i]->slideShowKey() == style) return i;
    return 0;
}

size_t GXSlideshowSettingsController::_indexOfStringItemInArrayItemCount(const std::string& item,
                                                                         const std::vector<std::string>& array,
                                                                         size_t count) {
    for (size_t i = 0; i < std::min(count, array.size()); ++i)
        if (array[i] == item) return i;
    return kTransitionNotFound;
}

// MARK: Menus

std::string GXSlideshowSettingsController::_titleForMenuType(int menuType) {
    switch (menuType) {
    case kMainMenu: return GXLocalizedString("SlideshowSettingsMenuTitleSlideshow");
    case kThemeDetailsMenu: {
        // The details menu carries the name of the theme it belongs to. Selecting a theme stores
        // it before switching here, so the stored style already is the one just chosen.
        auto& themes = _slideshowThemes();
        return themes.empty() ? "" : GXLocalizedString(themes[_indexOfCurrentSlideshowTheme()]->localizableKey());
    }
    case kMusicLibraryMenu: return GXLocalizedString("SlideshowSettingsDefaultMusic");
    case kPlaylistMenu: return GXLocalizedString("MusicNameInList");
    default: return "";
    }
}

std::optional<int32_t> GXSlideshowSettingsController::numberOfSectionsInList(GXListView&) {
    switch (_currentMenuType) {
    case kMainMenu: return 3;
    case kThemeDetailsMenu: return 2;
    case kMusicLibraryMenu: return 3;
    // With no playlists the second section is dropped altogether, leaving the row for all songs.
    case kPlaylistMenu: return _playlistsListViewPlaylists.empty() ? 1 : 2;
    default: return 0;
    }
}

int32_t GXSlideshowSettingsController::_rowsInSection(int menu, int32_t section) {
    switch (menu) {
    case kMainMenu:
        // Without a handler the Play section stays but has no rows. The settings and themes thus
        // keep sections 1 and 2 in either case.
        if (section == kPlaySection) return _playHandler ? 1 : 0;
        if (section == kSettingsSection) return 4;
        if (section == kThemesSection) return int32_t(_slideshowThemes().size());
        return 0;
    case kThemeDetailsMenu:
        if (section == 0) return 1;
        if (section == 1) return int32_t(_numberOfTransitions());
        return 0;
    case kMusicLibraryMenu:
        if (section == 0) return 1;
        // May ask for the computers again if the cache was dropped, so the count can change
        // between two calls.
        if (section == 1) return int32_t(_allSharedComputers().size());
        if (section == 2) return _isCloudEnabled() ? 1 : 0;
        return 0;
    case kPlaylistMenu:
        if (section == 0) return 1;
        if (section == 1) return int32_t(_playlistsListViewPlaylists.size());
        return 0;
    default: return 0;
    }
}

std::optional<int32_t> GXSlideshowSettingsController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    return _rowsInSection(_currentMenuType, section);
}

std::optional<std::string> GXSlideshowSettingsController::_headerKey(int menu, int32_t section) const {
    switch (menu) {
    case kMainMenu:
        // The settings get a heading only when the Play row stands above them; otherwise they open
        // the menu and need no divider.
        if (section == kSettingsSection && _playHandler) return "PhotoSlideshowSettings";
        if (section == kThemesSection) return "SlideshowThemesSectionHeaderTitle";
        return std::nullopt;
    case kThemeDetailsMenu: return section == 1 ? std::optional<std::string>("PhotoSlideshowSettingTransitions") : std::nullopt;
    case kMusicLibraryMenu:
        return section == 1 ? std::optional<std::string>("SlideshowSettingsMusicLibrariesHeader") : std::nullopt;
    case kPlaylistMenu:
        return section == 1 && !_playlistsListViewPlaylists.empty() ? std::optional<std::string>("MusicPlaylistsMenuItem")
                                                                   : std::nullopt;
    default: return std::nullopt;
    }
}

std::optional<pf::Ref<GXControl>> GXSlideshowSettingsController::listSectionHeaderForSection(GXListView&,
                                                                                            int32_t section) {
    auto key = _headerKey(_currentMenuType, section);
    // An optional that holds a null control, which is not the same answer as std::nullopt: the
    // question is answered, and the answer is that there is no header.
    if (!key) return pf::Ref<GXControl>();
    auto divider = pf::make<GXHorizontalDividerControl>();
    divider->setLabel(GXLocalizedString(*key));
    return pf::Ref<GXControl>(divider);
}

std::optional<float> GXSlideshowSettingsController::listHeightForItemAtIndexPath(GXListView&, const pf::IndexPath&) {
    return GXScaleHeightToScreen(kRowHeight);
}

// Left empty on the box: the theme's divider height is the list's own default.
std::optional<float> GXSlideshowSettingsController::listHeightForSectionHeader(GXListView&, int32_t) {
    return std::nullopt;  // the theme's divider row height, which is also the list's default
}

std::optional<pf::Ref<GXControl>> GXSlideshowSettingsController::listMenuItemForRowAtIndexPath(
    GXListView&, const pf::IndexPath& path) {
    // The row makers below index the themes and playlists directly, without checks of their own.
    // This test against the current counts is what keeps an outdated path from reading past the
    // end.
    if (path.section() < 0 || path.row() < 0 || path.row() >= _rowsInSection(_currentMenuType, path.section()))
        return pf::Ref<GXControl>();
    pf::Ref<GXMenuItem> item;
    switch (_currentMenuType) {
    case kMainMenu: item = _mainSettingsMenuItem(path); break;
    case kThemeDetailsMenu: item = _themeDetailsMenuItem(path); break;
    case kMusicLibraryMenu: item = _musicLibraryMenuItem(path); break;
    case kPlaylistMenu: item = _playlistMenuItem(path); break;
    default: break;
    }
    return pf::Ref<GXControl>(item);
}

// The order of the tests matters. Without a setting there is no server to look up; a missing
// server is reported before the playlist is considered; and all songs has a fixed title, as no
// playlist name is stored for it.
std::string GXSlideshowSettingsController::_musicRowText() {
    if (!_defaultMusicSettings) return GXLocalizedString("SlideshowSettingsDefaultMusicNotSpecified");
    if (!KRXDataServer::findServerWithServerIDComparator(_defaultMusicSettings->serverID()))
        return GXLocalizedString("SlideshowSettingsDefaultMusicUnavailable");
    if (sameID(_defaultMusicSettings->playlistID(), pf::Value(KRXSettingsFacade::ostrelSlideshowAllSongsPlaylistID())))
        return GXLocalizedString("MusicAllSongsListHeader");
    // Empty while the name query is still under way, or when it found no matching playlist.
    return _defaultPlaylistName.value_or("");
}

pf::Ref<GXMenuItem> GXSlideshowSettingsController::_mainSettingsMenuItem(const pf::IndexPath& path) {
    auto facade = KRXSettingsFacade::sharedInstance();
    auto item = GXMenuItem::control();
    if (path.section() == kPlaySection) {
        item->setText(GXLocalizedString("SlideshowSettingsPlay"));
    } else if (path.section() == kSettingsSection) {
        switch (path.row()) {
        case kShufflePhotosRow:
            item->setText(GXLocalizedString("SlideshowSettingsShufflePhotos"));
            item->setRightJustifiedText(onOff(facade->slideshowShufflePhotos()));
            break;
        case kRepeatPhotosRow:
            item->setText(GXLocalizedString("SlideshowSettingsRepeatPhotos"));
            item->setRightJustifiedText(onOff(facade->slideshowRepeat()));
            break;
        case kMusicRow:
            item->setText(GXLocalizedString("SlideshowSettingsDefaultMusic"));
            item->addAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
            item->setRightJustifiedText(_musicRowText());
            break;
        default:
            item->setText(GXLocalizedString("SlideshowSettingsShuffleMusic"));
            item->setRightJustifiedText(onOff(facade->slideshowShuffleMusic()));
            break;
        }
    } else {
        const auto& theme = _slideshowThemes()[size_t(path.row())];
        item->setText(GXLocalizedString(theme->localizableKey()));
        // Lets _mainSettingsMenuDidSelect() read the theme's key back from the row itself.
        item->layer()->setValueForKey(pf::Value(theme->slideShowKey()), kSlideshowStyleLayerKey);
        if (theme->localizableKey() == "SlideshowSettingsClassicMenuTitle" ||
            theme->localizableKey() == "SlideshowSettingsKenBurnsMenuTitle")
            item->addAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
        // Compared with the stored style, not the previewed one, so the mark stays put while the
        // focus moves over other themes.
        if (theme->slideShowKey() == facade->ostrelSlideshowStyle())
            item->addAccessoryOfType(kGXMenuItemAccessoryCheckMark);
    }
    return item;
}

pf::Ref<GXMenuItem> GXSlideshowSettingsController::_themeDetailsMenuItem(const pf::IndexPath& path) {
    auto facade = KRXSettingsFacade::sharedInstance();
    auto item = GXMenuItem::control();
    if (path.section() == 0) {
        item->setText(GXLocalizedString("PhotoSlideshowSettingTimePerSlide"));
        item->setRightJustifiedText(
            pf::format(GXLocalizedString("PhotoSlideshowSettingTimeFormat"), int(facade->slideshowSecondsPerSlide())));
        return item;
    }
    item->setText(GXLocalizedString(_transitionTitleAtIndex(size_t(path.row())).value_or("")));
    // An unknown stored name gives kTransitionNotFound, 0x7fffffff, which equals no row, so no row
    // is marked.
    if (size_t(path.row()) == _indexOfTransitionID(facade->slideshowSelectedTransitionName()))
        item->addAccessoryOfType(kGXMenuItemAccessoryCheckMark);
    return item;
}

pf::Ref<GXMenuItem> GXSlideshowSettingsController::_musicLibraryMenuItem(const pf::IndexPath& path) {
    auto item = GXMenuItem::control();
    // Null when no music is chosen; sameID() never matches null, so then only the first row can be
    // marked.
    const pf::Value chosen = _defaultMusicSettings ? _defaultMusicSettings->serverID() : pf::Value();
    if (path.section() == 0) {
        item->setText(GXLocalizedString("SlideshowSettingsDefaultMusicNotSpecified"));
        if (!_defaultMusicSettings) item->addAccessoryOfType(kGXMenuItemAccessoryCheckMark);
        return item;
    }
    // Null if the computer went away after the row was counted. The row then falls back to the
    // fixed title and gets no check mark.
    pf::Ref<KRXDataServer> server = _musicServerForMusicListViewIndexPath(path);
    item->setText(path.section() == 1 && server ? server->name() : GXLocalizedString("LumoraMatchTitle"));
    item->addAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
    if (server && sameID(server->serverID(), chosen)) item->addAccessoryOfType(kGXMenuItemAccessoryCheckMark);
    return item;
}

// Null for a row outside the list, which _setMusicServerPlaylistIDPlaylist() treats as no music.
pf::Value GXSlideshowSettingsController::_playlistIDAtRow(int32_t row) const {
    if (row < 0 || size_t(row) >= _playlistsListViewPlaylists.size()) return {};
    return playlistIDOf(_playlistsListViewPlaylists[size_t(row)]);
}

pf::Ref<GXMenuItem> GXSlideshowSettingsController::_playlistMenuItem(const pf::IndexPath& path) {
    auto item = GXMenuItem::control();
    pf::Value id;
    if (path.section() == 0) {
        item->setText(GXLocalizedString("MusicAllSongsListHeader"));
        id = pf::Value(KRXSettingsFacade::ostrelSlideshowAllSongsPlaylistID());
    } else {
        auto playlist = _playlistsListViewPlaylists[size_t(path.row())].objectValueAs<KRXDataCollection>();
        item->setText(playlist ? playlist->valueForProperty(kKRXDataPropertyName).stringValue() : "");
        id = _playlistIDAtRow(path.row());
    }
    if (_defaultMusicSettings && sameID(id, _defaultMusicSettings->playlistID()))
        item->addAccessoryOfType(kGXMenuItemAccessoryCheckMark);
    return item;
}

// MARK: Focus and preview

void GXSlideshowSettingsController::_setFocusSettleTimer(pf::Ref<pf::Timer> timer) {
    // Replaces and cancels in one step, so at most one preview is pending. Passing null just
    // cancels.
    if (_focusSettleTimer && _focusSettleTimer->isValid()) _focusSettleTimer->invalidate();
    _focusSettleTimer = std::move(timer);
}

// Restarts the wait whenever the focus reaches another row. Moving over rows 3, 4 and 5 within 2 s
// previews row 5 alone, and a repeated report for row 5 neither restarts its wait nor previews it
// again.
bool GXSlideshowSettingsController::listDidFocusItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path || samePath(path, _ignoreRepeatEventsForIndexPath.get())) return true;
    _setFocusSettleTimer(nullptr);
    _ignoreRepeatEventsForIndexPath = nullptr;
    // The music menus have nothing to preview. The remembered row was cleared above, so it cannot
    // be mistaken for a row of theirs.
    if (_currentMenuType != kMainMenu && _currentMenuType != kThemeDetailsMenu) return true;
    // A path of its own, because the timer needs it after this call has returned.
    _ignoreRepeatEventsForIndexPath = pf::IndexPath::make(path->section(), path->row());
    // The timer must not keep the controller alive: if the screen goes within the 2 s, the block
    // finds nothing and does nothing.
    pf::Weak<GXSlideshowSettingsController> weakThis(this);
    _setFocusSettleTimer(pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        kFocusSettleSeconds, false, [weakThis](pf::Timer*) {
            if (auto controller = weakThis.strongRef()) controller->_focusSettleTimerFired();
        }));
    return true;
}

void GXSlideshowSettingsController::_focusSettleTimerFired() {
    // Cleared before the preview, so that a later press of the row does not take it for pending
    // and preview a second time. The path stays, to ignore repeated reports for this row.
    _focusSettleTimer = nullptr;
    if (_ignoreRepeatEventsForIndexPath) _didFocusItemAtIndexPath(*_ignoreRepeatEventsForIndexPath);
}

void GXSlideshowSettingsController::_didFocusItemAtIndexPath(const pf::IndexPath& path) {
    if (_currentMenuType == kMainMenu) _mainSettingsMenuDidFocus(path);
    if (_currentMenuType == kThemeDetailsMenu) _themeDetailsMenuDidFocus(path);
}

void GXSlideshowSettingsController::_stopRandomThemeSwapping() {
    if (!_randomThemeSwappingTimer) return;
    _randomThemeSwappingTimer->invalidate();
    _randomThemeSwappingTimer = nullptr;
}

void GXSlideshowSettingsController::_mainSettingsMenuDidFocus(const pf::IndexPath& path) {
    // Focus on Play or on a setting leaves the preview as it is, including a running change of
    // random themes.
    if (path.section() != kThemesSection) return;
    // Stopped before anything else is shown; otherwise the next tick would replace the theme the
    // user has just moved to.
    _stopRandomThemeSwapping();
    auto& themes = _slideshowThemes();
    if (path.row() < 0 || size_t(path.row()) >= themes.size()) return;
    // Recognises Random by its place at the top and not by its key, so this relies on the order in
    // which the settings list the themes.
    if (path.row() == 0) {
        // Random shows what it may become, one drawn theme after another.
        pf::Weak<GXSlideshowSettingsController> weakThis(this);
        // The first change comes after 10 s, not at once; until then the preview keeps the theme
        // it had.
        _randomThemeSwappingTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
            kRandomThemeSwapSeconds, true, [weakThis](pf::Timer*) {
                if (auto controller = weakThis.strongRef()) controller->_swapSlideshowTheme();
            });
        return;
    }
    _ostrelMenuView->switchToThemeKey(themes[size_t(path.row())]->slideShowKey());
}

// Draws from the filtered list, so a theme that this screen hides cannot turn up in the preview.
// If none can be drawn the preview stays as it is, and the same theme may come up twice running.
void GXSlideshowSettingsController::_swapSlideshowTheme() {
    if (auto theme = _randomlySelectedSlideshowThemeKeyFromCollection(_slideshowThemes()))
        _ostrelMenuView->switchToThemeKey(*theme);
}

void GXSlideshowSettingsController::_themeDetailsMenuDidFocus(const pf::IndexPath& path) {
    // Section 0 is the time per slide, which takes effect in the preview when it is pressed, not
    // when it is focused.
    if (path.section() != 1) return;
    if (auto transition = _transitionIDAtIndex(size_t(path.row()))) _ostrelMenuView->switchToTransition(*transition);
}

// MARK: Selection

bool GXSlideshowSettingsController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path) return true;
    // A press inside the 2 s does not wait: the pending preview is dropped and the pressed row is
    // previewed now. A row that was already previewed has no timer left and is not shown again.
    if (_focusSettleTimer) {
        _setFocusSettleTimer(nullptr);
        _didFocusItemAtIndexPath(*path);
    }
    // Checked again because the select handlers index the themes and playlists without testing the
    // row.
    if (path->row() < 0 || path->row() >= _rowsInSection(_currentMenuType, path->section())) return true;
    // The play handler runs code from outside, which may take this screen off the stack; this
    // reference keeps the object alive until the call is done.
    pf::Ref<GXSlideshowSettingsController> protectedThis(this);
    switch (_currentMenuType) {
    case kMainMenu: _mainSettingsMenuDidSelect(*path); break;
    case kThemeDetailsMenu: _themeDetailsMenuDidSelect(*path); break;
    case kMusicLibraryMenu: _musicLibraryMenuDidSelect(*path); break;
    case kPlaylistMenu: _playlistMenuDidSelect(*path); break;
    default: break;
    }
    return true;
}

// Borrowed pointers to the rows on screen, meant for use at once: a menu switch may replace the
// rows. Rows that are not menu items are left out.
std::vector<GXMenuItem*> GXSlideshowSettingsController::_visibleMenuItems() const {
    std::vector<GXMenuItem*> items;
    if (!_list()) return items;
    for (const auto& row : _list()->visibleRowsAndRange(nullptr))
        if (auto* item = dynamic_cast<GXMenuItem*>(row.get())) items.push_back(item);
    return items;
}

// Moves the mark among the visible rows without rebuilding the menu. Rows made later take their
// mark from the stored settings in the row makers, so the caller has to store the choice as well.
void GXSlideshowSettingsController::_markOnly(const pf::IndexPath& path) {
    for (GXMenuItem* item : _visibleMenuItems()) item->removeAccessoryOfType(kGXMenuItemAccessoryCheckMark);
    if (auto* item = dynamic_cast<GXMenuItem*>(_list()->visibleRowAtIndexPath(path)))
        item->addAccessoryOfType(kGXMenuItemAccessoryCheckMark);
}

void GXSlideshowSettingsController::_mainSettingsMenuDidSelect(const pf::IndexPath& path) {
    auto facade = KRXSettingsFacade::sharedInstance();
    if (path.section() == kPlaySection) {
        if (_playHandler) _playHandler(this);
        return;
    }
    if (path.section() == kSettingsSection) {
        // Null if the row is not on screen. The setting is still stored then, and only the text
        // update is skipped.
        auto* item = dynamic_cast<GXMenuItem*>(_list()->visibleRowAtIndexPath(path));
        bool now = false;
        switch (path.row()) {
        case kShufflePhotosRow:
            now = !facade->slideshowShufflePhotos();
            facade->setSlideshowShufflePhotos(now);
            break;
        case kRepeatPhotosRow:
            now = !facade->slideshowRepeat();
            facade->setSlideshowRepeat(now);
            break;
        // Returns here, since the line after the switch would write On or Off over the name of the
        // music.
        case kMusicRow: _switchToMenuTypeRememberCurrentMenu(kMusicLibraryMenu, true); return;
        default:
            now = !facade->slideshowShuffleMusic();
            facade->setSlideshowShuffleMusic(now);
            break;
        }
        if (item) item->setRightJustifiedText(onOff(now));
        return;
    }
    auto* row = _list()->visibleRowAtIndexPath(path);
    const auto& theme = _slideshowThemes()[size_t(path.row())];
    if (!theme->slideShowKey().empty()) facade->setOstrelSlideshowStyle(theme->slideShowKey());
    _markOnly(path);
    // Uses the key kept on the row, or the theme's own if the row is not visible.
    std::string style = row ? row->layer()->valueForKey(kSlideshowStyleLayerKey).stringValue() : theme->slideShowKey();
    // Comes after the choice is stored, because the new menu takes its title from the stored
    // style.
    if (themeHasDetails(style)) _switchToMenuTypeRememberCurrentMenu(kThemeDetailsMenu, true);
}

void GXSlideshowSettingsController::_themeDetailsMenuDidSelect(const pf::IndexPath& path) {
    if (path.section() == 0) return _toggleTimePerSlide();
    auto transition = _transitionIDAtIndex(size_t(path.row()));
    // Only a row outside the table gets here without an identifier, and then the stored transition
    // is kept.
    if (!transition) return;
    KRXSettingsFacade::sharedInstance()->setSlideshowSelectedTransitionName(*transition);
    _markOnly(path);
}

// Steps to the next time and wraps around: 2, 3, 5, 10, 20, then 2 again. A stored value not in
// the list, such as 7, is not found and goes to 2 as well.
void GXSlideshowSettingsController::_toggleTimePerSlide() {
    auto facade = KRXSettingsFacade::sharedInstance();
    const auto& choices = timePerSlideValues();
    auto found = std::find(choices.begin(), choices.end(), int(facade->slideshowSecondsPerSlide()));
    int next = found == choices.end() || found + 1 == choices.end() ? choices.front() : *(found + 1);
    facade->setSlideshowSecondsPerSlide(next);
    // The row at section 0, row 0 is the time per slide only in the theme details menu, which is
    // where this is called from.
    if (auto* item = dynamic_cast<GXMenuItem*>(_list()->visibleRowAtIndexPath(*pf::IndexPath::make(0, 0))))
        item->setRightJustifiedText(pf::format(GXLocalizedString("PhotoSlideshowSettingTimeFormat"), next));
    _ostrelMenuView->setTimePerSlide(double(next));
}

// Choosing no music takes effect at once. Choosing a library stores nothing yet: it fetches the
// playlists, here if the library is connected or else through a pushed playlist screen, and both
// ways end in _showPlaylists().
void GXSlideshowSettingsController::_musicLibraryMenuDidSelect(const pf::IndexPath& path) {
    if (path.section() == 0) {
        // Cancels both queries first, so that no late answer brings back a name or a playlist menu
        // for music that was just turned off.
        _clearPlaylistNameQuery();
        _clearMusicViewData();
        for (GXMenuItem* item : _visibleMenuItems()) item->removeAccessoryOfType(kGXMenuItemAccessorySpinner);
        _markOnly(path);
        _setMusicServerPlaylistIDPlaylist(nullptr, {}, nullptr);
        _ostrelMenuView->setMuted(true);
        return;
    }
    pf::Ref<KRXDataServer> server = _musicServerForMusicListViewIndexPath(path);
    if (!server) return;
    // Takes the spinner from the library pressed before, so that just the latest one shows as
    // loading.
    for (GXMenuItem* item : _visibleMenuItems()) item->removeAccessoryOfType(kGXMenuItemAccessorySpinner);
    uint32_t clientType = _clientTypeForServer(*server);
    pf::Ref<KRXDataClient> client = server->dataClientOfType(clientType);
    _clearPlaylistNameQuery();
    if (client && client->status() == kKRXDataClientStatusConnected) {
        if (auto* item = dynamic_cast<GXMenuItem*>(_list()->visibleRowAtIndexPath(path)))
            item->addAccessoryOfType(kGXMenuItemAccessorySpinner);
        // One playlist query at a time: pressing a second library gives up on the first.
        if (_playlistsListViewQuery) _playlistsListViewQuery->cancelProcessing();
        auto query = KRXSlideshowPlaylistController::newPlaylistsQueryWithDataClient(client.get());
        _playlistsListViewQuery = query;
        pf::Weak<GXSlideshowSettingsController> weakThis(this);
        client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(
            query, kQueryPriority, pf::DispatchQueue::main(), [weakThis, query, server] {
                auto controller = weakThis.strongRef();
                // Cancelling may come too late to stop a completion that is already queued.
                // Comparing the queries drops such an answer, so the playlists of library A cannot
                // open after library B was pressed.
                if (!controller || controller->_playlistsListViewQuery != query) return;
                controller->_showPlaylists(server, query->results());
            });
        return;
    }
    pf::Weak<GXSlideshowSettingsController> weakThis(this);
    // The block holds the server strongly, so it is still there to be stored with the chosen
    // playlist, but holds the controller weakly.
    auto playlists = KRXSlideshowPlaylistController::initWithServerIDDataClientTypeCompletionHandler(
        server->serverID(), clientType, [weakThis, server](const pf::Value& results) {
            if (auto controller = weakThis.strongRef()) controller->_showPlaylists(server, results);
        });
    // Without a stack there is nowhere to show the playlist screen, and it is released at the end
    // of this function.
    if (GXControllerStack* controllers = stack()) controllers->pushController(playlists);
}

// The server and the playlists are stored before the switch, because the new menu counts its rows
// from them and looks among them for the chosen playlist.
void GXSlideshowSettingsController::_showPlaylists(const pf::Ref<KRXDataServer>& server, const pf::Value& playlists) {
    for (GXMenuItem* item : _visibleMenuItems()) item->removeAccessoryOfType(kGXMenuItemAccessorySpinner);
    _playlistsListViewQuery = nullptr;
    _playlistsListViewServer = server;
    _playlistsListViewPlaylists = playlists.arrayValue();
    // Remembered, so that Menu leads back to the menu this was reached from.
    _switchToMenuTypeRememberCurrentMenu(kPlaylistMenu, true);
}

void GXSlideshowSettingsController::_playlistMenuDidSelect(const pf::IndexPath& path) {
    _markOnly(path);
    // The row for all songs has a fixed identifier and no playlist object; its name comes from
    // _musicRowText() instead.
    pf::Value id = path.section() == 0 ? pf::Value(KRXSettingsFacade::ostrelSlideshowAllSongsPlaylistID())
                                       : _playlistIDAtRow(path.row());
    pf::Ref<pf::Object> playlist;
    // Reads the playlist directly; listDidSelectItemAtIndexPath() has already checked the row
    // against the count.
    if (path.section() == 1) playlist = _playlistsListViewPlaylists[size_t(path.row())].objectValue();
    _setMusicServerPlaylistIDPlaylist(_playlistsListViewServer, id, playlist);
}

void GXSlideshowSettingsController::_setMusicServerPlaylistIDPlaylist(const pf::Ref<KRXDataServer>& server,
                                                                      const pf::Value& playlistID,
                                                                      const pf::Ref<pf::Object>& playlist) {
    // A name still being looked up belongs to the previous choice and must not be written over the
    // new one.
    _clearPlaylistNameQuery();
    // A server and an identifier are both needed. If either is missing the setting is cleared, and
    // that is how the first row of the music menu turns music off.
    if (server && !playlistID.isNull()) {
        _defaultMusicSettings = GXOstrelSlideshowMusicSetting::initWithServerPlaylistID(*server, playlistID);
        _defaultMusicServer = server;
        auto collection = pf::dynamicCast<KRXDataCollection>(playlist);
        // The playlist is at hand, so its name is taken from it and no query is needed. For all
        // songs there is no playlist and the name stays unset.
        _defaultPlaylistName = collection ? std::optional<std::string>(
                                                collection->valueForProperty(kKRXDataPropertyName).stringValue())
                                          : std::nullopt;
    } else {
        _defaultMusicSettings = nullptr;
        _defaultMusicServer = nullptr;
        _defaultPlaylistName.reset();
    }
    // Passes null when no music is chosen, so the stored setting follows the member in both cases.
    KRXSettingsFacade::sharedInstance()->setOstrelSlideshowMusicSetting(_defaultMusicSettings.get());
}

// MARK: Menu switching

void GXSlideshowSettingsController::_switchToMenuTypeRememberCurrentMenu(int menuType, bool remember) {
    // A pending preview names a row by numbers that will mean something else in the next menu.
    _setFocusSettleTimer(nullptr);
    if (remember) {
        pf::Value entry = pf::Value::dictionary({{kMenuTypeKey, _currentMenuType}});
        if (auto selection = _list()->selectedIndexPath())
            entry.setObjectForKey(pf::Value(pf::Ref<pf::Object>(selection)), kSelectionRememberyKey);
        // Notes whether the focused row had been previewed or was waiting to be, so that coming
        // back to it does not start the wait again.
        entry.setObjectForKey(bool(_ignoreRepeatEventsForIndexPath), kIgnoreCurrentFocusKey);
        entry.setObjectForKey(_ostrelMenuView->title(), kMenuTitleKey);
        _menuHistory.push_back(entry);
    }
    _ignoreRepeatEventsForIndexPath = nullptr;
    _currentMenuType = menuType;
    _ostrelMenuView->setTitle(_titleForMenuType(menuType));
    // Leaves the playlist menu out on purpose: _showPlaylists() has just filled the data it is
    // about to show.
    if (menuType == kMainMenu || menuType == kMusicLibraryMenu) _clearMusicViewData();
    // The list asks its data source for sections and rows by _currentMenuType, so the type has to
    // be set before the view changes menus, and the focus can be placed only after that.
    _ostrelMenuView->switchToNewMenu();
    _updateListFocusOnMenuSwitch();
}

// Undoes one step of the history. From the playlists the first call leads to the music libraries
// and the second to the main menu.
void GXSlideshowSettingsController::_returnToPreviousMenu() {
    _setFocusSettleTimer(nullptr);
    if (_menuHistory.empty()) return;
    if (_currentMenuType == kThemeDetailsMenu) {
        // A transition only looked at goes back to the stored one.
        pf::Ref<pf::IndexPath> selection = _list()->selectedIndexPath();
        // Must run while the details menu is still showing, as it looks at the focused row's check
        // mark. With Cube stored and the focus on Wipe, Wipe has no mark and the preview goes back
        // to Cube.
        auto* focused = selection ? dynamic_cast<GXMenuItem*>(_list()->visibleRowAtIndexPath(*selection)) : nullptr;
        if (focused && !focused->accessories().count(kGXMenuItemAccessoryCheckMark))
            _ostrelMenuView->switchToTransition(KRXSettingsFacade::sharedInstance()->slideshowSelectedTransitionName());
    }
    pf::Value entry = _menuHistory.back();
    _menuHistory.pop_back();
    _currentMenuType = int(entry[kMenuTypeKey].intValue());
    auto selection = entry[kSelectionRememberyKey].objectValueAs<pf::IndexPath>();
    // Set before the row is selected below, so that a focus report for that same row is ignored
    // and the preview is left alone.
    _ignoreRepeatEventsForIndexPath = entry[kIgnoreCurrentFocusKey].boolValue() ? selection : nullptr;
    _ostrelMenuView->setTitle(entry[kMenuTitleKey].stringValue());
    _ostrelMenuView->switchToNewMenu();
    // Without a remembered selection the list keeps whatever focus the switch gave it.
    if (selection) _list()->selectRowAtIndexPath(*selection);
}

// Puts the focus on the stored choice of the new menu, and on the very first row when there is
// none or it is not listed. Going back does not use this; it restores the remembered row.
void GXSlideshowSettingsController::_updateListFocusOnMenuSwitch() {
    auto facade = KRXSettingsFacade::sharedInstance();
    pf::Ref<pf::IndexPath> target = pf::IndexPath::make(0, 0);
    switch (_currentMenuType) {
    case kMainMenu:
        // With a handler the target stays on Play. Without one section 0 is empty, so the focus
        // goes to the current theme instead.
        if (!_playHandler) target = pf::IndexPath::make(kThemesSection, int32_t(_indexOfCurrentSlideshowTheme()));
        break;
    case kThemeDetailsMenu: {
        std::string stored = facade->slideshowSelectedTransitionName();
        size_t index = _indexOfTransitionID(stored);
        // A stored "Droplet" is at index 3 of the table and gives section 1, row 3. An unknown
        // name keeps the focus on the time per slide.
        if (!stored.empty() && index != kTransitionNotFound) target = pf::IndexPath::make(1, int32_t(index));
        break;
    }
    case kMusicLibraryMenu: {
        if (!_defaultMusicSettings) break;
        bool found = false;
        // Section 1 holds the computers and section 2 the cloud, and the first match ends both
        // loops. If the library is away no row matches, and the focus falls on the row for no
        // music.
        for (int32_t section = 1; section < 3 && !found; ++section)
            for (int32_t row = 0; row < _rowsInSection(kMusicLibraryMenu, section) && !found; ++row) {
                auto path = pf::IndexPath::make(section, row);
                auto server = _musicServerForMusicListViewIndexPath(*path);
                if (server && sameID(server->serverID(), _defaultMusicSettings->serverID())) target = path, found = true;
            }
        break;
    }
    case kPlaylistMenu:
        // When all songs is chosen, a match in this loop is not needed: the default target,
        // section 0, row 0, is that very row.
        for (int32_t row = 0; _defaultMusicSettings && row < int32_t(_playlistsListViewPlaylists.size()); ++row)
            if (sameID(_playlistIDAtRow(row), _defaultMusicSettings->playlistID())) {
                target = pf::IndexPath::make(1, row);
                break;
            }
        break;
    default: break;
    }
    _list()->selectRowAtIndexPath(*target);
}

// MARK: Music libraries

uint32_t GXSlideshowSettingsController::_clientTypeForServer(const KRXDataServer& server) {
    return GXOstrelSlideshowMusicSetting::clientTypeForServer(server);
}

// Null for the row for no music in section 0 and for a computer no longer in the list, so callers
// have to test the result.
pf::Ref<KRXDataServer> GXSlideshowSettingsController::_musicServerForMusicListViewIndexPath(const pf::IndexPath& path) {
    if (path.section() == 1) {
        const auto& computers = _allSharedComputers();
        return path.row() >= 0 && size_t(path.row()) < computers.size() ? computers[size_t(path.row())] : nullptr;
    }
    if (path.section() == 2) return KRXDataServer::defaultServer();
    return nullptr;
}

// The list is fetched when first needed and after a change of servers. An empty answer is not
// treated as final: the next call asks again, so a computer found later can still appear. The
// reference is good until the cache is next dropped or refilled.
const std::vector<pf::Ref<KRXDataServer>>& GXSlideshowSettingsController::_allSharedComputers() {
    if (!_musicServers || _musicServers->empty()) {
        auto* lanshare = KRXLNSManagerInterface::shared();
        // Without a manager the result is an empty list, so the menu simply has no computers.
        _musicServers = lanshare ? lanshare->lansharesOfTypes(kMusicSharingServerTypes) : std::vector<pf::Ref<KRXDataServer>>{};
    }
    return *_musicServers;
}

bool GXSlideshowSettingsController::_isCloudEnabled() const {
    auto cloud = KRXCloudDataClient::cloudDataClient();
    return cloud && cloud->isFennickEnabled();
}

// Just drops the cache; the next call of _allSharedComputers() fetches the list again.
void GXSlideshowSettingsController::_musicServersChangedNotification(pf::Notification*) { _musicServers.reset(); }

// Clearing the query member matters as much as cancelling: the completion compares itself with it
// and gives up when they differ.
void GXSlideshowSettingsController::_clearMusicViewData() {
    if (_playlistsListViewQuery) _playlistsListViewQuery->cancelProcessing();
    _playlistsListViewQuery = nullptr;
    _playlistsListViewServer = nullptr;
    _playlistsListViewPlaylists.clear();
}

// MARK: The chosen playlist's name

void GXSlideshowSettingsController::_initiatePlaylistNameQueryWithDefaultServer() {
    if (!_defaultMusicServer || !_defaultMusicSettings) return;
    const pf::Value& playlistID = _defaultMusicSettings->playlistID();
    // An identifier that is not a number, or is 0, is not looked up.
    if (!playlistID.isNumber() || playlistID.intValue() == 0) return;
    pf::Ref<KRXDataClient> client = _defaultMusicServer->dataClientOfType(_clientTypeForServer(*_defaultMusicServer));
    if (client && client->status() == kKRXDataClientStatusConnected) return _initiatePlaylistNameQueryWithDataClient(client);
    // The flag keeps the observer from being added twice. It is added before the connection is
    // asked for, so that a quick change of status is not missed.
    if (!_observingPlaylistNameClient) {
        _observingPlaylistNameClient = true;
        pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
            this, &GXSlideshowSettingsController::_playlistNameDataClientStatusChanged,
            kKRXDataClientStatusDidChangeNotification, nullptr);
    }
    // A server of this type is reached through its own client; the others are connected by the
    // manager.
    if (_defaultMusicServer->serverType() == kKRXDataServerTypeNotServed) {
        if (client) client->connect();
    } else if (auto* lanshare = KRXLNSManagerInterface::shared()) {
        lanshare->connectToServer(_defaultMusicServer.get());
    }
}

// Hears about every client, because the observer names no object, and so has to pick out the one
// it waits for.
void GXSlideshowSettingsController::_playlistNameDataClientStatusChanged(pf::Notification* notification) {
    auto* client = dynamic_cast<KRXDataClient*>(notification->object());
    if (!client || !_defaultMusicSettings) return;
    uint32_t wanted = _defaultMusicSettings->clientType();
    // All the wanted bits must be present: with 6 wanted, a client of type 4 gives 4 and is passed
    // over, while type 7 gives 6 and is accepted. The client must also belong to the chosen
    // server.
    if ((client->clientType() & wanted) != wanted || client->dataServer() != _defaultMusicServer) return;
    int32_t status = client->status();
    // Other states are steps on the way, so the wait goes on. Connected and failed both end it,
    // but only connected leads to a query; after a failure the name stays as it was.
    if (status != kKRXDataClientStatusConnected && status != kKRXDataClientStatusFailed) return;
    _observingPlaylistNameClient = false;
    pf::NotificationCenter::defaultCenter()->removeObserverNameObject(this, kKRXDataClientStatusDidChangeNotification,
                                                                      nullptr);
    if (status == kKRXDataClientStatusConnected) _initiatePlaylistNameQueryWithDataClient(pf::Ref<KRXDataClient>(client));
}

void GXSlideshowSettingsController::_initiatePlaylistNameQueryWithDataClient(const pf::Ref<KRXDataClient>& client) {
    // A new lookup replaces one under way; the comparison in the completion below then ignores the
    // older answer.
    if (_playlistNamePlaylistsQuery) _playlistNamePlaylistsQuery->cancelProcessing();
    // The playlists the playlist menu would list, asked only for their names.
    auto query = KRXSlideshowPlaylistController::newPlaylistsQueryWithDataClient(client.get());
    query->setProperties({kKRXDataPropertyName});
    _playlistNamePlaylistsQuery = query;
    pf::Weak<GXSlideshowSettingsController> weakThis(this);
    client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(
        query, kQueryPriority, pf::DispatchQueue::main(), [weakThis, query] {
            auto controller = weakThis.strongRef();
            if (controller && controller->_playlistNamePlaylistsQuery == query) controller->_playlistNameQueryComplete(query);
        });
}

void GXSlideshowSettingsController::_playlistNameQueryComplete(const pf::Ref<KRXDataQuery>& query) {
    _playlistNamePlaylistsQuery = nullptr;
    // The music may have been turned off while the query ran.
    if (!_defaultMusicSettings) return;
    for (const pf::Value& result : query->results().arrayValue()) {
        auto playlist = result.objectValueAs<KRXDataCollection>();
        if (!playlist || !sameID(playlist->valueForProperty(kKRXDataPropertyID), _defaultMusicSettings->playlistID()))
            continue;
        _defaultPlaylistName = playlist->valueForProperty(kKRXDataPropertyName).stringValue();
        // The same numbers mean other rows elsewhere: section 1, row 2 is Music here but Dissolve
        // in the theme details. In another menu only the member is set, and the row picks it up
        // when it is next made.
        if (_currentMenuType == kMainMenu)
            if (auto* item = dynamic_cast<GXMenuItem*>(
                    _list()->visibleRowAtIndexPath(*pf::IndexPath::make(kSettingsSection, kMusicRow))))
                item->setRightJustifiedText(*_defaultPlaylistName);
        return;
    }
}

// Ends the lookup at whichever stage it is, waiting for a connection or for an answer. Calling it
// with neither under way does no harm.
void GXSlideshowSettingsController::_clearPlaylistNameQuery() {
    if (_observingPlaylistNameClient) {
        _observingPlaylistNameClient = false;
        pf::NotificationCenter::defaultCenter()->removeObserverNameObject(this, kKRXDataClientStatusDidChangeNotification,
                                                                          nullptr);
    }
    if (_playlistNamePlaylistsQuery) _playlistNamePlaylistsQuery->cancelProcessing();
    _playlistNamePlaylistsQuery = nullptr;
}

// MARK: Events and lifecycle

bool GXSlideshowSettingsController::gxEventAction(GXEvent& event) {
    switch (event.remoteAction()) {
    case kGXRemoteMenuButton:
        // Menu walks back through this screen's own menus first. Once the history is empty, the
        // preview is stopped and the event goes to the base class.
        if (!_menuHistory.empty()) {
            _returnToPreviousMenu();
            return true;
        }
        _stopRandomThemeSwapping();
        _ostrelMenuView->stopSlideshow();
        return GXViewController::gxEventAction(event);
    case kGXRemotePlayPauseButton: _ostrelMenuView->toggleSlideshowPlayback(); return true;
    case kGXRemoteUpButton:
    case kGXRemoteDownButton:
    case kGXRemoteTouchUp:
    case kGXRemoteTouchDown:
    case kGXRemoteTouchSwipeUp:
    case kGXRemoteTouchSwipeDown:
        // Forgets the remembered row as well as the timer, so the next focus report starts a full
        // 2 s wait, even if it names the same row. The event still goes on to the base class,
        // which handles it.
        if (event.value() == 1) {
            _setFocusSettleTimer(nullptr);
            _ignoreRepeatEventsForIndexPath = nullptr;
        }
        return GXViewController::gxEventAction(event);
    default: return GXViewController::gxEventAction(event);
    }
}

// Something else may still hold the controller after it is popped, so the timers are stopped here
// and not left to the destructor.
void GXSlideshowSettingsController::wasPopped() {
    _setFocusSettleTimer(nullptr);
    _stopRandomThemeSwapping();
    GXViewController::wasPopped();
}

// Gives way in two steps: the first warning stops the preview but keeps the screen and its
// settings usable, and any later one removes the screen. The flag is not reset, so this holds
// however far apart the warnings come.
void GXSlideshowSettingsController::_lowMemoryNotification(pf::Notification*) {
    if (!_memoryWarningAlreadyReceived) {
        _memoryWarningAlreadyReceived = true;
        _ostrelMenuView->stopSlideshow();
        return;
    }
    // This screen goes, wherever it is on the stack: a dialog above it may be the top.
    if (GXControllerStack* controllers = stack()) controllers->removeController(pf::Ref<GXController>(this));
}
