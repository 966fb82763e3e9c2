#include "apps/settings/SettingsMainMenuViewController.h"

#include "apps/settings/SettingsMainMenuAppliancesInterface.h"
#include "apps/settings/SettingsParentalFotorillController.h"
#include "apps/settings/SettingsParentalLocaleController.h"
#include "apps/settings/SettingsPreviewView.h"
#include "apps/settings/SettingsScreens.h"
#include "apps/settings/SettingsStrings.h"
#include "apps/settings/SettingsUtilities.h"
#include "media/model/GXMediaType.h"
#include "merchants/GXMerchant.h"
#include "merchants/GXMerchantInfo.h"
#include "platform/base/Strings.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/services/KRXImage.h"
#include "settings/parental/GXParentalControlManager.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/appliances/GXApplianceInfo.h"
#include "ui/core/controls/GXBlockSelectionHandler.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"

#include <algorithm>

namespace {

constexpr const char* kTrailersIdentifier = "movie-trailers";
constexpr const char* kInternetRadioIdentifier = "internet-radio-stations";
// The channels' generic settings screen, for a channel without a class of its own.
constexpr const char* kAppSettingsClassName = "SettingsAppViewController";
constexpr pf::Size kIconScale{0.75, 0.75};
constexpr float kIconReflection = 0.2f;

GXParentalControlManager& manager() { return *GXParentalControlManager::sharedInstance(); }

std::string merchantIdentifierOf(const GXApplianceInfo& appliance) {
    return appliance.merchantIdentifier().value_or("");
}

}  // namespace

void SettingsMainMenuViewController::registerScreen() {
    SettingsScreens::registerScreen("SettingsMainMenuViewController", [] {
        return pf::Ref<GXController>(pf::make<SettingsMainMenuViewController>());
    });
}

SettingsMainMenuViewController::SettingsMainMenuViewController()
    : _menuView(pf::make<GXMediaMenuView>()), _preview(pf::make<SettingsPreviewView>()) {
    _menuView->setTitle(SettingsLocalizedString("SETTINGSMainMenuName"));
    _menuView->list()->setDataSource(pf::IWeak<GXListViewDataSource>(this));
    _menuView->list()->setDelegate(pf::IWeak<GXListViewDelegate>(this));
    _menuView->setPreview(_preview);
    setView(_menuView);
    // The binding fills the list at once and after every change; the destructor unbinds before
    // `this` goes.
    if (auto* source = SettingsMainMenuAppliancesInterface::shared())
        _binding = source->bindMerchantEnabledAppliances(
            [this](const std::vector<pf::Ref<GXApplianceInfo>>& bound) { updateBoundAppliances(bound); });
}

SettingsMainMenuViewController::~SettingsMainMenuViewController() {
    if (auto* source = SettingsMainMenuAppliancesInterface::shared(); source && _binding)
        source->unbindMerchantEnabledAppliances(_binding);
    _menuView->list()->setDataSource(nullptr);
    _menuView->list()->setDelegate(nullptr);
}

void SettingsMainMenuViewController::updateBoundAppliances(std::vector<pf::Ref<GXApplianceInfo>> bound) {
    if (pf::Thread::isMainThread()) {
        _updateAppliances(std::move(bound));
        return;
    }
    pf::Ref<SettingsMainMenuViewController> self(this);
    pf::RunLoop::performOnMainThread(
        [self, bound = std::move(bound)]() mutable { self->_updateAppliances(std::move(bound)); });
}

void SettingsMainMenuViewController::_updateAppliances(std::vector<pf::Ref<GXApplianceInfo>> bound) {
    _updateAppliancesList(std::move(bound));
    if (auto* source = SettingsMainMenuAppliancesInterface::shared())
        for (const auto& appliance : _appliances) source->cacheImageForAppliance(appliance->key());
    _menuView->list()->reload();
}

void SettingsMainMenuViewController::_updateAppliancesList(std::vector<pf::Ref<GXApplianceInfo>> bound) {
    std::erase_if(bound, [](const pf::Ref<GXApplianceInfo>& appliance) {
        // The built-in applications with nothing to tell about privacy are not the user's to hide.
        return !appliance || (appliance->privacy().isNull() && appliance->primaryAppliance() &&
                              appliance->principalClassName().has_value());
    });
    // Folded first: some collations (the POSIX locale's) order capitals before every small letter
    // even when told to ignore case.
    std::stable_sort(bound.begin(), bound.end(), [](const auto& a, const auto& b) {
        return pf::localizedCaseInsensitiveCompare(pf::lowercase(a->name().value_or("")),
                                                   pf::lowercase(b->name().value_or(""))) < 0;
    });
    _appliances = std::move(bound);
}

void SettingsMainMenuViewController::controlWasActivated() {
    GXViewController::controlWasActivated();
    _menuView->list()->reload();
}

int32_t SettingsMainMenuViewController::_accessModeForAppliance(const GXApplianceInfo& appliance) const {
    const std::string identifier = merchantIdentifierOf(appliance);
    int32_t mode = identifier == kTrailersIdentifier
                       ? manager().accessModeForApplianceCategoryIdentifier(kSettingsMoviesApplianceIdentifier,
                                                                            kTrailersIdentifier)
                       : manager().accessModeForMerchantIdentifier(identifier);
    if (mode == SettingsUtilities::kPCAccessAsk && !manager().accessControlEnabled())
        return SettingsUtilities::kPCAccessShow;
    return mode;
}

const GXApplianceInfo* SettingsMainMenuViewController::_applianceAt(const pf::IndexPath* path) const {
    if (!path || path->section() != 0 || path->row() < 0 || size_t(path->row()) >= _appliances.size())
        return nullptr;
    return _appliances[size_t(path->row())].get();
}

