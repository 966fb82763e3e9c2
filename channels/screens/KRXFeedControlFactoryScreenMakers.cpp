#include "accounts/GXAccount.h"
#include "accounts/GXAuthenticationManager.h"
#include "accounts/GXRetailModeAuthenticationController.h"
#include "channels/pages/KRXFeedAuthenticationElement.h"
#include "channels/pages/KRXFeedDialogElement.h"
#include "channels/pages/KRXFeedDocument.h"
#include "channels/screens/KRXFeedAuthenticationController.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "channels/screens/KRXFeedMediaBrowserController.h"
#include "channels/screens/KRXFeedNavigationBarViewController.h"
#include "channels/screens/KRXFeedOptionDialogController.h"
#include "channels/screens/KRXFeedSearchViewController.h"
#include "channels/screens/KRXScriptRunnerController.h"
#include "channels/screens/KRXFeedScrollingTextController.h"
#include "channels/screens/KRXFeedShelfListController.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXImage.h"
#include "merchants/GXMerchant.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/widgets/KRXImageUtilities.h"

// A dialog page of XML names a title and a message; the alert shows them as its two texts.
pf::Ref<GXControl> KRXFeedControlFactory::_dialog(KRXFeedElement& element) {
    auto* dialog = dynamic_cast<KRXFeedDialogElement*>(&element);
    if (!dialog) return nullptr;
    return pf::make<GXAlertControl>(GXAlertTypeMessage, std::nullopt, dialog->title(), dialog->message());
}

// A dialog of a page dictionary is an information panel of its message alone, laid over the page.
pf::Ref<GXControl> KRXFeedControlFactory::_dialog(const pf::Value& dictionary) {
    const pf::Value& message = dictionary["message"];
    auto alert = pf::make<GXAlertControl>(GXAlertTypeInfo, std::nullopt,
                                          message.isString() ? std::optional<std::string>(message.stringValue())
                                                             : std::nullopt,
                                          std::nullopt);
    alert->setShouldShowDivider(false);
    alert->setBackgroundColor(PFColor::colorWithRGBA(0, 0, 0, 0));
    if (dictionary["info-alert-domain"].stringValue() == "parvel-family")
        alert->setImage(imageFromPrimaryBundle("ParvelFamily", "png"));
    return alert;
}

// A sign-in page opens the channel's sign-in screen; a store demonstration box whose account was
// never set up only says that signing in is not available there.
pf::Ref<GXControl> KRXFeedControlFactory::_authentication(KRXFeedElement& element) {
    auto* page = dynamic_cast<KRXFeedAuthenticationElement*>(&element);
    if (!page) return nullptr;
    const pf::Ref<GXMerchant>& merchant = currentMerchant();
    if (KRXDevice::isStoreDemoMode()) {
        pf::Ref<GXAuthenticationManager> manager =
            merchant ? GXAuthenticationManager::managerForAccountType(merchant->accountType()) : nullptr;
        pf::Ref<GXAccount> account = manager ? manager->currentAccount() : nullptr;
        if (!account || !account->accountOptionsSet()) return pf::make<GXRetailModeAuthenticationController>();
    }
    return KRXFeedAuthenticationController::initWithFeedElement(*page);
}

namespace {

pf::Ref<KRXFeedRootElement> pageRootOf(KRXFeedElement& element) {
    return pf::Ref<KRXFeedRootElement>(dynamic_cast<KRXFeedRootElement*>(&element));
}

}  // namespace

pf::Ref<GXControl> KRXFeedControlFactory::_shelfList(KRXFeedElement& element) {
    return KRXFeedShelfListController::initWithFeedElement(pageRootOf(element));
}
pf::Ref<GXControl> KRXFeedControlFactory::_shelfList(const pf::Value& dictionary) {
    return KRXFeedShelfListController::initWithDictionary(dictionary);
}

pf::Ref<GXControl> KRXFeedControlFactory::_scrollingText(KRXFeedElement& element) {
    return KRXFeedScrollingTextController::initWithFeedElement(pageRootOf(element));
}

pf::Ref<GXControl> KRXFeedControlFactory::_optionDialog(KRXFeedElement& element) {
    if (!pageRootOf(element)) return nullptr;
    return KRXFeedOptionDialogController::initWithFeedElement(pageRootOf(element));
}
pf::Ref<GXControl> KRXFeedControlFactory::_optionDialog(const pf::Value& dictionary) {
    return KRXFeedOptionDialogController::initWithDictionary(dictionary);
}

pf::Ref<GXControl> KRXFeedControlFactory::_viewWithNavigationBar(KRXFeedElement& element) {
    return KRXFeedNavigationBarViewController::initWithFeedElement(pageRootOf(element));
}
pf::Ref<GXControl> KRXFeedControlFactory::_viewWithNavigationBar(const pf::Value& dictionary) {
    return KRXFeedNavigationBarViewController::initWithDictionary(dictionary);
}

pf::Ref<GXControl> KRXFeedControlFactory::_scriptRunner(KRXFeedElement& element) {
    return KRXScriptRunnerController::initWithFeedElement(pageRootOf(element));
}
pf::Ref<GXControl> KRXFeedControlFactory::_scriptRunner(const pf::Value& dictionary) {
    return KRXScriptRunnerController::initWithDictionary(dictionary);
}

pf::Ref<GXControl> KRXFeedControlFactory::_scriptView(KRXFeedElement& element) {
    return KRXScriptViewController::initWithFeedElement(pageRootOf(element));
}
pf::Ref<GXControl> KRXFeedControlFactory::_scriptView(const pf::Value& dictionary) {
    return KRXScriptViewController::initWithDictionary(dictionary);
}

// A search page comes as a page element only; its dictionary form has no row.
pf::Ref<GXControl> KRXFeedControlFactory::_search(KRXFeedElement& element) {
    return KRXFeedSearchViewController::initWithFeedElement(pageRootOf(element));
}

// A media browser comes as a page element only; its dictionary form has no row.
pf::Ref<GXControl> KRXFeedControlFactory::_mediaBrowser(KRXFeedElement& element) {
    return KRXFeedMediaBrowserController::initWithFeedElement(pageRootOf(element));
}
