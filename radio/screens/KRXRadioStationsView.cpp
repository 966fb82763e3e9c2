/*
 * Shows personal stations in a grid and featured stations in a shelf, both inside one scrolling
 * content control. The grid carries one extra tile for creating a station, so grid indexes are
 * translated to station indexes before they reach the data source or delegate. Counts are asked
 * for when needed and decide at layout time which controls are visible and how tall the content
 * is. Scrolling makes the station tiles adjust to their distance from a vanishing point. For a
 * change of data, the selection must be saved first, then the data reloaded, then the selection
 * restored.
 */
#include "radio/screens/KRXRadioStationsView.h"

#include "platform/base/IndexPath.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/AttributedString.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "radio/screens/KRXRadioStationControl.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXPosterControl.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/controls/GXBlockSelectionHandler.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXCursorControl.h"
#include "ui/lists/GXMediaShelfView.h"
#include "ui/widgets/KRXImageUtilities.h"

namespace {

// These helpers turn a length measured at a reference resolution into a view length by way of its
// normalised form. If lengths scale exactly, 28 in 720-line units becomes 42 on a 1080-line
// output.
double width720(double width) { return KRXNormToWidth(KRXNormFromWidth(width, kKRXReferenceResolution720)); }
double height720(double height) { return KRXNormToHeight(KRXNormFromHeight(height, kKRXReferenceResolution720)); }
double height1080(double height) { return KRXNormToHeight(KRXNormFromHeight(height, kKRXReferenceResolution1080)); }

pf::Value dividerAttributes() { return GXTextAttributesForFontStyle(24, 0, GXColorWhite(), 0, 3); }

}  // namespace

// The stations view is referred to weakly, because it owns this control through the scroll control
// and a strong reference back would form a cycle.
KRXRadioScrollContentControl::KRXRadioScrollContentControl(KRXRadioStationsView* stationsView)
    : _stationsView(stationsView) {}

pf::Ref<pf::Object> KRXRadioScrollContentControl::positionAction() const { return actions()["position"].objectValue(); }

void KRXRadioScrollContentControl::visibleScrollRectChanged() {
    GXControl::visibleScrollRectChanged();
    // Follows the scroll as it moves, with animation; the start and end of a scroll arrive
    // separately as notifications.
    if (auto view = _stationsView.strongRef()) view->_updateForChangedDistanceFromVanishingPointAnimated(true);
}

