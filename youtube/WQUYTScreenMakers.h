#pragma once

#include "platform/base/Object.h"

#include <functional>

class GXController;
class WQUYTHistoryManager;
class WQUYTMediaAsset;
class WQUYTPlayerControlling;

// The screens the root and the player open that live in the channel's menus: each is made through
// a maker installed by the menus' code, so the root and the playback aspect do not depend on them.
// Without a maker, or when it makes nothing, nothing is pushed. Main thread.
struct WQUYTScreenMakers {
    std::function<pf::Ref<GXController>(const pf::Ref<WQUYTHistoryManager>& historyManager)> history;
    std::function<pf::Ref<GXController>()> search;
    std::function<pf::Ref<GXController>()> accountsMenu;
    // The menu shown when a video ends or Menu is pressed during playback, over the paused player.
    std::function<pf::Ref<GXController>(const pf::Ref<WQUYTMediaAsset>& originalAsset,
                                        const pf::Ref<pf::Object>& blurImage,
                                        const pf::IRef<WQUYTPlayerControlling>& playerController)>
        relatedVideos;

    static WQUYTScreenMakers& shared();
};

pf::Ref<GXController> WQUYTMakeHistoryController(const pf::Ref<WQUYTHistoryManager>& historyManager);
pf::Ref<GXController> WQUYTMakeSearchController();
pf::Ref<GXController> WQUYTMakeAccountsMenuController();
pf::Ref<GXController> WQUYTMakeRelatedVideosSubMenuController(const pf::Ref<WQUYTMediaAsset>& originalAsset,
                                                              const pf::Ref<pf::Object>& blurImage,
                                                              const pf::IRef<WQUYTPlayerControlling>& playerController);
