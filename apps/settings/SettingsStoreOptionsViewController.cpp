#include "apps/settings/SettingsStoreOptionsViewController.h"

#include "accounts/GXAccount.h"
#include "accounts/GXAccountType.h"
#include "accounts/GXAuthenticationManager.h"
#include "media/engine/KRXVideoCacheManager.h"
#include "media/model/GXParentalControlManagerInterface.h"
#include "platform/base/Format.h"
#include "platform/services/KRXImage.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/services/KRXBindingAdaptor.h"
#include "platform/services/KRXCloudDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXFamilyDetailsResponse.h"
#include "platform/services/KRXMainThread.h"
#include "platform/services/KRXParvelAccountManager.h"
#include "platform/services/KRXStoreAccountManager.h"
#include "platform/services/KRXStoreFront.h"
#include "platform/store/QVAccount.h"
#include "podcasts/favorites/KRXFavoritesManager.h"
#include "apps/settings/SettingsMenuScreen.h"
#include "apps/settings/SettingsPreviewView.h"
#include "apps/settings/SettingsRowBinding.h"
#include "apps/settings/SettingsScreens.h"
#include "apps/settings/SettingsStoreAccountManagementController.h"
#include "apps/settings/SettingsStoreFrontViewController.h"
#include "apps/settings/SettingsStrings.h"
#include "settings/store/KRXSettingsFacade.h"
#include "shell/mainmenu/GXApplianceManager.h"
#include "shell/mainmenu/KRXMainMenuController.h"
#include "merchants/KRXRadioKeyBagInterface.h"
#include "system/setup/ZQBundle.h"
#include "system/setup/ZQPrivacyFlow.h"
#include "system/setup/ZQPrivacySplashController.h"
#include "ui/core/accessibility/GXAXFocusContext.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controllers/GXAuthenticationController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/GXAuthenticatorInterface.h"
#include "ui/core/controls/GXBlockSelectionHandler.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"

#include <cmath>

namespace {

constexpr int32_t kDemoLimitSound = 17;
constexpr int32_t kLimitSound = 18;
constexpr int64_t kSyncStarting = 1;
constexpr int64_t kSyncRunning = 2;
constexpr int32_t kClientReady = 2;
constexpr uint32_t kCloudClientType = 32;
constexpr uint32_t kCloudVideoClientType = 64;
constexpr int32_t kAccessHidden = 1;
constexpr const char* kMusicAppliance = "com.zelto.dorvane.appliance.music";
constexpr const char* kCloudLibraryCategory = "krx-parvel-library";
constexpr const char* kRadioMerchant = "quenby";
constexpr const char* kMoviesAppliance = "com.zelto.dorvane.appliance.movies";
constexpr const char* kPrivacyBundle = "com.zelto.onboarding.lumorastore";

bool syncUnderWay(int64_t status) { return status == kSyncStarting || status == kSyncRunning; }

const char* const kResolutionKeys[] = {"WQUSettingMusicStoreResolutionAuto", "WQUSettingMusicStoreSD",
                                       "WQUSettingMusicStoreHD720", "WQUSettingMusicStoreHD1080"};
const char* const kResolutionHelpKeys[] = {"WQUSettingMusicStoreBestPossiblePlaybackInfoText",
                                           "WQUSettingMusicStoreSDInfoText", "WQUSettingMusicStoreHD720InfoText",
                                           "WQUSettingMusicStoreHD1080InfoText"};
const char* const kSortKeys[] = {"WQUSettingMusicStoreSortByDate", "WQUSettingMusicStoreSortAlphabetically",
                                 "WQUSettingMusicStoreSortOff"};
const char* const kSortHelpKeys[] = {"WQUSettingMusicStoreSortByDateInfoText",
                                     "WQUSettingMusicStoreSortAlphabeticallyInfoText",
                                     "WQUSettingMusicStoreSortOffInfoText"};

template <size_t N>
const char* keyFor(const char* const (&keys)[N], int64_t value) {
    return value >= 0 && size_t(value) < N ? keys[size_t(value)] : keys[0];
}

bool storeHasAccounts() { return !KRXStoreAccountManager::sharedInstance()->accounts().empty(); }

bool cloudAccountSignedIn() {
    pf::Ref<GXAuthenticationManager> manager =
        GXAuthenticationManager::managerForAccountType(GXAccountType::halvern().get());
    return manager && manager->currentAccount();
}

bool matchingOffered() {
    auto client = KRXCloudDataClient::cloudDataClient();
    if (!client->isFennickAvailableInStoreFront() || !client->isFennickPurchased() || client->status() != kClientReady)
        return false;
    auto* parental = GXParentalControlManagerInterface::shared();
    return !parental ||
           parental->computeAccessModeForApplianceWithCategoryIdentifier(kMusicAppliance, kCloudLibraryCategory) !=
               kAccessHidden;
}

bool radioAdvertisingOffered() {
    auto* radio = KRXRadioKeyBagInterface::shared();
    if (!radio) return false;
    pf::Value bag = radio->radioKeyBagDict();
    if (!bag.isDictionary() || !bag["base-url"].isString()) return false;
    if (!KRXStoreAccountManager::sharedInstance()->activeAccount()) return false;
    // The bag and the client are separate objects: the client is the one the data server holds.
    pf::Ref<KRXDataClient> client = KRXDataServer::defaultServer()->dataClientOfType(kKRXDataClientTypeRadio);
    if (!client || client->status() != kClientReady) return false;
    auto* parental = GXParentalControlManagerInterface::shared();
    return !(parental && parental->accessControlEnabled() &&
             parental->accessModeForMerchantIdentifier(kRadioMerchant) == kAccessHidden);
}

pf::Ref<GXController> storeSignIn() {
    pf::Ref<GXAuthenticationManager> manager = GXAuthenticationManager::managerForAccountType(GXAccountType::lumora().get());
    if (!manager) return nullptr;
    pf::IRef<GXAuthenticatorInterface> authenticator = manager->authenticatorWithAccount(nullptr);
    return authenticator ? pf::Ref<GXController>(authenticator->makeAuthenticationController()) : nullptr;
}

}  // namespace

