#pragma once

#include "system/screensaver/KRXScreenSaverPluginProtocol.h"

class WQUSlideShowControl;

// The photo slideshow saver (every slideshow theme): a plug-in around WQUSlideShowControl.
class WQUSlideshowScreenSaver final : public pf::Object, public KRXScreenSaverPluginProtocol {
public:
    WQUSlideshowScreenSaver();

    // Makes the saver the one the manager shows for the slideshow identifier.
    static void registerPlugin();

    pf::Ref<GXControl> screenSaverControl() override;
    // An idle-timer start keeps the loading prompt away.
    void setScreenSaverAutoFired(bool autoFired) override;
    bool usesVideoPlayback() override { return false; }

    WQUSlideShowControl* control() const { return _control.get(); }

private:
    ~WQUSlideshowScreenSaver() override;

    pf::Ref<WQUSlideShowControl> _control;
};
