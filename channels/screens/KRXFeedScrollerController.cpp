/*
 * Turns a scroller page, held as a feed element or as a dictionary, into a finished view. Header,
 * spacers and item controls are collected in one column, a data source hands the column to a grid,
 * and a scroll control shows the grid. The factories and the update handlers share one build,
 * _updateContentWithLoadType, which replaces the view only after an item has been made. The view,
 * _scroller and _showsFixedHeader change together there, and headerControl depends on the three
 * agreeing.
 */
#include "channels/screens/KRXFeedScrollerController.h"

#include "channels/pages/KRXDynamicImageHeaderView.h"
#include "channels/pages/KRXFeedHeaderElement.h"
#include "channels/pages/KRXFeedScrollerElement.h"
#include "channels/screens/KRXFeedCollectionLayout.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "channels/screens/KRXMusicStoreScrollerDataSource.h"
#include "channels/screens/KRXSnapScrollPointAdjusterInterface.h"
#include "channels/script/KRXInstallableResourceManager.h"
#include "merchants/GXMerchant.h"
#include "platform/services/KRXLog.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/controls/KRXImageHeaderView.h"
#include "ui/core/foundation/ObjectGXAdditions.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/window/GXWindow.h"
#include "ui/lists/GXCursorControl.h"
#include "ui/lists/GXGridView.h"
#include "ui/lists/GXMediaShelfView.h"

#include <cmath>
#include <vector>

namespace {

using F = KRXFeedControlFactory;

// Design pixels of the column's fixed rooms.
constexpr float kSpacerBelowScrollingHeader = 18;
constexpr float kSpacerBelowFixedHeader = 28;

const pf::Value& templateParameters(const pf::Value& page) { return page["page-type"]["template-parameters"]; }

// An image header spans its own width, centred; it may shade its lower edge into the page.
struct HeaderKind {
    bool image = false;
    bool gradient = false;
};

// A header of another class answers false twice, which later gives it side gutters and a spacer
// below.
HeaderKind headerKind(GXControl& header) {
    if (auto* view = dynamic_cast<KRXImageHeaderView*>(&header)) return {true, view->shouldDisplayGradient()};
    if (auto* view = dynamic_cast<KRXDynamicImageHeaderView*>(&header)) return {true, view->shouldDisplayGradient()};
    return {};
}

// The divider's label when the control holds nothing but a divider.
GXHorizontalDividerControl* soleDivider(const GXControl* control) {
    // Null is accepted because the first item of a column has no predecessor.
    if (!control || control->subviews().size() != 1) return nullptr;
    return dynamic_cast<GXHorizontalDividerControl*>(control->subviews().front().get());
}

bool isCollection(const GXControl& control) {
    return dynamic_cast<const GXGridView*>(&control) || dynamic_cast<const GXMediaShelfView*>(&control);
}

// Null when the grid's source is gone or of another class. The bare pointer stays good only while
// the grid lives, since the grid is what keeps the source.
KRXMusicStoreScrollerDataSource* columnSource(const GXGridView& grid) {
    pf::IRef<GXGridViewDataSource> source = grid.dataSource();
    return dynamic_cast<KRXMusicStoreScrollerDataSource*>(source.object().get());
}

}  // namespace

// Creation

KRXFeedScrollerController::KRXFeedScrollerController(const pf::Ref<KRXFeedRootElement>& element)
    : KRXFeedController(element) {}

KRXFeedScrollerController::KRXFeedScrollerController(const pf::Value& dictionary) : KRXFeedController(dictionary) {}

KRXFeedScrollerController::~KRXFeedScrollerController() = default;

pf::Ref<KRXFeedScrollerController> KRXFeedScrollerController::initWithFeedElement(
    const pf::Ref<KRXFeedRootElement>& element) {
    auto screen = pf::make<KRXFeedScrollerController>(element);
    // The constructor makes no view, so a screen whose first build fails is dropped here instead
    // of being handed out empty.
    if (!screen->_updateContentWithLoadType(kKRXFeedLoadTypeInitial)) return nullptr;
    return screen;
}

