#pragma once

#include "vaz/vurozu-core/src/Base/DZErr.h"
#include "vaz/vurozu-core/src/VazLib.h"

namespace duzuraz::zado {

// Asks the service, for every device account, whether it was deactivated elsewhere, and tells
// the listener. The exchange comes with the control protocol; until then it goes through the
// request script: DZErr_OK for a successful reply, else DZErr_ZADOResponseFailed.
class ZadoDeactivateChecker {
public:
    static DZErrors check(VazLib::DeactivateListener& listener);
};

}  // namespace duzuraz::zado
