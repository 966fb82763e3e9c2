#include "apps/settings/SettingsScreenSaverController.h"

#include "apps/settings/SettingsChooseAlbumArtworkController.h"
#include "apps/settings/SettingsPreviewView.h"
#include "apps/settings/SettingsScreenSaverDetailsController.h"
#include "apps/settings/SettingsScreens.h"
#include "apps/settings/SettingsStrings.h"
#include "platform/base/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXLog.h"
#include "settings/store/KRXDefaultPhotos.h"
#include "settings/store/KRXScreenSaverTheme.h"
#include "settings/store/KRXSettingsFacade.h"
#include "system/screensaver/KRXScreenSaverArchiver.h"
#include "system/screensaver/KRXScreenSaverManager.h"
#include "system/screensaver/KRXScreenSaverPrefetchTask.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/core/accessibility/GXSayline.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"
#include "ui/widgets/KRXImageUtilities.h"

namespace {

constexpr int32_t kSelectionSound = 1;
constexpr int32_t kSettingSound = 10;
constexpr int32_t kSettingsSection = 0;
constexpr int32_t kScreenSaversSection = 1;
constexpr int32_t kSettingsRowCount = 4;
enum SettingsRow : int32_t { kStartAfterRow = 0, kMusicRow = 1, kPreviewRow = 2, kSourceRow = 3 };
constexpr int64_t kNeverTimeout = -1;
constexpr const char* kLogComponent = "settings";

KRXSettingsFacade& facade() { return *KRXSettingsFacade::sharedInstance(); }

bool sameLook(const KRXScreenSaverTheme* a, const KRXScreenSaverTheme* b) {
    return a && b && a->localizableKey() == b->localizableKey();
}

}  // namespace

void SettingsScreenSaverController::registerScreen() {
    SettingsScreens::registerScreen("SettingsScreenSaverController",
                                    [] { return pf::Ref<GXController>(SettingsScreenSaverController::init()); });
}

pf::Ref<SettingsScreenSaverController> SettingsScreenSaverController::init(
    pf::Ref<SettingsChooseAlbumArtworkController> albumArtworkController) {
    auto screen = pf::make<SettingsScreenSaverController>();
    screen->_setUp(std::move(albumArtworkController));
    return screen;
}

SettingsScreenSaverController::SettingsScreenSaverController() = default;

SettingsScreenSaverController::~SettingsScreenSaverController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    if (_menuView && _menuView->list()) {
        _menuView->list()->setDataSource(nullptr);
        _menuView->list()->setDelegate(nullptr);
    }
}

void SettingsScreenSaverController::_setUp(pf::Ref<SettingsChooseAlbumArtworkController> albumArtworkController) {
    _menuView = pf::make<GXMediaMenuView>();
    pf::Ref<SettingsScreenSaverController> self(this);
    _menuView->list()->setDataSource(pf::IWeak<GXListViewDataSource>(self));
    _menuView->list()->setDelegate(pf::IWeak<GXListViewDelegate>(self));
    auto preview = pf::make<SettingsPreviewView>();
    preview->setInstructionTextWithAttributes(SettingsLocalizedString("SETTINGSScreenSaverInstructions"),
                                              GXThemeInfo::sharedTheme()->promptTextAttributes());
    _menuView->setPreview(preview);
    _menuView->setTitle(SettingsLocalizedString("SETTINGSScreenSaverName"));
    setView(_menuView);
    addLabel(kSettingsScreenSaverControllerLabel);

    _albumArtworkController =
        albumArtworkController ? std::move(albumArtworkController) : SettingsChooseAlbumArtworkController::init();

    auto center = pf::NotificationCenter::defaultCenter();
    center->addObserverSelectorNameObject(this, &SettingsScreenSaverController::_screenSaverPrefetchStarted,
                                          KRXScreenSaverPrefetchStartNotification, nullptr);
    center->addObserverSelectorNameObject(this, &SettingsScreenSaverController::_screenSaverPrefetchStopped,
                                          KRXScreenSaverPrefetchCompleteNotification, nullptr);
    center->addObserverSelectorNameObject(this, &SettingsScreenSaverController::_dataServersChanged,
                                          kKRXDataServerStatusDidChangeNotification, nullptr);
}

void SettingsScreenSaverController::wasExhumed() {
    GXViewController::wasExhumed();
    _reloadListByRefreshingScreensaverThemeItems();
}

