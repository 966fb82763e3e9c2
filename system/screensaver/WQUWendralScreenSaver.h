#pragma once

#include "system/screensaver/KRXScreenSaverPluginProtocol.h"

class GXProvider;
class WQUWendralControl;

// The floating-artwork saver (the "Floating" theme): a plug-in around WQUWendralControl that
// turns every spin-frequency seconds, as the settings store it.
class WQUWendralScreenSaver final : public pf::Object, public KRXScreenSaverPluginProtocol {
public:
    WQUWendralScreenSaver();

    // Makes the saver the one the manager shows for the photo identifier.
    static void registerPlugin();

    pf::Ref<GXControl> screenSaverControl() override;
    // The floating artwork looks the same however it was started.
    void setScreenSaverAutoFired(bool) override {}
    bool usesVideoPlayback() override { return false; }
    void setProvider(pf::IRef<GXProvider> provider);

    WQUWendralControl* control() const { return _control.get(); }

private:
    ~WQUWendralScreenSaver() override;

    pf::Ref<WQUWendralControl> _control;
};
