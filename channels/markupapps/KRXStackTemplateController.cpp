/*
 * Turns a stack or gallery template into a one-column grid of controls inside a scroll view. An
 * update splits the element into banner, items and background, builds the row list with spacers
 * around it, and reloads the grid. The grid then reads that same list back through the data source
 * and delegate methods, so the list must be in place before the reload. A fixed banner is handed
 * to the view, which keeps it above the scrolling part; another banner becomes an ordinary row.
 * Selection is settled last, once the new rows exist.
 */
#include "channels/markupapps/KRXStackTemplateController.h"

#include "channels/markupapps/KRXAppBackgroundPlayer.h"
#include "channels/markupapps/KRXAppControlConversion.h"
#include "channels/markupapps/KRXAppControlFactory.h"
#include "channels/markupapps/KRXAppDocumentController.h"
#include "channels/markupapps/KRXListTemplateController.h"
#include "platform/markupkit/LKElementClasses.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/lists/GXCursorControl.h"

namespace {

// Room in the stack, in 720-line design pixels.
constexpr float kStackEdgeSpacing = 44;
// Takes the place of the edge spacing above the first row when the banner is fixed.
constexpr float kFixedHeaderSpacing = 28;
// Separates a scrolling banner from the rows under it.
constexpr float kHeaderSpacing = 18;

// Returned as a plain object so that spacers can sit in the same row list as the factory's
// controls.
pf::Ref<pf::Object> spacer(float pixels) { return GXSpacerControl::spacerWithPixels(pixels); }

// Selects a row now when the grid is on screen, and when it next takes the focus otherwise.
void selectIndex(GXGridView& grid, int32_t index) {
    grid.setDefaultFocusIndex(index);
    grid.setSelection(index);
}

}  // namespace

// View.

KRXStackTemplateView::KRXStackTemplateView()
    : _scrollView(GXScrollControl::scrollControl()), _cursorControl(pf::make<GXCursorControl>()) {
    setAcceptsFocus(true);
    _scrollView->setAutoChangeAnimationModes(true);
    KRXInstallSnapScrollPointAdjuster(*_scrollView);
    addSubview(_scrollView);
    addSubview(_cursorControl);
    // Focus given to this view is meant for the scroll view, which holds the grid.
    setDefaultFocus(_scrollView.get());
}

KRXStackTemplateView::~KRXStackTemplateView() = default;

void KRXStackTemplateView::setHeaderView(pf::Ref<GXControl> view) {
    if (view == _headerView) return;
    if (_headerView) _headerView->removeFromSuperview();
    _headerView = std::move(view);
    if (_headerView) {
        // The new header may still hang in another parent: a banner that scrolled as a grid row
        // can become fixed while its control is reused. It is detached there before it is inserted
        // here.
        _headerView->removeFromSuperview();
        insertSubviewBelowSubview(_headerView, _scrollView.get());
    }
    setNeedsLayout();
}

void KRXStackTemplateView::setGridView(pf::Ref<GXGridView> grid) {
    if (grid == _gridView) return;
    if (_gridView) _gridView->removeFromSuperview();
    _gridView = std::move(grid);
    _scrollView->setContent(_gridView);
    setNeedsLayout();
}

// The header keeps its own height and the scroll view gets the rest below it. With a height of
// 720, a margin worth 60 and a header of 100, the header sits at y 560 and the scroll view is 560
// high. Without a header the margin is ignored and the scroll view fills everything.
void KRXStackTemplateView::layoutSubcontrols() {
    const pf::Size bounds = this->bounds().size;
    const double margin = KRXNormToHeight(_headerTopMargin);
    if (!_headerView) {
        _scrollView->setFrame(pf::Rect(0, 0, bounds.width, bounds.height));
        return;
    }
    const double h = _headerView->sizeThatFits(pf::Size(0, 0)).height;
    _headerView->setFrame(pf::Rect(0, bounds.height - margin - h, bounds.width, h));
    _scrollView->setFrame(pf::Rect(0, 0, bounds.width, bounds.height - margin - h));
}

// Template screen.