pf::Ref<SettingsStoreOptionsViewController> SettingsStoreOptionsViewController::init() {
    auto screen = pf::make<SettingsStoreOptionsViewController>();
    screen->_setUp();
    return screen;
}

SettingsStoreOptionsViewController::SettingsStoreOptionsViewController() = default;

void SettingsStoreOptionsViewController::registerScreen() {
    SettingsScreens::registerScreen("SettingsStoreOptionsViewController",
                                    [] { return pf::Ref<GXController>(SettingsStoreOptionsViewController::init()); });
}

SettingsStoreOptionsViewController::~SettingsStoreOptionsViewController() {
    auto center = pf::NotificationCenter::defaultCenter();
    center->removeObserver(this);
    if (_rentalObservation) center->removeObserver(_rentalObservation.get());
    if (_rentalTimeout) _rentalTimeout->invalidate();
    if (_bindings) _bindings->releaseBindingAdaptor();
    if (_accountNameBinding) _accountNameBinding->releaseBindingAdaptor();
    SettingsTearDownMenuScreen(_menu);
}

void SettingsStoreOptionsViewController::_setUp() {
    SettingsSetUpMenuScreen(*this, SettingsLocalizedString("WQUSettingStore"), _menu, _preview);

    _bindings = pf::make<KRXBindingAdaptor>();
    pf::Weak<SettingsStoreOptionsViewController> weak(this);
    auto storeFront = KRXStoreFront::sharedInstance();
    auto cloud = KRXCloudDataClient::cloudDataClient();
    _bindings->establishBinding(StoreFrontChangingBinding(), *storeFront, "changingStoreFront", pf::Value(), [weak] {
        if (auto screen = weak.strongRef()) screen->updateBoundStoreFrontChanging();
    });
    _bindings->establishBinding(CurrentStoreFrontBinding(), *storeFront, "locale", pf::Value(), [weak] {
        if (auto screen = weak.strongRef()) screen->updateBoundCurrentStoreFront();
    });
    auto syncChanged = [weak] {
        KRXPerformBlockOnMainThread([weak] {
            if (auto screen = weak.strongRef()) screen->_updateBoundSyncStatus();
        });
    };
    _bindings->establishBinding(PurchaseSyncStatusBinding(), *cloud, "purchaseSyncStatus", pf::Value(), syncChanged);
    _bindings->establishBinding(MusicSyncStatusBinding(), *cloud, "musicSyncStatus", pf::Value(), syncChanged);

    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &SettingsStoreOptionsViewController::_dataClientStatusChanged, kKRXDataClientStatusWillChangeNotification,
        nullptr);

    if (pf::Ref<ZQBundle> bundle = ZQBundle::bundleWithIdentifier(kPrivacyBundle))
        _privacyFlow = ZQPrivacyFlow::flowWithBundle(*bundle);

    _parvelAccountManager = pf::make<KRXParvelAccountManager>();
    if (_parvelAccountManager->activeAccountName())
        _parvelAccountManager->fetchFamilyDetailsWithCompletion([weak](pf::Ref<KRXFamilyDetailsResponse> response) {
            if (auto screen = weak.strongRef()) screen->_familyDetailsResponse = std::move(response);
        });
}

