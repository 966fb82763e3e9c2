#pragma once

#include "system/screensaver/KRXScreenSaverPluginProtocol.h"

// The saver shown when no other applies: a black screen.
class KRXBlackScreenSaver final : public pf::Object, public KRXScreenSaverPluginProtocol {
public:
    KRXBlackScreenSaver();

    pf::Ref<GXControl> screenSaverControl() override;
    void setScreenSaverAutoFired(bool) override {}
    bool usesVideoPlayback() override { return false; }

private:
    ~KRXBlackScreenSaver() override;
    pf::Ref<GXControl> _blackShroudOfDeath;
};
