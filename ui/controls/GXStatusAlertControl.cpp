#include "ui/controls/GXStatusAlertControl.h"

#include "ui/core/controllers/GXPopPanelControl.h"
#include "ui/core/controllers/GXPopUpManager.h"

namespace {

constexpr double kDisplayModeResetTime = 10;
// Status badges sit in the top right corner, a fifth of the screen's height.
constexpr uint32_t kStatusPosition = kGXPopUpPositionTop | kGXPopUpPositionRight;
constexpr pf::Size kStatusSize{0.2, 0.2};

}  // namespace

GXStatusAlertControl::GXStatusAlertControl(int32_t type) : _type(type) {}

void GXStatusAlertControl::postStatusAlertOfType(int32_t type) {
    pf::Value options = pf::Value::dictionary({{kGXPopUpPostImmediately, true}});
    if (type == kGXStatusAlertDisplayModeReset)
        options.setObjectForKey(kDisplayModeResetTime, kGXPopUpTimeoutValueKey);
    GXPopUpManager::sharedInstance()->postPopUpWithControlIdentifierPositionSizeOptions(
        pf::make<GXStatusAlertControl>(type), kGXStatusAlertIdentifier, kStatusPosition, kStatusSize,
        options);
}
