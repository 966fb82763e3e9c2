#pragma once

#include "ui/core/controls/GXControl.h"

class KRXPowerManagementObserver;

// The content of the shroud over a sleeping box: every event it receives wakes the box and goes
// no further.
class VQPowerManagementControl final : public GXControl {
public:
    VQPowerManagementControl() = default;

    KRXPowerManagementObserver* manager() const;
    void setManager(KRXPowerManagementObserver* manager);

    bool gxEventAction(GXEvent& event) override;

private:
    pf::Weak<KRXPowerManagementObserver> _manager;
};