KRXRadioStationsView::KRXRadioStationsView() {
    setAcceptsFocus(true);
    _scrollControl = pf::make<GXScrollControl>();
    _scrollControl->setAcceptsFocus(true);
    auto center = pf::NotificationCenter::defaultCenter();
    // Both registrations are limited to this view's own scroll control, so other scrolling
    // controls do not trigger the update.
    center->addObserverSelectorNameObject(this, &KRXRadioStationsView::_scrollNotification, kGXScrollControlScrollInitiated,
                                          _scrollControl.get());
    center->addObserverSelectorNameObject(this, &KRXRadioStationsView::_scrollNotification, kGXScrollControlScrollCompleted,
                                          _scrollControl.get());
    _scrollContentsControl = pf::make<KRXRadioScrollContentControl>(this);
    _scrollContentsControl->setAcceptsFocus(true);
    _scrollControl->setContent(_scrollContentsControl);

    _headerTextControl = pf::make<GXTextControl>();
    _featuredStationsDivider = pf::make<GXHorizontalDividerControl>();
    _personalStationsDivider = pf::make<GXHorizontalDividerControl>();
    // The two dividers serve as section headings: no line is drawn, just the label.
    for (const auto& divider : {_featuredStationsDivider, _personalStationsDivider}) {
        divider->setDrawsLine(false);
        divider->setHeightStyle(0);
        divider->setStartOffsetText(0);
    }
    _featuredStationsMediaShelfView = pf::make<GXMediaShelfView>();
    _featuredStationsMediaShelfView->setIdentifier("RadioStationsFeaturedStationsShelf");
    _featuredStationsMediaShelfView->setAntialiasCoverflowPosters(true);
    _featuredStationsMediaShelfView->setColumnCount(6);
    // The gap is passed in normalised form, not as a view length, so width720 would be wrong here.
    _featuredStationsMediaShelfView->setHorizontalGap(KRXNormFromWidth(47, kKRXReferenceResolution720));
    _featuredStationsMediaShelfView->setDataSource(pf::IWeak<GXMediaShelfViewDataSource>(this));
    _featuredStationsMediaShelfView->setDelegate(pf::IWeak<GXMediaShelfViewDelegate>(this));
    _featuredStationsMediaShelfView->setAcceptsFocus(true);

    _stationsGridView = pf::make<GXGridView>();
    _stationsGridView->setIdentifier("RadioStationsPersonalStationsGrid");
    // The grid takes normalised lengths.
    _stationsGridView->setColumnWidth(float(KRXNormFromWidth(176, kKRXReferenceResolution720)));
    _stationsGridView->setHorizontalGap(float(KRXNormFromWidth(30, kKRXReferenceResolution720)));
    // heightForStyle already returns a normalised height, so it goes in unconverted;
    // layoutSubcontrols has to convert the same kind of value for the shelf.
    _stationsGridView->setItemHeight(float(KRXRadioStationControl::heightForStyle(0)));
    _stationsGridView->setVerticalGap(float(KRXNormFromHeight(28, kKRXReferenceResolution720)));
    _stationsGridView->setDataSource(pf::IWeak<GXGridViewDataSource>(this));
    _stationsGridView->setDelegate(pf::IWeak<GXGridViewDelegate>(this));
    _stationsGridView->setAcceptsFocus(true);

    // Stands in for the whole grid while the user has no stations. It leads to the same station
    // creation call as the grid's last tile.
    _emptyPersonalStationsPoster = pf::make<GXPosterControl>();
    _emptyPersonalStationsPoster->setPosterStyle(2);
    _emptyPersonalStationsPoster->setAlwaysShowTitles(true);
    _emptyPersonalStationsPoster->setDefaultImage(imageFromPrimaryBundle("RadioCreateStationTile", "png"));
    _emptyPersonalStationsPoster->setTitle(pf::AttributedString::withString(
        localizedStoreString("RadioEmptyPersonalStationsButtonTitle"), GXTextAttributesForFontStyle(20, 0, GXColorWhite(), 2, 1)));
    auto handler = pf::make<GXBlockSelectionHandler>();
    // The view owns the poster, which is given the handler, so the block must not hold the view
    // strongly.
    pf::Weak<KRXRadioStationsView> weak(this);
    handler->setSelectBlock([weak](GXControl&) {
        if (auto view = weak.strongRef()) view->_emptyPersonalStationsPosterSelected();
        return true;
    });
    _emptyPersonalStationsPoster->setSelectionHandler(pf::IRef<GXSelectionHandler>(handler));

    for (const pf::Ref<GXControl>& child : std::vector<pf::Ref<GXControl>>{
             _headerTextControl, _featuredStationsDivider, _featuredStationsMediaShelfView, _personalStationsDivider,
             _stationsGridView, _emptyPersonalStationsPoster})
        _scrollContentsControl->addSubview(child);
    // The cursor is added after the scroll control so that it lies above the scrolling content.
    addSubview(_scrollControl);
    _cursorControl = pf::make<GXCursorControl>();
    addSubview(_cursorControl);
}

// Undoes the two scroll registrations made in the constructor.
KRXRadioStationsView::~KRXRadioStationsView() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

size_t KRXRadioStationsView::personalCount() const {
    auto source = _dataSource.strongRef();
    // The count is asked for on every call and not cached, so it follows the data source at once.
    // The cast is needed because the callback takes a non-const view. With no data source the
    // count is 0.
    return source ? source->numberOfPersonalStationsForRadioStationsView(const_cast<KRXRadioStationsView&>(*this)) : 0;
}

size_t KRXRadioStationsView::featuredCount() const {
    auto source = _dataSource.strongRef();
    return source ? source->numberOfFeaturedStationsForRadioStationsView(const_cast<KRXRadioStationsView&>(*this)) : 0;
}

void KRXRadioStationsView::reloadData() {
    _featuredStationsMediaShelfView->reloadData();
    _stationsGridView->reload();
    // The counts affect visibility, positions and content height, so new data needs a new layout
    // as well.
    setNeedsLayout();
}

// Call this before the stations change, since the identifiers of the selected items come from the
// current lists.
void KRXRadioStationsView::updatePersistentSavedSelection() {
    _featuredStationsMediaShelfView->updatePersistentSavedSelection();
    _stationsGridView->updatePersistentSavedSelection();
}

