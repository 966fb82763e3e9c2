#pragma once

#include "platform/base/Object.h"

#include <functional>
#include <string>

class GXControl;

// A screen saver the manager can show: its control, told once before it shows whether the idle
// timer started it, and whether it plays video.
class KRXScreenSaverPluginProtocol {
public:
    virtual ~KRXScreenSaverPluginProtocol() = default;

    virtual pf::Ref<GXControl> screenSaverControl() = 0;
    virtual void setScreenSaverAutoFired(bool autoFired) = 0;
    virtual bool usesVideoPlayback() = 0;
};

// The saver plug-ins by their identifiers. A plug-in registers its maker at start-up; an
// identifier with no maker, or a maker that answers none, shows the black saver.
namespace KRXScreenSaverPlugins {

using Maker = std::function<pf::IRef<KRXScreenSaverPluginProtocol>()>;

void registerPlugin(const std::string& identifier, Maker maker);
// Null when nothing is registered under the identifier or the plug-in could not be made.
pf::IRef<KRXScreenSaverPluginProtocol> makePlugin(const std::string& identifier);

}  // namespace KRXScreenSaverPlugins
