/*
 * Builds the settings page of one channel: a row that steps through its access modes and a row
 * that opens its privacy statement. The page always has a merchant; when it is opened for an
 * appliance, the merchant is found through the appliance's identifier and the appliance then
 * supplies the title. Each row carries its own selection handler. A press on the first one goes to
 * selectRestrictions(), which writes to the parental-control manager and reloads the list, so the
 * rebuilt row reads the new mode.
 */
#include "apps/settings/SettingsAppViewController.h"

#include "apps/settings/SettingsMainMenuAppliancesInterface.h"
#include "apps/settings/SettingsPreviewView.h"
#include "apps/settings/SettingsScreens.h"
#include "apps/settings/SettingsStrings.h"
#include "apps/settings/SettingsUtilities.h"
#include "merchants/GXMerchant.h"
#include "merchants/GXMerchantInfo.h"
#include "platform/services/KRXImage.h"
#include "settings/parental/GXParentalControlManager.h"
#include "system/setup/ZQBundle.h"
#include "system/setup/ZQPrivacyFlow.h"
#include "system/setup/ZQPrivacySplashController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/appliances/GXApplianceInfo.h"
#include "ui/core/controls/GXBlockSelectionHandler.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"

namespace {

// Channels are restricted as categories of the internet appliance.
constexpr const char* kInternetAppliance = "com.zelto.dorvane.appliance.internet";
constexpr int32_t kLimitSound = 18;
// Two of the access modes that the parental-control manager passes as plain integers, so the
// values have to agree with its numbering.
constexpr int32_t kAsk = 2;
constexpr int32_t kShow = 0;

std::string merchantIdentifierOf(const GXMerchant& merchant) { return merchant.identifier().value_or(""); }

// Wraps a block in the handler object that a menu item takes, so that a row can bring its own
// action.
pf::Ref<GXBlockSelectionHandler> handlerFor(std::function<bool(GXControl&)> block) {
    auto handler = pf::make<GXBlockSelectionHandler>();
    handler->setSelectBlock(std::move(block));
    return handler;
}

}  // namespace

void SettingsAppViewController::registerScreen() {
    // The same name is registered twice, once for opening from a merchant and once from an
    // appliance. Both factories can return null, so a caller has to be ready for no page.
    SettingsScreens::registerMerchantScreen(kClassName, [](const pf::Ref<GXMerchant>& merchant) {
        return pf::Ref<GXController>(initWithMerchant(merchant));
    });
    SettingsScreens::registerApplianceScreen(kClassName, [](const pf::Ref<GXApplianceInfo>& appliance) {
        return pf::Ref<GXController>(initWithAppliance(appliance));
    });
}

pf::Ref<SettingsAppViewController> SettingsAppViewController::initWithMerchant(pf::Ref<GXMerchant> merchant) {
    if (!merchant) return nullptr;
    return pf::make<SettingsAppViewController>(std::move(merchant));
}

pf::Ref<SettingsAppViewController> SettingsAppViewController::initWithAppliance(
    const pf::Ref<GXApplianceInfo>& appliance) {
    if (!appliance) return nullptr;
    // A missing identifier becomes an empty string and is not looked up. With no identifier, no
    // source or no matching merchant, the result is null, since the page cannot work without a
    // merchant.
    const std::string identifier = appliance->merchantIdentifier().value_or("");
    auto* source = SettingsMainMenuAppliancesInterface::shared();
    pf::Ref<GXMerchant> merchant = source && !identifier.empty() ? source->merchantWithIdentifier(identifier) : nullptr;
    if (!merchant) return nullptr;
    auto page = initWithMerchant(std::move(merchant));
    // Comes after construction because it replaces the title that the constructor took from the
    // merchant.
    page->setAppliance(appliance);
    return page;
}

// The merchant must not be null, as its info is read in the body; initWithMerchant() makes that
// check.
SettingsAppViewController::SettingsAppViewController(pf::Ref<GXMerchant> merchant)
    : _merchant(std::move(merchant)), _mediaMenuView(pf::make<GXMediaMenuView>()) {
    _mediaMenuView->setPreview(pf::make<SettingsPreviewView>());
    _mediaMenuView->setTitle(_merchant->info()->menuTitle().value_or(""));
    // The list gets weak references because the page already owns the view that holds the list;
    // strong ones would form a cycle and keep the page alive.
    _mediaMenuView->list()->setDataSource(pf::IWeak<GXListViewDataSource>(this));
    _mediaMenuView->list()->setDelegate(pf::IWeak<GXListViewDelegate>(this));
    setView(_mediaMenuView);
}

SettingsAppViewController::~SettingsAppViewController() {
    // Someone else may still hold the view after the page is gone, so the list is detached from
    // the page here.
    _mediaMenuView->list()->setDataSource(nullptr);
    _mediaMenuView->list()->setDelegate(nullptr);
}

void SettingsAppViewController::setAppliance(pf::Ref<GXApplianceInfo> appliance) {
    _appliance = std::move(appliance);
    // The appliance is used at once, so it must not be null; initWithAppliance() has checked it
    // before it calls this.
    _mediaMenuView->setTitle(_appliance->name().value_or(""));
}

GXListView* SettingsAppViewController::list() const { return _mediaMenuView->list(); }

SettingsPreviewView* SettingsAppViewController::previewView() const {
    // The view hands back its preview under a more general type. The cast gives null for another
    // kind of pane, which is why setInstructionText() tests the result.
    return dynamic_cast<SettingsPreviewView*>(_mediaMenuView->preview());
}

std::string SettingsAppViewController::accessibilityLabel() const { return _mediaMenuView->accessibilityLabel(); }