// Call this after reloadData, so that the saved identifiers are searched for among the new items.
void KRXRadioStationsView::restorePersistentSelection() {
    _featuredStationsMediaShelfView->restorePersistentSavedSelection();
    _stationsGridView->restorePersistentSavedSelection();
}

void KRXRadioStationsView::setTitle(const std::string& title) {
    _headerTextControl->setTextWithAttributes(title, GXThemeInfo::sharedTheme()->menuTitleTextAttributes());
    // The header's height depends on its text and is measured during layout.
    setNeedsLayout();
}

void KRXRadioStationsView::setFeaturedStationsTitle(const std::string& title) {
    _featuredStationsDivider->setLabelWithAttributes(title, dividerAttributes());
}

void KRXRadioStationsView::setPersonalStationsTitle(const std::string& title) {
    _personalStationsDivider->setLabelWithAttributes(title, dividerAttributes());
}

bool KRXRadioStationsView::featuredStationsDividerHidden() const { return _featuredStationsDivider->isHidden(); }

// Hiding affects only the label; layout keeps its space, so nothing else moves.
void KRXRadioStationsView::setFeaturedStationsDividerHidden(bool hidden) { _featuredStationsDivider->setHidden(hidden); }

void KRXRadioStationsView::layoutSubcontrols() {
    const pf::Rect S = GXThemeInfo::sharedTheme()->actionSafeFrame();
    const pf::Rect B = bounds();
    _scrollControl->setFrame(B);
    // Positions are built upward from the bottom: the grid or the empty poster, the personal
    // divider, the shelf, the featured divider, then the header at the top. Each divider therefore
    // ends up above the section it names.
    const size_t personal = personalCount();
    pf::Size grid = _stationsGridView->sizeThatFits({S.size.width, 0});
    _stationsGridView->setFrame(pf::Rect(S.origin.x, S.origin.y, grid.width, grid.height));
    _emptyPersonalStationsPoster->setFrame(pf::Rect(S.origin.x, S.origin.y, S.size.width, height720(242)));
    double Hp;
    // The grid and the empty poster share one place, and exactly one of them is visible. Focus
    // acceptance changes together with visibility, so that focus cannot land on the hidden one.
    if (personal > 0) {
        _stationsGridView->setHidden(false);
        _stationsGridView->setAcceptsFocus(true);
        _emptyPersonalStationsPoster->setHidden(true);
        _emptyPersonalStationsPoster->setAcceptsFocus(false);
        Hp = grid.height;
    } else {
        _stationsGridView->setHidden(true);
        _stationsGridView->setAcceptsFocus(false);
        _emptyPersonalStationsPoster->setHidden(false);
        _emptyPersonalStationsPoster->setAcceptsFocus(true);
        Hp = height720(242);
    }
    // Example on a 1080-line output with exact scaling, a safe-area origin of 60, no personal
    // stations and a divider height of 30: y1 is 60 + 363 + 42 = 465, and the shelf starts at 465
    // + 30 + 7.5 = 502.5.
    const double y1 = S.origin.y + Hp + height720(28);
    const double R = _personalStationsDivider->recommendedHeight();
    _personalStationsDivider->setFrame(pf::Rect(S.origin.x, y1, S.size.width, R));
    // The result is a view length, unlike the normalised item height given to the grid.
    double F = KRXNormToHeight(KRXRadioStationControl::heightForStyle(1));
    const double shelfY = y1 + R + height720(5);
    // The shelf spans the full width of the view, while the other sections keep to the safe area.
    _featuredStationsMediaShelfView->setFrame(pf::Rect(B.origin.x, shelfY, B.size.width, F));
    _featuredStationsMediaShelfView->configureCoverflowMarginForPreferredItemWidth(width720(149));
    _featuredStationsDivider->setFrame(
        pf::Rect(S.origin.x, shelfY + F + height1080(39), S.size.width, _featuredStationsDivider->recommendedHeight()));
    double P;
    if (featuredCount() > 0) {
        // The shelf's state is touched only when it really changes, so repeated layouts leave its
        // focus alone.
        if (_featuredStationsMediaShelfView->isHidden()) {
            _featuredStationsMediaShelfView->setHidden(false);
            _featuredStationsMediaShelfView->setAcceptsFocus(true);
        }
        P = height1080(134);
    } else {
        if (!_featuredStationsMediaShelfView->isHidden()) {
            // Focus is moved off the shelf before it is hidden, whether the shelf reports focus
            // itself or the content control names it as the focused child.
            if (_featuredStationsMediaShelfView->isFocused() || _scrollContentsControl->focusedControl() == _featuredStationsMediaShelfView.get())
                _scrollContentsControl->setFocusedControl(_stationsGridView.get());
            _featuredStationsMediaShelfView->setHidden(true);
            _featuredStationsMediaShelfView->setAcceptsFocus(false);
        }
        P = height1080(100);
        // The shelf takes no part in the content height when it has no stations.
        F = 0;
    }
    // The same steps as above, with the safe-area margin counted at both ends. Continuing the
    // example with a shelf 200 high: 502.5 + 200 + 134 + 60 = 896.5. Without featured stations it
    // is 502.5 + 0 + 100 + 60 = 662.5.
    const double H = S.origin.y + Hp + height720(28) + R + height720(5) + F + P + S.origin.y;
    _scrollContentsControl->setBounds(pf::Rect(0, 0, B.size.width, H));
    pf::Size header = _headerTextControl->sizeThatFits({S.size.width, 0});
    // The header hangs from the top margin. With H at 896.5, a margin of 60 and a header 50 high,
    // its y is 786.5.
    _headerTextControl->setFrame(pf::Rect(S.origin.x, H - S.origin.y - header.height, S.size.width, header.height));
}

