/*
 * Computes where the subtitle, title and badge of an overlay go, for three flows that differ in
 * text alignment and badge position. Each flow takes the badge's size from the base class, gives
 * it a new origin and caches the frame, and leaves the text lines to placeTexts(). Text frames are
 * always cached but reach the controls only with `setFrames`; badge frames are only cached here.
 */
#include "channels/screens/GXPosterSuperShowcaseOverlayControl.h"

#include "platform/graphics/PFColor.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"

#include <cmath>

namespace {

// These factors are shares of the frame's height, measured from its y origin.
constexpr double kLowFirstLine = 0.181;          // overlays covering a quarter or less
constexpr double kFirstLineOverSubtitle = 0.189;  // the subtitle's line
constexpr double kFirstLineAlone = 0.344;         // a title with no subtitle
constexpr double kTitleAfterSubtitle = 0.554;

}  // namespace

// `withSubtitle` may be true only when subtitle() is not null, since the subtitle is used without
// a further check; the callers see to that. The title is optional.
void GXPosterSuperShowcaseOverlayControl::placeTexts(const pf::Rect& frame, const pf::Rect& bounds, bool withSubtitle,
                                                     Align align, bool setFrames) {
    const double x = frame.origin.x, y = frame.origin.y, w = frame.size.width, h = frame.size.height;
    // With y = 0 and h = 200, a subtitle starts at floor(37.8) = 37 and the title after it at
    // floor(110.8) = 110; a title alone starts at floor(68.8) = 68.
    auto lineY = [&](double factor) { return std::floor(y + h * factor); };
    auto lineX = [&](const pf::Rect& text) {
        switch (align) {
        case Align::Left: return std::floor(x);
        // Left and centred lines are floored, but this one is not, so that the text's end meets
        // the frame's right edge exactly.
        case Align::Right: return x + w - text.size.width;
        case Align::Centre: break;
        }
        return std::floor(x + w / 2 - text.size.width / 2);
    };
    // A coverage of exactly a quarter counts as low. This moves only the first line: a title after
    // a subtitle keeps its own factor.
    const bool low = coverPercentage() <= 0.25f;
    double first = low ? kLowFirstLine : (withSubtitle ? kFirstLineOverSubtitle : kFirstLineAlone);
    if (withSubtitle) {
        // Only the size of this frame is wanted, so the base class is told not to apply it; the
        // origin is replaced on the next line.
        pf::Rect subtitleFrame = subtitleFrameWithSizeSetFrame(bounds.size, false);
        subtitleFrame.origin = {lineX(subtitleFrame), lineY(first)};
        setCachedSubtitleFrame(subtitleFrame);
        if (setFrames) subtitle()->setFrame(subtitleFrame);
        first = kTitleAfterSubtitle;
    }
    if (title()) {
        pf::Rect titleFrame = titleFrameWithSizeSetFrame(bounds.size, false);
        titleFrame.origin = {lineX(titleFrame), lineY(first)};
        setCachedTitleFrame(titleFrame);
        if (setFrames) title()->setFrame(titleFrame);
    }
}

// Texts start at the left edge and the badge ends at the right one, halfway up. With little
// coverage the badge frame is not updated at all.
void GXPosterSuperShowcaseOverlayControl::layoutTextThenBadge(const pf::Rect& frame, const pf::Rect& bounds,
                                                              bool setFrames) {
    placeTexts(frame, bounds, subtitle() != nullptr, Align::Left, setFrames);
    if (!badgeControl() || coverPercentage() <= 0.25f) return;
    pf::Rect badge = badgeFrameWithSizeSetFrame(bounds.size, false);
    badge.origin = {frame.origin.x + frame.size.width - badge.size.width,
                    std::ceil(frame.origin.y + frame.size.height / 2 - badge.size.height / 2)};
    setCachedBadgeFrame(badge);
}

// Here the badge is placed at any coverage, and it is the subtitle that drops out at a quarter or
// less, leaving the title on the first line.
void GXPosterSuperShowcaseOverlayControl::layoutBadgeThenText(const pf::Rect& frame, const pf::Rect& bounds,
                                                              bool setFrames) {
    if (badgeControl()) {
        pf::Rect badge = badgeFrameWithSizeSetFrame(bounds.size, false);
        badge.origin = {frame.origin.x, std::ceil(frame.origin.y + frame.size.height / 2 - badge.size.height / 2)};
        setCachedBadgeFrame(badge);
    }
    placeTexts(frame, bounds, subtitle() && coverPercentage() > 0.25f, Align::Right, setFrames);
}

// The badge is centred both ways in the frame, rounded down: a 40 high badge in a 101 high frame
// at y = 0 goes to 30. The subtitle stays at any coverage.
void GXPosterSuperShowcaseOverlayControl::layoutTopToBottom(const pf::Rect& frame, const pf::Rect& bounds,
                                                            bool setFrames, bool) {
    if (badgeControl()) {
        pf::Rect badge = badgeFrameWithSizeSetFrame(bounds.size, false);
        badge.origin = {std::floor(frame.origin.x + frame.size.width / 2 - badge.size.width / 2),
                        std::floor(frame.origin.y + (frame.size.height - badge.size.height) / 2)};
        setCachedBadgeFrame(badge);
    }
    placeTexts(frame, bounds, subtitle() != nullptr, Align::Centre, setFrames);
}
