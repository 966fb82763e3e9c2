#include "radio/service/KRXRadioMetricsController.h"
#include "radio/service/KRXRadioVisualEngagementController.h"

namespace {

class SilentMetrics final : public pf::Object, public KRXRadioMetricsController {};

class RememberedEngagement final : public pf::Object, public KRXRadioVisualEngagementController {
public:
    bool isVisuallyEngaged() const override { return _engaged; }
    void setVisuallyEngaged(bool engaged) override { _engaged = engaged; }

private:
    bool _engaged = false;
};

}  // namespace

pf::IRef<KRXRadioMetricsController> KRXRadioMetricsController::make() {
    if (Maker maker = makerSlot().load(std::memory_order_acquire)) return maker();
    return pf::IRef<KRXRadioMetricsController>(pf::make<SilentMetrics>());
}

pf::IRef<KRXRadioVisualEngagementController> KRXRadioVisualEngagementController::make() {
    if (Maker maker = makerSlot().load(std::memory_order_acquire)) return maker();
    return pf::IRef<KRXRadioVisualEngagementController>(pf::make<RememberedEngagement>());
}
