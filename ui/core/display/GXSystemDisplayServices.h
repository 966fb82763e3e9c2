#pragma once

#include "platform/base/Object.h"
#include "ui/core/display/GXDisplayServices.h"

class PFDisplay;

// The display services of this box: the HDMI port's data is what the display itself read from
// the television (its EDID and the fields taken from it).
class GXSystemDisplayServices final : public GXDisplayServices {
public:
    // Without a display, the main display at the time of each call.
    explicit GXSystemDisplayServices(pf::Ref<PFDisplay> display = nullptr);
    ~GXSystemDisplayServices() override;

    pf::Value copyAVServiceProperty(const std::string& key) override;
    bool diagnosticLogSubmissionEnabled() override;
    void wakeDevice() override;

private:
    pf::Ref<PFDisplay> _display;
};

// Installs the box's display services for the rest of the process (once; later calls keep them).
void GXInstallSystemDisplayServices();
