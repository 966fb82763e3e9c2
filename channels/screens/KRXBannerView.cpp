/*
 * Arranges the controls it is handed into two stacks: the title parts hang from the top edge,
 * while the summary, footer row and buttons rise from the bottom. The part setters go through
 * replacePart, which swaps the child and asks for a layout; layoutSubcontrols then works out the
 * frames from the bounds, the padding and the alignment. sizeThatFits adds up the same spacings,
 * so the two have to change together. y grows upward, and any part may be null.
 */
#include "channels/screens/KRXBannerView.h"

#include "channels/screens/KRXStoreFeedControlsInterface.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/theme/GXScaling.h"

#include <algorithm>
#include <cmath>

namespace {

// Lengths of the 1920 x 1080 layout in the screen's points.
double gridWidth(double width) { return KRXNormToWidth(KRXNormFromWidth(width, kKRXReferenceResolution1080)); }
double gridHeight(double height) { return KRXNormToHeight(KRXNormFromHeight(height, kKRXReferenceResolution1080)); }

// Shared by title and subtitle: a title at its full 90 leaves 84 for the subtitle.
constexpr double kTitleAreaHeight = 174;
constexpr double kTitleHeight = 90;
constexpr double kCentredTextWidth = 808;
constexpr double kTextWidth = 600;
constexpr double kFooterRowMinimumHeight = 26;
constexpr double kFooterGap = 35;
constexpr double kRatingGap = 9;
constexpr double kFooterRowSpacing = 52;
constexpr double kSummarySpacing = 35;
// Not a 1080 length like those above: it goes through GXScaleHeightToScreen, so passing it to
// gridHeight would give another size.
constexpr float kSummaryHeight720 = 74;

}  // namespace

KRXBannerView::KRXBannerView() {
    // No focus until setButtonsPanel brings a panel that has children.
    setAcceptsFocus(false);
    setAvoidsCursor(true);
    setIgnoreDirectionalInfoForFocus(true);
}

KRXBannerView::~KRXBannerView() = default;

template <typename T> void KRXBannerView::replacePart(pf::Ref<T>& held, pf::Ref<T> next) {
    // Setting the same part again must neither detach it nor cause a layout. A null next empties
    // the slot. The old part is detached before the move, while held still points to it.
    if (held == next) return;
    if (held) held->removeFromSuperview();
    held = std::move(next);
    if (held) addSubview(held);
    setNeedsLayout();
}

void KRXBannerView::setImageTitleAlignment(int64_t alignment) {
    if (alignment == _imageTitleAlignment) return;
    _imageTitleAlignment = alignment;
    setNeedsLayout();
}

void KRXBannerView::setPadding(pf::EdgeInsets padding) {
    _padding = padding;
    setNeedsLayout();
}

// Needs no new layout, since only sizeThatFits reads the flag.
void KRXBannerView::setSizesToFill(bool fills) { _sizesToFill = fills; }

void KRXBannerView::setImageView(pf::Ref<GXImageControl> view) { replacePart(_imageView, std::move(view)); }
void KRXBannerView::setTitleView(pf::Ref<GXTextControl> view) { replacePart(_titleView, std::move(view)); }
void KRXBannerView::setSubtitleView(pf::Ref<GXTextControl> view) { replacePart(_subtitleView, std::move(view)); }
void KRXBannerView::setFooterView(pf::Ref<GXTextControl> view) { replacePart(_footerView, std::move(view)); }
void KRXBannerView::setBadgesView(pf::Ref<GXControl> view) { replacePart(_badgesView, std::move(view)); }
void KRXBannerView::setSummaryView(pf::Ref<GXTextControl> view) { replacePart(_summaryView, std::move(view)); }
void KRXBannerView::setDecoratorImage(pf::Ref<GXImageControl> view) { replacePart(_decoratorImage, std::move(view)); }