void SettingsAppViewController::reloadList() { list()->reload(); }

void SettingsAppViewController::setInstructionText(std::optional<std::string> text) {
    if (SettingsPreviewView* preview = previewView())
        preview->setInstructionTextWithAttributes(std::move(text), GXThemeInfo::sharedTheme()->promptTextAttributes());
}

std::optional<int32_t> SettingsAppViewController::numberOfSectionsInList(GXListView&) { return 1; }

std::optional<int32_t> SettingsAppViewController::listNumberOfRowsInSection(GXListView&, int32_t) {
    // A page with an appliance has both rows whether or not the merchant has onboarding; for a
    // merchant alone, onboarding decides if there is a privacy row.
    if (_appliance) return 2;
    return _merchant->info()->hasOnboarding() ? 2 : 1;
}

std::optional<pf::Ref<GXControl>> SettingsAppViewController::listMenuItemForRowAtIndexPath(GXListView&,
                                                                                          const pf::IndexPath& path) {
    if (path.row() == 0) return pf::Ref<GXControl>(restrictionsMenuItem());
    if (path.row() == 1) return pf::Ref<GXControl>(privacyMenuItem());
    return pf::Ref<GXControl>();
}

pf::Ref<GXMenuItem> SettingsAppViewController::restrictionsMenuItem() {
    auto item = GXMenuItem::control();
    // The handler holds the page weakly, because the page owns the view, its list and so the row;
    // a strong reference would close a circle.
    pf::Weak<SettingsAppViewController> weak(this);
    // This branch returns before the manager is asked, so the row shows no mode and a press does
    // no more than play the sound.
    if (_appliance && _appliance->primaryAppliance()) {
        // The main menu's own appliances cannot be restricted.
        item->setText(_appliance->name().value_or(""));
        item->setDimmed(true);
        item->setSelectionHandler(pf::IRef<GXSelectionHandler>(handlerFor([](GXControl&) {
            GXSoundHandler::playSound(kLimitSound);
            return true;
        })));
        return item;
    }
    auto manager = GXParentalControlManager::sharedInstance();
    // Only this local value is adjusted below, not the stored one. A stored 2 with access control
    // off is shown as 0, and reads as 2 again once access control is on.
    int32_t mode = manager->accessModeForApplianceCategoryIdentifier(kInternetAppliance, merchantIdentifierOf(*_merchant));
    // With restrictions off nothing is asked, so a stored ask reads as it acts: shown.
    if (mode == kAsk && !manager->accessControlEnabled()) mode = kShow;
    item->setText(_merchant->info()->menuTitle().value_or(""));
    item->setRightJustifiedText(SettingsUtilities::localizedStringForPCAccessMode(mode));
    item->setSelectionHandler(pf::IRef<GXSelectionHandler>(handlerFor([weak](GXControl&) {
        // The strong reference keeps the page alive for the whole call. If the page is already
        // gone, the press does nothing.
        if (auto page = weak.strongRef()) page->selectRestrictions();
        return true;
    })));
    return item;
}

void SettingsAppViewController::selectRestrictions() {
    auto manager = GXParentalControlManager::sharedInstance();
    const std::string category = merchantIdentifierOf(*_merchant);
    // Reads the stored mode again and does not take the one shown in the row, which may have been
    // adjusted for display. The next mode also depends on whether access control is enabled.
    const int32_t mode = manager->accessModeForApplianceCategoryIdentifier(kInternetAppliance, category);
    const int32_t next = SettingsUtilities::nextModeFromPCAccessMode(mode, manager->accessControlEnabled());
    // An unchanged mode is not written back, while the reload below happens in both cases.
    if (next != mode) manager->setAccessModeForApplianceCategoryIdentifier(next, kInternetAppliance, category);
    reloadList();
}

std::string SettingsAppViewController::privacyBundleIdentifier() const {
    // The merchant's own privacy data comes first: with onboarding it is used even if an appliance
    // is set. Without onboarding the appliance's data is used, and with neither an empty value is
    // searched.
    pf::Value privacy = _merchant->info()->hasOnboarding() ? _merchant->info()->privacyDictionary()
                        : _appliance                      ? _appliance->privacy()
                                                          : pf::Value();
    return privacy["bundle-identifier"].stringValue();
}

pf::Ref<GXMenuItem> SettingsAppViewController::privacyMenuItem() {
    // The lookup goes from identifier to bundle to flow, and a gap at any step gives null and no
    // row item, so past these checks the flow can be used freely.
    const std::string identifier = privacyBundleIdentifier();
    if (identifier.empty()) return nullptr;
    pf::Ref<ZQBundle> bundle = ZQBundle::bundleWithIdentifier(identifier);
    pf::Ref<ZQPrivacyFlow> flow = bundle ? bundle->privacyFlow() : nullptr;
    if (!flow) return nullptr;
    auto item = GXMenuItem::control();
    item->setText(flow->localizedButtonTitle());
    if (KRXImage* icon = flow->buttonIcon()) item->setImage(pf::Ref<KRXImage>(icon));
    pf::Weak<SettingsAppViewController> weak(this);
    // The flow is held strongly, so the row can still open it when it is pressed later; the page
    // is held weakly for the same reason as in the restrictions row.
    item->setSelectionHandler(pf::IRef<GXSelectionHandler>(handlerFor([weak, flow](GXControl&) {
        auto page = weak.strongRef();
        // The stack is checked at the time of the press, since the page may no longer be on one.
        if (page && page->stack()) page->stack()->pushController(ZQPrivacySplashController::initWithFlow(flow));
        return true;
    })));
    return item;
}
