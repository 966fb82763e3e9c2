#include "channels/markupapps/KRXAppMarkupControlFactory.h"

#include "channels/markupapps/KRXAppControlConversion.h"
#include "channels/markupapps/LKViewElementControlFactory.h"
#include "platform/markupkit/LKViewElement.h"

#include <mutex>

pf::Ref<KRXAppMarkupControlFactory> KRXAppMarkupControlFactory::sharedInstance() {
    static std::once_flag once;
    static pf::Ref<KRXAppMarkupControlFactory>* shared = nullptr;
    std::call_once(once, [] { shared = new pf::Ref<KRXAppMarkupControlFactory>(pf::make<KRXAppMarkupControlFactory>()); });
    return *shared;
}

pf::Ref<pf::Object> KRXAppMarkupControlFactory::controlForElementUsingControlForceRefresh(
    const pf::Ref<LKViewElement>& element, const pf::Ref<pf::Object>& control, bool forceRefresh) {
    if (!element) return nullptr;
    // A kind without a builder keeps what shows it now.
    if (!hasControlBuilder(*element)) return control;
    const int64_t updateType = element->updateType();
    if (forceRefresh || updateType == 3 || !control) return makeControlUsingControlForceRefresh(element, control, true);
    if (updateType == 1 || updateType == 2) return makeControlUsingControlForceRefresh(element, control, false);
    return control;
}

pf::IRef<KRXAppViewController> KRXAppMarkupControlFactory::toAppViewController(const pf::Ref<pf::Object>& control) {
    return ::toAppViewController(control);
}

void KRXInstallMarkupControlFactory() { KRXAppControlFactory::setShared(KRXAppMarkupControlFactory::sharedInstance().get()); }