void KRXBannerView::setRatingView(pf::Ref<GXImageControl> view) {
    if (view == _ratingView) return;
    // Rating pictures are drawn for another resolution; the row gives them their size.
    if (view) view->setSizeIgnoresPixelBounds(true);
    replacePart(_ratingView, std::move(view));
}

void KRXBannerView::setButtonsPanel(pf::Ref<GXControl> panel) {
    if (panel == _buttonsPanel) return;
    // The children are counted here and only here, so the panel has to be filled before it is
    // handed over. This also has to come before the move below, which gives the panel away.
    setAcceptsFocus(panel && !panel->subviews().empty());
    replacePart(_buttonsPanel, std::move(panel));
}

pf::Size KRXBannerView::sizeThatFits(pf::Size proposed) const {
    if (_sizesToFill) return proposed;
    const pf::EdgeInsets padding = KRXNormToInsets(_padding);
    const double available = proposed.width - padding.left - padding.right;
    // The title area counts in full whatever it holds. With no padding and a 1:1 scale, buttons of
    // 60, a footer of 30 and a summary of 70 give 174 + 60 + (52 + 30) + (35 + 70) = 421.
    double height = padding.top + gridHeight(kTitleAreaHeight) + padding.bottom;
    if (_buttonsPanel) height += _buttonsPanel->sizeThatFits({available, 0}).height;
    if (_footerView) height += gridHeight(kFooterRowSpacing) + _footerView->sizeThatFits({available, 0}).height;
    if (_summaryView)
        height += gridHeight(kSummarySpacing) +
                  _summaryView->sizeThatFits({available, GXScaleHeightToScreen(kSummaryHeight720)}).height;
    return {proposed.width, height};
}

// Left edge of a box within the content. With x0 100, content 1000 and width 333, centring gives
// 100 + floor(333.5) = 433 and right alignment 767; other alignment values fall back to the left
// edge, 100. The floor keeps the centring offset whole.
double KRXBannerView::placed(double x0, double contentWidth, double width) const {
    if (_imageTitleAlignment == 1) return x0 + std::floor((contentWidth - width) / 2);
    if (_imageTitleAlignment == 2) return x0 + contentWidth - width;
    return x0;
}

