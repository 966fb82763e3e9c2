#include "apps/settings/KRXHalvernSettingsController.h"

#include "accounts/GXAccount.h"
#include "accounts/GXAccountType.h"
#include "accounts/GXAuthenticationManager.h"
#include "apps/settings/SettingsPreviewView.h"
#include "apps/settings/SettingsScreens.h"
#include "media/model/GXAuthenticationManagerInterface.h"
#include "photos/KRXHalvernDataClient.h"
#include "photos/KRXParvelActivateMyZFController.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"
#include "ui/widgets/KRXImageUtilities.h"

namespace {

constexpr int64_t kStream = KRXHalvernDataClient::kFeaturePersonalStream;
constexpr int64_t kAlbums = KRXHalvernDataClient::kFeatureSharedAlbums;

pf::Ref<GXAuthenticationManager> halvernManager() {
    return GXAuthenticationManager::managerForAccountType(GXAccountType::halvern().get());
}

bool hasHalvernAccount() {
    pf::Ref<GXAuthenticationManager> manager = halvernManager();
    return manager && manager->currentAccount();
}

}  // namespace

void KRXHalvernSettingsController::registerScreen() {
    SettingsScreens::registerScreen(kScreenName, [] { return pf::Ref<GXController>(pf::make<KRXHalvernSettingsController>()); });
}

KRXHalvernSettingsController::KRXHalvernSettingsController() : _menuView(pf::make<GXMediaMenuView>()) {
    _menuView->setTitle(localizedStoreString("FotorillSettingsTitle"));
    _menuView->list()->setDataSource(pf::IWeak<GXListViewDataSource>(pf::Ref<KRXHalvernSettingsController>(this)));
    _menuView->list()->setDelegate(pf::IWeak<GXListViewDelegate>(pf::Ref<KRXHalvernSettingsController>(this)));
    setView(_menuView);
    auto center = pf::NotificationCenter::defaultCenter();
    center->addObserverSelectorNameObject(this, &KRXHalvernSettingsController::_parvelPhotosSettingsDidChange,
                                          KRXParvelPhotosSettingsDidChange, nullptr);
    center->addObserverSelectorNameObject(this, &KRXHalvernSettingsController::_parvelPhotosSettingsLockDidChange,
                                          KRXParvelPhotosSettingsLockDidChange, nullptr);
    pf::Ref<GXAuthenticationManager> manager = halvernManager();
    center->addObserverSelectorNameObject(this, &KRXHalvernSettingsController::_accountActivity,
                                          kGXAuthenticationManagerAccountActivityNotification,
                                          manager ? manager->notificationObject() : nullptr);
}

KRXHalvernSettingsController::~KRXHalvernSettingsController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    _menuView->list()->setDataSource(nullptr);
    _menuView->list()->setDelegate(nullptr);
}

std::optional<pf::Ref<GXControl>> KRXHalvernSettingsController::listMenuItemForRowAtIndexPath(GXListView&,
                                                                                               const pf::IndexPath& path) {
    if (path.section() != 0 || path.row() < 0 || path.row() > 1) return std::nullopt;
    auto settings = KRXSettingsFacade::sharedInstance();
    const bool account = hasHalvernAccount();
    auto row = GXMenuItem::control();
    if (path.row() == 0) {
        row->setText(localizedStoreString(settings->isParvelPhotosFeatureEnabled(kStream) ? "FotorillDisableLegacyFotorill"
                                                                                         : "FotorillEnableLegacyFotorill"));
        row->setDimmed(!account);
    } else {
        const bool toggleable = settings->sharedFotorillEnabledStateCanBeToggled();
        row->setText(localizedStoreString(settings->isParvelPhotosFeatureEnabled(kAlbums) ? "FotorillDisableSharedFotorill"
                                                                                         : "FotorillEnableSharedFotorill"));
        row->setDimmed(!account || !toggleable);
        if (toggleable) row->removeAccessoryOfType(kGXMenuItemAccessorySpinner);
        else row->addAccessoryOfType(kGXMenuItemAccessorySpinner);
    }
    return pf::Ref<GXControl>(row);
}

bool KRXHalvernSettingsController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path || path->section() != 0) return false;
    auto settings = KRXSettingsFacade::sharedInstance();
    if (path->row() == 0) {
        if (settings->isParvelPhotosFeatureEnabled(kStream)) settings->setParvelPhotosFeatureEnabled(kStream, false);
        else if (GXControllerStack* shownOn = stack()) shownOn->pushController(pf::make<KRXParvelActivateMyZFController>());
        return true;
    }
    if (path->row() == 1) {
        settings->setParvelPhotosFeatureEnabled(kAlbums, !settings->isParvelPhotosFeatureEnabled(kAlbums));
        return true;
    }
    return false;
}

bool KRXHalvernSettingsController::listDidFocusItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path || path->section() != 0) {
        _menuView->setPreview(nullptr);
        return true;
    }
    auto preview = pf::make<SettingsPreviewView>();
    preview->setInstructionTextWithAttributes(
        localizedStoreString(path->row() == 0 ? "FotorillEnableLegacyFotorillInfo" : "FotorillEnableSharedFotorillInfo"),
        GXThemeInfo::sharedTheme()->promptTextAttributes());
    _menuView->setPreview(preview);
    return true;
}

void KRXHalvernSettingsController::_parvelPhotosSettingsDidChange(pf::Notification*) { _menuView->list()->reload(); }

void KRXHalvernSettingsController::_parvelPhotosSettingsLockDidChange(pf::Notification*) { _menuView->list()->reload(); }

void KRXHalvernSettingsController::_accountActivity(pf::Notification* notification) {
    const pf::Value activity = notification ? notification->userInfo().objectForKey(kGXAuthenticationManagerAccountActivityKey) : pf::Value();
    if (activity.intValue(-1) != kGXAuthenticationManagerAccountActivityAccountChanged || hasHalvernAccount()) return;
    if (GXControllerStack* shownOn = stack()) shownOn->removeController(pf::Ref<GXController>(this));
}
