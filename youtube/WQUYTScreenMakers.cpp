#include "youtube/WQUYTScreenMakers.h"

#include "ui/core/controllers/GXController.h"

WQUYTScreenMakers& WQUYTScreenMakers::shared() {
    static WQUYTScreenMakers makers;
    return makers;
}

pf::Ref<GXController> WQUYTMakeHistoryController(const pf::Ref<WQUYTHistoryManager>& historyManager) {
    const auto& make = WQUYTScreenMakers::shared().history;
    return make ? make(historyManager) : nullptr;
}

pf::Ref<GXController> WQUYTMakeSearchController() {
    const auto& make = WQUYTScreenMakers::shared().search;
    return make ? make() : nullptr;
}

pf::Ref<GXController> WQUYTMakeAccountsMenuController() {
    const auto& make = WQUYTScreenMakers::shared().accountsMenu;
    return make ? make() : nullptr;
}

pf::Ref<GXController> WQUYTMakeRelatedVideosSubMenuController(const pf::Ref<WQUYTMediaAsset>& originalAsset,
                                                              const pf::Ref<pf::Object>& blurImage,
                                                              const pf::IRef<WQUYTPlayerControlling>& playerController) {
    const auto& make = WQUYTScreenMakers::shared().relatedVideos;
    return make ? make(originalAsset, blurImage, playerController) : nullptr;
}
