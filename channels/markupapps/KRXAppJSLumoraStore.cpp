#include "channels/markupapps/KRXAppJSLumoraStore.h"

#include "channels/markupapps/KRXAppController.h"
#include "channels/markupapps/KRXAppInfo.h"
#include "channels/pages/KRXCatalogApplianceControllerInterface.h"
#include "merchants/GXMerchant.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/markupkit/LKAppContext.h"
#include "platform/services/KRXLog.h"
#include "platform/store/QVURLRequestProperties.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXControllerStack.h"

bool KRXAppStoreURLIsAllowed(const std::string& text) {
    if (text.empty()) return false;
    pf::URL url = pf::URL::URLWithString(text);
    pf::Ref<GXMerchant> store = GXMerchant::lmrs();
    if (!url.isNull() && url.scheme() == "https" && store && store->hasAffinityToURL(text)) return true;
    // Store identity and store pages stay with the store's own hosts.
    _KRXLog(3, kKRXSystemLog, "Refused a store URL outside the store: %@://%@%@", url.isNull() ? "" : url.scheme(),
            url.isNull() ? "" : url.host(), url.isNull() ? "" : url.path());
    return false;
}

pf::Value KRXAppJSLumoraStore::callMethod(const std::string& name, const pf::Value::Array& arguments) {
    if (name != "loadStoreURL" || arguments.empty()) return {};
    const std::string url = arguments[0].isString() ? arguments[0].stringValue() : std::string();
    // A flag left out opens the page without playing.
    const bool autoPlay = arguments.size() > 1 && arguments[1].boolValue();
    if (url.empty()) return {};
    pf::RunLoop::performOnMainThread([url, autoPlay] { loadStoreURL(url, autoPlay); });
    return {};
}

void KRXAppJSLumoraStore::loadStoreURL(const std::string& url, bool autoPlay) {
    if (!KRXAppStoreURLIsAllowed(url)) return;
    KRXCatalogApplianceControllerInterface::Maker maker = KRXCatalogApplianceControllerInterface::maker();
    pf::Ref<GXController> controller = maker ? maker() : nullptr;
    auto* catalog = dynamic_cast<KRXCatalogApplianceControllerInterface*>(controller.get());
    GXControllerStack* stack = GXApplicationStackManager::sharedInstance()->stack();
    if (!catalog || !stack) return;
    catalog->setStoreObjectFromMerchant(pf::make<QVURLRequestProperties>(pf::URL::URLWithString(url)), GXMerchant::lmrs());
    stack->pushController(controller);
    if (autoPlay) catalog->setAutoPlay(true);
}

pf::Value KRXAppJSLumoraConnect::callMethod(const std::string& name, const pf::Value::Array& arguments) {
    if (name != "launchExtras" || arguments.empty()) return {};
    const std::string url = arguments[0].isString() ? arguments[0].stringValue() : std::string();
    const pf::Value params = arguments.size() > 1 && arguments[1].isDictionary() ? arguments[1] : pf::Value();
    pf::RunLoop::performOnMainThread([url, params] { (void)launchExtras(url, params); });
    return {};
}

bool KRXAppJSLumoraConnect::launchExtras(const std::string& url, const pf::Value& params) {
    if (!KRXAppStoreURLIsAllowed(url)) return false;
    auto info = KRXAppInfo::initWithExtrasLaunchURLLaunchParams(pf::URL::URLWithString(url), params);
    auto controller = KRXAppController::initWithAppInfo(info);
    GXControllerStack* stack = GXApplicationStackManager::sharedInstance()->stack();
    if (!controller || !stack) return false;
    stack->pushController(controller);
    return true;
}
