/*
 * Keeps one menu row in step with a merchant's account and runs the sign-out or sign-in flow when
 * the row is selected. The row stores no signed-in flag: _update asks signedInAccount for the
 * texts and gxEventAction asks it again for the direction, so a press follows the account manager
 * and not the words on the row. Account removals are observed only between activation and
 * deactivation, and activation refreshes the texts to catch up. The two factory functions at the
 * end configure the row first and set the merchant last, the call that fills in the texts.
 */
#include "channels/pages/KRXSignInSignOutMenuItem.h"

#include "accounts/GXAccount.h"
#include "accounts/GXAccountManager.h"
#include "accounts/GXAccountType.h"
#include "accounts/GXAuthenticationManager.h"
#include "channels/pages/KRXCatalogApplianceController.h"
#include "channels/pages/KRXFeedSignInSignOutMenuItemElement.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "channels/script/KRXFeedMerchant.h"
#include "merchants/KRXMerchant.h"
#include "platform/base/Format.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDevice.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXAuthenticationController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXOptionDialog.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXAuthenticatorInterface.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXColors.h"
#include "ui/widgets/KRXImageUtilities.h"

namespace {

// The "Limit" sound: nothing may change the account in the store's demo mode.
constexpr int32_t kLimitSound = 18;

// The preferred account counts as signed in only once its options are set. No merchant, no account
// type or no such account gives null, which the callers read as signed out.
pf::Ref<GXAccount> signedInAccount(const pf::Ref<KRXMerchant>& merchant) {
    GXAccountType* type = merchant ? merchant->accountType() : nullptr;
    if (!type) return nullptr;
    pf::Ref<GXAccount> account = GXAccountManager::sharedInstance()->preferredAccountForType(type);
    return account && account->accountOptionsSet() ? account : nullptr;
}

}  // namespace

// The notification center holds the observer on its own, so it is withdrawn here for a row that is
// destroyed while still active.
KRXSignInSignOutMenuItem::~KRXSignInSignOutMenuItem() { stopObserving(); }

void KRXSignInSignOutMenuItem::setMerchant(pf::Ref<KRXMerchant> merchant) {
    _merchant = std::move(merchant);
    _update();
}

void KRXSignInSignOutMenuItem::_update() {
    if (pf::Ref<GXAccount> account = signedInAccount(_merchant)) {
        setText(localizedStoreString("SignOut"));
        setRightJustifiedText(account->accountName());
    } else {
        setText(localizedStoreString("SignIn"));
        // Clears the account name that an earlier signed-in state left on the right.
        setRightJustifiedText(std::nullopt);
    }
}

// The observer is registered without an object, so removals of other account types arrive here
// too. Only an account whose type is the very object the merchant answers refreshes the row; a
// null notification or one about something else is ignored.
void KRXSignInSignOutMenuItem::_accountDidDelete(pf::Notification* notification) {
    auto* account = dynamic_cast<GXAccount*>(notification ? notification->object() : nullptr);
    GXAccountType* type = _merchant ? _merchant->accountType() : nullptr;
    if (account && type && account->type().get() == type) _update();
}

void KRXSignInSignOutMenuItem::controlWasActivated() {
    // Removals were not observed while the row was inactive, so its texts may be out of date by
    // now.
    _update();
    GXMenuItem::controlWasActivated();
    // Two activations in a row would otherwise overwrite the token of the first observer and leave
    // no way to remove it.
    stopObserving();
    // The block holds the row weakly. A strong reference would keep the row alive for as long as
    // the observer is registered, and the destructor that removes the observer could not run.
    pf::Weak<KRXSignInSignOutMenuItem> weak(this);
    _removalToken = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        GXAccountRemoved, nullptr, nullptr, [weak](pf::Notification* notification) {
            if (pf::Ref<KRXSignInSignOutMenuItem> self = weak.strongRef()) self->_accountDidDelete(notification);
        });
}

void KRXSignInSignOutMenuItem::controlWasDeactivated() {
    stopObserving();
    GXMenuItem::controlWasDeactivated();
}

void KRXSignInSignOutMenuItem::stopObserving() {
    if (_removalToken) pf::NotificationCenter::defaultCenter()->removeObserver(_removalToken.get());
    // With the token cleared, a further call does nothing, so activation, deactivation and the
    // destructor can each call this without checking.
    _removalToken = nullptr;
}

bool KRXSignInSignOutMenuItem::gxEventAction(GXEvent& event) {
    if (event.remoteAction() != kGXRemotePlayPauseSelectButton) return GXMenuItem::gxEventAction(event);
    // The press is consumed here, with a sound as the only answer, before either flow can start.
    if (KRXDevice::isStoreDemoMode()) {
        GXSoundHandler::playSound(kLimitSound);
        return true;
    }
    // Signing out may run a dialog and pop controllers, and either can release the row. This
    // reference keeps it alive until the handler returns.
    pf::Ref<KRXSignInSignOutMenuItem> keep(this);
    if (pf::Ref<GXAccount> account = signedInAccount(_merchant)) signOut(account->accountName());
    else signIn();
    return true;
}