pf::Ref<KRXFeedScrollerController> KRXFeedScrollerController::initWithDictionary(const pf::Value& dictionary) {
    auto screen = pf::make<KRXFeedScrollerController>(dictionary);
    if (!screen->_updateContentWithLoadType(kKRXFeedLoadTypeInitial)) return nullptr;
    return screen;
}

// Updates

bool KRXFeedScrollerController::_canHandleUpdateWithFeedElementLoadType(KRXFeedRootElement& element, int) {
    // Another root class would fail the cast in the build too, yielding neither header nor items.
    if (dynamic_cast<KRXFeedScrollerElement*>(&element)) return true;
    _KRXLog(3, kKRXFeedParserLog, "Expected %@ in update but got %@", "scroller", GXClassName(element));
    return false;
}

// The argument is not read: the build takes feedElement(), so the new element must be stored there
// before this runs.
void KRXFeedScrollerController::_handleUpdateWithFeedElementLoadType(KRXFeedRootElement&, int loadType) {
    // A page that makes no item keeps what the screen shows; the refusal is logged.
    (void)_updateContentWithLoadType(loadType);
}

void KRXFeedScrollerController::_handleUpdateWithPropertyListLoadType(const pf::Value&, int loadType) {
    // An element page keeps its element: a dictionary says nothing about it.
    if (feedElement()) return;
    (void)_updateContentWithLoadType(loadType);
}

// Building

bool KRXFeedScrollerController::_hasFixedHeader() const {
    if (auto* page = dynamic_cast<KRXFeedScrollerElement*>(feedElement().get())) return page->fixedHeader();
    return data()["page-type"]["template-name"].stringValue() == "scroller-room";
}

pf::Ref<GXControl> KRXFeedScrollerController::_containerWithControlSize(const pf::Ref<GXControl>& control,
                                                                         const pf::Rect& frame) const {
    auto container = GXControl::control();
    // The container takes focus just when its header does, so the wrapping adds no focus stop of
    // its own.
    container->setAcceptsFocus(control->acceptsFocus());
    container->setBackgroundColor(pf::Ref<PFColor>(GXColorPageBackground()));
    container->setFrame(frame);
    container->addSubview(control);
    if (_hasFixedHeader())
        control->setName(kHeaderControlName);
    else
        container->setName(kHeaderControlName);
    return container;
}

