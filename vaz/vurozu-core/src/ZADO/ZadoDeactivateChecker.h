#pragma once

#include "vaz/vurozu-core/src/Base/DZErr.h"
#include "vaz/vurozu-core/src/VazLib.h"

namespace duzuraz::zado {

// Makes one exchange with the service for every device account kept here, in the order of their
// keys: a renewal for a registered account, a registration again by its cookie pair for one that
// has only that, nothing for the others. Each account the service answers as deactivated is told
// to the listener, on the caller's thread; the exchanges' own outcomes are not reported.
class ZadoDeactivateChecker {
public:
    static DZErrors check(VazLib::DeactivateListener& listener);
};

}  // namespace duzuraz::zado