KRXStackTemplateController::KRXStackTemplateController() : _scrollerTemplateView(pf::make<KRXStackTemplateView>()) {
    auto grid = pf::make<GXGridView>();
    // The grid gets weak links back, because the controller owns the view that owns the grid and
    // strong ones would close a cycle.
    grid->setDataSource(pf::IWeak<GXGridViewDataSource>(this));
    grid->setDelegate(pf::IWeak<GXGridViewDelegate>(this));
    _scrollerTemplateView->setGridView(grid);
}

KRXStackTemplateController::~KRXStackTemplateController() = default;

pf::Ref<GXControl> KRXStackTemplateController::view() { return _scrollerTemplateView; }

// Null once the parent is gone. The strong reference lasts only for this call, so the pointer
// returned does not keep the parent alive.
KRXAppDocumentController* KRXStackTemplateController::parentController() const {
    return _parentController.strongRef().get();
}

void KRXStackTemplateController::setParentController(KRXAppDocumentController* controller) {
    _parentController = controller;
}

void KRXStackTemplateController::_viewDataWithViewElementHeaderItemsBackground(
    const pf::Ref<LKViewElement>& element, pf::Ref<LKViewElement>* header, std::vector<pf::Ref<LKViewElement>>* items,
    pf::Ref<LKViewElement>* background) {
    *header = nullptr;
    // The outputs are cleared before any test, so a null or unrelated element leaves no results
    // from an earlier call. All three pointers must be valid.
    items->clear();
    *background = nullptr;
    if (!element) return;
    if (element->isKindOfClass(LKStackTemplate::elementClass())) {
        if (auto list = element->elementForProperty("collectionList")) {
            for (const auto& collection : list->elementsForProperty("collections")) {
                // A collection's header becomes an item of its own just before the collection. Two
                // collections of which only the first has a header give three items.
                if (auto collectionHeader = collection->elementForProperty("header")) items->push_back(collectionHeader);
                items->push_back(collection);
            }
        }
    } else if (element->isKindOfClass(LKGalleryTemplate::elementClass())) {
        if (auto grid = element->elementForProperty("grid")) items->push_back(grid);
    } else {
        return;
    }
    *header = element->elementForProperty("documentBanner");
    *background = element->elementForProperty("background");
}

