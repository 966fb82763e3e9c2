#include "shell/app/KRXChannelRuntime.h"

#include "channels/markupapps/KRXAppMerchant.h"
#include "channels/pages/KRXAudioAsset.h"
#include "channels/pages/KRXSystemFeedResources.h"
#include "channels/pages/KRXTrickPlayConfigurationLoader.h"
#include "channels/script/KRXFeedMerchant.h"
#include "channels/script/KRXHalvernMerchant.h"
#include "channels/script/KRXInstallScriptRuntime.h"
#include "channels/script/KRXInstallableResourceManager.h"
#include "channels/script/KRXJSDataClient.h"
#include "accounts/GXAccount.h"
#include "channels/script/KRXJSUserPasswordAuthenticator.h"
#include "channels/script/KRXLumoraFeedMerchant.h"
#include "channels/script/KRXMerchantAppliance.h"
#include "channels/script/KRXNativeMerchant.h"
#include "channels/script/VQInternetAddSiteController.h"
#include "channels/screens/KRXFeedFloatingButtonPanelControl.h"
#include "channels/screens/KRXFeedImageLoader.h"
#include "channels/screens/KRXFeedImages.h"
#include "channels/screens/KRXSnapScrollPointAdjuster.h"
#include "media/model/KRXFeedImageIDInterface.h"
#include "shell/mainmenu/GXApplianceManager.h"
#include "merchants/KRXMerchantCoordinator.h"

namespace {
// The data-server artwork of a channel's own server is named the way its pages name it.
class FeedImageIDs final : public KRXFeedImageIDInterface {
public:
    std::string feedImageIDForAsset(const std::optional<std::string>& merchantIdentifier, const pf::Value& owner,
                                    const std::optional<std::string>& url) override {
        return KRXFeedImageIDForAsset(merchantIdentifier, owner, url);
    }
};
}  // namespace

void KRXInstallChannelRuntime() {
    static FeedImageIDs feedImageIDs;
    KRXFeedImageIDInterface::setShared(&feedImageIDs);
    // Trick-play configurations may be channel pages, which only the channels can read.
    static KRXTrickPlayConfigurationLoader trickPlayConfigurations;
    HNTrickPlayConfigurationLoaderInterface::setShared(&trickPlayConfigurations);
    KRXFeedImageLoader::installMaker();
    // Channel videos float their pages' buttons over the playback screen.
    KRXFeedFloatingButtonPanelControl::installMaker();
    // The script player and the audio screen play a page's audio items as channel audio assets.
    KRXAudioAsset::installMaker();
    // Every channel scroller snaps back to its top edge near the top of its page.
    KRXSnapScrollPointAdjuster::installMaker();
    KRXMerchantCoordinator::registerMerchantClass(
        "KRXFeedMerchant", [](pf::Ref<GXMerchantInfo> info) -> pf::Ref<KRXMerchant> {
            return pf::make<KRXFeedMerchant>(std::move(info));
        });
    KRXMerchantCoordinator::registerMerchantClass(
        "KRXLumoraFeedMerchant", [](pf::Ref<GXMerchantInfo> info) -> pf::Ref<KRXMerchant> {
            return pf::make<KRXLumoraFeedMerchant>(std::move(info));
        });
    KRXMerchantCoordinator::registerMerchantClass(
        "KRXNativeMerchant", [](pf::Ref<GXMerchantInfo> info) -> pf::Ref<KRXMerchant> {
            return pf::make<KRXNativeMerchant>(std::move(info));
        });
    // The cloud photo channel: its badge and screen-saver care, its root screen through its slot.
    KRXMerchantCoordinator::registerMerchantClass(
        "KRXHalvernMerchant", [](pf::Ref<GXMerchantInfo> info) -> pf::Ref<KRXMerchant> {
            return pf::make<KRXHalvernMerchant>(std::move(info));
        });
    KRXAppMerchant::registerWithCoordinator();
    // Channels whose script decides their sign-in ("js") ask it through the channel runtime.
    KRXMerchantCoordinator::setScriptAuthenticatorMaker(
        [](const pf::Ref<GXAccount>& account, const pf::Ref<KRXMerchant>& merchant) -> pf::Ref<GXAuthenticator> {
            return KRXJSUserPasswordAuthenticator::initWithAccountMerchant(account, pf::dynamicCast<KRXFeedMerchant>(merchant));
        });
    const std::vector<std::string>& native = KRXNativeMerchant::nativeMerchantIdentifiers();
    KRXMerchantCoordinator::setNativeMerchantIdentifiers(std::set<std::string>(native.begin(), native.end()));
    GXApplianceManager::registerApplianceClass("KRXMerchantAppliance", [](pf::Ref<GXApplianceInfo> info) {
        return pf::IRef<GXAppliance>(pf::make<KRXMerchantAppliance>(std::move(info)));
    });
    KRXInstallScriptRuntime();
    // Each channel's data server answers queries (the screen saver's photos) through its script.
    KRXJSDataClient::installFactory();
    // The sites the user added: their list for the coordinator and the screen that keeps it.
    VQInternetAddSiteController::installStartupService();
    (void)KRXInstallableResourceManager::sharedInstance();
    (void)KRXSystemFeedResources::sharedInstance();
}
