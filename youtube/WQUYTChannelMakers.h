#pragma once

#include "platform/base/Object.h"
#include "youtube/WQUYTListSection.h"

#include <functional>

class GXController;
class GXControllerStack;
class WQUYTListDataSourceAspect;

// Screens and handlers of the channel that the menus open but that live with the channel's root
// and playback: the channel installs their makers when it starts, the menus only ask for one.

// Every video section is served by a handler that shows the video rows and plays the chosen
// video with a playback aspect on the screen's stack.
using WQUYTVideoSectionHandlerMaker = std::function<pf::IRef<WQUYTListSectionHandling>(
    const pf::Ref<WQUYTListDataSourceAspect>& aspect, const pf::Ref<GXControllerStack>& stack)>;
void WQUYTSetVideoSectionHandlerMaker(WQUYTVideoSectionHandlerMaker maker);
// A new handler for a video section of the aspect; null while no maker is installed (the
// section then has no handler and plays nothing).
pf::IRef<WQUYTListSectionHandling> WQUYTMakeVideoSectionHandler(const pf::Ref<WQUYTListDataSourceAspect>& aspect,
                                                                const pf::Ref<GXControllerStack>& stack);

// The signed-in account's screen, which the accounts menu swaps in after a sign-in.
using WQUYTAccountFeaturesControllerMaker = std::function<pf::Ref<GXController>()>;
void WQUYTSetAccountFeaturesControllerMaker(WQUYTAccountFeaturesControllerMaker maker);
// Null while no maker is installed.
pf::Ref<GXController> WQUYTMakeAccountFeaturesController();
