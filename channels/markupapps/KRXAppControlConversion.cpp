#include "channels/markupapps/KRXAppControlConversion.h"

#include "channels/markupapps/KRXAppProxyViewController.h"
#include "channels/markupapps/KRXSubviewController.h"
#include "ui/core/controls/GXControl.h"

pf::IRef<KRXAppViewController> toAppViewController(const pf::Ref<pf::Object>& object) {
    if (auto* screen = dynamic_cast<KRXAppViewController*>(object.get())) return pf::IRef<KRXAppViewController>(object, screen);
    if (auto control = pf::dynamicCast<GXControl>(object))
        return pf::IRef<KRXAppViewController>(pf::make<KRXAppProxyViewController>(control));
    return nullptr;
}

pf::Ref<GXControl> toAppView(const pf::Ref<pf::Object>& object) {
    if (auto* controller = dynamic_cast<KRXSubviewController*>(object.get())) return controller->view();
    return pf::dynamicCast<GXControl>(object);
}
