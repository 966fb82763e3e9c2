#include "channels/markupapps/KRXAppMerchant.h"

#include "channels/markupapps/KRXAppController.h"
#include "channels/markupapps/KRXAppInfo.h"
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXMerchantCoordinator.h"

KRXAppMerchant::~KRXAppMerchant() = default;

pf::Ref<GXController> KRXAppMerchant::rootController() {
    return KRXAppController::initWithAppInfo(pf::make<KRXAppInfo>(info()));
}

void KRXAppMerchant::registerWithCoordinator() {
    KRXMerchantCoordinator::registerMerchantClass("KRXAppMerchant", [](pf::Ref<GXMerchantInfo> info) -> pf::Ref<KRXMerchant> {
        return pf::make<KRXAppMerchant>(std::move(info));
    });
}