GXListView* SettingsStoreOptionsViewController::_list() const { return _menu ? _menu->list() : nullptr; }

void SettingsStoreOptionsViewController::_reload() {
    if (GXListView* list = _list()) list->reload();
}

void SettingsStoreOptionsViewController::_reloadStoreFrontRow() {
    GXListView* list = _list();
    if (!list) return;
    for (size_t row = 0; row < _generalSectionRowIndexes.size(); ++row)
        if (_generalSectionRowIndexes[row] == kStoreFrontRow)
            list->reloadItemAtIndexPath(*pf::IndexPath::make(kPreferencesSection, int32_t(row)));
}

std::string SettingsStoreOptionsViewController::accessibilityLabel() const {
    return _menu ? _menu->accessibilityLabel() : GXViewController::accessibilityLabel();
}

void SettingsStoreOptionsViewController::controlWasActivated() {
    if (_requireReloadOnActivation) _reload();
    GXViewController::controlWasActivated();
}

bool SettingsStoreOptionsViewController::_shouldDisableMenus() {
    auto client = KRXCloudDataClient::cloudDataClient();
    return syncUnderWay(client->purchaseSyncStatus()) || syncUnderWay(client->musicSyncStatus());
}

int64_t SettingsStoreOptionsViewController::nextPlaybackResolution(int64_t current, int64_t maximum) {
    if (current <= 1) return maximum;
    return current - 1;
}

void SettingsStoreOptionsViewController::updateBoundStoreFrontChanging() {
    // Read as the change is announced: the store's answer comes on a worker, and a switch it has
    // ended before the main loop runs the block would leave the old store front's account in.
    const bool changing = KRXStoreFront::sharedInstance()->isChangingStoreFront();
    pf::Weak<SettingsStoreOptionsViewController> weak(this);
    KRXPerformBlockOnMainThread([weak, changing] {
        auto screen = weak.strongRef();
        if (!screen) return;
        // Purchases belong to a store front: the account of the old one is signed out.
        if (changing) screen->_logout();
        screen->_reloadStoreFrontRow();
    });
}

void SettingsStoreOptionsViewController::updateBoundCurrentStoreFront() {
    pf::Weak<SettingsStoreOptionsViewController> weak(this);
    KRXPerformBlockOnMainThread([weak] {
        if (auto screen = weak.strongRef()) screen->_reloadStoreFrontRow();
    });
}

void SettingsStoreOptionsViewController::_updateBoundSyncStatus() { _reload(); }

void SettingsStoreOptionsViewController::_dataClientStatusChanged(pf::Notification* notification) {
    auto* client = notification ? dynamic_cast<KRXDataClient*>(notification->object()) : nullptr;
    if (!client || (client->clientType() != kCloudClientType && client->clientType() != kCloudVideoClientType)) return;
    if (notification->userInfo()[kKRXDataClientStatusChangeFromInfo].intValue() == 1) _reload();
}

void SettingsStoreOptionsViewController::_logout() {
    auto accounts = KRXStoreAccountManager::sharedInstance();
    if (pf::Ref<QVAccount> active = accounts->activeAccount()) {
        if (auto* cache = KRXVideoCacheManager::sharedInstance()) cache->stopCaching();
        _updateLoadingMenuItem(nullptr);
        accounts->signOutAccount(active);
    }
    _reload();
}

