/*
 * Shows the thermal level as a line of text centred on a box picture. The constructor makes both
 * subcontrols and the base text attributes once; layoutSubcontrols() reads the level, recolours
 * and sets the text, then measures and places it. The level is read nowhere else here, so the
 * display changes only when a layout runs.
 */
#include "system/power/HNThermalIndicatorControl.h"

#include "platform/base/Format.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXPowerManager.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/widgets/KRXResourceImageProxy.h"

#include <cmath>

namespace {

constexpr double kBoxWidth = 150, kBoxHeight = 80;
constexpr double kTextWidth = 135, kTextHeight = 72;

}  // namespace

HNThermalIndicatorControl::HNThermalIndicatorControl() {
    _background = pf::make<GXImageControl>();
    // Without a proxy the background stays empty, and the text is still shown.
    if (auto proxy = KRXResourceImageProxy::imageProxyWithImageNameImageType("passCodeBox", "png"))
        _background->setImage(proxy->imageForImageSize(0));
    _level = pf::make<GXTextControl>();
    // 16 points, regular face, default colour, centred, word wrap.
    _textAttrs = GXTextAttributesForFontStyle(16, 0, nullptr, 2, 1);
    addSubview(_background);
    addSubview(_level);
}

pf::Ref<PFColor> HNThermalIndicatorControl::textColorForLevel(int level) {
    // Division rounds towards zero, so -3 to 3 share the coolest band.
    switch (level / 4) {
    case 0: return PFColor::colorWithRGBA(0, 1, 0, 1);
    case 1: return PFColor::colorWithRGBA(1, 1, 0, 1);
    case 2: return PFColor::colorWithRGBA(1, 0.5, 0, 1);
    // Takes quotients from 3 up and all negative ones: 12 / 4 is 3 and -4 / 4 is -1, so both are
    // red.
    default: return pf::Ref<PFColor>(GXColorRed());
    }
}

void HNThermalIndicatorControl::layoutSubcontrols() {
    int level = KRXPowerManager::thermalLevel();
    // Only the colour entry is replaced; font and alignment stay as the constructor set them.
    _textAttrs.setObjectForKey(pf::Value(textColorForLevel(level)), PFForegroundColorKey);
    _level->setTextWithAttributes(pf::format("thermal level:%d", level), _textAttrs);
    _background->setFrame({0, 0, kBoxWidth, kBoxHeight});
    // The label gets the full text area first, then shrinks to its measured size so that it can be
    // centred. A text of 100 by 20 lands at x = (150 - 100) / 2 = 25 and y = (80 - 20) / 2 = 30;
    // rounding keeps the origin on whole units.
    _level->setFrame({0, 0, kTextWidth, kTextHeight});
    pf::Size size = _level->renderedSizeWithMaxSize({kTextWidth, kTextHeight});
    _level->setFrame({std::round((kBoxWidth - size.width) / 2), std::round((kBoxHeight - size.height) / 2), size.width,
                      size.height});
}
