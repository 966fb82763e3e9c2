#pragma once

#include "store/catalog/KRXVideoStorePage.h"
#include "ui/core/appliances/GXAppliance.h"

// Plays a store title's preview for the appliance it was chosen in, after the appliance's privacy
// welcome when one is due; false (and nothing shown) for a title without a preview. Main thread.
bool KRXPlayStoreTitlePreview(const pf::IRef<GXAppliance>& appliance, const KRXVideoStorePage::Title& title);

// The appliance whose screen is the top-most of its kind on the application's stack (the one a
// store page shown under its categories belongs to); null when no appliance's screen is up.
// Main thread.
pf::IRef<GXAppliance> KRXApplianceOnScreen();