std::optional<std::string> SettingsStoreOptionsViewController::_currentStoreFrontTitle() const {
    pf::Ref<KRXStoreFrontLocale> locale = KRXStoreFront::sharedInstance()->locale();
    if (!locale) return std::nullopt;
    return locale->displayName();
}

std::optional<std::string> SettingsStoreOptionsViewController::_currentAccountName() {
    std::optional<std::string> name = KRXStoreAccountManager::sharedInstance()->activeAccountName();
    if (name && name->empty()) return std::nullopt;
    return name;
}

void SettingsStoreOptionsViewController::_computeGeneralRows() {
    _generalSectionRowIndexes = {kStoreFrontRow, kQualityRow, kPreviewsRow, kFavoritesRow};
    if (matchingOffered()) _generalSectionRowIndexes.push_back(kMatchingRow);
    if (radioAdvertisingOffered()) _generalSectionRowIndexes.push_back(kRadioRow);
}

std::optional<int32_t> SettingsStoreOptionsViewController::numberOfSectionsInList(GXListView&) { return kSectionCount; }

std::optional<int32_t> SettingsStoreOptionsViewController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    switch (section) {
        case kAccountSection: return 1;
        case kPreferencesSection:
            _computeGeneralRows();
            return int32_t(_generalSectionRowIndexes.size());
        case kRentalsSection: return 2;
        case kPrivacySection: return _privacyFlow ? 1 : 0;
        default: return 0;
    }
}

std::optional<pf::Ref<GXControl>> SettingsStoreOptionsViewController::listSectionHeaderForSection(GXListView&,
                                                                                                 int32_t section) {
    if (section <= kAccountSection || section >= kSectionCount) return std::nullopt;
    if (section == kPrivacySection && !_privacyFlow) return std::nullopt;
    auto divider = pf::make<GXHorizontalDividerControl>();
    if (section == kPreferencesSection) {
        divider->setLabel(SettingsLocalizedString("WQUSettingPreferencesDividerItem"));
        divider->setDrawsLine(true);
    }
    return pf::Ref<GXControl>(divider);
}

