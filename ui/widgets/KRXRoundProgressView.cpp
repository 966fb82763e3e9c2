#include "ui/widgets/KRXRoundProgressView.h"

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"
#include "ui/core/theme/GXThemeInfo.h"

#include <algorithm>
#include <cmath>

KRXRoundProgressView::KRXRoundProgressView(int32_t style)
    : _background(GXThemeInfo::sharedTheme()->_cachedImageForFileOfType("RoundProgressBackground", "png")),
      _style(style) {
    setContentMode(3);
}

KRXRoundProgressView::~KRXRoundProgressView() = default;

void KRXRoundProgressView::setProgress(float progress) {
    progress = std::clamp(progress, 0.0f, 1.0f);
    if (progress == _progress) return;
    _progress = progress;
    setNeedsDisplay();
}

pf::Size KRXRoundProgressView::sizeThatFits(pf::Size) const {
    return _background ? _background->pixelBounds().size : pf::Size();
}

void KRXRoundProgressView::drawRect(const pf::Rect&, pf::GraphicsContext& context) {
    pf::Rect b = bounds();
    if (b.size.width <= 0 || b.size.height <= 0) return;
    if (_background) _background->drawImageInContextRect(context, b);
    // The filled share as a pie over the background, clockwise from the top.
    if (_progress <= 0) return;
    double cx = b.origin.x + b.size.width / 2, cy = b.origin.y + b.size.height / 2;
    double r = std::min(b.size.width, b.size.height) / 2 - 2;
    context.saveGState();
    auto white = PFColor::colorWithRGBA(1, 1, 1, 0.9);
    context.setFillColor(white.get());
    context.beginPath();
    context.moveTo({cx, cy});
    const int steps = std::max(2, int(std::ceil(64 * _progress)));
    for (int i = 0; i <= steps; ++i) {
        double angle = M_PI / 2 - 2 * M_PI * _progress * i / steps;
        context.lineTo({cx + r * std::cos(angle), cy + r * std::sin(angle)});
    }
    context.closePath();
    context.fillPath();
    context.restoreGState();
}
