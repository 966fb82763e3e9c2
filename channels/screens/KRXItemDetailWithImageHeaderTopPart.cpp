#include "channels/screens/KRXItemDetailWithImageHeaderTopPart.h"

#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXMetadataLinesLayer.h"
#include "ui/controls/GXPosterControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/KRXImageHeaderView.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/lists/GXMediaShelfView.h"
#include "ui/lists/GXMetadataTitleControl.h"
#include "ui/lists/GXTableView.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kReference = 2;  // lengths are those of the 1080-line screen
constexpr double kDefaultHeaderWidth = 1920;
constexpr double kFullExtraHeight = 646;
constexpr double kCompactMinimumExtraHeight = 587;
constexpr double kDividerHeight = 15;
constexpr double kShelfHeight = 145;
constexpr double kCompactShelfLift = 36;
constexpr double kPosterWidth = 323;
constexpr double kPosterCenterX = 280;
constexpr double kBesidePosterX = 119;
constexpr double kBesidePosterWidth = 319;
constexpr int32_t kShelfColumns = 6;

// The lengths in this layout are written for the 1080-line screen and have to pass through h or w
// before they are mixed with bounds or fitted sizes, which are in the current screen's units.
double h(double height) { return KRXNormToHeight(KRXNormFromHeight(height, kReference)); }
double w(double width) { return KRXNormToWidth(KRXNormFromWidth(width, kReference)); }

}  // namespace

struct KRXItemDetailWithImageHeaderTopPart::Constants {
    double columnGap, columnX, columnWidth, columnHeight, tableHeight;
    bool showsTitleDivider;
};

// Any style other than kLayoutCompact gets the full set.
const KRXItemDetailWithImageHeaderTopPart::Constants& KRXItemDetailWithImageHeaderTopPart::constants() const {
    static const Constants full{58, 523, 1277, 436, 233, false};
    static const Constants compact{134, 475, 1325, 453, 209, true};
    return _layoutStyle == kLayoutCompact ? compact : full;
}

KRXItemDetailWithImageHeaderTopPart::KRXItemDetailWithImageHeaderTopPart() {
    // The default header draws only its gradient, across the whole 1080-line screen.
    auto header = pf::make<KRXImageHeaderView>();
    header->setPreferredWidth(KRXNormFromWidth(kDefaultHeaderWidth, kReference));
    header->setShouldDisplayGradient(true);
    setImageHeaderView(header);
    setTitleView(pf::make<GXMetadataTitleControl>());
    setPosterView(pf::make<GXPosterControl>());
    setTableView(pf::make<GXTableView>());
    setSummaryView(GXTextControl::textControl());
    setFootnoteView(GXTextControl::textControl());
    setCopyrightView(GXTextControl::textControl());
    setLines(pf::make<GXMetadataLinesLayer>());
    setTitleDivder(pf::make<GXHorizontalDividerControl>());
    setMetadataDivder(pf::make<GXHorizontalDividerControl>());
}

KRXItemDetailWithImageHeaderTopPart::~KRXItemDetailWithImageHeaderTopPart() = default;

// Parts

using TopPart = KRXItemDetailWithImageHeaderTopPart;

// Callers run this before assigning their member, so the member still keeps the old control alive
// while it is removed. Assigning first could leave old dangling. Passing the current control again
// skips the removal.
void TopPart::replaceChild(GXControl* old, GXControl* replacement) {
    if (old && old != replacement) old->removeFromSuperview();
    if (replacement) {
        addSubview(pf::Ref<GXControl>(replacement));
        setNeedsLayout();
    }
}