void KRXBannerView::layoutSubcontrols() {
    GXControl::layoutSubcontrols();
    const pf::Rect bounds = this->bounds();
    const pf::EdgeInsets padding = KRXNormToInsets(_padding);
    const double x0 = bounds.origin.x + padding.left;
    const double y0 = bounds.origin.y + padding.bottom;
    const double cw = bounds.size.width - padding.left - padding.right;
    const double ch = bounds.size.height - padding.top - padding.bottom;
    // Upper edge of the content, from which the title parts subtract their heights.
    const double top = y0 + ch;
    const double textWidth = gridWidth(_imageTitleAlignment == 1 ? kCentredTextWidth : kTextWidth);
    const double titleArea = gridHeight(kTitleAreaHeight);

    // The title area hangs from the top.
    if (_imageView) {
        // A title picture takes the place of both title and subtitle.
        const pf::Size fitted = _imageView->sizeThatFits({textWidth, titleArea});
        _imageView->setFrame({placed(x0, cw, fitted.width), top - fitted.height, fitted.width, fitted.height});
    } else {
        double titleHeight = 0;
        if (_titleView) {
            // Measured without a height limit, since a box lower than the first line measures
            // nothing, then held to the title's line.
            titleHeight = std::min(_titleView->renderedSizeWithMaxSize({textWidth, 0}).height, gridHeight(kTitleHeight));
            _titleView->setFrame({placed(x0, cw, textWidth), top - titleHeight, textWidth, titleHeight});
        }
        if (_subtitleView) {
            // Gets what the title left of the area; without a title that is the whole area, and
            // the subtitle then starts at the top.
            const double subtitleHeight = _subtitleView->sizeThatFits({textWidth, titleArea - titleHeight}).height;
            _subtitleView->setFrame(
                {placed(x0, cw, textWidth), top - titleHeight - subtitleHeight, textWidth, subtitleHeight});
        }
    }

    // The decorator hangs from the top on the side away from the text.
    if (_decoratorImage) {
        const pf::Size fitted = _decoratorImage->sizeThatFits({gridWidth(kTextWidth), titleArea});
        // Left and centred titles both put the decorator at the right edge; only right alignment
        // moves it to the left.
        const double x = _imageTitleAlignment == 2 ? x0 : x0 + cw - fitted.width;
        _decoratorImage->setFrame({x, top - fitted.height, fitted.width, fitted.height});
    }

    // The rest rises from the bottom.
    double y = y0;
    // y is the lower edge of the next part. An absent part leaves it alone, so the parts above
    // move down into the space.
    if (_summaryView) {
        const pf::Size fitted = _summaryView->sizeThatFits({cw, GXScaleHeightToScreen(kSummaryHeight720)});
        _summaryView->setFrame({x0, y, fitted.width, fitted.height});
        y += fitted.height + gridHeight(kSummarySpacing);
    }
    if (_footerView || _ratingView || _badgesView) {
        pf::Size footer = _footerView ? _footerView->sizeThatFits({cw, 0}) : pf::Size{};
        // The minimum gives the row a height when there is no footer text to measure, so that
        // rating and badges still have something to be sized from.
        const double rowHeight = std::max(footer.height, gridHeight(kFooterRowMinimumHeight));
        const double ratingHeight = std::ceil(0.9 * rowHeight);
        const pf::Size rating = _ratingView ? _ratingView->sizeThatFits({cw, ratingHeight}) : pf::Size{};
        pf::Size badges;
        if (_badgesView) {
            // The store measures its own badges when there is one; otherwise the control is asked.
            // Both are offered twice the row's height.
            KRXStoreFeedControlsInterface* store = KRXStoreFeedControlsInterface::shared();
            badges = store ? store->renderedSizeOfMediaBadges(*_badgesView, {cw, 2 * rowHeight})
                           : _badgesView->sizeThatFits({cw, 2 * rowHeight});
        }
        double gaps = 0;
        if (_footerView && (_ratingView || _badgesView)) gaps += gridWidth(kFooterGap);
        if (_ratingView && _badgesView) gaps += gridWidth(kRatingGap);
        // Only the footer text gives way. With cw 1000, a rating of 40, badges of 200 and gaps of
        // 35 + 9, the footer gets at most 716. Without a footer this width goes unused.
        if (footer.width + rating.width + badges.width + gaps > cw)
            footer.width = cw - rating.width - badges.width - gaps;
        // Each gap follows only a part that is there, so a row of badges alone starts at x0.
        double x = x0;
        if (_footerView) {
            _footerView->setFrame({x, y, footer.width, footer.height});
            x += footer.width + gridWidth(kFooterGap);
        }
        if (_ratingView) {
            // Centres the rating in the row: a row of 30 gives a rating height of 27 and an offset
            // of ceil(1.5) = 2.
            _ratingView->setFrame({x, y + std::ceil((rowHeight - ratingHeight) / 2), rating.width, rating.height});
            x += rating.width + gridWidth(kRatingGap);
        }
        if (_badgesView) _badgesView->setFrame({x, y, badges.width, badges.height});
        y += rowHeight + gridHeight(kFooterRowSpacing);
    }
    if (_buttonsPanel) {
        const pf::Size fitted = _buttonsPanel->sizeThatFits({cw, 0});
        _buttonsPanel->setFrame({x0, y, fitted.width, fitted.height});
    }
}

pf::Rect KRXBannerView::focusCursorFrame() const {
    if (!_buttonsPanel) return pf::Rect();
    pf::Rect frame = _buttonsPanel->focusCursorFrame();
    // The panel answers in this view's coordinates, and the caller gets the frame in those of the
    // parent. Only the origin is converted; the size passes through as it is. Without a parent the
    // frame stays in this view's coordinates.
    if (GXControl* parent = superview()) frame.origin = convertPointToControl(frame.origin, parent);
    return frame;
}
