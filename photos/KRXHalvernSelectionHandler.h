#pragma once

#include "platform/base/Object.h"
#include "platform/services/KRXLog.h"
#include "ui/core/controls/GXControl.h"
#include "ui/core/controls/GXResponder.h"

// Carries out the cloud photo action a menu item names (its identifier), on the item's object.
// Until the actions exist it handles nothing and says so in the log.
class KRXHalvernSelectionHandler final : public pf::Object, public GXSelectionHandler {
public:
    static pf::Ref<KRXHalvernSelectionHandler> handler() { return pf::make<KRXHalvernSelectionHandler>(); }
    bool handleSelectionForControl(GXControl& menuItem) override {
        _KRXLog(6, "HALVERN", "no handler for %@", menuItem.identifier());
        return false;
    }
};
