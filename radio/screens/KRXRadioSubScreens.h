#pragma once

#include "platform/base/Object.h"

#include <functional>

class GXController;

// Makers of the radio root's Add, Edit and History tabs, installed by the screens that implement
// them. Until one is installed its tab is a plain screen with the tab's identifier and title, so
// every tab opens. Main thread.
class KRXRadioSubScreens {
public:
    using Maker = std::function<pf::Ref<GXController>()>;

    static constexpr const char* kAddIdentifier = "RadioAddStationTitle";
    static constexpr const char* kEditIdentifier = "RadioEditStations";
    static constexpr const char* kHistoryIdentifier = "RadioHistory";

    static pf::Ref<GXController> makeAddController();
    static pf::Ref<GXController> makeEditController();
    static pf::Ref<GXController> makeHistoryController();

    // A null maker puts the plain screen back.
    static void setAddMaker(Maker maker);
    static void setEditMaker(Maker maker);
    static void setHistoryMaker(Maker maker);
};