// Prepares tiles obtained from the data source. All of them get the same target view and vanishing
// point, so their perspective agrees across grid and shelf.
void KRXRadioStationsView::_configureStationControl(KRXRadioStationControl& tile) {
    tile.setPerspectiveTargetView(this);
    tile.setVanishingPoint({960, 1570});
    tile.setPositionAction(_scrollContentsControl->positionAction());
}

void KRXRadioStationsView::_emptyPersonalStationsPosterSelected() {
    if (auto delegate = _delegate.strongRef()) delegate->didSelectStationCreationButtonForRadioStationsView(*this);
}

void KRXRadioStationsView::_scrollNotification(pf::Notification*) { _updateForChangedDistanceFromVanishingPoint(); }

void KRXRadioStationsView::_updateForChangedDistanceFromVanishingPointAnimated(bool animated) {
    // Both containers can hold other controls, so the cast picks out the station tiles and skips
    // the rest. The grid offers its visible controls, the shelf all of its subviews.
    for (const auto& control : _stationsGridView->visibleControlsWithRange(nullptr))
        if (auto* tile = dynamic_cast<KRXRadioStationControl*>(control.get()))
            tile->updateForChangedDistanceFromVanishingPointAnimated(animated);
    for (const auto& control : _featuredStationsMediaShelfView->subviews())
        if (auto* tile = dynamic_cast<KRXRadioStationControl*>(control.get()))
            tile->updateForChangedDistanceFromVanishingPointAnimated(animated);
}

// Grid.

size_t KRXRadioStationsView::_gridIndexForSearchButton() const { return personalCount(); }

// The create tile sits directly after the last station, so its grid index equals the personal
// count. With 3 stations, grid indexes 0 to 2 map to themselves and 3 gives nullopt. An index past
// the tile still gives a value, 4 becoming 3, so a range check remains necessary after this call.
std::optional<size_t> KRXRadioStationsView::stationIndexForGridIndex(int32_t gridIndex) const {
    if (gridIndex < 0) return std::nullopt;
    size_t k = _gridIndexForSearchButton();
    size_t g = size_t(gridIndex);
    if (g == k) return std::nullopt;
    return g > k ? g - 1 : g;
}

// For a station in the list the index is below the create tile's and comes back unchanged. An
// index equal to the count, 3 with 3 stations, names no station and gives nullopt.
std::optional<int32_t> KRXRadioStationsView::gridIndexForStationIndex(size_t stationIndex) const {
    size_t k = _gridIndexForSearchButton();
    if (stationIndex == k) return std::nullopt;
    return int32_t(stationIndex > k ? stationIndex + 1 : stationIndex);
}

std::optional<int32_t> KRXRadioStationsView::numberOfItemsInGrid(GXGridView&) {
    size_t n = personalCount();
    // The create tile is counted only alongside real stations: 3 stations make 4 items, but 0 make
    // 0, because the empty poster then takes over.
    return n > 0 ? int32_t(n + 1) : 0;
}