void TopPart::setImageHeaderView(pf::Ref<KRXImageHeaderView> view) {
    replaceChild(_imageHeaderView.get(), view.get());
    _imageHeaderView = std::move(view);
}
void TopPart::setTitleView(pf::Ref<GXMetadataTitleControl> view) {
    replaceChild(_titleView.get(), view.get());
    _titleView = std::move(view);
}
void TopPart::setPosterView(pf::Ref<GXPosterControl> view) {
    replaceChild(_posterView.get(), view.get());
    _posterView = std::move(view);
}
void TopPart::setTableView(pf::Ref<GXTableView> view) {
    replaceChild(_tableView.get(), view.get());
    _tableView = std::move(view);
}
void TopPart::setSummaryView(pf::Ref<GXTextControl> view) {
    replaceChild(_summaryView.get(), view.get());
    _summaryView = std::move(view);
}
void TopPart::setFootnoteView(pf::Ref<GXTextControl> view) {
    replaceChild(_footnoteView.get(), view.get());
    _footnoteView = std::move(view);
}
void TopPart::setCopyrightView(pf::Ref<GXTextControl> view) {
    replaceChild(_copyrightView.get(), view.get());
    _copyrightView = std::move(view);
}
void TopPart::setLines(pf::Ref<GXMetadataLinesLayer> lines) {
    replaceChild(_lines.get(), lines.get());
    _lines = std::move(lines);
}
void TopPart::setTitleDivder(pf::Ref<GXHorizontalDividerControl> divider) {
    replaceChild(_titleDivder.get(), divider.get());
    _titleDivder = std::move(divider);
}
void TopPart::setMetadataDivder(pf::Ref<GXHorizontalDividerControl> divider) {
    replaceChild(_metadataDivder.get(), divider.get());
    _metadataDivder = std::move(divider);
}

void KRXItemDetailWithImageHeaderTopPart::setShelfView(pf::Ref<GXMediaShelfView> view) {
    replaceChild(_shelfView.get(), view.get());
    _shelfView = std::move(view);
    if (_shelfView) _shelfView->setColumnCount(kShelfColumns);
}

void KRXItemDetailWithImageHeaderTopPart::setUserRatingViews(std::vector<pf::Ref<GXControl>> views) {
    // All old views leave before the new ones are added, so a view present in both lists ends up
    // attached. The new list holds its own references, which keeps such a view alive across the
    // assignment.
    for (const auto& old : _userRatingViews) old->removeFromSuperview();
    _userRatingViews = std::move(views);
    for (const auto& view : _userRatingViews) addSubview(view);
    if (!_userRatingViews.empty()) setNeedsLayout();
}

bool KRXItemDetailWithImageHeaderTopPart::acceptsFocus() const { return _shelfView && _shelfView->acceptsFocus(); }

void KRXItemDetailWithImageHeaderTopPart::setLayoutStyle(int32_t style) {
    _layoutStyle = style;
    setNeedsLayout();
}
void KRXItemDetailWithImageHeaderTopPart::setDisplayMode(int32_t mode) {
    _displayMode = mode;
    setNeedsLayout();
}
void KRXItemDetailWithImageHeaderTopPart::setMainImageStyle(int32_t style) {
    _mainImageStyle = style;
    setNeedsLayout();
}
void KRXItemDetailWithImageHeaderTopPart::setPosterAlignment(int32_t alignment) {
    _posterAlignment = alignment;
    setNeedsLayout();
}

float KRXItemDetailWithImageHeaderTopPart::metadataWidth() const { return float(w(1277)); }

// The taller limit serves compact layouts outside mode 0, such as the footnote of mode 3. The full
// layout's modes 1 and 3 do not ask here: their text may fill what the title leaves of the column.
double KRXItemDetailWithImageHeaderTopPart::summaryLimit() const {
    if (_layoutStyle == kLayoutCompact && _displayMode != 0) return h(348);
    return h(143);
}

// Size

pf::Size KRXItemDetailWithImageHeaderTopPart::sizeThatFits(pf::Size proposed) const {
    const pf::Size header = _imageHeaderView ? _imageHeaderView->sizeThatFits({0, 0}) : pf::Size{};
    // A header that shows nothing yet has no width of its own: the part takes what it is given.
    const double width = header.width > 0 ? header.width : proposed.width;
    // The full layout has a fixed height whatever the texts measure: 646 holds the gap of 58, a
    // column of 436 and the shelf of 145, which make 639.
    if (_layoutStyle != kLayoutCompact) return {width, header.height + h(kFullExtraHeight)};
    const Constants& c = constants();
    const pf::Size column{w(c.columnWidth), h(c.columnHeight)};
    const double title = _titleView ? _titleView->sizeThatFits(column).height : 0;
    const double summary = _summaryView ? _summaryView->sizeThatFits({column.width, summaryLimit()}).height : 0;
    // The compact height follows its texts but has a floor. In 1080-line units, a title of 60 and
    // a summary of 100 stack to 134 + 60 + 15 + 100 + 15 + 209 = 533, so the minimum of 587 wins;
    // a title of 90 and a summary of 143 give 606, which is used.
    const double stacked = header.height + h(c.columnGap) + title + h(kDividerHeight) + summary + h(kDividerHeight) +
                           h(c.tableHeight);
    return {width, std::max(header.height + h(kCompactMinimumExtraHeight), stacked)};
}

