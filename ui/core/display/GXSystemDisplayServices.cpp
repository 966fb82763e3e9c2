#include "ui/core/display/GXSystemDisplayServices.h"

#include "platform/graphics/PFDisplay.h"

GXSystemDisplayServices::GXSystemDisplayServices(pf::Ref<PFDisplay> display)
    : _display(std::move(display)) {}

GXSystemDisplayServices::~GXSystemDisplayServices() = default;

pf::Value GXSystemDisplayServices::copyAVServiceProperty(const std::string& key) {
    pf::Ref<PFDisplay> display = _display ? _display : PFDisplay::mainDisplay();
    return display ? display->copyAVServiceProperty(key) : pf::Value();
}

// This box has no crash reporter to opt out of: the records stay in memory until the
// home-screen services submit them.
bool GXSystemDisplayServices::diagnosticLogSubmissionEnabled() { return true; }

// Nothing here sleeps apart from the display, and a display with a mode is already awake.
void GXSystemDisplayServices::wakeDevice() {}

void GXInstallSystemDisplayServices() {
    static GXSystemDisplayServices* services = new GXSystemDisplayServices();
    if (!GXDisplayServices::shared()) GXDisplayServices::setShared(services);
}
