#pragma once

#include "vaz/vurozu-partners/src/Kernel/Time.h"

namespace duzuraz::zado {

// A control-protocol transaction object as requests and periodic actions use it.
class IZadoInternal {
public:
    virtual ~IZadoInternal() = default;
    // Ends the transaction in progress early and wakes whatever waits in the object.
    virtual void abortTransaction() = 0;
    virtual bool isAborted() const = 0;
    // Waits until the object is aborted or `timeout` passes (0: no limit); true when aborted.
    virtual bool waitUntilAborted(DURAdiroz::Time timeout) = 0;
};

}  // namespace duzuraz::zado
