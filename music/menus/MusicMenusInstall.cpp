/*
 * Puts the music menus behind the interfaces other code reaches them through. MusicMenusInstall
 * registers the context menu utility and the mix image proxy, then publishes one ScreenMakers
 * object, which builds the Up Next and Merrow screens on request.
 */
#include "music/menus/MusicMenusInstall.h"

#include "music/GXKRXDataCloudMerrowMixImageProxy.h"
#include "music/MusicScreenMakersInterface.h"
#include "music/menus/MusicContextMenuUtility.h"
#include "music/menus/MusicMerrowController.h"
#include "music/menus/MusicUpNextController.h"
#include "platform/services/KRXDataClient.h"

namespace {

struct ScreenMakers final : MusicScreenMakersInterface {
    pf::Ref<GXController> upNextController() override { return pf::make<MusicUpNextController>(); }
    pf::Ref<GXController> merrowMixesControllerWithDataClient(const pf::Ref<KRXDataClient>&, uint32_t) override {
        return nullptr;
    }
    pf::Ref<GXController> merrowControllerFromMetadataWithDataClient(const pf::Value&,
                                                                     const pf::Ref<KRXDataClient>& client,
                                                                     uint32_t dataClientType) override {
        return MusicMerrowController::initFromMetadataWithDataClient(client, dataClientType);
    }
};

}  // namespace

void MusicMenusInstall() {
    MusicContextMenuUtility::install();
    GXKRXDataCloudMerrowMixImageProxy::install();
    // Made on the first call, reused on later ones and not deleted, so the pointer given to
    // setShared stays valid.
    static auto* makers = new ScreenMakers;
    MusicScreenMakersInterface::setShared(makers);
}
