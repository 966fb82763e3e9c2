/*
 * Starts a store title's preview, either at once or from the callback of a privacy welcome pushed
 * on the application's stack. The callback can run after the call has returned, so it carries its
 * own copy of the offer. The second entry point searches the same stack for the appliance a title
 * was chosen in.
 */
#include "apps/store/KRXStoreTitlePlayback.h"

#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayerManagerInterface.h"
#include "shell/mainmenu/KRXApplianceController.h"
#include "shell/mainmenu/KRXMainMenuServices.h"
#include "store/catalog/KRXMusicStoreCatalogAgent.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/GXSoundHandler.h"

namespace {

constexpr int32_t kOpenSound = 1;

void playPreview(const pf::Value& offer) {
    pf::IRef<GXMediaAsset> asset = KRXMusicStoreCatalogAgent::mediaAssetForStoreOffer(offer);
    GXMediaPlayerManagerInterface* players = GXMediaPlayerManagerInterface::shared();
    if (asset && players) players->presentMediaAsset(asset, pf::Value());
}

}  // namespace

bool KRXPlayStoreTitlePreview(const pf::IRef<GXAppliance>& appliance, const KRXVideoStorePage::Title& title) {
    if (title.previewOffer.isNull()) return false;
    GXSoundHandler::playSound(kOpenSound);
    const pf::Value offer = title.previewOffer;
    auto* services = KRXMainMenuServices::shared();
    if (appliance && services) {
        pf::Ref<GXController> welcome = services->privacyWelcomeControllerForAppliance(*appliance, [offer](bool acknowledged) {
            if (acknowledged) playPreview(offer);
        });
        if (welcome) {
            if (GXControllerStack* stack = GXApplicationStackManager::sharedInstance()->stack()) stack->pushController(welcome);
            // True tells the caller that the choice was taken up, not that anything plays yet: a
            // welcome that is declined plays nothing.
            return true;
        }
    }
    playPreview(offer);
    return true;
}

pf::IRef<GXAppliance> KRXApplianceOnScreen() {
    GXControllerStack* stack = GXApplicationStackManager::sharedInstance()->stack();
    if (!stack) return nullptr;
    const std::vector<pf::Ref<GXController>> controllers = stack->controllers();
    // Walked from the back, the top of the stack: with a Movies screen under a store page, the
    // page is passed over and the Movies appliance is returned.
    for (auto it = controllers.rbegin(); it != controllers.rend(); ++it) {
        if (auto screen = pf::dynamicCast<KRXApplianceController>(*it)) return screen->appliance();
    }
    return nullptr;
}
