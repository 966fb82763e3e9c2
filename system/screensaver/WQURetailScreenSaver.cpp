#include "system/screensaver/WQURetailScreenSaver.h"

#include "platform/foundation/URL.h"
#include "settings/store/KRXSettingsFacade.h"
#include "system/demo/KRXRetailDemoModeManager.h"
#include "system/screensaver/WQURetailControl.h"

void WQURetailScreenSaver::registerPlugin() {
    KRXScreenSaverPlugins::registerPlugin(kKRXScreenSaverRetailIdentifier, []() -> pf::IRef<KRXScreenSaverPluginProtocol> {
        auto saver = pf::make<WQURetailScreenSaver>();
        if (!saver->screenSaverControl()) return nullptr;
        return pf::IRef<KRXScreenSaverPluginProtocol>(saver);
    });
}

WQURetailScreenSaver::WQURetailScreenSaver() {
    if (!KRXRetailDemoModeManager::retailDemoMovieDownloadComplete()) return;
    const std::string path = KRXRetailDemoModeManager::retailDemoMoviePath();
    if (path.empty()) return;
    pf::URL url = pf::URL::fileURLWithPath(path);
    if (url.isNull()) return;
    _control = WQURetailControl::initWithMediaURL(url);
}

WQURetailScreenSaver::~WQURetailScreenSaver() = default;

pf::Ref<GXControl> WQURetailScreenSaver::screenSaverControl() { return _control; }
