#pragma once

#include "platform/base/Object.h"
#include "youtube/WQUYTListSection.h"

#include <functional>

class GXControllerStack;
class WQUYTListDataSourceAspect;

// Every video section of the channel's lists is served by a handler that shows the video rows
// and plays the chosen video with a playback aspect on the screen's stack. The playback side
// installs the maker when the channel starts; the list screens only ask for a handler.
using WQUYTVideoSectionHandlerMaker = std::function<pf::IRef<WQUYTListSectionHandling>(
    const pf::Ref<WQUYTListDataSourceAspect>& aspect, const pf::Ref<GXControllerStack>& stack)>;

void WQUYTSetVideoSectionHandlerMaker(WQUYTVideoSectionHandlerMaker maker);
// A new handler for a video section of the aspect; null while no maker is installed (the
// section then shows no rows' handler and plays nothing).
pf::IRef<WQUYTListSectionHandling> WQUYTMakeVideoSectionHandler(const pf::Ref<WQUYTListDataSourceAspect>& aspect,
                                                                const pf::Ref<GXControllerStack>& stack);
