/*
 * Keeps one replaceable maker function in a function-local static, built on first use, so it can
 * be installed at any point of start-up; installing another replaces it for handlers made
 * afterwards.
 */
#include "youtube/WQUYTVideoSectionHandlerMaker.h"

namespace {
WQUYTVideoSectionHandlerMaker& installedMaker() {
    static WQUYTVideoSectionHandlerMaker maker;
    return maker;
}
}  // namespace

void WQUYTSetVideoSectionHandlerMaker(WQUYTVideoSectionHandlerMaker maker) { installedMaker() = std::move(maker); }

pf::IRef<WQUYTListSectionHandling> WQUYTMakeVideoSectionHandler(const pf::Ref<WQUYTListDataSourceAspect>& aspect,
                                                                const pf::Ref<GXControllerStack>& stack) {
    const WQUYTVideoSectionHandlerMaker& maker = installedMaker();
    return maker ? maker(aspect, stack) : nullptr;
}