void KRXStackTemplateController::updateWithViewElement(const pf::Ref<LKViewElement>& element) {
    // Zero only on the first update, since each update leaves at least the bottom spacer in the
    // list.
    const size_t before = _controls.size();
    pf::Ref<LKViewElement> header;
    std::vector<pf::Ref<LKViewElement>> items;
    pf::Ref<LKViewElement> background;
    _viewDataWithViewElementHeaderItemsBackground(element, &header, &items, &background);
    _audioElement = background ? pf::Ref<pf::Object>(background->elementForProperty("audio")) : nullptr;

    KRXAppControlFactory* factory = KRXAppControlFactory::sharedInstance();
    // The previous banner control is offered to the factory for reuse, while the item rows further
    // down pass null. Without a factory or a banner the old control is dropped.
    _headerControl = factory && header ? factory->controlForElementUsingControlForceRefresh(header, _headerControl, true)
                                       : nullptr;
    const bool bannerBackground = header && header->elementForProperty("background");
    // Requires a control that was really made; a fixed banner the factory cannot build is treated
    // as no banner.
    const bool fixed = _headerControl && header->boolForProperty("isFixed");

    std::vector<pf::Ref<pf::Object>> controls;
    if (fixed) {
        controls.push_back(spacer(kFixedHeaderSpacing));
    } else if (_headerControl) {
        // A banner with a picture of its own reaches the top edge.
        if (!bannerBackground) controls.push_back(spacer(kStackEdgeSpacing));
        controls.push_back(_headerControl);
        controls.push_back(spacer(kHeaderSpacing));
    } else {
        controls.push_back(spacer(kStackEdgeSpacing));
    }
    // Index of the first row after the leading spacers and banner: 1 with a fixed banner or none,
    // 3 with a scrolling banner, 2 when that banner has a background and so no spacer above it.
    const size_t firstItem = controls.size();
    // Pairs each element with its control, because items the factory declines are skipped and
    // positions in the two lists can then differ.
    std::vector<std::pair<pf::Ref<LKViewElement>, pf::Ref<pf::Object>>> made;
    for (const auto& item : items) {
        auto control = factory ? factory->controlForElementUsingControlForceRefresh(item, nullptr, true) : nullptr;
        if (!control) continue;
        controls.push_back(control);
        made.emplace_back(item, control);
    }
    controls.push_back(spacer(kStackEdgeSpacing));
    // Must precede the reload below, as the grid asks for its row count, views and heights from
    // this list.
    _controls = std::move(controls);

    if (fixed) {
        _scrollerTemplateView->setHeaderTopMargin(KRXNormFromHeight(bannerBackground ? 0 : 60, kKRXReferenceResolution720));
        _scrollerTemplateView->setHeaderView(toAppView(_headerControl));
    } else {
        // Releases a formerly fixed banner from the view before the reload, where the same control
        // may come back as a row.
        _scrollerTemplateView->setHeaderView(nullptr);
    }
    _scrollerTemplateView->setAcceptsFocus(!element || !element->isDisabled());

    GXGridView* grid = _scrollerTemplateView->gridView();
    // Read before the reload, so that the row can be selected again whatever the reload does to
    // the selection.
    const int32_t remembered = grid->selectedIndex();
    grid->reload();
    // The grid is made as large as its content, and the scroll view moves it. Its origin is kept.
    grid->setFrame(pf::Rect(grid->frame().origin, grid->sizeThatFits(pf::Size(0, 0))));

    // The element's own text comes first; the banner's label is used only when that text is empty.
    std::string label = element ? element->accessibilityText() : std::string();
    if (label.empty()) {
        if (auto headerView = toAppView(_headerControl)) label = headerView->accessibilityLabel();
    }
    _scrollerTemplateView->setAccessibilityLabel(label);

    // The grids are told their auto-highlighted item first, so that the row selected below
    // focuses it when it takes the focus.
    for (const auto& [item, control] : made) {
        auto itemGrid = pf::dynamicCast<GXGridView>(toAppView(control));
        auto collection = pf::dynamicCast<LKCollectionElement>(item);
        if (!itemGrid || !collection) continue;
        auto sections = collection->sections();
        if (sections.empty()) continue;
        // Only the first section is searched, and the first item with a string identifier ends the
        // search. If items 0 and 1 have none and item 2 has one, index 2 is the candidate.
        auto entries = sections.front()->items();
        for (size_t index = 0; index < entries.size(); ++index) {
            pf::Value identifier = entries[index]->valueForProperty("autoHighlightIdentifier");
            if (!identifier.isString()) continue;
            // Applied once per identifier, so an update that keeps it leaves the user's choice.
            if (identifier.stringValue() != _previousAutohighlight) {
                selectIndex(*itemGrid, int32_t(index));
                _previousAutohighlight = identifier.stringValue();
            }
            break;
        }
    }
    // The first update starts on the first item row, not on a spacer or the banner. Later updates
    // return to the remembered index, and with none remembered the selection is left to the grid.
    if (before == 0 && !made.empty()) {
        selectIndex(*grid, int32_t(firstItem));
    } else if (remembered != GXNotFound) {
        selectIndex(*grid, remembered);
    }
}

// The sign is tested before the cast, because a negative index would turn into a huge size_t. An
// index outside the list gives null.
pf::Ref<GXControl> KRXStackTemplateController::rowView(int32_t index) const {
    if (index < 0 || size_t(index) >= _controls.size()) return nullptr;
    return toAppView(_controls[size_t(index)]);
}

// An unknown row yields a present but null view, not an empty optional.
std::optional<pf::Ref<GXControl>> KRXStackTemplateController::gridItemAtIndex(GXGridView&, int32_t index) {
    return rowView(index);
}

// Rows are measured with no size offered, so each sets its own height; a missing view takes none.
std::optional<float> KRXStackTemplateController::gridHeightForItemAtIndex(GXGridView&, int32_t index) {
    auto view = rowView(index);
    return view ? float(view->sizeThatFits(pf::Size(0, 0)).height) : 0.0f;
}
