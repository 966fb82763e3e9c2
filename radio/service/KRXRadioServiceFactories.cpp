/*
 * Obtains the radio metrics controller from a registered maker, or else an object adding nothing
 * to the interface's defaults.
 */
#include "radio/service/KRXRadioMetricsController.h"

namespace {

class SilentMetrics final : public pf::Object, public KRXRadioMetricsController {};

}  // namespace

pf::IRef<KRXRadioMetricsController> KRXRadioMetricsController::make() {
    if (Maker maker = makerSlot().load(std::memory_order_acquire)) return maker();
    return pf::IRef<KRXRadioMetricsController>(pf::make<SilentMetrics>());
}
