#pragma once

#include "platform/base/Object.h"
#include "ui/core/appliances/GXTopShelfController.h"

class GXTopShelfView;
class SETTINGSAppliance;

// What the main menu's top shelf shows while Settings is focused: the product picture, which
// takes no focus.
class SETTINGSTopShelfController final : public pf::Object, public GXTopShelfController {
public:
    explicit SETTINGSTopShelfController(pf::Ref<SETTINGSAppliance> appliance);

    // Made on the first call; the same view after.
    GXTopShelfView* mainMenuShelfView() override;
    pf::IRef<GXAppliance> appliance() const override;

private:
    ~SETTINGSTopShelfController() override;

    const pf::Ref<SETTINGSAppliance> _appliance;
    pf::Ref<GXTopShelfView> _topShelf;
};
