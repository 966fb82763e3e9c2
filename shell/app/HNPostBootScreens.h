#pragma once

#include "receiver/KRXOlventCRDModeShroud.h"
#include "shell/services/HNPostBootScreensInterface.h"

// The screens the application delegate shows once the box is up, as far as they exist: the privacy
// notice until it is acknowledged, the what's-new screen and the wait for the network time, and
// the conference-room display when its mode is on.
class HNPostBootScreens final : public HNPostBootScreensInterface {
public:
    // Main thread, at start-up: the delegate's post-boot step reaches these from now on.
    static void installStartupService();

    void autoshowConferenceRoomDisplayIfNeeded() override {
        if (auto* shroud = KRXOlventCRDModeShroud::shared()) shroud->autoshowIfNeeded();
    }
    bool privacyNoticeNeedsToBeShown() override;
    pf::Ref<GXController> makePrivacyNoticeController() override;
    pf::Ref<GXController> makeNewFeaturesController() override;
    pf::Ref<GXController> makeNetworkTimeController() override;
};