std::string SettingsScreenSaverController::accessibilityLabel() const {
    return _menuView ? _menuView->accessibilityLabel() : GXViewController::accessibilityLabel();
}

// MARK: The list

std::optional<int32_t> SettingsScreenSaverController::numberOfSectionsInList(GXListView&) { return 2; }

int32_t SettingsScreenSaverController::_themeRowOffset() { return KRXDevice::isStoreDemoMode() ? 1 : 0; }

std::optional<int32_t> SettingsScreenSaverController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    if (section == kSettingsSection) return kSettingsRowCount;
    if (section == kScreenSaversSection) return int32_t(screensaverThemeItems().size()) + _themeRowOffset();
    return 0;
}

std::optional<pf::Ref<GXControl>> SettingsScreenSaverController::listSectionHeaderForSection(GXListView&,
                                                                                             int32_t section) {
    if (section != kScreenSaversSection) return std::nullopt;
    auto divider = pf::make<GXHorizontalDividerControl>();
    divider->setLabel(SettingsLocalizedString("ScreenSavers"));
    divider->setDrawsLine(true);
    return pf::Ref<GXControl>(divider);
}

std::optional<pf::Ref<GXControl>> SettingsScreenSaverController::listMenuItemForRowAtIndexPath(
    GXListView&, const pf::IndexPath& path) {
    if (path.row() < 0) return std::nullopt;
    if (path.section() == kSettingsSection) {
        if (path.row() >= kSettingsRowCount) return std::nullopt;
        return _settingsItemAtRow(path.row());
    }
    if (path.section() == kScreenSaversSection) return _screenSaverItemAtRow(path.row());
    return std::nullopt;
}

bool SettingsScreenSaverController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path || path->row() < 0) return false;
    if (path->section() == kSettingsSection) return _handleSettingsSelectionAtRow(path->row());
    if (path->section() == kScreenSaversSection) return _handleScreenSaverSelectionAtRow(path->row());
    return false;
}

void SettingsScreenSaverController::_reloadList() { _menuView->list()->reload(); }

// MARK: The settings rows

bool SettingsScreenSaverController::_isAlbumArtSelected() {
    return KRXSettingsFacade::screenSaverCollectionTypeIsAlbumArtwork(
        KRXScreenSaverArchiver::screenSaverTypeFromArchive(facade().screenSaverCollectionArchive()));
}

std::string SettingsScreenSaverController::_timeoutString() {
    int64_t minutes = facade().screenSaverTimeout();
    if (minutes == kNeverTimeout) return SettingsLocalizedString("WQUSettingScreenSaverTimeoutNever");
    return pf::format(SettingsLocalizedString("WQUSettingScreenSaverTimeoutFormatMinutes"), int(minutes));
}

int64_t SettingsScreenSaverController::nextTimeout(int64_t minutes) {
    static constexpr std::pair<int64_t, int64_t> kCycle[] = {{2, 5}, {5, 10}, {10, 15}, {15, 30}, {30, kNeverTimeout}};
    for (const auto& [from, to] : kCycle)
        if (from == minutes) return to;
    return 2;
}

void SettingsScreenSaverController::_incrementTimeout() {
    facade().setScreenSaverTimeout(nextTimeout(facade().screenSaverTimeout()));
}

void SettingsScreenSaverController::_toggleMusicPref() {
    facade().setScreenSaverAllowedOverMusic(!facade().screenSaverAllowedOverMusic());
}

pf::Ref<GXControl> SettingsScreenSaverController::_settingsItemAtRow(int32_t row) {
    auto item = GXMenuItem::control();
    switch (row) {
    case kStartAfterRow:
        item->setText(SettingsLocalizedString("ScreenSaverStartAfter"));
        item->setRightJustifiedText(_timeoutString());
        break;
    case kMusicRow:
        item->setText(SettingsLocalizedString("ScreenSaverShowDuringMusic"));
        item->setRightJustifiedText(GXLocalizedString(facade().screenSaverAllowedOverMusic() ? "Yes" : "No"));
        break;
    case kPreviewRow:
        item->setText(SettingsLocalizedString("WQUSettingScreenSaverPreview"));
        break;
    default: {
        pf::Value archive = facade().screenSaverCollectionArchive();
        bool albumArt = _isAlbumArtSelected();
        item->setText(SettingsLocalizedString(albumArt ? "ScreenSaverAlbumArtwork" : "ScreenSaverPhotos"));
        pf::Value name = KRXScreenSaverArchiver::screenSaverCollectionNameFromArchive(archive);
        if (name.isString()) item->setRightJustifiedText(name.stringValue());
        if (!albumArt || _albumArtworkController->hasMultipleOptions(nullptr))
            item->addAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
        if (KRXScreenSaverManager::sharedInstance()->screenSaverPrefetchActive())
            item->addAccessoryOfType(kGXMenuItemAccessorySpinner);
        break;
    }
    }
    return pf::Ref<GXControl>(item);
}

