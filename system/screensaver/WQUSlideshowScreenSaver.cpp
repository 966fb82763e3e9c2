#include "system/screensaver/WQUSlideshowScreenSaver.h"

#include "settings/store/KRXSettingsFacade.h"
#include "system/screensaver/WQUSlideShowControl.h"

WQUSlideshowScreenSaver::WQUSlideshowScreenSaver() : _control(pf::make<WQUSlideShowControl>()) {}

WQUSlideshowScreenSaver::~WQUSlideshowScreenSaver() = default;

void WQUSlideshowScreenSaver::registerPlugin() {
    KRXScreenSaverPlugins::registerPlugin(kKRXScreenSaverSlideshowIdentifier, [] {
        return pf::IRef<KRXScreenSaverPluginProtocol>(pf::make<WQUSlideshowScreenSaver>());
    });
}

pf::Ref<GXControl> WQUSlideshowScreenSaver::screenSaverControl() { return _control; }

void WQUSlideshowScreenSaver::setScreenSaverAutoFired(bool autoFired) { _control->_setScreenSaverAutoFired(autoFired); }