std::optional<pf::Ref<GXControl>> KRXRadioStationsView::gridItemAtIndex(GXGridView&, int32_t index) {
    // The create tile is handled before the data source is consulted, since no station stands
    // behind it.
    if (index >= 0 && size_t(index) == _gridIndexForSearchButton())
        return pf::Ref<GXControl>(pf::make<KRXRadioStationControl>(nullptr, KRXStackAttributes::kStyleCreateStation));
    auto source = _dataSource.strongRef();
    std::optional<size_t> station = stationIndexForGridIndex(index);
    // This is an optional that holds a null reference, which differs from nullopt.
    if (!source || !station) return pf::Ref<GXControl>();
    pf::Ref<KRXRadioStationControl> tile = source->radioStationsViewItemForPersonalStationAtIndex(*this, *station);
    if (tile) _configureStationControl(*tile);
    return pf::Ref<GXControl>(tile);
}

std::optional<std::string> KRXRadioStationsView::gridItemIDAtIndex(GXGridView&, int32_t index) {
    // The create tile has a fixed identifier, so a saved selection on it still finds it when the
    // number of stations, and with it the tile's index, changes.
    if (index >= 0 && size_t(index) == _gridIndexForSearchButton()) return std::string(kKRXRadioStationsAddStationIdentifier);
    auto source = _dataSource.strongRef();
    std::optional<size_t> station = stationIndexForGridIndex(index);
    // The range check is needed here because the data source may answer a bad index with an empty
    // string, which would pass for an identifier.
    if (!source || !station || *station >= personalCount()) return std::nullopt;
    return source->radioStationsViewIdentifierForPersonalStationAtIndex(*this, *station);
}

std::optional<int32_t> KRXRadioStationsView::gridIndexForItemID(GXGridView&, const std::string& identifier) {
    if (identifier == kKRXRadioStationsAddStationIdentifier) {
        // With no stations the create tile is not in the grid, so its identifier has no index. An
        // unknown identifier also gives -1.
        if (personalCount() == 0) return -1;
        return int32_t(_gridIndexForSearchButton());
    }
    auto source = _dataSource.strongRef();
    std::optional<size_t> station = source ? source->radioStationsViewIndexForPersonalStationWithIdentifier(*this, identifier) : std::nullopt;
    if (!station) return -1;
    return gridIndexForStationIndex(*station).value_or(-1);
}

std::optional<bool> KRXRadioStationsView::gridCanMoveItemAtIndex(GXGridView&, int32_t index) {
    return !(index >= 0 && size_t(index) == _gridIndexForSearchButton());
}

std::optional<int32_t> KRXRadioStationsView::gridTargetIndexForMove(GXGridView&, int32_t from, int32_t proposed) {
    const int32_t k = int32_t(_gridIndexForSearchButton());
    // The create tile must stay last. Its own move is answered with its present place, and a
    // station dropped on it goes to the slot before: with 3 stations, a target of 3 becomes 2.
    if (from == k) return k;
    if (proposed == k) return k - 1;
    return proposed;
}

std::optional<bool> KRXRadioStationsView::gridMoveItemAtIndex(GXGridView& grid, int32_t from, int32_t to) {
    const int32_t k = int32_t(_gridIndexForSearchButton());
    int32_t count = numberOfItemsInGrid(grid).value_or(0);
    // Refuses moves that involve the create tile, lead nowhere or end past the last item. After
    // this check neither index is negative or equal to k, so both conversions below are sure to
    // hold a value.
    if (from < 0 || to < 0 || from == k || to == k || from == to || to >= count) return false;
    pf::Weak<KRXRadioStationsView> weak(this);
    // Deferred to a later turn of the main run loop, so the tiles are adjusted after this callback
    // has returned and not in the middle of the move. The weak reference covers a view destroyed
    // in between.
    pf::RunLoop::main()->performAfterDelay(0, [weak] {
        if (auto view = weak.strongRef()) view->_updateForChangedDistanceFromVanishingPoint();
    });
    if (auto delegate = _delegate.strongRef())
        delegate->radioStationsViewDidMovePersonalStationAtIndexToIndex(*this, *stationIndexForGridIndex(from),
                                                                       *stationIndexForGridIndex(to));
    return true;
}

