/*
 * Builds and arranges the header, prompt and spinner of a wait screen, and sets the header icon
 * scale for menu screens. Building comes first, since the layout takes references to the finished
 * parts and can then run again for each new size.
 */
#include "settings/network/KRXHXSetupScreenStyle.h"

#include "platform/base/Geometry.h"
#include "ui/controllers/GXMenuController.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/accessibility/GXAXFocusContext.h"
#include "ui/core/theme/GXThemeInfo.h"

#include <algorithm>

void KRXHXUseWirelessIconScale(GXMenuController& screen) {
    if (auto* header = screen.header()) header->setIconScaleFactor(GXThemeInfo::sharedTheme()->wirelessIconScaleFactor());
}

void KRXHXLayoutWaitScreen(const pf::Rect& bounds, GXHeaderControl& header, GXTextControl& prompt,
                           GXWaitSpinnerControl& spinner) {
    // Only the size of bounds is used, and y grows upwards. At 1280 x 720 the header starts at y
    // 590.4, the prompt at 370.8 and the spinner at 278.1.
    const double width = bounds.size.width;
    const double height = bounds.size.height;
    const double icon = GXThemeInfo::sharedTheme()->listIconHeight();
    header.setFrame({0, 0.82 * height, width, icon});
    pf::Size text = prompt.sizeThatFits({0.9 * width, height});
    // The measured width is capped again, so centring leaves at least 0.05 of the width on each
    // side, 64 of 1280.
    text.width = std::min(text.width, 0.9 * width);
    prompt.setFrame({(width - text.width) / 2, 0.515 * height, text.width, text.height});
    spinner.setFrame({(width - icon) / 2, 0.75 * 0.515 * height, icon, icon});
}

void KRXHXBuildWaitScreen(GXControl& screen, const std::string& prompt, pf::Ref<GXHeaderControl>& header,
                          pf::Ref<GXTextControl>& promptControl, pf::Ref<GXWaitSpinnerControl>& spinner) {
    header = pf::make<GXHeaderControl>();
    screen.addSubview(header);
    promptControl = GXTextControl::textControl();
    promptControl->setTextWithAttributes(prompt, GXThemeInfo::sharedTheme()->waitSpinnerPromptAttributes());
    screen.addSubview(promptControl);
    spinner = pf::make<GXWaitSpinnerControl>();
    spinner->setSpins(true);
    screen.addSubview(spinner);
    // Posted last, when the prompt has its text and is already part of the screen.
    GXAXPostFocusContextChange(promptControl.get());
}
