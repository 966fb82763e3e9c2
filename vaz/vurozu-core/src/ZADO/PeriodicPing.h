#pragma once

#include "vaz/vurozu-core/src/Utilities/PeriodicAction.h"

namespace duzuraz {

// One ping of the service, run once right after the library starts and then dropped.
class PeriodicPing : public util::PeriodicAction {
public:
    PeriodicPing() : PeriodicAction("PeriodicPing", 0, false) {}
    void execute(const std::shared_ptr<zado::IZadoInternal>& zado) override;
};

}  // namespace duzuraz
