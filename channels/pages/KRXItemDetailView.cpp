/*
 * Lays out a detail page: a poster with caption on the left, a column of title and summary, table,
 * lines or footnote beside it, and optional shelves and divider. Setters fill the child controls,
 * and layout then measures and places them in design units, which fit() and place() convert to and
 * from screen units. One of two layouts runs, depending on whether a scroll control holds the
 * view. Both read the numbers of the poster style and share the helpers for the column and the
 * caption. Vertical positions grow upwards, so content hangs down from a top edge by subtracting
 * its height.
 */
#include "channels/pages/KRXItemDetailView.h"

#include "channels/pages/KRXPageViewLayout.h"
#include "media/images/GXImageNotifications.h"
#include "media/images/GXImageProxy.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/PFColor.h"
#include "ui/controls/GXCoverArtPreviewControl.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXMetadataLinesLayer.h"
#include "ui/controls/GXReflectionControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/text/GXTypesetter.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXCursorControl.h"
#include "ui/lists/GXMediaShelfView.h"
#include "ui/lists/GXMetadataTitleControl.h"
#include "ui/lists/GXTableView.h"

#include <cmath>

namespace {

constexpr double kRelayoutDelay = 0.5;
constexpr double kDividerHeight = 10;
constexpr double kDesignWidth = 1280;
constexpr double kCenterShelfWidth = 830;
constexpr double kCenterShelfHeight = 100;
constexpr double kBottomShelfHeight = 177;
constexpr double kSummaryMaxHeight = 95;
constexpr double kScrollingTitleMaxHeight = 253;
// Follows from other numbers of the scrolling layout: the column starts 10 below the title, and
// the centre shelf, 100 high, has its lower edge 382 below the title. That leaves 382 - 100 - 10 =
// 272, so a change to one of these needs a change here.
constexpr double kScrollingFreeHeight = 272;
constexpr double kCenteringOffset = -88.5;

// A child's fitting size for a box of design units, in design units.
pf::Size fit(const GXControl& control, pf::Size box) {
    return GXUnscaleSizeFromScreen(control.sizeThatFits(GXScaleSizeToScreen(box)));
}

void place(GXControl* control, const pf::Rect& designRect) {
    // Accepts null, which lets the layouts place the optional shelves without testing for them.
    if (control) control->setFrame(GXScaleRectToScreen(designRect));
}

bool isZero(const pf::Rect& rect) { return rect == pf::Rect{}; }

pf::Ref<pf::AttributedString> markedUp(const std::string& text, const pf::Value& attributes) {
    return GXTypesetter::parseTypographicMarkup(*pf::AttributedString::withString(text, attributes));
}

}  // namespace

// The tables in constants() fill these fields by position, and all are doubles, so a field moved
// or inserted here shifts the later numbers without a compile error.
struct KRXItemDetailView::StyleConstants {
    double columnX, columnWidth, centerShelfX;
    double imageX, imageWidth, imageHeight;
    double captionX, captionWidth;
    double scrollingImageYWithShelf, scrollingImageYWithoutShelf, scrollingShelfGap, scrollingCaptionFromTop;
    double fixedImageY, fixedCenterShelfY, fixedColumnY, fixedBottomShelfY, fixedTitleMargin, fixedCaptionY;
};

// A style other than the wide, square and four-three posters gets the movie numbers, so layout has
// a table to work with for any value. The wide table keeps the square one's column and raises its
// shorter image by 171, for example from 215 to 386.
const KRXItemDetailView::StyleConstants& KRXItemDetailView::constants(int32_t style) {
    static const StyleConstants movie{381, 830, 381, -100, 615, 607, 82, 268, 165, -82, 34, 423,
                                      165, 247, 366, 36, 43, 242};
    static const StyleConstants square{495, 713, 437, -43, 610, 507, 75, 393, 215, -37, 48, 410,
                                       215, 252, 230, 27, 51, 245};
    static const StyleConstants wide{495, 713, 437, -43, 610, 343, 75, 393, 386, 134, 48, 284,
                                     386, 252, 230, 27, 51, 436};
    if (style == kStyleWidePoster) return wide;
    if (style == kStyleSquarePoster || style == kStyleFourThreePoster) return square;
    return movie;
}

