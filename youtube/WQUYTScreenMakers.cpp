/*
 * Builds the channel's screens and its video section handler on behalf of other screens. Each
 * function looks up its maker in one shared table and calls it if set; otherwise it constructs the
 * channel's own class. The table is read again on every call, so a maker set or cleared later
 * affects the next object made and leaves existing ones alone.
 */
#include "youtube/WQUYTScreenMakers.h"

#include "platform/services/KRXImage.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXControllerStack.h"
#include "youtube/WQUYTAccountFeaturesController.h"
#include "youtube/WQUYTAccountsMenuController.h"
#include "youtube/WQUYTHistoryController.h"
#include "youtube/WQUYTHistoryManager.h"
#include "youtube/WQUYTListDataSourceAspect.h"
#include "youtube/WQUYTRelatedVideosSubMenuController.h"
#include "youtube/WQUYTSearchController.h"
#include "youtube/WQUYTVideoListSectionHandler.h"
#include "youtube/WQUYTVideoPlaybackAspect.h"

WQUYTScreenMakers& WQUYTScreenMakers::shared() {
    // Constructed on the first call and then kept for the life of the program, so a maker stays in
    // place until someone clears it.
    static WQUYTScreenMakers makers;
    return makers;
}

pf::Ref<GXController> WQUYTMakeHistoryController(const pf::Ref<WQUYTHistoryManager>& historyManager) {
    const auto& make = WQUYTScreenMakers::shared().history;
    return make ? make(historyManager) : pf::make<WQUYTHistoryController>(historyManager);
}

pf::Ref<GXController> WQUYTMakeSearchController() {
    const auto& make = WQUYTScreenMakers::shared().search;
    return make ? make() : pf::make<WQUYTSearchController>();
}

pf::Ref<GXController> WQUYTMakeAccountsMenuController() {
    const auto& make = WQUYTScreenMakers::shared().accountsMenu;
    return make ? make() : pf::make<WQUYTAccountsMenuController>();
}

pf::Ref<GXController> WQUYTMakeRelatedVideosSubMenuController(const pf::Ref<WQUYTMediaAsset>& originalAsset,
                                                              const pf::Ref<pf::Object>& blurImage,
                                                              const pf::IRef<WQUYTPlayerControlling>& playerController) {
    const auto& make = WQUYTScreenMakers::shared().relatedVideos;
    if (make) return make(originalAsset, blurImage, playerController);
    // Callers pass the image as a plain object, and a custom maker receives it that way. The
    // channel's own menu wants a KRXImage, so the cast is done on this path alone.
    return pf::make<WQUYTRelatedVideosSubMenuController>(originalAsset, pf::dynamicCast<KRXImage>(blurImage),
                                                         playerController);
}

pf::IRef<WQUYTListSectionHandling> WQUYTMakeVideoSectionHandler(const pf::Ref<WQUYTListDataSourceAspect>& aspect,
                                                                const pf::Ref<GXControllerStack>& stack) {
    const auto& make = WQUYTScreenMakers::shared().videoSectionHandler;
    if (make) return make(aspect, stack);
    // Each handler gets a playback aspect of its own, made here on the stack passed in; two
    // handlers made for one stack do not share one.
    return pf::IRef<WQUYTListSectionHandling>(
        pf::make<WQUYTVideoListSectionHandler>(aspect, pf::make<WQUYTVideoPlaybackAspect>(stack)));
}

pf::Ref<GXController> WQUYTMakeAccountFeaturesController() {
    const auto& make = WQUYTScreenMakers::shared().accountFeatures;
    return make ? make() : pf::make<WQUYTAccountFeaturesController>();
}
