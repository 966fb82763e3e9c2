/*
 * Plugs the music menus into slots that other screens reach through shared interfaces. One adapter
 * builds the Up Next and Merrow screens on request, the other turns a list of assets into a player
 * and hands a query to the sentry. Both adapters hold no state of their own, so each call depends
 * only on its arguments and the shared managers. MusicMenusInstall must run before a screen asks
 * either interface for something.
 */
#include "musicmenus/MusicMenusInstall.h"

#include "music/GXKRXDataCloudMerrowMixImageProxy.h"
#include "music/MusicScreenMakersInterface.h"
#include "media/player/GXMediaPlayerManager.h"
#include "music/MusicMerrowMixesInterface.h"
#include "musicmenus/MusicContextMenuUtility.h"
#include "musicmenus/MusicMerrowMixMediaCollection.h"
#include "musicmenus/MusicMerrowMixSentry.h"
#include "musicmenus/MusicMerrowMixesController.h"
#include "musicmenus/MusicMerrowController.h"
#include "musicmenus/MusicUpNextController.h"
#include "platform/services/KRXDataClient.h"

namespace {

struct ScreenMakers final : MusicScreenMakersInterface {
    pf::Ref<GXController> upNextController() override { return pf::make<MusicUpNextController>(); }
    pf::Ref<GXController> merrowMixesControllerWithDataClient(const pf::Ref<KRXDataClient>& client,
                                                              uint32_t dataClientType) override {
        return pf::make<MusicMerrowMixesController>(client, dataClientType);
    }
    // The first argument is ignored: the seed and its list are read from what the client has
    // stored. The result is null when either is missing, so callers must check it.
    pf::Ref<GXController> merrowControllerFromMetadataWithDataClient(const pf::Value&,
                                                                     const pf::Ref<KRXDataClient>& client,
                                                                     uint32_t dataClientType) override {
        return MusicMerrowController::initFromMetadataWithDataClient(client, dataClientType);
    }
};

// A mix plays as one collection of the player manager's, and the sentry keeps it going; the
// mixes screen and remote apps start mixes alike.
struct MerrowMixes final : MusicMerrowMixesInterface {
    pf::Ref<GXMediaPlayer> playerForMix(const KRXPlayQueueTrackList::MediaList& assets,
                                        const std::string& title) override {
        auto mix = pf::make<MusicMerrowMixMediaCollection>(assets, title);
        // The -1 stands in the index's place, so no single track of the mix is picked as the
        // start.
        return GXMediaPlayerManager::sharedInstance()->playerForMediaAssetAtIndexInCollection(
            -1, pf::IRef<GXMediaCollection>(mix), nullptr);
    }
    void enableSentry(const pf::Ref<KRXDataQuery>& query, const pf::Ref<KRXDataClient>& client) override {
        MusicMerrowMixSentry::sharedInstance()->enableWithQueryDataClient(query, client);
    }
};

}  // namespace

void MusicMenusInstall() {
    MusicContextMenuUtility::install();
    GXKRXDataCloudMerrowMixImageProxy::install();
    // Function-local statics on the heap, never deleted: the pointers given to setShared stay
    // valid until the process ends, and a second call would pass the same objects again.
    static auto* makers = new ScreenMakers;
    MusicScreenMakersInterface::setShared(makers);
    static auto* mixes = new MerrowMixes;
    MusicMerrowMixesInterface::setShared(mixes);
}