bool SettingsScreenSaverController::_handleSettingsSelectionAtRow(int32_t row) {
    switch (row) {
    case kStartAfterRow:
        GXSoundHandler::playSound(kSettingSound);
        _incrementTimeout();
        _reloadList();
        return true;
    case kMusicRow:
        GXSoundHandler::playSound(kSettingSound);
        _toggleMusicPref();
        _reloadList();
        return true;
    case kPreviewRow:
        GXSoundHandler::playSound(kSelectionSound);
        KRXScreenSaverManager::sharedInstance()->showScreenSaver();
        return true;
    case kSourceRow:
        if (_isAlbumArtSelected()) {
            _albumArtworkController->handleSelectionUsingStack(stack(), false, nullptr);
        } else {
            _showChoosePhotos();
        }
        return true;
    default:
        return false;
    }
}

void SettingsScreenSaverController::_showChoosePhotos() {
    // Until the photo feature registers its chooser the row does nothing.
    pf::Ref<GXController> chooser = SettingsScreens::makeScreen(kSettingsChooseScreenSaverPhotosClassName);
    GXControllerStack* controllers = stack();
    if (chooser && controllers) controllers->pushController(chooser);
}

// MARK: Prefetch indicator

pf::Ref<pf::IndexPath> SettingsScreenSaverController::_prefetchIndicatorIndexPath() {
    return pf::IndexPath::make(kSettingsSection, kSourceRow);
}

void SettingsScreenSaverController::_setPrefetchIndicatorShown(bool shown) {
    auto* item = dynamic_cast<GXMenuItem*>(_menuView->list()->visibleRowAtIndexPath(*_prefetchIndicatorIndexPath()));
    if (!item) return;
    if (shown)
        item->addAccessoryOfType(kGXMenuItemAccessorySpinner);
    else
        item->removeAccessoryOfType(kGXMenuItemAccessorySpinner);
}

void SettingsScreenSaverController::_screenSaverPrefetchStarted(pf::Notification*) { _setPrefetchIndicatorShown(true); }

void SettingsScreenSaverController::_screenSaverPrefetchStopped(pf::Notification*) { _setPrefetchIndicatorShown(false); }

void SettingsScreenSaverController::_dataServersChanged(pf::Notification*) {
    _reloadListByRefreshingScreensaverThemeItems();
}

// MARK: The screen savers

const std::vector<SettingsScreenSaverThemeItem>& SettingsScreenSaverController::screensaverThemeItems() {
    if (!_screensaverThemeItemsBuilt || _screensaverThemeItemsRequireRefreshing) {
        _screensaverThemeItems = _slideshowThemeItems();
        _screensaverThemeItemsBuilt = true;
        _screensaverThemeItemsRequireRefreshing = false;
    }
    return _screensaverThemeItems;
}

std::vector<SettingsScreenSaverThemeItem> SettingsScreenSaverController::_slideshowThemeItems() {
    bool albumArtAvailable = _albumArtworkController->isAlbumArtAvailable();
    std::vector<SettingsScreenSaverThemeItem> items;
    for (const auto& theme : facade().screensaverThemes()) {
        if (!theme) continue;
        std::string title = localizedStoreString(theme->localizableKey());
        bool both = albumArtAvailable && theme->usableForAlbumArtwork();
        if (theme->usableForPhotos())
            items.push_back({theme,
                             both ? pf::format(SettingsLocalizedString("ScreenSaverAppendedTitlePhoto"), title) : title,
                             SettingsScreenSaverThemeItem::kTargetPhotos});
        if (both)
            items.push_back({theme, pf::format(SettingsLocalizedString("ScreenSaverAppendedTitleAlbumArtwork"), title),
                             SettingsScreenSaverThemeItem::kTargetAlbumArtwork});
    }
    return items;
}