KRXItemDetailView::KRXItemDetailView()
    : _mainImageControl(pf::make<GXCoverArtPreviewControl>()),
      _summaryTopDivider(pf::make<GXHorizontalDividerControl>()),
      _summaryBottomDivider(pf::make<GXHorizontalDividerControl>()),
      _mainImageTextControl(GXTextControl::textControl()),
      _summaryControl(GXTextControl::textControl()),
      _footnoteControl(GXTextControl::textControl()),
      _cursor(pf::make<GXCursorControl>()),
      _table(pf::make<GXTableView>()),
      _lines(pf::make<GXMetadataLinesLayer>()),
      _titleControl(pf::make<GXMetadataTitleControl>()) {
    // The cursor is added last, and the setters for shelves and divider later name it as the
    // sibling to insert against, so it has to be a subview before any of them runs.
    for (GXControl* child : std::initializer_list<GXControl*>{
             _mainImageControl.get(), _summaryTopDivider.get(), _summaryBottomDivider.get(), _titleControl.get(),
             _mainImageTextControl.get(), _summaryControl.get(), _table.get(), _footnoteControl.get(), _lines.get(),
             _cursor.get()})
        addSubview(pf::Ref<GXControl>(child));
    // The observer block holds the view weakly; a strong reference would keep the view alive
    // through its own observer, and the destructor that removes the observer would not run.
    pf::Weak<KRXItemDetailView> weak(this);
    _imageObserver = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        GXImageUpdated, nullptr, nullptr, [weak](pf::Notification*) {
            if (auto view = weak.strongRef()) view->imageUpdated();
        });
    setAcceptsFocus(true);
}

KRXItemDetailView::~KRXItemDetailView() {
    pf::NotificationCenter::defaultCenter()->removeObserver(_imageObserver.get());
}

// Asks for layout half a second after an image notification. The delayed block is weak as well, so
// a view released during the wait is not kept alive and nothing happens.
void KRXItemDetailView::imageUpdated() {
    pf::Weak<KRXItemDetailView> weak(this);
    pf::RunLoop::main()->performAfterDelay(kRelayoutDelay, [weak] {
        if (auto view = weak.strongRef()) view->setNeedsLayout();
    });
}

// Only records the mode and requests layout; layoutColumnContent() later decides which controls
// get a frame.
void KRXItemDetailView::setDisplayMode(int32_t mode) {
    _displayMode = mode;
    setNeedsLayout();
}

pf::IRef<GXImageProxy> KRXItemDetailView::mainImageProxy() const {
    const auto& proxies = _mainImageControl->imageProxies();
    return proxies.empty() ? nullptr : proxies.front();
}

void KRXItemDetailView::setMainImageProxy(pf::IRef<GXImageProxy> proxy) {
    _mainImageControl->setImageProxy(std::move(proxy));
}

std::string KRXItemDetailView::mainImageText() const { return _mainImageTextControl->text(); }

void KRXItemDetailView::setMainImageText(const std::string& text) {
    static const auto grey = PFColor::colorWithRGBA(0.32, 0.32, 0.32, 1);
    _mainImageTextControl->setTextWithAttributes(text, GXTextAttributesWithFontName("HelveticaNeue-Light", 10, grey.get(), 0, 3));
}

std::string KRXItemDetailView::summary() const { return _summaryControl->text(); }

// Null is shown as empty text, which also makes the summary-and-table mode drop the divider
// between the two.
void KRXItemDetailView::setSummary(const std::string* summary) {
    static const auto grey = PFColor::colorWithRGBA(0.73, 0.73, 0.73, 1);
    _summaryControl->setAttributedString(
        markedUp(summary ? *summary : std::string(), GXTextAttributesForFontStyle(19, 0, grey.get(), 0, 1)));
}

std::string KRXItemDetailView::footnote() const { return _footnoteControl->text(); }

// Null leaves the present footnote in place, unlike setSummary(), where null empties the text.
void KRXItemDetailView::setFootnote(const std::string* footnote) {
    if (!footnote) return;
    _footnoteControl->setAttributedString(markedUp(*footnote, GXThemeInfo::sharedTheme()->summaryFootnoteAttributes()));
}

// The bottom shelf, when there is one, is the sibling to insert against, otherwise the cursor. The
// column count is set only if the replacement took place and left a shelf.
void KRXItemDetailView::setCenterShelf(pf::Ref<GXMediaShelfView> shelf) {
    const GXControl* below = _bottomShelf ? static_cast<GXControl*>(_bottomShelf.get()) : _cursor.get();
    if (KRXReplaceSubview(*this, _centerShelf, std::move(shelf), below) && _centerShelf) _centerShelf->setColumnCount(6);
}

void KRXItemDetailView::setBottomShelf(pf::Ref<GXMediaShelfView> shelf) {
    KRXReplaceSubview(*this, _bottomShelf, std::move(shelf), _cursor.get());
}

void KRXItemDetailView::setDivider(pf::Ref<GXControl> divider) { KRXReplaceSubview(*this, _divider, std::move(divider), _cursor.get()); }

