/*
 * Turns each event that reaches the shroud into a wake call on its weakly held manager, and
 * consumes the event even when the manager is gone.
 */
#include "system/power/VQPowerManagementControl.h"

#include "system/power/KRXPowerManagementObserver.h"

KRXPowerManagementObserver* VQPowerManagementControl::manager() const {
    return _manager.strongRef().get();
}

void VQPowerManagementControl::setManager(KRXPowerManagementObserver* manager) {
    _manager = pf::Weak<KRXPowerManagementObserver>(manager);
}

bool VQPowerManagementControl::gxEventAction(GXEvent&) {
    if (auto manager = _manager.strongRef()) manager->wakeDevice();
    return true;
}