// Layout

void KRXItemDetailWithImageHeaderTopPart::layoutSubcontrols() {
    const pf::Rect bounds = this->bounds();
    if (bounds.size.width <= 0 || bounds.size.height <= 0) return;
    const double height = bounds.size.height;

    double headerBottom = 0;
    if (_imageHeaderView) {
        // Asked with the same empty proposal as in sizeThatFits, so the header height laid out
        // here is the one that was measured there.
        const pf::Size header = _imageHeaderView->sizeThatFits({0, 0});
        _imageHeaderView->setFrame({0, height - header.height, header.width, header.height});
        headerBottom = header.height;
    }
    layoutPoster(headerBottom, height);
    const double columnBottom = layoutColumn(headerBottom + h(constants().columnGap), height);

    if (_shelfView) {
        const Constants& c = constants();
        // Compact mode 1 has no room for the shelf, so it gets an empty frame instead of being
        // removed.
        if (_layoutStyle == kLayoutCompact && _displayMode == 1) {
            _shelfView->setFrame({});
        } else {
            // In the compact layout the shelf is drawn up into the column's lower end. For a
            // header of 400 and a column at its minimum, the column ends at 400 + 134 + 453 = 987
            // and the shelf starts at 987 - 36 - 145 = 806. In the full layout the column ends at
            // 894 and the shelf begins right there.
            const double top = _layoutStyle == kLayoutCompact ? columnBottom - h(kCompactShelfLift) - h(kShelfHeight)
                                                              : columnBottom;
            _shelfView->setFrame({w(c.columnX), height - top - h(kShelfHeight), w(c.columnWidth), h(kShelfHeight)});
        }
        _shelfView->configureCoverflowMarginForPreferredItemWidth(h(kShelfHeight));
    }

    // The list is rebuilt at each layout because parts, ratings and style may have changed since
    // the last one. Parts that are not set are left out, and the title divider joins only in the
    // compact style.
    std::vector<pf::Ref<GXControl>> controls;
    auto add = [&](const pf::Ref<GXControl>& control) {
        if (control) controls.push_back(control);
    };
    add(_imageHeaderView);
    add(_posterView);
    add(_copyrightView);
    for (const auto& rating : _userRatingViews) add(rating);
    add(_titleView);
    if (_layoutStyle == kLayoutCompact) add(_titleDivder);
    add(_summaryView);
    add(_footnoteView);
    add(_metadataDivder);
    add(_tableView);
    add(_lines);
    add(_shelfView);
    setControls(controls);
}

void KRXItemDetailWithImageHeaderTopPart::layoutPoster(double headerBottom, double height) {
    if (!_posterView) return;
    // base is the picture's height without its reflection; line is how far below the header the
    // picture's bottom edge lies. The main image style picks the pair, and unknown styles use this
    // largest one.
    double base = 488, line = 520;
    if (_mainImageStyle == 1) {
        base = 323;
        line = 401;
    } else if (_mainImageStyle == 2) {
        base = 182;
        // Gap plus picture height puts the picture's top about level with the top of the text
        // column.
        line = constants().columnGap + 182;
    }
    double lineBelowHeader = h(line);
    // Unless aligned to the top, the small picture moves down by the title and one divider, to
    // start about where the text under the title does. The title is measured with the column's
    // size, as layoutColumn does, so the two agree.
    if (_mainImageStyle == 2 && _posterAlignment != kPosterAlignmentTop) {
        const pf::Size column{w(constants().columnWidth), h(constants().columnHeight)};
        lineBelowHeader += (_titleView ? _titleView->sizeThatFits(column).height : 0) + h(kDividerHeight);
    }
    // The bounds include the reflection, and the anchor sits where picture and reflection meet.
    // For a base of 488 and a reflection of 0.2 the height is floor(489 / 0.8) = 611, of which
    // about 489 lies above the anchor. The clamp to 0.99 keeps the divisor above zero.
    const double reflection = std::clamp(_posterView->reflectionAmount(), 0.0, 0.99);
    const pf::Rect posterBounds{0, 0, w(kPosterWidth), std::floor((h(base) + 1) / (1 - reflection))};
    const pf::Point anchor{0.5, reflection};
    _posterView->setBounds(posterBounds);
    _posterView->setAnchorPoint(anchor);
    const double pictureLine = headerBottom + lineBelowHeader;  // from the top
    _posterView->setCenter(GXPixelAlignedPosition({w(kPosterCenterX), height - pictureLine}, posterBounds, anchor));

    // Copyright and user ratings hang from the picture line, one under the other.
    double top = pictureLine;
    auto hang = [&](GXControl* control) {
        if (!control) return;
        const pf::Size fitted = control->sizeThatFits({w(kBesidePosterWidth), posterBounds.size.height});
        control->setFrame({w(kBesidePosterX), height - top - fitted.height, fitted.width, fitted.height});
        top += fitted.height;
    };
    hang(_copyrightView.get());
    for (const auto& rating : _userRatingViews) hang(rating.get());
}

