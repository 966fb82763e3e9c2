/*
 * Runs a settings page with one row each for the account, its photo settings and its privacy
 * statement. The page is the data source and delegate of the list inside its menu view: it builds
 * rows on request, and a selection either runs the row's own handler or arrives in
 * listDidSelectItemAtIndexPath(). The sign-out and privacy rows carry handlers, while signing in
 * and the photo settings go through the delegate. Pushing a screen needs the page to be on a
 * controller stack. Account changes come back as notifications from the authentication manager,
 * which reload the list.
 */
#include "apps/settings/SettingsParvelOptionsViewController.h"

#include "accounts/GXAccount.h"
#include "accounts/GXAccountManager.h"
#include "accounts/GXAccountType.h"
#include "accounts/KRXParvelAuthenticationController.h"
#include "accounts/GXAuthenticationManager.h"
#include "media/model/GXAuthenticationManagerInterface.h"
#include "photos/KRXHalvernSelectionHandler.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXImage.h"
#include "apps/settings/SettingsScreens.h"
#include "apps/settings/SettingsStrings.h"
#include "system/setup/ZQBundle.h"
#include "system/setup/ZQPrivacyFlow.h"
#include "system/setup/ZQPrivacySplashController.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controllers/GXAuthenticationController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/controls/GXBlockSelectionHandler.h"
#include "ui/core/foundation/GXAuthenticatorInterface.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"
#include "ui/widgets/KRXImagePreviewView.h"
#include "ui/widgets/KRXResourceImageProxy.h"

namespace {

// Played when store demo mode blocks the account row.
constexpr int32_t kLimitSound = 17;
// Played when a screen cannot be made or there is no stack to push it on, for signing in as well
// as for the photo settings.
constexpr int32_t kPhotosLimitSound = 18;

}  // namespace

void SettingsParvelOptionsViewController::registerScreen() {
    // The block makes a new page for each request, and the page can be made by this name only
    // after registration.
    SettingsScreens::registerScreen(kClassName, [] {
        return pf::Ref<GXController>(pf::make<SettingsParvelOptionsViewController>());
    });
}

SettingsParvelOptionsViewController::SettingsParvelOptionsViewController()
    : _manager(GXAuthenticationManager::managerForAccountType(GXAccountType::halvern().get())),
      _mediaMenuView(pf::make<GXMediaMenuView>()), _preview(pf::make<KRXImagePreviewView>()) {
    _mediaMenuView->setTitle(SettingsLocalizedString("WQUSettingParvel"));
    _preview->setImageProxy(KRXResourceImageProxy::imageProxyWithImageNameImageType("parvel", "png"));
    _preview->setInstructionTextWithAttributes(SettingsLocalizedString("WQUSettingParvelAccountInstructionText"),
                                               GXThemeInfo::sharedTheme()->promptTextAttributes());
    _mediaMenuView->setPreview(_preview);
    _mediaMenuView->list()->setDataSource(pf::IWeak<GXListViewDataSource>(this));
    _mediaMenuView->list()->setDelegate(pf::IWeak<GXListViewDelegate>(this));
    setView(_mediaMenuView);
    // Only activity posted by this manager is observed. Without a manager the page still works as
    // a list, but account activity does not reload it.
    if (_manager)
        pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
            this, &SettingsParvelOptionsViewController::_accountActivity, kGXAuthenticationManagerAccountActivityNotification,
            _manager.get());
}

SettingsParvelOptionsViewController::~SettingsParvelOptionsViewController() {
    // The observer goes first, so no notification can reach a page that is being destroyed. The
    // list is then detached as well, since another holder of the menu view could keep it alive
    // longer than the page.
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    _mediaMenuView->list()->setDataSource(nullptr);
    _mediaMenuView->list()->setDelegate(nullptr);
}

std::string SettingsParvelOptionsViewController::accessibilityLabel() const { return _mediaMenuView->accessibilityLabel(); }

// Gives no name without a manager, without a current account, or while the account's options are
// not set. The sign-out row then appears without a name beside it.
std::optional<std::string> SettingsParvelOptionsViewController::_currentAccountName() const {
    pf::Ref<GXAccount> account = _manager ? _manager->currentAccount() : nullptr;
    if (!account || !account->accountOptionsSet()) return std::nullopt;
    return account->accountName();
}

void SettingsParvelOptionsViewController::_accountActivity(pf::Notification* notification) {
    if (!notification) return;
    const pf::Value& activity = notification->userInfo()[kGXAuthenticationManagerAccountActivityKey];
    // Only an activity of 0 reloads the rows. The number check keeps a missing or non-numeric
    // value from being read as 0.
    if (activity.isNumber() && activity.intValue() == 0) _mediaMenuView->list()->reload();
}

std::optional<int32_t> SettingsParvelOptionsViewController::numberOfSectionsInList(GXListView&) { return 3; }

std::optional<int32_t> SettingsParvelOptionsViewController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    // The section constants run from 0 to 2 without gaps, so this range check covers exactly the
    // three sections; any other section has no rows.
    return section >= kAccountSection && section <= kPrivacySection ? 1 : 0;
}