// The load type steers only the poster setting; an initial build and an update are otherwise the
// same.
bool KRXFeedScrollerController::_updateContentWithLoadType(int loadType) {
    pf::Ref<KRXFeedScrollerController> protectedThis(this);
    // Posters of a page brought up to date appear at once, without their load animation.
    if (loadType == kKRXFeedLoadTypeUpdate) {
        KRXFeedControlFactoryConfig config;
        config.posterLoadsWithoutAnimations = true;
        F::saveAndSetConfigAutoRestore(config, true);
    }
    const pf::Rect interface = GXWindow::interfaceFrame();
    const double W = interface.size.width, H = interface.size.height;
    const bool fixed = _hasFixedHeader();
    pf::Ref<KRXFeedRootElement> root = feedElement();
    auto* page = dynamic_cast<KRXFeedScrollerElement*>(root.get());
    // An element takes precedence: with a root the dictionary stays null, and just the branches
    // for a page without root read it.
    const pf::Value dictionary = root ? pf::Value() : data();
    const pf::Ref<GXMerchant> pageMerchant = merchant();

    pf::Ref<GXControl> header;
    if (page && page->header())
        header = F::controlForFeedElement(*page->header());
    else if (!root && templateParameters(dictionary)["header"].isDictionary())
        header = F::controlForDictionaryMerchant(templateParameters(dictionary)["header"], pageMerchant);
    const HeaderKind kind = header ? headerKind(*header) : HeaderKind();

    std::vector<pf::Ref<GXControl>> column;
    // The page's own top spacer is left out above an image header, which starts flush with the
    // top, and under a fixed header, which brings its own spacer below.
    if (!kind.image && !fixed && page && page->topSpacerHeight() > 0)
        column.push_back(GXSpacerControl::spacerWithPixels(float(page->topSpacerHeight())));

    pf::Ref<GXControl> headerContainer, backdrop;
    double scrollerHeight = H;
    if (header) {
        const pf::Size fits = header->sizeThatFits({W, H});
        const double gutter = GXScaleWidthToScreen(64);
        // With W 1280, an image header 1001 wide gets x = round(139.5) = 140 and keeps its width.
        // Another header, if the gutter scales to 64, gets x 64 and width 1152.
        const double x = kind.image ? std::round((W - fits.width) / 2) : gutter;
        const double width = kind.image ? fits.width : W - 2 * gutter;
        header->setFrame({x, 0, width, fits.height});
        headerContainer = _containerWithControlSize(header, {0, 0, W, fits.height});
        if (fixed) {
            const double drop = kind.image ? 0 : GXScaleHeightToScreen(60);
            // Heights count from the bottom edge. With H 720, a drop of 40 and a header 100 high,
            // the header starts at 580 and ends at 680, the backdrop fills the 40 above it, and
            // the scroll control gets the 580 below.
            headerContainer->setFrame({0, H - drop - fits.height, width, fits.height});
            const double top = headerContainer->frame().maxY();
            backdrop = GXControl::control();
            backdrop->setBackgroundColor(pf::Ref<PFColor>(GXColorBlack()));
            backdrop->setFrame({0, top, W, H - top});
            scrollerHeight = headerContainer->frame().origin.y;
            column.push_back(GXSpacerControl::spacerWithPixels(kSpacerBelowFixedHeader));
        } else {
            column.push_back(headerContainer);
            if (!(kind.image && kind.gradient)) column.push_back(GXSpacerControl::spacerWithPixels(kSpacerBelowScrollingHeader));
            // The container is now a row of the column; clearing the variable keeps it from also
            // being added to the view at the end.
            headerContainer = nullptr;
        }
    }

    size_t made = 0;
    pf::Ref<GXControl> previous;
    // Only the item directly before counts: divider, shelf labels the shelf, while divider, text,
    // shelf does not. An item that could not be made never gets here, so a divider still names the
    // next one that was.
    auto add = [&](pf::Ref<GXControl> control) {
        // A divider names the collection that follows it, for the screen reader.
        if (GXHorizontalDividerControl* divider = soleDivider(previous.get()); divider && isCollection(*control))
            control->setAccessibilityLabel(divider->accessibilityLabel());
        // Copied before the move below, which gives the reference away.
        previous = control;
        column.push_back(std::move(control));
        ++made;
    };
    if (page) {
        for (const pf::Ref<KRXFeedElement>& item : page->scrollerItems()) {
            if (pf::Ref<GXControl> control = F::controlForFeedElement(*item))
                add(std::move(control));
            else
                _KRXLog(3, kKRXFeedParserLog, "No item created for feed element: %@", item->type());
        }
    } else if (!root) {
        const pf::Value& items = dictionary["items"];
        // Items that are not an array end the loop at once, and the page is then refused as empty.
        for (size_t i = 0; items.isArray() && i < items.count(); ++i) {
            if (pf::Ref<GXControl> control = F::controlForDictionaryMerchant(items[i], pageMerchant))
                add(std::move(control));
            else
                _KRXLog(3, kKRXFeedParserLog, "No item created for item dictionary: %@", items[i]);
        }
    }
    // Header and spacers are not counted, so a page with nothing else is refused too. This return
    // must stay ahead of the first change to the screen, or a refused update would lose the old
    // view.
    if (made == 0) {
        _KRXLog(3, kKRXFeedParserLog, "No items created for page-type scroller");
        return false;
    }
    if (page && page->bottomSpacerHeight() > 0)
        column.push_back(GXSpacerControl::spacerWithPixels(float(page->bottomSpacerHeight())));

    auto source = pf::make<KRXMusicStoreScrollerDataSource>();
    source->setControls(std::move(column));
    // The page's identifier serves until giveColumnTheStackPath finds a path to put in its place.
    source->setIdentifier(root ? root->identifier().value_or("") : dictionary["identifier"].stringValue());
    auto grid = pf::make<GXGridView>();
    grid->setDataSource(pf::IWeak<GXGridViewDataSource>(source));
    grid->setDelegate(pf::IWeak<GXGridViewDelegate>(source));
    // The grid holds its data source weakly; the source lives as long as the grid.
    grid->setValueForKey(pf::Value(pf::Ref<pf::Object>(source)), kKRXFeedCollectionDataSourceKey);
    grid->setFrame({{0, 0}, grid->sizeThatFits({0, 0})});

    auto scroller = pf::make<GXScrollControl>();
    scroller->setAutoChangeAnimationModes(true);
    scroller->setFrame({interface.origin.x, interface.origin.y, W, scrollerHeight});
    scroller->setContent(grid);
    if (auto maker = KRXSnapScrollPointAdjusterInterface::maker()) {
        // Both the maker and what it makes may be missing; the scroll control then gets no
        // adjuster. The lambda holds its own reference, keeping the adjuster alive for as long as
        // the function is kept.
        if (pf::IRef<KRXSnapScrollPointAdjusterInterface> adjuster = maker())
            scroller->setScrollPointAdjuster([adjuster](GXScrollControl& control, pf::Point position) {
                return adjuster->scrollControlAdjustedScrollPosition(control, position);
            });
    }

    auto view = GXControl::control();
    view->setAcceptsFocus(true);
    view->addSubview(scroller);
    view->addSubview(pf::make<GXCursorControl>());
    if (backdrop) view->addSubview(backdrop);
    // Must be added last: headerControl looks for a fixed header in the view's last subview.
    if (headerContainer) view->addSubview(headerContainer);
    // The old scroll control goes with the old view, only now that the new one stands.
    _scroller = scroller;
    _showsFixedHeader = fixed;
    setView(view);
    giveColumnTheStackPath();
    setAcceptsFocus(true);
    // Comes after the view, _scroller and _showsFixedHeader are set, because headerControl reads
    // them; asked earlier, it would answer for the old view.
    setShowsHeader(headerControl() != nullptr);
    return true;
}