std::optional<pf::Ref<GXControl>> SettingsStoreOptionsViewController::listMenuItemForRowAtIndexPath(
    GXListView&, const pf::IndexPath& path) {
    auto item = GXMenuItem::control();
    auto facade = KRXSettingsFacade::sharedInstance();
    switch (path.section()) {
        case kAccountSection:
            if (storeHasAccounts()) {
                item->setText(SettingsLocalizedString("WQUSettingMusicStoreManageAccounts"));
                item->addAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
                // Follows the account manager, not the list's last reload; one row at a time.
                if (_accountNameBinding) _accountNameBinding->releaseBindingAdaptor();
                _accountNameBinding = SettingsBindRowProperty(
                    *item, "rightJustifiedText", *KRXStoreAccountManager::sharedInstance(), "activeAccount.accountName",
                    pf::Value(), [](GXMenuItem& row, const pf::Value& name) {
                        row.setRightJustifiedText(name.isString() ? name.stringValue() : std::string());
                    });
            } else {
                item->setText(SettingsLocalizedString("WQUSettingMusicStoreAccountSignIn"));
            }
            item->setDimmed(_shouldDisableMenus());
            break;
        case kPreferencesSection: {
            if (path.row() < 0 || size_t(path.row()) >= _generalSectionRowIndexes.size()) return std::nullopt;
            switch (_generalSectionRowIndexes[size_t(path.row())]) {
                case kStoreFrontRow:
                    item->setText(SettingsLocalizedString("WQUSettingMusicStoreLocale"));
                    if (KRXStoreFront::sharedInstance()->isChangingStoreFront())
                        item->addAccessoryOfType(kGXMenuItemAccessorySpinner);
                    else if (std::optional<std::string> title = _currentStoreFrontTitle())
                        item->setRightJustifiedText(*title);
                    break;
                case kQualityRow:
                    item->setText(SettingsLocalizedString("WQUSettingMusicStorePreferredQuality"));
                    item->setRightJustifiedText(SettingsLocalizedString(keyFor(kResolutionKeys, facade->playbackResolution())));
                    break;
                case kPreviewsRow:
                    if (facade->preferHDVideo()) {
                        item->setText(SettingsLocalizedString("WQUSettingMusicStoreHDPreview"));
                        item->setRightJustifiedText(GXLocalizedString(facade->preferHDPreviews() ? "On" : "Off"));
                    } else {
                        item->setText(SettingsLocalizedString("WQUSettingMusicStoreSDPreview"));
                        item->setDimmed(true);
                    }
                    break;
                case kFavoritesRow:
                    item->setText(SettingsLocalizedString("WQUSettingMusicStoreSortFavorites"));
                    item->setRightJustifiedText(SettingsLocalizedString(keyFor(kSortKeys, facade->favoritesSortMode())));
                    break;
                case kMatchingRow: {
                    item->setText(GXLocalizedString("LumoraMatchTitle"));
                    item->setRightJustifiedText(
                        SettingsLocalizedString(KRXCloudDataClient::cloudDataClient()->isFennickEnabled()
                                                    ? "WQUSettingMusicStoreLumoraMatchOn"
                                                    : "WQUSettingMusicStoreLumoraMatchOff"));
                    item->setDimmed(_shouldDisableMenus());
                    break;
                }
                case kRadioRow:
                    item->setText(SettingsLocalizedString("WQUSettingRadioAdTracking"));
                    item->addAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
                    break;
                default: return std::nullopt;
            }
            break;
        }
        case kRentalsSection:
            if (path.row() == kCheckRentalsRow) {
                item->setText(SettingsLocalizedString("WQUSettingCheckForRental"));
                item->setDimmed(!_currentAccountName());
                if (_checkingForRentals) item->addAccessoryOfType(kGXMenuItemAccessorySpinner);
            } else {
                item->setText(SettingsLocalizedString("WQUSettingStopLoadingMenuItem"));
                _updateLoadingMenuItem(item.get());
            }
            break;
        case kPrivacySection: {
            pf::Ref<ZQPrivacyFlow> flow = _privacyFlow;
            if (!flow) return std::nullopt;
            item->setText(flow->localizedButtonTitle());
            if (KRXImage* icon = flow->buttonIcon()) item->setImage(pf::Ref<KRXImage>(icon));
            auto handler = pf::make<GXBlockSelectionHandler>();
            pf::Weak<SettingsStoreOptionsViewController> weak(this);
            handler->setSelectBlock([weak, flow](GXControl&) {
                if (auto screen = weak.strongRef()) screen->_push(ZQPrivacySplashController::initWithFlow(flow));
                return true;
            });
            item->setSelectionHandler(pf::IRef<GXSelectionHandler>(handler));
            break;
        }
        default: return std::nullopt;
    }
    return pf::Ref<GXControl>(item);
}

void SettingsStoreOptionsViewController::_updateLoadingMenuItem(GXMenuItem* item) {
    if (!item) {
        GXListView* list = _list();
        item = list ? dynamic_cast<GXMenuItem*>(list->visibleRowAtIndexPath(*pf::IndexPath::make(kRentalsSection, kStopLoadingRow)))
                    : nullptr;
    }
    if (!item) return;
    auto* cache = KRXVideoCacheManager::sharedInstance();
    bool caching = cache && cache->currentlyCachingItem();
    item->setDimmed(!caching);
    if (caching) item->addAccessoryOfType(kGXMenuItemAccessorySpinner);
    else item->removeAccessoryOfType(kGXMenuItemAccessorySpinner);
}

void SettingsStoreOptionsViewController::_push(pf::Ref<GXController> screen) {
    if (screen && stack()) stack()->pushController(screen);
}

bool SettingsStoreOptionsViewController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path) return false;
    switch (path->section()) {
        case kAccountSection: _selectAccountRow(); return true;
        case kPreferencesSection:
            if (path->row() < 0 || size_t(path->row()) >= _generalSectionRowIndexes.size()) return false;
            _selectGeneralRow(_generalSectionRowIndexes[size_t(path->row())]);
            return true;
        case kRentalsSection:
            if (path->row() == kCheckRentalsRow) _selectCheckRentals();
            else _selectStopLoading();
            return true;
        default: return false;
    }
}

