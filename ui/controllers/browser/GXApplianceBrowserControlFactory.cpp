/*
 * Turns an appliance or an appliance category into a centred, single-style text control, choosing
 * size and focusability by the datum's runtime type.
 */
#include "ui/controllers/browser/GXApplianceBrowserControlFactory.h"

#include "ui/controls/GXTextControl.h"
#include "ui/core/appliances/GXApplianceCategory.h"
#include "ui/core/appliances/GXApplianceInfo.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXTextAttributes.h"

namespace {

constexpr float kAppliancePointSize = 28;
constexpr float kCategoryPointSize = 25;
constexpr int kRegularFace = 0;
constexpr int kCentred = 2;
constexpr int kTruncateTail = 3;

// A missing name becomes empty text, so the caller still gets a control for a nameless appliance
// or category.
pf::Ref<GXControl> textControl(const std::optional<std::string>& name, float pointSize, bool focusable) {
    auto control = GXTextControl::textControl();
    control->setTextWithAttributes(name.value_or(""),
                                   GXTextAttributesForFontStyle(pointSize, kRegularFace, GXColorWhite(),
                                                                kCentred, kTruncateTail));
    control->setAcceptsFocus(focusable);
    return control;
}

}  // namespace

pf::Ref<GXApplianceBrowserControlFactory> GXApplianceBrowserControlFactory::factory() {
    return pf::make<GXApplianceBrowserControlFactory>();
}

// The type is tested by dynamic cast, appliance first. An appliance gives 28-point text that focus
// skips, a category 25-point text that can take focus, and anything else null. Neither control
// argument is consulted.
pf::Ref<GXControl> GXApplianceBrowserControlFactory::controlForData(const pf::Value& datum, GXControl*, GXControl*) {
    pf::Ref<pf::Object> object = datum.objectValue();
    if (auto info = pf::dynamicCast<GXApplianceInfo>(object)) return textControl(info->name(), kAppliancePointSize, false);
    if (auto category = pf::dynamicCast<GXApplianceCategory>(object))
        return textControl(category->name(), kCategoryPointSize, true);
    return nullptr;
}
