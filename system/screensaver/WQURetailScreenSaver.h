#pragma once

#include "system/screensaver/KRXScreenSaverPluginProtocol.h"

class WQURetailControl;

// The store demo's saver: the attract-loop movie, once it is on the box. Without the movie (or a
// player for it) it has no control, and the manager shows the black saver instead.
class WQURetailScreenSaver final : public pf::Object, public KRXScreenSaverPluginProtocol {
public:
    // Makes this the plug-in of kKRXScreenSaverRetailIdentifier.
    static void registerPlugin();

    WQURetailScreenSaver();

    pf::Ref<GXControl> screenSaverControl() override;
    void setScreenSaverAutoFired(bool) override {}
    bool usesVideoPlayback() override { return true; }

private:
    ~WQURetailScreenSaver() override;

    pf::Ref<WQURetailControl> _control;
};
