#include "youtube/WQUYTChannelMakers.h"

#include "ui/core/controllers/GXController.h"

namespace {
WQUYTVideoSectionHandlerMaker& videoSectionHandlerMaker() {
    static WQUYTVideoSectionHandlerMaker maker;
    return maker;
}
WQUYTAccountFeaturesControllerMaker& accountFeaturesControllerMaker() {
    static WQUYTAccountFeaturesControllerMaker maker;
    return maker;
}
}  // namespace

void WQUYTSetVideoSectionHandlerMaker(WQUYTVideoSectionHandlerMaker maker) {
    videoSectionHandlerMaker() = std::move(maker);
}

pf::IRef<WQUYTListSectionHandling> WQUYTMakeVideoSectionHandler(const pf::Ref<WQUYTListDataSourceAspect>& aspect,
                                                                const pf::Ref<GXControllerStack>& stack) {
    const WQUYTVideoSectionHandlerMaker& maker = videoSectionHandlerMaker();
    return maker ? maker(aspect, stack) : nullptr;
}

void WQUYTSetAccountFeaturesControllerMaker(WQUYTAccountFeaturesControllerMaker maker) {
    accountFeaturesControllerMaker() = std::move(maker);
}

pf::Ref<GXController> WQUYTMakeAccountFeaturesController() {
    const WQUYTAccountFeaturesControllerMaker& maker = accountFeaturesControllerMaker();
    return maker ? maker() : nullptr;
}
