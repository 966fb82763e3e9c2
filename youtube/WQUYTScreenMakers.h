#pragma once

#include "platform/base/Object.h"
#include "youtube/WQUYTListSection.h"

#include <functional>

class GXController;
class GXControllerStack;
class WQUYTHistoryManager;
class WQUYTListDataSourceAspect;
class WQUYTMediaAsset;
class WQUYTPlayerControlling;

// The channel's screens and handlers that other screens of the channel open, made through one
// place so that tests can stand plain screens (or recording handlers) in for them. A maker left
// empty makes the channel's own. Main thread.
struct WQUYTScreenMakers {
    std::function<pf::Ref<GXController>(const pf::Ref<WQUYTHistoryManager>& historyManager)> history;
    std::function<pf::Ref<GXController>()> search;
    std::function<pf::Ref<GXController>()> accountsMenu;
    // The menu shown when a video ends or Menu is pressed during playback, over the paused player.
    std::function<pf::Ref<GXController>(const pf::Ref<WQUYTMediaAsset>& originalAsset,
                                        const pf::Ref<pf::Object>& blurImage,
                                        const pf::IRef<WQUYTPlayerControlling>& playerController)>
        relatedVideos;
    // A video section's handler: the video rows, played with a playback aspect on the stack.
    std::function<pf::IRef<WQUYTListSectionHandling>(const pf::Ref<WQUYTListDataSourceAspect>& aspect,
                                                     const pf::Ref<GXControllerStack>& stack)>
        videoSectionHandler;
    // The signed-in account's screen, which the accounts menu swaps in after a sign-in.
    std::function<pf::Ref<GXController>()> accountFeatures;

    static WQUYTScreenMakers& shared();
};

pf::Ref<GXController> WQUYTMakeHistoryController(const pf::Ref<WQUYTHistoryManager>& historyManager);
pf::Ref<GXController> WQUYTMakeSearchController();
pf::Ref<GXController> WQUYTMakeAccountsMenuController();
pf::Ref<GXController> WQUYTMakeRelatedVideosSubMenuController(const pf::Ref<WQUYTMediaAsset>& originalAsset,
                                                              const pf::Ref<pf::Object>& blurImage,
                                                              const pf::IRef<WQUYTPlayerControlling>& playerController);
pf::IRef<WQUYTListSectionHandling> WQUYTMakeVideoSectionHandler(const pf::Ref<WQUYTListDataSourceAspect>& aspect,
                                                                const pf::Ref<GXControllerStack>& stack);
pf::Ref<GXController> WQUYTMakeAccountFeaturesController();
