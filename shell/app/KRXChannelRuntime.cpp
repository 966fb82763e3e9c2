#include "shell/app/KRXChannelRuntime.h"

#include "channels/markupapps/KRXAppMerchant.h"
#include "channels/pages/KRXSystemFeedResources.h"
#include "channels/script/KRXFeedMerchant.h"
#include "channels/script/KRXInstallableResourceManager.h"
#include "channels/script/KRXJSContextFactory.h"
#include "channels/script/KRXJSXMLHttpRequest.h"
#include "channels/script/KRXMerchantAppliance.h"
#include "channels/script/KRXNativeMerchant.h"
#include "channels/screens/KRXFeedImageLoader.h"
#include "shell/mainmenu/GXApplianceManager.h"
#include "shell/merchants/KRXMerchantCoordinator.h"

void KRXInstallChannelRuntime() {
    KRXFeedImageLoader::installMaker();
    KRXMerchantCoordinator::registerMerchantClass(
        "KRXFeedMerchant", [](pf::Ref<GXMerchantInfo> info) -> pf::Ref<KRXMerchant> {
            return pf::make<KRXFeedMerchant>(std::move(info));
        });
    KRXMerchantCoordinator::registerMerchantClass(
        "KRXNativeMerchant", [](pf::Ref<GXMerchantInfo> info) -> pf::Ref<KRXMerchant> {
            return pf::make<KRXNativeMerchant>(std::move(info));
        });
    KRXAppMerchant::registerWithCoordinator();
    const std::vector<std::string>& native = KRXNativeMerchant::nativeMerchantIdentifiers();
    KRXMerchantCoordinator::setNativeMerchantIdentifiers(std::set<std::string>(native.begin(), native.end()));
    GXApplianceManager::registerApplianceClass("KRXMerchantAppliance", [](pf::Ref<GXApplianceInfo> info) {
        return pf::IRef<GXAppliance>(pf::make<KRXMerchantAppliance>(std::move(info)));
    });
    KRXScriptContextFactoryInterface::setShared(&KRXJSContextFactory::shared());
    KRXInstallScriptNetworking();
    (void)KRXInstallableResourceManager::sharedInstance();
    (void)KRXSystemFeedResources::sharedInstance();
}
