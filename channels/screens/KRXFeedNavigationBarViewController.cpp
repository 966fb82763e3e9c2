#include "channels/screens/KRXFeedNavigationBarViewController.h"

#include "channels/pages/KRXCatalogApplianceControllerInterface.h"
#include "channels/pages/KRXFeedDocument.h"
#include "channels/pages/KRXFeedNavigationItemElement.h"
#include "channels/pages/KRXFeedViewWithNavigationBarElement.h"
#include "channels/screens/KRXNavigationItemController.h"
#include "channels/script/KRXFeedMerchant.h"
#include "channels/script/KRXJSContext.h"
#include "merchants/GXMerchant.h"
#include "platform/store/QVURLRequestProperties.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/widgets/KRXNavigationBarController.h"
#include "ui/widgets/KRXNavigationBarPresentationView.h"

KRXFeedNavigationBarViewController::KRXFeedNavigationBarViewController(const pf::Ref<KRXFeedRootElement>& element)
    : KRXFeedController(element) {}

KRXFeedNavigationBarViewController::KRXFeedNavigationBarViewController(const pf::Value& dictionary)
    : KRXFeedController(dictionary) {}

KRXFeedNavigationBarViewController::~KRXFeedNavigationBarViewController() = default;

pf::Ref<KRXFeedNavigationBarViewController> KRXFeedNavigationBarViewController::initWithFeedElement(
    const pf::Ref<KRXFeedRootElement>& element) {
    if (!dynamic_cast<KRXFeedViewWithNavigationBarElement*>(element.get())) return nullptr;
    auto screen = pf::make<KRXFeedNavigationBarViewController>(element);
    screen->_updateWithFeedElementLoadType(*element, kKRXFeedLoadTypeInitial);
    return screen;
}

pf::Ref<KRXFeedNavigationBarViewController> KRXFeedNavigationBarViewController::initWithDictionary(
    const pf::Value& dictionary) {
    auto screen = pf::make<KRXFeedNavigationBarViewController>(dictionary);
    screen->_updateWithPropertyListLoadType(screen->data(), kKRXFeedLoadTypeInitial);
    return screen;
}

void KRXFeedNavigationBarViewController::controlWasActivated() {
    pf::Ref<KRXFeedNavigationBarViewController> keep(this);
    KRXFeedController::controlWasActivated();
    if (!_navigationBarController) buildTabs();
}

void KRXFeedNavigationBarViewController::buildTabs() {
    _navigationBarController = pf::make<KRXNavigationBarController>();
    std::vector<pf::Ref<GXController>> tabs;
    auto* page = dynamic_cast<KRXFeedViewWithNavigationBarElement*>(feedElement().get());
    if (page) {
        const bool scripted = page->onNavigate().has_value();
        for (const pf::Ref<KRXFeedElement>& item : page->navigationItems()) {
            pf::Ref<KRXFeedNavigationItemElement> tab = pf::dynamicCast<KRXFeedNavigationItemElement>(item);
            if (!tab) continue;
            pf::Ref<GXController> controller;
            if (scripted) {
                auto scriptTab = pf::make<KRXNavigationItemController>();
                scriptTab->setNavigationItemElement(tab);
                scriptTab->setScriptSourceURL(_inlineJavaScriptSourceURL().value_or(""));
                controller = scriptTab;
            } else if (auto maker = KRXCatalogApplianceControllerInterface::maker()) {
                controller = maker();
                auto* catalog = dynamic_cast<KRXCatalogApplianceControllerInterface*>(controller.get());
                if (!catalog) continue;
                if (tab->url()) {
                    catalog->setStoreObjectFromMerchant(pf::make<QVURLRequestProperties>(pf::URL::URLWithString(*tab->url())), merchant());
                } else {
                    catalog->setMerchant(merchant());
                }
            }
            if (!controller) continue;
            controller->setTitle(tab->title().value_or(""));
            tabs.push_back(controller);
        }
    }
    const int32_t index = page ? page->currentIndex() : 0;
    _navigationBarController->setViewControllers(tabs);
    if (!tabs.empty())
        _navigationBarController->setSelectedViewController(
            index >= 0 && size_t(index) < tabs.size() ? tabs[size_t(index)] : tabs.front());
    setView(pf::Ref<GXControl>(_navigationBarController->view()));
}

void KRXFeedNavigationBarViewController::callJavaScriptFunctionWithArguments(const std::string& path,
                                                                            const pf::Value& arguments) {
    if (pf::Ref<KRXFeedDocument> document = feedDocument())
        if (const pf::Ref<KRXJSContext>& context = document->javaScriptContext())
            context->callFunctionWithArguments(path, arguments);
    if (!_navigationBarController) return;
    auto* tab = dynamic_cast<KRXNavigationItemController*>(_navigationBarController->selectedViewController());
    auto* child = tab ? dynamic_cast<KRXFeedController*>(tab->childController().get()) : nullptr;
    pf::Ref<KRXFeedDocument> childDocument = child ? child->feedDocument() : nullptr;
    if (childDocument && childDocument->javaScriptContext())
        childDocument->javaScriptContext()->callFunctionWithArguments(path, arguments);
}