std::optional<int32_t> SettingsMainMenuViewController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    return section == 0 ? int32_t(_appliances.size()) : 0;
}

pf::Ref<SettingsPreviewView> SettingsMainMenuViewController::_previewForAppliance(const GXApplianceInfo& appliance) {
    auto preview = pf::make<SettingsPreviewView>();
    if (auto* source = SettingsMainMenuAppliancesInterface::shared())
        preview->setImageWithOffsetScale(source->menuIconForAppliance(appliance.key()), {0, 0}, kIconScale);
    preview->setImageReflectionAmount(kIconReflection);
    return preview;
}

SettingsMainMenuViewController::SettingsScreen SettingsMainMenuViewController::_settingsScreenForAppliance(
    const pf::Ref<GXApplianceInfo>& appliance) {
    const std::string identifier = merchantIdentifierOf(*appliance);
    auto* source = SettingsMainMenuAppliancesInterface::shared();
    pf::Ref<GXMerchant> merchant = source && !identifier.empty() ? source->merchantWithIdentifier(identifier) : nullptr;
    if (identifier == kSettingsFotorillIdentifier)
        return {true, pf::Ref<GXController>(pf::make<SettingsParentalFotorillController>(merchant))};

    pf::Ref<GXController> screen;
    bool leadsToScreen = false;
    pf::Ref<GXMerchantInfo> info = merchant ? merchant->info() : nullptr;
    std::optional<std::string> merchantClass = info ? info->settingsControllerClassName() : std::nullopt;
    if (info && (merchantClass || info->hasOnboarding())) {
        std::string className = merchantClass && SettingsScreens::hasMerchantScreen(*merchantClass)
                                    ? *merchantClass
                                    : std::string(kAppSettingsClassName);
        screen = SettingsScreens::makeMerchantScreen(className, merchant);
        leadsToScreen = true;
    } else if (!appliance->privacy().isNull()) {
        std::optional<std::string> applianceClass = appliance->settingsControllerClassName();
        std::string className = applianceClass && SettingsScreens::hasApplianceScreen(*applianceClass)
                                    ? *applianceClass
                                    : std::string(kAppSettingsClassName);
        screen = SettingsScreens::makeApplianceScreen(className, appliance);
        leadsToScreen = true;
    }
    if (auto* controller = dynamic_cast<GXViewController*>(screen.get()))
        if (auto* menu = dynamic_cast<GXMediaMenuView*>(controller->view()))
            menu->setPreview(_previewForAppliance(*appliance));
    return {leadsToScreen, screen};
}

std::optional<pf::Ref<GXControl>> SettingsMainMenuViewController::listMenuItemForRowAtIndexPath(
    GXListView&, const pf::IndexPath& path) {
    if (!_applianceAt(&path)) return std::nullopt;
    const pf::Ref<GXApplianceInfo>& appliance = _appliances[size_t(path.row())];
    auto item = GXMenuItem::control();
    item->setText(appliance->name().value_or(""));
    std::string mode = SettingsUtilities::localizedStringForPCAccessMode(_accessModeForAppliance(*appliance));
    if (!mode.empty()) item->setRightJustifiedText(mode);

    // A row whose settings are a screen of their own never cycles its mode, also when that screen
    // cannot be made (an appliance whose channel is gone): Select then opens nothing.
    if (SettingsScreen settings = _settingsScreenForAppliance(appliance); settings.leadsToScreen) {
        item->addAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
        auto handler = pf::make<GXBlockSelectionHandler>();
        pf::Weak<SettingsMainMenuViewController> weak(this);
        handler->setSelectBlock([weak, screen = settings.screen](GXControl&) {
            if (auto self = weak.strongRef(); self && screen)
                if (GXControllerStack* stack = self->stack()) stack->pushController(screen);
            return true;
        });
        item->setSelectionHandler(pf::IRef<GXSelectionHandler>(handler));
    }
    return pf::Ref<GXControl>(item);
}

bool SettingsMainMenuViewController::listDidFocusItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    const GXApplianceInfo* appliance = _applianceAt(path);
    auto* source = SettingsMainMenuAppliancesInterface::shared();
    if (!appliance || !source) return false;
    _preview->setImageWithOffsetScale(source->menuIconForAppliance(appliance->key()), {0, 0}, kIconScale);
    _preview->setImageReflectionAmount(kIconReflection);
    return true;
}

bool SettingsMainMenuViewController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    const GXApplianceInfo* appliance = _applianceAt(path);
    if (!appliance) return false;
    const std::string identifier = merchantIdentifierOf(*appliance);
    int32_t next = SettingsUtilities::nextModeFromPCAccessMode(_accessModeForAppliance(*appliance),
                                                               manager().accessControlEnabled());
    if (identifier == kTrailersIdentifier) {
        manager().setAccessModeForApplianceCategoryIdentifier(next, kSettingsMoviesApplianceIdentifier,
                                                              kTrailersIdentifier);
    } else {
        manager().setAccessModeForMerchantIdentifier(next, identifier);
        if (identifier == kInternetRadioIdentifier) {
            // With no region chosen yet the box's rules are the United States' (system 1), as on
            // the Restrictions screen; a limit stored for system 0 would guard nothing.
            const int64_t system = SettingsParentalLocaleController::currentRatingSystemID();
            for (const auto& type : {GXMediaType::internetRadioStation(), GXMediaType::syncedInternetRadioStation()})
                manager().setAccessModeForMediaTypeWithRatingSystemIDWithThresholdRank(next, *type, system, -1);
        }
    }
    _menuView->list()->reload();
    return true;
}
