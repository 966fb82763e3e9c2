#include "apps/settings/SETTINGSApplianceController.h"

#include "accounts/GXAccount.h"
#include "accounts/GXAccountType.h"
#include "apps/settings/SETTINGSAppliance.h"
#include "apps/settings/SettingsPreviewView.h"
#include "apps/settings/SettingsStrings.h"
#include "media/model/GXAuthenticationManagerInterface.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXStoreAccountManager.h"
#include "shell/mainmenu/GXApplianceManager.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/appliances/GXApplianceCategory.h"
#include "ui/core/appliances/GXApplianceInfo.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"

namespace {

constexpr const char* kSleepIdentifier = "settings-sleep";
constexpr const char* kStoreIdentifier = "settings-store";
constexpr const char* kCloudAccountIdentifier = "settings-parvel";

GXAuthenticationManagerInterface* halvernManager() {
    return GXAuthenticationManagerInterface::managerForAccountType(GXAccountType::halvern().get());
}

std::optional<std::string> storeAccountName() { return KRXStoreAccountManager::sharedInstance()->activeAccountName(); }

}  // namespace

SETTINGSApplianceController::SETTINGSApplianceController(pf::Ref<SETTINGSAppliance> appliance)
    : _appliance(std::move(appliance)), _menuView(pf::make<GXMediaMenuView>()), _preview(pf::make<SettingsPreviewView>()) {
    _menuView->setTitle(_appliance->applianceInfo()->name());
    pf::Ref<SETTINGSApplianceController> self(this);
    _menuView->list()->setDataSource(pf::IWeak<GXListViewDataSource>(self));
    _menuView->list()->setDelegate(pf::IWeak<GXListViewDelegate>(self));
    _menuView->setPreview(_preview);
    setView(_menuView);

    auto center = pf::NotificationCenter::defaultCenter();
    observeAppliance();
    center->addObserverSelectorNameObject(this, &SETTINGSApplianceController::_storeAccountActivity,
                                          kKRXStoreAccountActivityNotification, nullptr);
    // Without a cloud-photo manager every manager's activity is heard; a needless reload at worst.
    GXAuthenticationManagerInterface* manager = halvernManager();
    pf::Weak<SETTINGSApplianceController> weak(this);
    _halvernObservation = center->addObserverForNameObjectQueueUsingBlock(
        kGXAuthenticationManagerAccountActivityNotification, manager ? manager->notificationObject() : nullptr, nullptr,
        [weak](pf::Notification* notification) {
            if (auto controller = weak.strongRef()) controller->_halvernAccountActivity(notification);
        });
}

SETTINGSApplianceController::~SETTINGSApplianceController() {
    auto center = pf::NotificationCenter::defaultCenter();
    center->removeObserver(this);
    if (_halvernObservation) center->removeObserver(_halvernObservation.get());
}

void SETTINGSApplianceController::setAppliance(pf::Ref<SETTINGSAppliance> appliance) {
    if (appliance == _appliance) return;
    pf::NotificationCenter::defaultCenter()->removeObserverNameObject(this, GXApplianceCategoriesChangedNotification,
                                                                      _appliance.get());
    _appliance = std::move(appliance);
    observeAppliance();
    reloadList();
}

void SETTINGSApplianceController::observeAppliance() {
    if (!_appliance) return;
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &SETTINGSApplianceController::_applianceCategoriesChanged, GXApplianceCategoriesChangedNotification,
        _appliance.get());
}

std::optional<int32_t> SETTINGSApplianceController::listNumberOfRowsInSection(GXListView&, int32_t) {
    if (!_appliance) return 0;
    return int32_t(_appliance->applianceCategories().size());
}

std::optional<pf::Ref<GXControl>> SETTINGSApplianceController::listMenuItemForRowAtIndexPath(GXListView&,
                                                                                           const pf::IndexPath& path) {
    if (!_appliance) return std::nullopt;
    auto categories = _appliance->applianceCategories();
    if (path.row() < 0 || size_t(path.row()) >= categories.size()) return std::nullopt;
    const auto& category = categories[size_t(path.row())];
    std::string identifier = category->identifier().value_or("");
    auto item = GXMenuItem::control();
    item->setText(category->name());
    item->setIdentifier(identifier);
    if (identifier != kSleepIdentifier) item->addAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
    if (identifier == kStoreIdentifier) {
        item->setRightJustifiedText(storeAccountName());
        _storeRow = pf::Weak<GXMenuItem>(item.get());
    } else if (identifier == kCloudAccountIdentifier) {
        GXAuthenticationManagerInterface* manager = halvernManager();
        pf::Ref<GXAccount> account = manager ? manager->currentAccount() : nullptr;
        if (account) item->setRightJustifiedText(account->accountName());
    }
    return pf::Ref<GXControl>(item);
}

bool SETTINGSApplianceController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path || !_appliance) return false;
    pf::Ref<SETTINGSApplianceController> protectedThis(this);
    auto categories = _appliance->applianceCategories();
    if (path->row() < 0 || size_t(path->row()) >= categories.size()) return false;
    pf::Ref<GXApplianceCategory> category = categories[size_t(path->row())];
    std::string identifier = category->identifier().value_or("");
    pf::Ref<GXController> screen = GXApplianceManager::sharedInstance()->controllerForApplianceKeyIdentifierArgs(
        kSETTINGSApplianceIdentifier, identifier, pf::Value());
    if (screen) {
        if (GXControllerStack* controllers = stack()) controllers->pushController(screen);
        return true;
    }
    if (GXApplianceCategory::Action action = category->action()) action();
    return true;
}

void SETTINGSApplianceController::_applianceCategoriesChanged(pf::Notification*) { reloadList(); }

void SETTINGSApplianceController::_halvernAccountActivity(pf::Notification* notification) {
    const pf::Value& activity = notification->userInfo()[kGXAuthenticationManagerAccountActivityKey];
    if (activity.isNumber() && activity.intValue() == kGXAuthenticationManagerAccountActivityAccountChanged)
        reloadList();
}

void SETTINGSApplianceController::_storeAccountActivity(pf::Notification*) {
    if (auto row = _storeRow.strongRef()) row->setRightJustifiedText(storeAccountName());
}

void SETTINGSApplianceController::reloadList() {
    if (GXListView* list = _menuView->list()) list->reload();
}
