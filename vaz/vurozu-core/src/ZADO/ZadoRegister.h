#pragma once

#include "vaz/vurozu-core/src/IRegister.h"
#include "vaz/vurozu-partners/src/Kernel/Thread.h"

namespace duzuraz::DURAdiroz {

// The registration worker the library hands out, owned by its caller. Its registration steps
// come with the control protocol; it is not started until they do.
class ZadoRegister : public Thread, public IRegister {
public:
    ZadoRegister() : Thread("ZadoRegister") {}

protected:
    void Run() override {}
};

}  // namespace duzuraz::DURAdiroz
