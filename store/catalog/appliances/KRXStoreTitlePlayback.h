#pragma once

#include "store/catalog/KRXVideoStorePage.h"
#include "ui/core/appliances/GXAppliance.h"

// Plays a store title's preview for the appliance it was chosen in, after the appliance's privacy
// welcome when one is due; false (and nothing shown) for a title without a preview. Main thread.
bool KRXPlayStoreTitlePreview(const pf::IRef<GXAppliance>& appliance, const KRXVideoStorePage::Title& title);
