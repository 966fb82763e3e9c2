/*
 * Shows playback progress as a bar between the elapsed time and the time left. The setters store
 * new values and ask for a layout; layoutSubcontrols then measures both texts and gives the bar
 * the width that remains between them. The fill and the play head are placed from the played
 * fraction, which is either set directly or worked out from elapsed time and duration.
 */
#include "media/playback-ui/GXMusicNowPlayingTransportLayer.h"

#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "platform/services/KRXImage.h"
#include "platform/services/ResolutionNormalization.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/foundation/StringGXAdditions.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"

#include <cmath>

namespace {

namespace RN = pf::ResolutionNormalization;

// A height given in the 1920 x 1080 design space, in points of this screen.
double fullHDHeight(double height) { return RN::heightInPoints(height / 1080.0, RN::Rounding::Nearest); }

// Grows a rectangle outward to whole points: x 10.4 with width 5.2 becomes 10 to 16, width 6. A
// negative width or height ends as 0 or a small positive size.
pf::Rect integral(const pf::Rect& r) {
    double x0 = std::floor(r.origin.x), y0 = std::floor(r.origin.y);
    double x1 = std::ceil(r.origin.x + r.size.width), y1 = std::ceil(r.origin.y + r.size.height);
    return {x0, y0, std::max(0.0, x1 - x0), std::max(0.0, y1 - y0)};
}

}  // namespace

GXMusicNowPlayingTransportLayer::GXMusicNowPlayingTransportLayer(int style)
    : _textAttributes(GXTextAttributesForFontStyle(18, 0, nullptr, 0, 3)),
      _bar(pf::make<GXImageControl>()),
      _fill(pf::make<GXControl>()),
      _elapsedText(pf::make<GXTextControl>()),
      _remainingText(pf::make<GXTextControl>()) {
    auto theme = GXThemeInfo::sharedTheme();
    _bar->setName("TransportBar");
    _bar->setImage(theme->nowPlayingTransport());
    addSubview(_bar);
    // Style 1 leaves _playHead null, and layoutSubcontrols tests that pointer, not the style, to
    // choose the fill formula.
    if (style != 1) {
        _playHead = pf::make<GXImageControl>();
        _playHead->setName("PlayHead");
        _playHead->setImage(theme->nowPlayingPlayhead());
        addSubview(_playHead);
    }
    _fill->setName("Fill");
    _fill->setBackgroundColor(PFColor::colorWithRGBA(1, 1, 1, 1));
    addSubview(_fill);
    _elapsedText->setName("ElapsedTimeTextLayer");
    _elapsedText->setTextWithAttributes("0:00:00", _textAttributes);
    addSubview(_elapsedText);
    _remainingText->setName("RemainingTimeTextLayer");
    _remainingText->setTextWithAttributes("-1:00:00", _textAttributes);
    addSubview(_remainingText);
}

GXMusicNowPlayingTransportLayer::~GXMusicNowPlayingTransportLayer() = default;

void GXMusicNowPlayingTransportLayer::setPercentage(float percent) {
    _percent = percent;
    setNeedsLayout();
}

// Both times are cut to whole seconds before the subtraction, so the two texts change together and
// add up to the whole duration: 59.9 of 200.5 gives 59 and 141. The texts take _textAttributes
// here, so attributes set later show from the next call on.
void GXMusicNowPlayingTransportLayer::setElapsedTimeAndDuration(float elapsed, float duration) {
    const double shownElapsed = std::trunc(double(elapsed));
    const double left = std::trunc(double(duration)) - shownElapsed;
    _elapsedText->setTextWithAttributes(timeStringForSeconds(shownElapsed), _textAttributes);
    _remainingText->setTextWithAttributes("-" + timeStringForSeconds(left < 1 ? 0 : left), _textAttributes);
    // This guards the division. Without a duration the fraction returns to 0 only at elapsed 0;
    // otherwise it keeps its last value.
    if (duration > 0)
        _percent = elapsed / duration;
    else if (elapsed == 0)
        _percent = 0;
    _elapsedTime = elapsed;
    _duration = duration;
    setNeedsLayout();
}

void GXMusicNowPlayingTransportLayer::setFlip(bool flip) {
    if (flip == _flip) return;
    _flip = flip;
    setNeedsLayout();
}

void GXMusicNowPlayingTransportLayer::layoutSubcontrols() {
    const double w = bounds().size.width, h = bounds().size.height;
    // The play head entry is null in style 1, hence the check.
    for (GXControl* child : {static_cast<GXControl*>(_bar.get()), static_cast<GXControl*>(_playHead.get()), _fill.get(),
                             static_cast<GXControl*>(_elapsedText.get()), static_cast<GXControl*>(_remainingText.get())})
        if (child) child->setHidden(false);
    _elapsedText->setMaxSize({w, h});
    pf::Size elapsed = _elapsedText->renderedSizeWithMaxSize({w, h});
    _elapsedText->setFrame({0, 0, elapsed.width, elapsed.height});
    _remainingText->setMaxSize({w, h});
    pf::Size remaining = _remainingText->renderedSizeWithMaxSize({w, h});
    _remainingText->setFrame({w - remaining.width, 0, remaining.width, remaining.height});

    const double margin = 0.025 * w;
    KRXImage* barImage = _bar->image();
    const double barHeight = barImage ? barImage->pixelBounds().size.height : 0;
    // With w 800 and both texts 100 wide, the margin is 20 and the bar runs from 120 to 680. The
    // texts must be measured first, since their widths set its ends.
    const pf::Rect bar{elapsed.width + std::round(margin), fullHDHeight(3), w - elapsed.width - remaining.width - 2 * margin,
                       barHeight};
    _bar->setFrame(bar);
    const double s = GXScaleHeightToScreen(6);
    const pf::Rect inner = integral({bar.origin.x, bar.origin.y + s / 2, bar.size.width, bar.size.height - s});
    // With a play head, the fill ends at the head's centre, so the head stays inside the bar. For
    // an inner area 600 by 20, the fill is 10 wide at 0, 300 at one half and 590 at 1, which puts
    // the head's left edge at 0, 290 and 580.
    const double fillWidth = _playHead ? inner.size.height / 2 + (inner.size.width - inner.size.height) * _percent
                                       : (bar.size.width - s) * _percent;
    const double inset = fullHDHeight(4);
    const pf::Rect fill = integral({inner.origin.x, inner.origin.y + inset, fillWidth, inner.size.height - 2 * inset});
    _fill->setFrame(fill);
    // The constructor adds the play head before the fill, so these depths are what place the head
    // over the fill and the fill over the bar.
    _bar->layer()->setZPosition(0);
    _fill->layer()->setZPosition(0.01);
    if (_playHead) {
        _playHead->layer()->setZPosition(0.02);
        _playHead->setFrame({inner.origin.x + fillWidth - inner.size.height / 2, fill.origin.y, inner.size.height,
                             fill.size.height});
    }
}
