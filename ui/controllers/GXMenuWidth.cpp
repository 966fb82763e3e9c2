/*
 * Measures each text as a menu row would draw it and turns the widest into a share of the screen's
 * width.
 */
#include "ui/controllers/GXMenuWidth.h"

#include "platform/graphics/AttributedString.h"
#include "ui/core/text/AttributedStringDrawing.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/core/window/GXScreen.h"

#include <algorithm>

float GXMenuWidthFactorForTexts(const std::vector<std::string>& texts) {
    auto theme = GXThemeInfo::sharedTheme();
    const double screenWidth = GXScreen::drawingBounds().size.width;
    // Avoids dividing by zero below.
    if (screenWidth <= 0) return 0;
    const double largest = screenWidth * theme->menuMaximumWidthFactor();
    const double rowHeight = theme->listRowHeight();
    double need = screenWidth * theme->menuMinimumWidthFactor();
    for (const std::string& text : texts) {
        auto drawn = pf::AttributedString::withString(text, theme->menuItemTextAttributes());
        // Accessories take 2.25 row heights: a text 200 wide in rows 40 high needs 290.
        need = std::max(need, typographicBoundsWithConstraint(*drawn, {largest, rowHeight}).width + 2.25 * rowHeight);
    }
    return float(std::min(largest, need) / screenWidth);
}