std::optional<pf::Ref<GXControl>> SettingsParvelOptionsViewController::listSectionHeaderForSection(GXListView&,
                                                                                                  int32_t section) {
    // The account section comes first and gets no divider above it; the returned optional is set
    // but holds a null control.
    if (section != kPhotosSection && section != kPrivacySection) return pf::Ref<GXControl>();
    auto divider = pf::make<GXHorizontalDividerControl>();
    divider->setDrawsLine(true);
    return pf::Ref<GXControl>(divider);
}

std::optional<pf::Ref<GXControl>> SettingsParvelOptionsViewController::listMenuItemForRowAtIndexPath(
    GXListView&, const pf::IndexPath& path) {
    auto item = GXMenuItem::control();
    switch (path.section()) {
        case kAccountSection:
            // The account manager's list decides between signing out and signing in, while the
            // name comes from the authentication manager's current account. A reload asks both
            // again.
            if (!GXAccountManager::sharedInstance()->accountsOfType(GXAccountType::halvern().get()).empty()) {
                item->setText(SettingsLocalizedString("WQUSignOut"));
                item->setRightJustifiedText(_currentAccountName());
                item->addAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
                item->setIdentifier("KRXHalvernActionItemSignOut");
                // In demo mode the row gets no sign-out handler, and the delegate answers a
                // selection with a sound.
                if (!KRXDevice::isStoreDemoMode())
                    item->setSelectionHandler(pf::IRef<GXSelectionHandler>(KRXHalvernSelectionHandler::selectionHandler()));
            } else {
                item->setText(SettingsLocalizedString("WQUSettingMusicStoreAccountSignIn"));
            }
            break;
        case kPhotosSection: item->setText(SettingsLocalizedString("WQUSettingFotorillSettings")); break;
        case kPrivacySection: {
            pf::Ref<ZQBundle> bundle = ZQBundle::bundleWithIdentifier(kPrivacyBundle);
            pf::Ref<ZQPrivacyFlow> flow = bundle ? ZQPrivacyFlow::flowWithBundle(*bundle) : nullptr;
            // Without the bundle or its flow the row is still returned, but with no text, icon or
            // handler, because the section always reports one row.
            if (!flow) break;
            item->setText(flow->localizedButtonTitle());
            if (KRXImage* icon = flow->buttonIcon()) item->setImage(pf::Ref<KRXImage>(icon));
            auto handler = pf::make<GXBlockSelectionHandler>();
            // The handler belongs to a row of the page's own list, so a strong reference to the
            // page could form a cycle and keep it alive. The flow is held strongly because the
            // handler needs it when the row is selected.
            pf::Weak<SettingsParvelOptionsViewController> weak(this);
            handler->setSelectBlock([weak, flow](GXControl&) {
                auto page = weak.strongRef();
                // The page may be gone or off the stack by the time the handler runs; the
                // selection then does nothing but still counts as handled.
                if (page && page->stack()) page->stack()->pushController(ZQPrivacySplashController::initWithFlow(flow));
                return true;
            });
            item->setSelectionHandler(pf::IRef<GXSelectionHandler>(handler));
            break;
        }
        default: return pf::Ref<GXControl>();
    }
    return pf::Ref<GXControl>(item);
}

bool SettingsParvelOptionsViewController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path) return false;
    if (path->section() == kPhotosSection) {
        // The photo screen is looked up by its registered name, so this page needs no header for
        // it. A failed lookup plays a sound and still reports the selection as handled.
        pf::Ref<GXController> photos = SettingsScreens::makeScreen("KRXHalvernSettingsController");
        if (!photos || !stack()) {
            GXSoundHandler::playSound(kPhotosLimitSound);
            return true;
        }
        stack()->pushController(photos);
        return true;
    }
    if (path->section() == kAccountSection) {
        // Demo mode is tested before signIn(), so no authenticator is created there.
        if (KRXDevice::isStoreDemoMode()) {
            GXSoundHandler::playSound(kLimitSound);
            return true;
        }
        signIn();
        return true;
    }
    // The privacy row ends here, because its own handler does the work.
    return false;
}

// Asks for an authenticator with no existing account and pushes the screen it makes. A missing
// manager, authenticator, screen or stack all end in the same sound. No result is returned here;
// the rows change when _accountActivity() reloads them.
void SettingsParvelOptionsViewController::signIn() {
    pf::IRef<GXAuthenticatorInterface> authenticator = _manager ? _manager->authenticatorWithAccount(nullptr) : nullptr;
    pf::Ref<GXAuthenticationController> screen = authenticator ? authenticator->makeAuthenticationController() : nullptr;
    if (!screen || !stack()) {
        GXSoundHandler::playSound(kPhotosLimitSound);
        return;
    }
    // Set before the push, so the screen already has the setting when it appears. Other kinds of
    // authentication screen are pushed unchanged.
    if (auto* parvel = dynamic_cast<KRXParvelAuthenticationController*>(screen.get())) parvel->setSuppressSignInDialog(true);
    stack()->pushController(screen);
}