void SettingsStoreOptionsViewController::_selectAccountRow() {
    if (KRXDevice::isStoreDemoMode()) {
        GXSoundHandler::playSound(kDemoLimitSound);
        return;
    }
    if (_shouldDisableMenus()) {
        GXSoundHandler::playSound(kLimitSound);
        return;
    }
    _requireReloadOnActivation = true;
    if (storeHasAccounts() || cloudAccountSignedIn())
        _push(SettingsStoreAccountManagementController::initWithFamilyDetailsResponse(_familyDetailsResponse));
    else
        _push(storeSignIn());
}

void SettingsStoreOptionsViewController::_selectGeneralRow(int32_t row) {
    auto facade = KRXSettingsFacade::sharedInstance();
    switch (row) {
        case kStoreFrontRow: _push(SettingsStoreFrontViewController::init()); break;
        case kQualityRow:
            facade->setPlaybackResolution(nextPlaybackResolution(facade->playbackResolution(),
                                                                 facade->maximumPlaybackResolution()));
            _reload();
            break;
        case kPreviewsRow:
            facade->setPreferHDPreviews(!facade->preferHDPreviews());
            _reload();
            break;
        case kFavoritesRow: {
            int64_t old = facade->favoritesSortMode();
            int64_t next = (old + 1) % 3;
            facade->setFavoritesSortMode(next);
            _reload();
            if (auto favorites = KRXFavoritesManager::sharedInstance()) favorites->sortModeChangedFromTo(old, next);
            break;
        }
        case kMatchingRow: {
            // The cloud client holds the switch: turning it on loads the matched library.
            pf::Ref<KRXCloudDataClient> cloud = KRXCloudDataClient::cloudDataClient();
            if (cloud->isFennickEnabled()) {
                // Emptying the cloud cache while a sync fills it would leave the library half made.
                if (_shouldDisableMenus()) {
                    GXSoundHandler::playSound(kLimitSound);
                    return;
                }
                cloud->setFennickEnabled(false);
                if (auto* cache = KRXVideoCacheManager::sharedInstance()) cache->deleteCloudCacheContents();
            } else {
                cloud->setFennickEnabled(true);
            }
            _reload();
            break;
        }
        case kRadioRow: _push(SettingsScreens::makeScreen("SettingsAdTrackingOptionsViewController")); break;
        default: break;
    }
}

void SettingsStoreOptionsViewController::_selectCheckRentals() {
    if (!_currentAccountName() || _checkingForRentals) {
        GXSoundHandler::playSound(kLimitSound);
        return;
    }
    _checkingForRentals = true;
    uint64_t check = ++_rentalCheck;
    pf::Weak<SettingsStoreOptionsViewController> weak(this);
    _rentalObservation = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        kKRXCloudClientRentalsUpdateCompleteNotification, nullptr, nullptr, [weak](pf::Notification* notification) {
            if (auto screen = weak.strongRef()) screen->_rentalRefreshCheckComplete(notification);
        });
    // The store may never answer; the spinner must not stay for ever.
    // Counted on the monotonic clock: setting the date must neither end nor stretch the wait.
    _rentalTimeout = pf::DispatchQueue::main()->afterMonotonic(kSettingsRentalCheckTimeoutSeconds, [weak, check] {
        if (auto screen = weak.strongRef()) screen->_rentalCheckTimedOut(check);
    });
    KRXCloudDataClient::cloudDataClient()->updateRentals();
    if (GXListView* list = _list()) list->reloadItemAtIndexPath(*pf::IndexPath::make(kRentalsSection, kCheckRentalsRow));
}

void SettingsStoreOptionsViewController::_stopRentalCheck() {
    if (_rentalObservation) pf::NotificationCenter::defaultCenter()->removeObserver(_rentalObservation.get());
    _rentalObservation = nullptr;
    if (_rentalTimeout) _rentalTimeout->invalidate();
    _rentalTimeout = nullptr;
    _checkingForRentals = false;
    ++_rentalCheck;
    if (GXListView* list = _list()) list->reloadItemAtIndexPath(*pf::IndexPath::make(kRentalsSection, kCheckRentalsRow));
}