// Shared by select and play, so both act alike on a tile. The result tells whether the press was
// handled: false without a delegate or for a negative index.
bool KRXRadioStationsView::_selectGridIndex(int32_t index) {
    auto delegate = _delegate.strongRef();
    if (!delegate) return false;
    if (index >= 0 && size_t(index) == _gridIndexForSearchButton()) {
        delegate->didSelectStationCreationButtonForRadioStationsView(*this);
        return true;
    }
    std::optional<size_t> station = stationIndexForGridIndex(index);
    if (!station) return false;
    delegate->radioStationsViewDidSelectPersonalStationAtIndex(*this, *station);
    return true;
}

bool KRXRadioStationsView::gridDidSelectItemAtIndex(GXGridView&, int32_t index) { return _selectGridIndex(index); }
bool KRXRadioStationsView::gridDidPlayItemAtIndex(GXGridView&, int32_t index) { return _selectGridIndex(index); }

bool KRXRadioStationsView::gridViewDidBeginEditing(GXGridView&) {
    // The flag is set before the delegate is told, so it already holds if the delegate calls back
    // into the view.
    _editingStations = true;
    if (auto delegate = _delegate.strongRef()) delegate->radioStationsViewDidBeginEditing(*this);
    return true;
}

bool KRXRadioStationsView::gridViewDidEndEditing(GXGridView&) {
    // Cleared before the delegate hears of it, mirroring the start of editing.
    _editingStations = false;
    if (auto delegate = _delegate.strongRef()) delegate->radioStationsViewDidEndEditing(*this);
    return true;
}

// Shelf.

std::optional<int32_t> KRXRadioStationsView::mediaShelfNumberOfColumnsInSection(GXMediaShelfView&, int32_t) {
    // The section is ignored: the shelf has a single run of featured stations, and its row is the
    // station index with no extra tile to allow for.
    return int32_t(featuredCount());
}

std::optional<pf::Ref<GXControl>> KRXRadioStationsView::mediaShelfItemAtIndexPath(GXMediaShelfView&, const pf::IndexPath& path) {
    auto source = _dataSource.strongRef();
    // The row is checked against the current count, so a stale path gives a null tile and the data
    // source is not asked for one.
    if (!source || path.row() < 0 || size_t(path.row()) >= featuredCount()) return pf::Ref<GXControl>();
    pf::Ref<KRXRadioStationControl> tile = source->radioStationsViewItemForFeaturedStationAtIndex(*this, size_t(path.row()));
    if (tile) _configureStationControl(*tile);
    return pf::Ref<GXControl>(tile);
}

std::optional<std::string> KRXRadioStationsView::mediaShelfItemIDForIndexPath(GXMediaShelfView&, const pf::IndexPath& path) {
    auto source = _dataSource.strongRef();
    if (!source || path.row() < 0 || size_t(path.row()) >= featuredCount()) return std::nullopt;
    return source->radioStationsViewIdentifierForFeaturedStationAtIndex(*this, size_t(path.row()));
}

std::optional<pf::Ref<pf::IndexPath>> KRXRadioStationsView::mediaShelfIndexPathForItemID(GXMediaShelfView&,
                                                                                         const std::string& identifier) {
    auto source = _dataSource.strongRef();
    std::optional<size_t> index = source ? source->radioStationsViewIndexForFeatuedStationWithIdentifier(*this, identifier) : std::nullopt;
    // An identifier that is no longer listed gives a null path inside the optional; a match lies
    // in section 0.
    if (!index) return pf::Ref<pf::IndexPath>();
    return pf::IndexPath::make(0, int32_t(*index));
}

std::optional<bool> KRXRadioStationsView::mediaShelfDidSelectItemAtIndexPath(GXMediaShelfView&, const pf::IndexPath& path) {
    auto delegate = _delegate.strongRef();
    // Only a negative row is refused here, as it would turn into a huge unsigned index. The upper
    // bound is left to the delegate, so true means the selection was passed on, not that a station
    // started.
    if (!delegate || path.row() < 0) return false;
    delegate->radioStationsViewDidSelectFeaturedStationAtIndex(*this, size_t(path.row()));
    return true;
}

std::optional<bool> KRXRadioStationsView::mediaShelfDidPlayItemAtIndexPath(GXMediaShelfView& shelf, const pf::IndexPath& path) {
    // Play and select have the same effect on the shelf, as they do in the grid.
    return mediaShelfDidSelectItemAtIndexPath(shelf, path);
}