// Gives grid and source the same identifier, the screen's path on the stack. Without a stack, a
// path or a grid it changes nothing, so it can run at any time; a build off the stack keeps the
// page's identifier until wasPushed calls again.
void KRXFeedScrollerController::giveColumnTheStackPath() {
    GXControllerStack* controllers = stack();
    std::optional<std::string> path = controllers ? controllers->stackPathForController(*this) : std::nullopt;
    auto* grid = _scroller ? dynamic_cast<GXGridView*>(_scroller->content()) : nullptr;
    if (!path || path->empty() || !grid) return;
    grid->setIdentifier(*path);
    if (KRXMusicStoreScrollerDataSource* source = columnSource(*grid)) source->setIdentifier(*path);
}

// Life on the stack

void KRXFeedScrollerController::wasPushed() {
    giveColumnTheStackPath();
    KRXFeedController::wasPushed();
}

// The header

GXControl* KRXFeedScrollerController::headerControl() const {
    // A fixed header is itself the named control, in the container last in the view.
    if (GXControl* shown = view(); shown && _showsFixedHeader) {
        if (shown->subviews().empty()) return nullptr;
        return shown->subviews().back()->firstControlNamed(kHeaderControlName);
    }
    auto* grid = _scroller ? dynamic_cast<GXGridView*>(_scroller->content()) : nullptr;
    KRXMusicStoreScrollerDataSource* source = grid ? columnSource(*grid) : nullptr;
    if (!source) return nullptr;
    // In a column of spacer, container, spacer and items, the spacer is passed over and the
    // container's first subview, the header itself, is returned.
    for (const pf::Ref<GXControl>& control : source->controls())
        if (control->name() == kHeaderControlName)
            return control->subviews().empty() ? nullptr : control->subviews().front().get();
    return nullptr;
}

std::string KRXFeedScrollerController::accessibilityLabel() const {
    GXControl* header = headerControl();
    // A screen without a header has an empty label.
    return header ? header->accessibilityLabel() : std::string();
}
