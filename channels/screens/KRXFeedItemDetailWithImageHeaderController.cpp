/*
 * Fills an item-detail page under an image header from its page element and settles which scroll
 * control moves it. Setup puts the detail view inside the page's own scroll control and applies
 * the first load; later loads go through the same update method and change the existing views. The
 * detail view's top part takes the header, texts, ratings, poster and table, while the bottom part
 * takes a shelf and the divider. When the page is placed in another scroll control, the detail
 * view becomes the page's view directly, and leaving that scroller puts it back inside a scroll
 * control of the page's own.
 */
#include "channels/screens/KRXFeedItemDetailWithImageHeaderController.h"

#include "channels/pages/KRXFeedImageElement.h"
#include "channels/pages/KRXFeedItemDetailWithImageHeaderElement.h"
#include "channels/pages/KRXFeedLabelElement.h"
#include "channels/pages/KRXFeedTableColumnDefinitionElement.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "channels/screens/KRXFeedImages.h"
#include "channels/screens/KRXItemDetailWithImageHeaderBottomPart.h"
#include "channels/screens/KRXItemDetailWithImageHeaderTopPart.h"
#include "channels/screens/KRXItemDetailWithImageHeaderView.h"
#include "merchants/GXMerchant.h"
#include "platform/base/Strings.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXMetadataLinesLayer.h"
#include "ui/controls/GXPosterControl.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/KRXImageHeaderView.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXMediaShelfView.h"
#include "ui/lists/GXMetadataTitleControl.h"
#include "ui/lists/GXTableView.h"

namespace {

// Handed to the factory for the image header and the user ratings; shelves, divider and table
// cells are made without a template name.
constexpr const char* kTemplateName = "itemDetailWithImageHeader";
constexpr double kTextAlpha = 0.7;

// A missing image and an image without a URL both give a null value, so callers need one isNull
// test for the two cases.
pf::Value urlOf(const pf::Ref<KRXFeedImageElement>& image) {
    if (!image) return pf::Value();
    std::optional<std::string> url = image->url();
    return url ? pf::Value(*url) : pf::Value();
}

// Replaces the colour's own alpha and does not multiply it: a colour at alpha 0.5 comes out at
// 0.7, not 0.35. The colour must not be null, so callers pick their fallback first.
pf::Ref<PFColor> withTextAlpha(const PFColor* color) {
    return PFColor::colorWithRGBA(color->red(), color->green(), color->blue(), kTextAlpha);
}

// Each of the two special styles has two accepted spellings. An absent style compares unequal to
// every text, so it ends at 0 like an unknown word does.
int32_t posterStyle(const std::optional<std::string>& style) {
    if (style == "square-poster" || style == "squarePoster") return 1;
    if (style == "16By9-poster" || style == "sixteenByNinePoster") return 2;
    return 0;
}

}  // namespace

// Gives null for a page element of another type. The view is set up after construction because
// virtual calls made from a base constructor would not reach this class's overrides.
pf::Ref<KRXFeedItemDetailWithImageHeaderController> KRXFeedItemDetailWithImageHeaderController::initWithFeedElement(
    const pf::Ref<KRXFeedRootElement>& element) {
    if (!pf::dynamicCast<KRXFeedItemDetailWithImageHeaderElement>(element)) return nullptr;
    auto controller = pf::make<KRXFeedItemDetailWithImageHeaderController>(element);
    controller->_initView();
    return controller;
}

KRXFeedItemDetailWithImageHeaderController::KRXFeedItemDetailWithImageHeaderController(
    const pf::Ref<KRXFeedRootElement>& element)
    : KRXFeedItemDetailControllerTemplate(element) {}

KRXFeedItemDetailWithImageHeaderController::~KRXFeedItemDetailWithImageHeaderController() = default;

void KRXFeedItemDetailWithImageHeaderController::setDisplayMode(int32_t mode) {
    KRXFeedItemDetailControllerTemplate::setDisplayMode(mode);
    // Before the view exists the base class alone takes the mode; _initViewWithData reads it back
    // through displayMode() and passes it on.
    if (!_itemDetailView) return;
    _itemDetailView->setDisplayMode(mode);
    if (_itemDetailView->layoutStyle() == KRXItemDetailWithImageHeaderTopPart::kLayoutCompact && _scrollControl)
        _scrollControl->setNeedsLayout();
}

