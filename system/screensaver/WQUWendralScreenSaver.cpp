/*
 * Wraps one scene control as a screen saver plug-in, creating it with the saver and handing it the
 * photo provider.
 */
#include "system/screensaver/WQUWendralScreenSaver.h"

#include "settings/store/KRXSettingsFacade.h"
#include "system/screensaver/WQUWendralControl.h"
#include "ui/core/controls/GXProvider.h"

WQUWendralScreenSaver::WQUWendralScreenSaver() : _control(pf::make<WQUWendralControl>()) {
    // Read once, at construction; this class does not follow later changes to the setting.
    _control->setSpinFrequency(float(KRXSettingsFacade::sharedInstance()->screenSaverPhotoSpinFrequency()));
}

WQUWendralScreenSaver::~WQUWendralScreenSaver() = default;

void WQUWendralScreenSaver::registerPlugin() {
    // Registers a factory, so each call builds a new saver with its own control and reads the
    // setting afresh.
    KRXScreenSaverPlugins::registerPlugin(kKRXScreenSaverPhotoIdentifier, [] {
        return pf::IRef<KRXScreenSaverPluginProtocol>(pf::make<WQUWendralScreenSaver>());
    });
}

pf::Ref<GXControl> WQUWendralScreenSaver::screenSaverControl() { return _control; }

void WQUWendralScreenSaver::setProvider(pf::IRef<GXProvider> provider) { _control->setProvider(std::move(provider)); }