std::optional<pf::Ref<GXControl>> SettingsScreenSaverController::_screenSaverItemAtRow(int32_t row) {
    const int32_t offset = _themeRowOffset();
    const auto& items = screensaverThemeItems();
    auto item = GXMenuItem::control();
    pf::Ref<KRXScreenSaverTheme> selected = facade().selectedScreenSaverTheme();
    if (offset && row == 0) {
        item->setText(GXLocalizedString("WQUSettingScreenSaverRetailName"));
        if (!selected) item->addAccessoryOfType(kGXMenuItemAccessoryCheckMark);
        return pf::Ref<GXControl>(item);
    }
    size_t index = size_t(row - offset);
    if (index >= items.size()) return std::nullopt;
    const SettingsScreenSaverThemeItem& entry = items[index];
    item->setText(entry.title);
    if (entry.theme->hasExtraSetupInfo()) item->addAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
    int32_t selectedTarget = _isAlbumArtSelected() ? SettingsScreenSaverThemeItem::kTargetAlbumArtwork
                                                   : SettingsScreenSaverThemeItem::kTargetPhotos;
    if (entry.target == selectedTarget && selected && selected->slideShowKey() == entry.theme->slideShowKey())
        item->addAccessoryOfType(kGXMenuItemAccessoryCheckMark);
    return pf::Ref<GXControl>(item);
}

bool SettingsScreenSaverController::_handleScreenSaverSelectionAtRow(int32_t row) {
    const int32_t offset = _themeRowOffset();
    pf::Ref<KRXScreenSaverTheme> theme;
    int32_t target = SettingsScreenSaverThemeItem::kTargetPhotos;
    std::string title;
    if (!(offset && row == 0)) {
        const auto& items = screensaverThemeItems();
        size_t index = size_t(row - offset);
        if (index >= items.size()) return false;
        theme = items[index].theme;
        target = items[index].target;
        title = items[index].title;
    }
    GXSoundHandler::playSound(kSelectionSound);
    const bool albumArtWasSelected = _isAlbumArtSelected();
    const bool extraSettings = theme && theme->hasExtraSetupInfo();
    facade().setSelectedScreenSaverTheme(theme.get());

    if (!albumArtWasSelected && target == SettingsScreenSaverThemeItem::kTargetAlbumArtwork) {
        pf::Weak<SettingsScreenSaverController> weak(this);
        // A false answer (no library to take) leaves the theme stored and the list as it is.
        (void)_albumArtworkController->handleSelectionUsingStack(stack(), true,
                                                                 [weak](SettingsChooseAlbumArtworkController&) {
                                                                     if (auto self = weak.strongRef()) self->_reloadList();
                                                                 });
    } else if (albumArtWasSelected && target == SettingsScreenSaverThemeItem::kTargetPhotos) {
        if (KRXDefaultPhotos* photos = KRXDefaultPhotos::shared()) {
            pf::Ref<pf::Object> nature = photos->zeltoDefaultPhotosCollection(photos->unsetDefaultPhotosType());
            if (nature) facade().setScreenSaverPhotoCollection(nature);
        } else {
            _KRXLog(3, kLogComponent, "No built-in photos to switch the screen saver back to.");
        }
        _reloadListByRefreshingScreensaverThemeItems();
    } else {
        _reloadList();
    }

    if (extraSettings) {
        if (GXControllerStack* controllers = stack())
            controllers->pushController(SettingsScreenSaverDetailsController::initWithTitle(title));
    } else if (GXSayline* reader = GXSayline::shared()) {
        reader->speakString(GXLocalizedStringManager::accessibilityLocalizedStringForKey("AXSelected"));
    }
    return true;
}

void SettingsScreenSaverController::_reloadListByRefreshingScreensaverThemeItems() {
    GXListView& list = *_menuView->list();
    std::optional<SettingsScreenSaverThemeItem> remembered;
    if (pf::Ref<pf::IndexPath> selected = list.selectedIndexPath();
        selected && selected->section() == kScreenSaversSection) {
        int32_t index = selected->row() - _themeRowOffset();
        const auto& items = screensaverThemeItems();
        if (index >= 0 && size_t(index) < items.size()) remembered = items[size_t(index)];
    }
    _screensaverThemeItemsRequireRefreshing = true;
    list.reload();
    if (!remembered) return;
    const auto& items = screensaverThemeItems();
    for (size_t index = 0; index < items.size(); ++index) {
        if (items[index].target == remembered->target && sameLook(items[index].theme.get(), remembered->theme.get())) {
            list.selectRowAtIndexPath(*pf::IndexPath::make(kScreenSaversSection, int32_t(index) + _themeRowOffset()));
            break;
        }
    }
}