void KRXSignInSignOutMenuItem::signOut(const std::string& accountName) {
    // The question needs both texts. With either one missing, the account is removed without
    // asking.
    if (_confirmationTitle && _confirmationDescription) {
        auto dialog = pf::make<GXModalOptionDialog>();
        dialog->setTitle(*_confirmationTitle);
        dialog->setPrimaryInfoText(pf::format(*_confirmationDescription, accountName));
        const std::string yes = localizedStoreString("Yes");
        dialog->addOptionTextIsDefault(yes, false);
        dialog->addOptionTextIsDefault(localizedStoreString("No"), true);
        dialog->setBackgroundColor(pf::Ref<PFColor>(GXColorBlack()));
        // The answer is read as the option's index in the order of adding: 0 is "Yes" and 1 is
        // "No". Every value other than 0 leaves the account in place.
        const int64_t chosen = dialog->runModal();
        if (chosen != 0) return;
    }
    GXAccountType* type = _merchant ? _merchant->accountType() : nullptr;
    if (pf::Ref<GXAuthenticationManager> manager = GXAuthenticationManager::managerForAccountType(type))
        manager->removeCurrentAccount();
    _update();
    if (!_signOutExitsApp) return;
    // Popping to the first controller leaves the bottom screen of the stack on top. An empty stack
    // has no such screen, hence the check.
    if (GXControllerStack* controllers = GXApplicationStackManager::sharedInstance()->stack()) {
        std::vector<pf::Ref<GXController>> shown = controllers->controllers();
        if (!shown.empty()) controllers->popToController(shown.front());
    }
}

// A sign-in page takes precedence over the authenticator. On the other path a missing manager,
// authenticator or screen means nothing is pushed, though gxEventAction still reports the press as
// handled.
void KRXSignInSignOutMenuItem::signIn() {
    GXControllerStack* controllers = GXApplicationStackManager::sharedInstance()->stack();
    if (!controllers) return;
    if (_signInPageURL) {
        auto page = KRXCatalogApplianceController::control();
        page->setStoreObjectFromMerchant(pf::Value(*_signInPageURL), _merchant);
        controllers->pushController(page);
        return;
    }
    GXAccountType* type = _merchant ? _merchant->accountType() : nullptr;
    pf::Ref<GXAuthenticationManager> manager = GXAuthenticationManager::managerForAccountType(type);
    pf::IRef<GXAuthenticatorInterface> authenticator = manager ? manager->authenticatorWithAccount(nullptr) : nullptr;
    pf::Ref<GXController> screen = authenticator ? authenticator->makeAuthenticationController() : nullptr;
    if (screen) controllers->pushController(screen);
}

// The channel screens' row for the page element.
pf::Ref<GXControl> KRXFeedControlFactory::_signInSignOutMenuItem(KRXFeedElement& element) {
    auto* row = dynamic_cast<KRXFeedSignInSignOutMenuItemElement*>(&element);
    if (!row) return nullptr;
    auto item = pf::make<KRXSignInSignOutMenuItem>();
    item->setSignOutExitsApp(row->signOutExitsApp());
    item->setConfirmationTitle(row->confirmationTitle());
    item->setConfirmationDescription(row->confirmationDescription());
    item->setSignInPageURL(row->signInPageURL());
    item->setMerchant(pf::dynamicCast<KRXMerchant>(element.merchant()));
    return item;
}

// The same row from a script's dictionary: texts that are absent or not strings are left unset.
pf::Ref<GXControl> KRXFeedControlFactory::_signInSignOutMenuItem(const pf::Value& dictionary) {
    auto text = [](const pf::Value& value) -> std::optional<std::string> {
        if (!value.isString()) return std::nullopt;
        return value.stringValue();
    };
    auto item = pf::make<KRXSignInSignOutMenuItem>();
    item->setSignOutExitsApp(dictionary["sign-out-exits-app"].boolValue());
    const pf::Value& confirmation = dictionary["confirmation-dialog"];
    // Without this dictionary both texts stay unset, and signOut then does not ask.
    if (confirmation.isDictionary()) {
        item->setConfirmationTitle(text(confirmation["title"]));
        item->setConfirmationDescription(text(confirmation["description-format"]));
    }
    item->setSignInPageURL(text(dictionary["sign-in-page"]));
    item->setMerchant(pf::dynamicCast<KRXMerchant>(currentMerchant()));
    return item;
}