// Measures the detail view and not the scroll control around it, so the answer follows the content
// in both hosting arrangements.
pf::Size KRXFeedItemDetailWithImageHeaderController::sizeThatFits(pf::Size proposed) const {
    return _itemDetailView ? _itemDetailView->sizeThatFits(proposed) : pf::Size{};
}

// Passing the control already in use must change nothing; without the early return, the detail
// view would be taken out of the scroller that is meant to keep it.
void KRXFeedItemDetailWithImageHeaderController::setScrollControl(pf::Ref<GXScrollControl> scrollControl) {
    if (scrollControl == _scrollControl) return;
    // Only the page's own scroll control holds the detail view; a scroll control that holds the
    // page itself gives it up by the move that takes the page out.
    if (_scrollControl && _scrollControl->content() == _itemDetailView.get()) _scrollControl->setContent(nullptr);
    _scrollControl = std::move(scrollControl);
}

// Two arrangements are possible: page, own scroller, detail view; or outer scroller, page, detail
// view. This method switches between them, and view() tells which one holds: it equals the detail
// view just in the embedded case.
void KRXFeedItemDetailWithImageHeaderController::willMoveToSuperview(GXControl* newSuperview) {
    KRXFeedItemDetailControllerTemplate::willMoveToSuperview(newSuperview);
    if (!_itemDetailView) return;
    if (auto* host = dynamic_cast<GXScrollControl*>(newSuperview)) {
        if (host == _scrollControl.get()) return;
        // The old scroller must let go of the detail view before setView makes it the page's
        // direct view; in the other order the view would still be the content of one control while
        // being placed in another.
        setScrollControl(pf::Ref<GXScrollControl>(host));
        setView(_itemDetailView);
        host->setNeedsLayout();
        return;
    }
    // The page leaves the scroller that hosted it: holding that scroller longer would keep both
    // alive, and the page would no longer scroll.
    if (view() != _itemDetailView.get()) return;
    // Reached for a null superview as well as for a plain container. setScrollControl leaves the
    // old host's content alone, since that is not the detail view. The new scroller then replaces
    // the detail view as the page's view, and takes it as content last, once the page no longer
    // shows it directly.
    pf::Ref<GXScrollControl> own = GXScrollControl::scrollControl();
    setScrollControl(own);
    setView(own);
    own->setContent(pf::Ref<GXControl>(_itemDetailView));
}

// The scroller gets its content and becomes the page's view before the first load, because the
// update method returns early without a detail view. A page without an element still gets its
// empty view tree.
void KRXFeedItemDetailWithImageHeaderController::_initViewWithData() {
    _itemDetailView = pf::make<KRXItemDetailWithImageHeaderView>();
    _scrollControl = GXScrollControl::scrollControl();
    _scrollControl->setContent(pf::Ref<GXControl>(_itemDetailView));
    setView(_scrollControl);
    _itemDetailView->setDisplayMode(displayMode());
    if (pf::Ref<KRXFeedRootElement> page = feedElement()) _updateViewWithDataLoadType(*page, kKRXFeedLoadTypeInitial);
    setClipsToBounds(true);
}

