#pragma once

#include "vaz/vurozu-core/src/Utilities/PeriodicAction.h"

namespace duzuraz {

// Renews the device's authorization while the library runs. The renewal exchange and the
// timing worked out from the ticket's expiry come with the control protocol; until then it
// comes round once an hour and exchanges through the request script.
class PeriodicAuthRenew : public util::PeriodicAction {
public:
    static constexpr uint64_t kPeriodSeconds = 3600;

    PeriodicAuthRenew() : PeriodicAction("PeriodicAuthRenew", kPeriodSeconds, true) {}
    void execute(const std::shared_ptr<zado::IZadoInternal>& zado) override;
};

}  // namespace duzuraz