// Fills the text column downwards from y0, a distance from the top, and returns the distance at
// which the column ends. The display mode decides which parts are placed and which are shown; a
// mode that matches no branch below places the title alone.
double KRXItemDetailWithImageHeaderTopPart::layoutColumn(double y0, double height) {
    const Constants& c = constants();
    const bool compact = _layoutStyle == kLayoutCompact;
    const double x = w(c.columnX), width = w(c.columnWidth), columnHeight = h(c.columnHeight);
    const double divider = h(kDividerHeight);
    double top = y0;
    // The running top advances even when the control is missing, so the parts below keep their
    // positions.
    auto place = [&](GXControl* control, double controlHeight) {
        if (control) control->setFrame({x, height - top - controlHeight, width, controlHeight});
        top += controlHeight;
    };
    auto fitted = [&](GXControl* control, double limit) {
        return control ? control->sizeThatFits({width, limit}).height : 0.0;
    };
    auto show = [](GXControl* control, bool shown) {
        if (control) control->setHidden(!shown);
    };

    const double title = fitted(_titleView.get(), columnHeight);
    place(_titleView.get(), title);
    show(_titleView.get(), true);
    show(_titleDivder.get(), compact);
    bool table = false, metadataDivider = false, summary = false, footnote = false, lines = false;
    const int32_t mode = _displayMode;
    // Mode 3 of the compact style shares the stacking of mode 0 but puts the footnote where the
    // summary goes. The table's room is still taken up in that case, though the table is hidden.
    if (mode == 0 || (compact && mode == 3)) {
        place(_titleDivder.get(), divider);
        GXControl* text = mode == 0 ? static_cast<GXControl*>(_summaryView.get()) : _footnoteView.get();
        place(text, fitted(text, summaryLimit()));
        place(_metadataDivder.get(), divider);
        place(_tableView.get(), h(c.tableHeight));
        table = mode == 0;
        summary = mode == 0;
        footnote = mode == 3;
        metadataDivider = true;
    } else if (!compact && (mode == 1 || mode == 3)) {
        // No divider is drawn here, yet its height stays as a gap. With a title of 60 the text may
        // be 436 - 60 - 15 = 361 high.
        top += divider;
        GXControl* text = mode == 1 ? static_cast<GXControl*>(_summaryView.get()) : _footnoteView.get();
        place(text, fitted(text, columnHeight - title - divider));
        summary = mode == 1;
        footnote = mode == 3;
    } else if (mode == 2) {
        place(_titleDivder.get(), divider);
        if (compact) {
            place(_lines.get(), h(c.tableHeight));
        } else if (_lines) {
            // The lines get their width and height limit before being measured, so that the height
            // asked for next reflects them.
            _lines->resetFrameWidthMaxHeight(float(width), float(columnHeight));
            place(_lines.get(), _lines->sizeThatFits({width, columnHeight}).height);
        }
        lines = true;
    }
    // Parts not chosen by the mode are hidden explicitly, since they may still be visible from an
    // earlier mode.
    show(_tableView.get(), table);
    show(_metadataDivder.get(), metadataDivider);
    show(_summaryView.get(), summary);
    show(_footnoteView.get(), footnote);
    show(_lines.get(), lines);
    // A short column is padded to its nominal height so that the shelf does not ride up. In the
    // full style, mode 0 with a title of 60 and a summary of 100 uses 423, so 436 counts; a
    // summary of 143 uses 466 and pushes the shelf down by 30.
    return y0 + std::max(top - y0, columnHeight);
}