// Gives the column width in screen units, or 0 for a style outside the poster range, where
// constants() would fall back to the movie table. The range test relies on the poster styles
// having consecutive values between the movie and four-three ones.
float KRXItemDetailView::metadataWidth() const {
    if (_mainImageStyle < kStyleMoviePoster || _mainImageStyle > kStyleFourThreePoster) return 0;
    return GXScaleWidthToScreen(float(constants(_mainImageStyle).columnWidth));
}

// Ignores the proposed size. The height grows with a bottom shelf by that shelf's 177 plus the
// style's scrolling gap: 430 + 34 + 177 = 641 for a movie poster, 417 + 48 + 177 = 642 for the
// others.
pf::Size KRXItemDetailView::sizeThatFits(pf::Size) const {
    double height = _mainImageStyle == kStyleMoviePoster ? (_bottomShelf ? 641 : 430) : (_bottomShelf ? 642 : 417);
    return GXScaleSizeToScreen({kDesignWidth, height});
}

void KRXItemDetailView::layoutSubcontrols() {
    if (parentScrollControl())
        layoutScrolling();
    else
        layoutFixed();
}

void KRXItemDetailView::layoutSubcontrolsRelativeToBounds() { layoutScrolling(); }

// Stacks the content of the current mode downwards from the top edge y. The rectangles start out
// zero and each mode fills only its own, so controls of the other modes are collapsed when all are
// placed at the end.
void KRXItemDetailView::layoutColumnContent(double x, double width, double y, double free, pf::Size linesBox) {
    pf::Rect summary, bottomDivider, table, lines, footnote;
    switch (_displayMode) {
        case kModeSummaryAndTable: {
            pf::Size s = fit(*_summaryControl, {width, kSummaryMaxHeight});
            summary = {x, y - s.height, s.width, s.height};
            pf::Size t = fit(*_table, {0, 0});
            // With y at 500, a summary 95 high takes 405 to 500, the divider 395 to 405, and a
            // table 40 high starts at 355. Without summary text the divider is left out and the
            // table hangs directly from y, at 460.
            if (!_summaryControl->text().empty()) {
                bottomDivider = {x, y - s.height - kDividerHeight, width, kDividerHeight};
                table = {x, y - s.height - kDividerHeight - t.height, t.width, t.height};
            } else {
                table = {x, y - t.height, t.width, t.height};
            }
            break;
        }
        case kModeSummary: {
            pf::Size s = fit(*_summaryControl, {width, free});
            summary = {x, y - s.height, s.width, s.height};
            break;
        }
        case kModeMetadataLines: {
            pf::Size box = GXScaleSizeToScreen(linesBox);
            // The lines layer is given its width and height limit before it is measured. Both
            // calls take screen units, so the box is scaled once here instead of going through
            // fit().
            _lines->resetFrameWidthMaxHeight(float(box.width), float(box.height));
            pf::Size l = GXUnscaleSizeFromScreen(_lines->sizeThatFits(box));
            lines = {x, y - l.height, l.width, l.height};
            break;
        }
        case kModeFootnote: {
            pf::Size f = fit(*_footnoteControl, {width, free});
            footnote = {x, y - f.height, f.width, f.height};
            break;
        }
        default: break;
    }
    place(_summaryControl.get(), summary);
    place(_summaryBottomDivider.get(), bottomDivider);
    place(_table.get(), table);
    place(_lines.get(), lines);
    place(_footnoteControl.get(), footnote);
    // An untouched zero rectangle means that the mode does not use the control, so the table and
    // the lines are hidden as well as collapsed.
    _table->setHidden(isZero(table));
    _lines->setHidden(isZero(lines));
}

// Puts the caption just under the reflected image when the poster's first subview is one,
// otherwise at fallbackY. For an image at 165, 607 high, and a reflected control 500 high, the
// caption's top is 165 + 607 - 500 - 10 = 262; a caption 12 high then gets y 250.
void KRXItemDetailView::placeCaption(double imageY, double imageHeight, double fallbackY) {
    double reflection = 0;
    const auto& children = _mainImageControl->subviews();
    if (!children.empty())
        if (auto* reflected = dynamic_cast<GXReflectedImageControl*>(children.front().get()))
            reflection = GXUnscaleRectFromScreen(reflected->bounds()).size.height;
    const auto& c = constants(_mainImageStyle);
    double height = fit(*_mainImageTextControl, {0, 0}).height;
    double y = fallbackY;
    if (reflection > 0) y = std::ceil(imageY + imageHeight - reflection - kDividerHeight) - height;
    place(_mainImageTextControl.get(), {c.captionX, y, c.captionWidth, height});
}