// Runs for the first load and for each later one. Texts, ratings, poster and divider are set anew
// every time; the shelves are made on the first load and updated afterwards, and the table is
// reloaded on later loads.
void KRXFeedItemDetailWithImageHeaderController::_updateViewWithDataLoadType(KRXFeedRootElement& element,
                                                                              int loadType) {
    auto* page = dynamic_cast<KRXFeedItemDetailWithImageHeaderElement*>(&element);
    if (!page || !_itemDetailView) return;
    KRXItemDetailWithImageHeaderTopPart* top = _itemDetailView->topPart();
    KRXItemDetailWithImageHeaderBottomPart* bottom = _itemDetailView->bottomPart();
    const bool compact = page->layout() == "compact";
    // The layout word is compared exactly: "compact" gives the compact layout, and a missing or
    // different word gives the full one.
    _itemDetailView->setLayoutStyle(compact ? KRXItemDetailWithImageHeaderTopPart::kLayoutCompact
                                            : KRXItemDetailWithImageHeaderTopPart::kLayoutFull);
    _itemDetailView->setMainImageStyle(posterStyle(page->image() ? page->image()->style() : std::nullopt));
    // Once top, a page's poster stays top: an update without the word keeps it.
    if (page->posterAlignment() == "top")
        _itemDetailView->setPosterAlignment(KRXItemDetailWithImageHeaderTopPart::kPosterAlignmentTop);

    if (page->imageHeader()) {
        pf::Ref<GXControl> header =
            KRXFeedControlFactory::controlForFeedElementTemplateName(*page->imageHeader(), std::string(kTemplateName));
        // The factory returns a general control; one that is not an image header view is dropped
        // and the top part keeps what it has.
        if (auto imageHeader = pf::dynamicCast<KRXImageHeaderView>(header)) top->setImageHeaderView(imageHeader);
    }

    GXMetadataTitleControl* title = top->titleView();
    // These title settings are applied for the compact layout alone; the full layout leaves the
    // title control's own settings untouched.
    if (compact) {
        title->setTitleColor(page->titleColor());
        title->setTitleSubtextColor(page->subtitleColor());
        title->setRightImageFollowsColor(false);
        title->setRatingSnapsToTitle(true);
    }
    // Both layouts show the title in their column, so both set it.
    title->setTitle(page->title().value_or(""));
    title->setTitleSubtext(page->subtitle().value_or(""));
    if (pf::Value right = urlOf(page->rightImage()); !right.isNull()) title->setRightImage(imageForImageSpec(right));
    // A page without a rating sends two empty strings, so a rating set by an earlier load does not
    // stay in the title control.
    const auto& rating = page->ratingElement();
    title->setRatingSystemName(rating ? rating->system().value_or("") : "", rating ? rating->name().value_or("") : "");

    auto theme = GXThemeInfo::sharedTheme();
    pf::Value summaryAttributes = theme->metadataSummaryFieldAttributes();
    // The summary is drawn in opaque white whatever colour the theme's attributes name.
    summaryAttributes.setObjectForKey(pf::Value(PFColor::colorWithRGBA(1, 1, 1, 1)), pf::kTextForegroundColorAttribute);
    top->summaryView()->setTextWithAttributes(pf::trim(page->summary().value_or("")), summaryAttributes);
    top->footnoteView()->setTextWithAttributes(pf::trim(page->footnote().value_or("")),
                                               theme->summaryFootnoteAttributes());
    top->copyrightView()->setTextWithAttributes(page->footnote().value_or(""), theme->copyrightAttributes());

    // The list is gathered afresh and handed over even when empty, so ratings that an update drops
    // do not remain. An element for which the factory makes no control is left out: three elements
    // with one failure give two views.
    std::vector<pf::Ref<GXControl>> ratings;
    if (page->userRatings())
        for (const auto& userRating : *page->userRatings())
            if (auto control = KRXFeedControlFactory::controlForFeedElementTemplateName(*userRating,
                                                                                        std::string(kTemplateName)))
                ratings.push_back(control);
    top->setUserRatingViews(std::move(ratings));

    _configureLinesLayer();
    // Both URLs may be null values here, for a page without a poster or without a default image.
    top->posterView()->setImageProxy(mainImageProxy(urlOf(page->image()), urlOf(page->defaultImage())));

    // New shelf controls are made on the first load alone; a later load passes the existing shelf
    // and the new element to updateShelf. A control that detailShelf turns into null is not
    // installed.
    if (loadType == kKRXFeedLoadTypeInitial) {
        if (page->centerShelf())
            if (auto shelf = detailShelf(KRXFeedControlFactory::controlForFeedElement(*page->centerShelf()), false))
                top->setShelfView(shelf);
        if (page->bottomShelf())
            if (auto shelf = detailShelf(KRXFeedControlFactory::controlForFeedElement(*page->bottomShelf()), true))
                bottom->setShelfView(shelf);
    } else {
        updateShelf(top->shelfView(), page->centerShelf());
        updateShelf(bottom->shelfView(), page->bottomShelf());
    }
    // Unlike the shelves, the divider is made again on every load, and a page without one passes
    // null.
    bottom->setDividerView(page->divider() ? KRXFeedControlFactory::controlForFeedElement(*page->divider()) : nullptr);
    if (loadType != kKRXFeedLoadTypeInitial) top->tableView()->reload();
}