void SettingsStoreOptionsViewController::_rentalCheckTimedOut(uint64_t check) {
    if (!_checkingForRentals || check != _rentalCheck) return;
    _stopRentalCheck();
    // Without an answer nothing is known: "no rentals found" would be a claim.
    _setHelp(std::nullopt);
}

void SettingsStoreOptionsViewController::_rentalRefreshCheckComplete(pf::Notification* notification) {
    if (!_checkingForRentals) return;
    pf::Ref<SettingsStoreOptionsViewController> protectedThis(this);
    _stopRentalCheck();
    pf::Value rentals = notification ? notification->userInfo()[kKRXCloudClientRentalsUpdateNewRentalsKey] : pf::Value();
    if (rentals.isArray() && !rentals.arrayValue().empty()) {
        if (auto mainMenu = KRXMainMenuController::mainMenu()) mainMenu->focusApplianceWithIdentifier(kMoviesAppliance);
        GXApplianceManager::showMainMenu();
        return;
    }
    GXListView* list = _list();
    pf::Ref<pf::IndexPath> selected = list ? list->selectedIndexPath() : nullptr;
    if (selected && selected->section() == kRentalsSection && selected->row() == kCheckRentalsRow) {
        _setHelp(SettingsLocalizedString("WQUSettingNoRentalsFound"));
        if (_preview) GXAXPostFocusContextChange(_preview.get());
    }
}

void SettingsStoreOptionsViewController::_selectStopLoading() {
    auto* cache = KRXVideoCacheManager::sharedInstance();
    if (!cache || !cache->currentlyCachingItem()) {
        GXSoundHandler::playSound(kLimitSound);
        return;
    }
    cache->stopCaching();
    _updateLoadingMenuItem(nullptr);
    _setHelp(std::nullopt);
}

void SettingsStoreOptionsViewController::_setHelp(std::optional<std::string> text) {
    if (_preview) _preview->setInstructionTextWithAttributes(std::move(text), GXThemeInfo::sharedTheme()->promptTextAttributes());
}

bool SettingsStoreOptionsViewController::listDidFocusItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path) return false;
    std::optional<std::string> help;
    auto facade = KRXSettingsFacade::sharedInstance();
    if (path->section() == kPreferencesSection && path->row() >= 0 &&
        size_t(path->row()) < _generalSectionRowIndexes.size()) {
        switch (_generalSectionRowIndexes[size_t(path->row())]) {
            case kStoreFrontRow:
                if (pf::Ref<KRXStoreEnvironment> environment = KRXStoreFront::sharedInstance()->environment())
                    help = environment->description();
                break;
            case kQualityRow:
                help = SettingsLocalizedString(keyFor(kResolutionHelpKeys, facade->playbackResolution()));
                break;
            case kPreviewsRow:
                help = SettingsLocalizedString(facade->preferHDPreviews() && facade->preferHDVideo()
                                                   ? "WQUSettingMusicStoreHDPreviewInfoText"
                                                   : "WQUSettingMusicStoreSDPreviewInfoText");
                break;
            case kFavoritesRow: help = SettingsLocalizedString(keyFor(kSortHelpKeys, facade->favoritesSortMode())); break;
            default: break;
        }
    } else if (path->section() == kRentalsSection && path->row() == kStopLoadingRow) {
        auto* cache = KRXVideoCacheManager::sharedInstance();
        pf::Ref<KRXDataItem> item = cache ? cache->currentlyCachingItem() : nullptr;
        pf::Value name = item ? item->valueForProperty("name") : pf::Value();
        if (item && name.isString() && !name.stringValue().empty()) {
            auto minutes = int64_t(std::trunc(cache->secondsUntilItemWillBeReadyToPlay(item.get()))) / 60;
            help = minutes != 0 ? pf::format(SettingsLocalizedString("WQUSettingStopLoadingInstructionalTextWithMin"),
                                             name.stringValue(), int(minutes))
                                : pf::format(SettingsLocalizedString("WQUSettingStopLoadingInstructionalText"),
                                             name.stringValue());
        }
    }
    _setHelp(help);
    return true;
}