void KRXItemDetailView::layoutScrolling() {
    const auto& c = constants(_mainImageStyle);
    // The height comes from sizeThatFits(), not from the bounds, so the vertical positions depend
    // on the poster style, the bottom shelf and the title, while only the width follows the actual
    // bounds.
    const pf::Size own = GXUnscaleSizeFromScreen(sizeThatFits(bounds().size));
    const double H = own.height, W = GXUnscaleSizeFromScreen(bounds().size).width;

    // The title is measured first because the column, both shelves and the divider below it are
    // positioned from its height.
    pf::Size title = fit(*_titleControl, {c.columnWidth, kScrollingTitleMaxHeight});
    place(_titleControl.get(), {c.columnX, H - title.height, title.width, title.height});
    _titleControl->setNeedsLayout();

    const double top = H - title.height - kDividerHeight;
    const pf::Rect topDivider{c.columnX, top, c.columnWidth, kDividerHeight};
    place(_summaryTopDivider.get(), topDivider);
    const pf::Rect centerShelf{c.centerShelfX, H - title.height - 382, kCenterShelfWidth, kCenterShelfHeight};
    place(_centerShelf.get(), centerShelf);
    layoutColumnContent(c.columnX, c.columnWidth, top, kScrollingFreeHeight, {c.columnWidth, kScrollingTitleMaxHeight});
    place(_summaryTopDivider.get(), topDivider);

    const double imageY = _bottomShelf ? c.scrollingImageYWithShelf : c.scrollingImageYWithoutShelf;
    place(_mainImageControl.get(), {c.imageX, imageY, c.imageWidth, c.imageHeight});
    place(_bottomShelf.get(),
          {0, H - title.height - 382 - c.scrollingShelfGap - kBottomShelfHeight, kDesignWidth, kBottomShelfHeight});
    // Uses the shelf's height as the preferred item width. It reads the frame in screen units, so
    // the shelf must have been placed before.
    if (_centerShelf) _centerShelf->configureCoverflowMarginForPreferredItemWidth(_centerShelf->frame().size.height);
    placeCaption(imageY, c.imageHeight, H - c.scrollingCaptionFromTop);
    if (_divider) {
        double height = fit(*_divider, {0, 0}).height;
        place(_divider.get(), {0, H - 514, W, height});
    }
}

void KRXItemDetailView::layoutFixed() {
    const auto& c = constants(_mainImageStyle);
    // Shifts the whole fixed layout down by 88.5 when centring is on. Each position adds it once,
    // directly or through titleTop.
    const double b = _verticallyCentered ? kCenteringOffset : 0;
    const pf::Size own = GXUnscaleSizeFromScreen(bounds().size);

    place(_mainImageControl.get(), {c.imageX, b + c.fixedImageY, c.imageWidth, c.imageHeight});
    const pf::Rect centerShelf{c.centerShelfX, b + c.fixedCenterShelfY, kCenterShelfWidth, kCenterShelfHeight};
    place(_centerShelf.get(), centerShelf);
    const pf::Size column{c.columnWidth, 292};
    place(_bottomShelf.get(), {0, b + c.fixedBottomShelfY, kDesignWidth, kBottomShelfHeight});

    pf::Size title = fit(*_titleControl, column);
    const double titleTop = own.height - c.fixedTitleMargin + b;
    place(_titleControl.get(), {c.columnX, titleTop - title.height, c.columnWidth, title.height});
    _titleControl->setNeedsLayout();

    const double top = titleTop - title.height - kDividerHeight;
    place(_summaryTopDivider.get(), {c.columnX, top, c.columnWidth, kDividerHeight});
    const double shelfTop = centerShelf.origin.y + centerShelf.size.height;
    // The free height is what remains between the title's divider and the upper edge of the centre
    // shelf. For a movie poster in a view 720 high with a title 60 high, top is 720 - 43 - 60 - 10
    // = 607 and the shelf ends at 347, leaving 260. The centring shift is in both edges and
    // cancels out.
    layoutColumnContent(c.columnX, c.columnWidth, top, top - shelfTop, column);

    if (_centerShelf) _centerShelf->configureCoverflowMarginForPreferredItemWidth(_centerShelf->frame().size.height);
    placeCaption(b + c.fixedImageY, c.imageHeight, b + c.fixedCaptionY);
    if (_divider) {
        double height = fit(*_divider, {0, 0}).height;
        place(_divider.get(), {0, b + 206, own.width, height});
    }
}

// Joins the labels in reading order, title, summary, table, whatever the display mode is.
std::string KRXItemDetailView::accessibilityScreenContent() const {
    return GXAXJoinLabels(std::vector<std::string>{_titleControl->accessibilityLabel(), _summaryControl->accessibilityLabel(),
                                                   _table->accessibilityLabel()});
}