// The view's parts for the template

GXTableView* KRXFeedItemDetailWithImageHeaderController::_tableView() const {
    return _itemDetailView ? _itemDetailView->topPart()->tableView() : nullptr;
}

// Gives 0 until the detail view exists, as the two accessors beside it give null; callers have to
// allow for both.
float KRXFeedItemDetailWithImageHeaderController::_maxTableWidth() const {
    return _itemDetailView ? _itemDetailView->topPart()->metadataWidth() : 0;
}

GXMetadataLinesLayer* KRXFeedItemDetailWithImageHeaderController::_linesLayer() const {
    return _itemDetailView ? _itemDetailView->topPart()->lines() : nullptr;
}

// Mode 0 works even without a view. Mode 1 needs a layout other than compact, mode 2 at least one
// label in the metadata lines, and mode 3 a footnote that is not empty. A compact page with
// metadata lines and no footnote thus supports 0 and 2. The answers depend on the loaded data and
// can change after an update.
bool KRXFeedItemDetailWithImageHeaderController::_supportsViewDisplayMode(int32_t mode) {
    if (!_itemDetailView) return mode == 0;
    KRXItemDetailWithImageHeaderTopPart* top = _itemDetailView->topPart();
    switch (mode) {
    case 0: return true;
    case 1: return top->layoutStyle() != KRXItemDetailWithImageHeaderTopPart::kLayoutCompact;
    case 2: return top->lines() && top->lines()->labels().count() > 0;
    case 3: return top->footnoteView()->attributedString() && top->footnoteView()->attributedString()->length() > 0;
    default: return false;
    }
}

pf::Ref<GXControl> KRXFeedItemDetailWithImageHeaderController::
    _viewForTableCellColumnDefinitionDataColumnWidthWrapControlForAlignment(const pf::Value& cell,
                                                                             const pf::Value& definition,
                                                                             float width, bool& wrap) {
    // The output is set before the first return, so a caller reads a definite value even when the
    // cell holds no element and the result is null.
    wrap = false;
    auto element = cell.objectValueAs<KRXFeedElement>();
    if (!element) return nullptr;
    auto column = definition.objectValueAs<KRXFeedTableColumnDefinitionElement>();
    if (auto label = pf::dynamicCast<KRXFeedLabelElement>(element)) {
        // A label without a colour falls back to a light grey of 0.73, and either colour is then
        // drawn at alpha 0.7. A missing column definition just means no alignment is passed.
        pf::Ref<PFColor> color = label->labelColor();
        if (!color) color = PFColor::colorWithRGBA(0.73, 0.73, 0.73, 1);
        return tableText(label->label().value_or(""), 16, 0, withTextAlpha(color.get()).get(),
                         column ? column->alignment() : std::nullopt, width);
    }
    // Controls other than label text ask to be wrapped. An image without a URL still goes to
    // imageCell, with a null value.
    wrap = true;
    if (auto image = pf::dynamicCast<KRXFeedImageElement>(element)) return imageCell(urlOf(image));
    return KRXFeedControlFactory::controlForFeedElement(*element);
}

// A column without a definition or a title gets no header view. The coloured copy made for the
// call is a temporary that lives until tableText returns, so passing its raw pointer is valid.
pf::Ref<GXControl> KRXFeedItemDetailWithImageHeaderController::_viewForTableColumnHeaderColumnWidth(
    const pf::Value& definition, float width) {
    auto column = definition.objectValueAs<KRXFeedTableColumnDefinitionElement>();
    if (!column || !column->title()) return nullptr;
    pf::Ref<PFColor> color = column->titleColor();
    return tableText(*column->title(), 15, 6, withTextAlpha(color ? color.get() : GXColorGray50()).get(),
                     column->alignment(), width);
}
