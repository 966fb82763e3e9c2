#include "ui/core/display/GXSystemDisplayServices.h"

#include "platform/graphics/PFDisplay.h"
#include "platform/services/KRXPowerManager.h"
#include "ui/core/display/GXDiagnosticsConsentInterface.h"

GXSystemDisplayServices::GXSystemDisplayServices(pf::Ref<PFDisplay> display)
    : _display(std::move(display)) {}

GXSystemDisplayServices::~GXSystemDisplayServices() = default;

pf::Value GXSystemDisplayServices::copyAVServiceProperty(const std::string& key) {
    pf::Ref<PFDisplay> display = _display ? _display : PFDisplay::mainDisplay();
    return display ? display->copyAVServiceProperty(key) : pf::Value();
}

// The television's identification is diagnostics like any other: kept only with the user's
// consent, and not while that is still unknown.
bool GXSystemDisplayServices::diagnosticLogSubmissionEnabled() {
    GXDiagnosticsConsentInterface* consent = GXDiagnosticsConsentInterface::shared();
    return consent && consent->diagnosticsSubmissionAllowed();
}

// A television plugged in or a mode chosen while the box sleeps is someone at the screen.
void GXSystemDisplayServices::wakeDevice() { KRXPowerManager::wakeDevice(); }

void GXInstallSystemDisplayServices() {
    static GXSystemDisplayServices* services = new GXSystemDisplayServices();
    if (!GXDisplayServices::shared()) GXDisplayServices::setShared(services);
}
