/*
 * Shows one page of a data source at a time and turns pages with a push animation. The source is
 * asked for the page count whenever it is needed, and reloadData() is the one place that fetches a
 * page and puts it in the content panel. turn() moves the index, tells the delegate before and
 * after, and installs the transition that the reload then plays. Source and delegate are held
 * weakly, with a second strong reference when they ask for it, which lasts until they are replaced
 * or the view leaves its superview. Loading on demand is passed to the current page if it is a
 * container cell.
 */
#include "ui/controls/GXPagedView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/graphics/TransitionAnimation.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXDotArrayControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <cmath>

namespace {

constexpr int32_t kLimitSound = 16;
constexpr double kTurnDuration = 0.75;

// The subtype names the side the new page comes in from, so the previous page uses left and the
// next page right.
pf::Ref<pf::TransitionAnimation> pushFrom(std::string_view side) {
    auto push = pf::TransitionAnimation::animation();
    push->setType(kPFTransitionPush);
    push->setSubtype(side);
    push->setDuration(kTurnDuration);
    push->setTimingFunction(pf::TimingFunction::withControlPoints(0.198, 0.5, 0.5, 1.0));
    return push;
}

// Shared by sizeThatFits() and layoutSubcontrols(), which must agree on the strip or the page
// would not get the height it asked for.
double dotsHeight() { return GXScaleHeightToScreen(8); }

}  // namespace

GXPagedView::GXPagedView()
    : _contentPanel(GXControl::control()),
      _arrowImage(imageFromPrimaryBundle("PagedViewArrow", "png")),
      _rightArrow(pf::make<GXImageControl>()),
      _leftArrow(pf::make<GXImageControl>()),
      _pageDots(pf::make<GXDotArrayControl>()),
      _prevPageTransition(pushFrom(kPFTransitionFromLeft)),
      _nextPageTransition(pushFrom(kPFTransitionFromRight)) {
    setAcceptsFocus(true);
    _contentPanel->setAcceptsFocus(true);
    _rightArrow->setImage(_arrowImage);
    _leftArrow->setImage(_arrowImage);
    // One picture pointing right serves both sides.
    _leftArrow->layer()->setTransform(pf::Transform3D::makeScale(-1, 1, 1));
    // The arrows are added after the content panel so that they lie above the page.
    addSubview(_contentPanel);
    addSubview(_pageDots);
    addSubview(_rightArrow);
    addSubview(_leftArrow);
}

GXPagedView::~GXPagedView() = default;

void GXPagedView::setDataSource(pf::IWeak<GXPagedViewDataSource> dataSource) {
    // The strong reference must go with the old source: removeFromSuperview() takes a non-null one
    // as the sign that the weak reference should be cleared too, and would then drop the new
    // source.
    if (dataSource.unsafePtr() != _dataSource.unsafePtr()) _retainedDataSource = nullptr;
    _dataSource = std::move(dataSource);
}

void GXPagedView::setDatasource(pf::IWeak<GXPagedViewDataSource> dataSource) {
    // Setting the same source again neither asks about retention nor reloads; for changed contents
    // call reloadData().
    if (dataSource.unsafePtr() == _dataSource.unsafePtr()) return;
    _retainedDataSource = nullptr;
    _dataSource = std::move(dataSource);
    // Retention is settled before the reload, so a source that asks for it is already held when
    // its pages are requested.
    if (auto source = _dataSource.strongRef())
        if (source->datasourceShouldBeRetainedByPagedView(*this)) _retainedDataSource = source;
    reloadData();
}

void GXPagedView::setDelegate(pf::IWeak<GXPagedViewDelegate> delegate) {
    if (delegate.unsafePtr() == _delegate.unsafePtr()) return;
    _retainedDelegate = nullptr;
    _delegate = std::move(delegate);
    if (auto current = _delegate.strongRef())
        if (current->delegateShouldBeRetainedByPagedView(*this)) _retainedDelegate = current;
    reloadData();
}

void GXPagedView::setPrevPageTransition(pf::Ref<pf::TransitionAnimation> transition) {
    _prevPageTransition = std::move(transition);
}

void GXPagedView::setNextPageTransition(pf::Ref<pf::TransitionAnimation> transition) {
    _nextPageTransition = std::move(transition);
}

// A source that is unset or already gone counts as zero pages. Nothing is cached, so the answer
// can differ between two calls.
uint32_t GXPagedView::pageCount() const {
    auto source = _dataSource.strongRef();
    return source ? source->pageCountForPagedView(const_cast<GXPagedView&>(*this)) : 0;
}

// Null when there is no page or when the page does not load on demand; callers must check.
GXContainerViewCell* GXPagedView::contentCell() const {
    return dynamic_cast<GXContainerViewCell*>(_content.get());
}

void GXPagedView::reloadData() {
    // The source runs its own code during the reload and may release the view, so the view holds
    // itself until the end.
    pf::Ref<GXPagedView> keepAlive(this);
    const uint32_t count = pageCount();
    // A new source may have fewer pages than the one the index was counted in.
    if (_currentPage >= count) _currentPage = count == 0 ? 0 : count - 1;
    // Cleared first, so a missing source, an empty one or a null page all end in an empty panel
    // and not in the old page.
    _content = nullptr;
    if (count > 0)
        if (auto source = _dataSource.strongRef()) _content = source->pagedViewItemForPage(*this, _currentPage);
    if (_content) {
        _content->setAcceptsFocus(true);
        _contentPanel->setControls({_content});
    } else {
        _contentPanel->setControls({});
    }
    _pageDots->setDotCount(int32_t(count));
    _pageDots->setActiveDot(int32_t(_currentPage));
    setNeedsLayout();
}

bool GXPagedView::turn(bool forward) {
    const uint32_t count = pageCount();
    // Adding 1 to the index avoids count - 1, which would wrap for an empty source. With 3 pages,
    // page 2 gives 3 >= 3 and stays; with none, both directions return false.
    if (forward ? _currentPage + 1 >= count : _currentPage == 0) return false;
    pf::Ref<GXPagedView> keepAlive(this);
    const uint32_t from = _currentPage;
    const uint32_t to = forward ? from + 1 : from - 1;
    // Called before the index moves, so currentPage() still gives the old page here. The delegate
    // is fetched again after the reload because it may be replaced or released in between.
    if (auto delegate = _delegate.strongRef()) delegate->pagedViewWillSwitchToPageAtIndexFromPageAtIndex(*this, to, from);
    _currentPage = to;
    pf::Ref<pf::TransitionAnimation> transition = forward ? _nextPageTransition : _prevPageTransition;
    // Must be set before reloadData(), because the push plays when the reload swaps the panel's
    // sublayers.
    _contentPanel->setActions(pf::Value::dictionary({{"sublayers", pf::Value(pf::Ref<pf::Object>(transition))}}));
    reloadData();
    if (auto delegate = _delegate.strongRef()) delegate->pagedViewDidSwitchToPageAtIndexFromPageAtIndex(*this, to, from);
    return true;
}

bool GXPagedView::nextPage() { return turn(true); }
bool GXPagedView::prevPage() { return turn(false); }

bool GXPagedView::gxEventAction(GXEvent& event) {
    if (_content && _content->isFocused()) {
        // The event may make the page's owner turn or reload, which resets _content; this
        // reference keeps the page alive until its handler returns.
        pf::Ref<GXControl> content = _content;
        if (content->gxEventAction(event)) return true;
    }
    const int32_t value = event.value();
    if (value != kGXEventValueButtonDown && value != kGXEventValueRepeat) return false;
    bool turned;
    switch (event.remoteAction()) {
        case kGXRemoteLeftButton:
        case kGXRemoteTouchLeft: turned = prevPage(); break;
        case kGXRemoteRightButton:
        case kGXRemoteTouchRight: turned = nextPage(); break;
        default: return false;
    }
    // At the first or last page a fresh press plays the sound and is consumed. A repeat returns
    // false, so holding the button does not repeat the sound.
    if (!turned && value == kGXEventValueButtonDown) {
        GXSoundHandler::playSound(kLimitSound);
        return true;
    }
    return turned;
}

void GXPagedView::setShowsArrows(bool shows) {
    _showsArrows = shows;
    _leftArrow->setHidden(!shows);
    _rightArrow->setHidden(!shows);
}

void GXPagedView::setShowsDots(bool shows) {
    _showsDots = shows;
    _pageDots->setHidden(!shows);
}

pf::Size GXPagedView::sizeThatFits(pf::Size proposed) const {
    // Without a page the view takes no height, not even for the dots.
    if (pageCount() == 0 || !_content) return {proposed.width, 0};
    double height = _preferredContentHeight > 0 ? KRXNormToHeight(_preferredContentHeight)
                                                : _content->sizeThatFits(proposed).height;
    if (_showsDots) height += dotsHeight();
    return {proposed.width, height};
}

void GXPagedView::layoutSubcontrols() {
    const double W = bounds().size.width, H = bounds().size.height;
    const double d = dotsHeight();
    // The y axis points up: the dots take the strip at the bottom and the page starts above it.
    // With H = 400 and d = 8 the panel gets y = 8 and height 392.
    _pageDots->setFrame({0, 0, W, d});
    if (_showsArrows) {
        const pf::Size arrow = _arrowImage ? _arrowImage->pixelBounds().size : pf::Size{0, 0};
        const double x0 = std::trunc(GXScaleWidthToScreen(39));
        const double y = std::trunc((H - arrow.height) / 2 + GXScaleHeightToScreen(21));
        const uint32_t count = pageCount();
        // The mirrored arrow is placed by bounds and centre: a frame means nothing under its
        // flipping transform.
        _leftArrow->setBounds({0, 0, arrow.width, arrow.height});
        // The centre is where the anchor point lies. With x0 = 39, a width of 20 and an anchor of
        // 0.5 it is at 49, so the arrow covers 39 to 59.
        _leftArrow->setCenter({x0 + arrow.width * _leftArrow->anchorPoint().x,
                               y + arrow.height * _leftArrow->anchorPoint().y});
        // An arrow with no page in its direction is faded by alpha, which leaves the hidden flag
        // to setShowsArrows().
        _leftArrow->setAlpha(_currentPage == 0 ? 0 : 1);
        _rightArrow->setFrame({W - arrow.width - x0, y, arrow.width, arrow.height});
        // The test for zero comes first because count - 1 would wrap, and the arrow would show on
        // an empty view.
        _rightArrow->setAlpha(count == 0 || _currentPage == count - 1 ? 0 : 1);
    }
    _contentPanel->setFrame(_showsDots ? pf::Rect{0, d, W, H - d} : pf::Rect{0, 0, W, H});
    if (_content) _content->setFrame({0, 0, W, _contentPanel->bounds().size.height});
    // Posted last, when the new frames are in place for observers that read them.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(
        kGXControlFocusCursorFrameChangedNotification, nullptr);
}

void GXPagedView::removeFromSuperview() {
    // Releasing the source or delegate may drop the last reference to the view.
    pf::Ref<GXPagedView> keepAlive(this);
    // Ends the retention, which would otherwise keep both sides alive if the delegate or source
    // also holds the view. Those that did not ask to be retained stay set.
    if (_retainedDelegate) {
        _retainedDelegate = nullptr;
        _delegate.clear();
    }
    if (_retainedDataSource) {
        _retainedDataSource = nullptr;
        _dataSource.clear();
    }
    GXControl::removeFromSuperview();
}

void GXPagedView::controlWasDeactivated() {
    if (auto* cell = contentCell()) cell->cancelContainerViewLoad();
    GXControl::controlWasDeactivated();
}

void GXPagedView::windowMaxBoundsChanged() {
    GXControl::windowMaxBoundsChanged();
    // A page that finishes later finds no block and reports nothing.
    _loadCompletionBlock = nullptr;
}

void GXPagedView::loadWithCompletionBlock(CompletionBlock completion) {
    // Without a completion no load is started at all.
    if (!completion) return;
    auto* cell = contentCell();
    // Nothing to load: the container must not wait for a page that will never report.
    if (!cell) {
        completion(this);
        return;
    }
    _loadCompletionBlock = std::move(completion);
    // The view owns the page and the page may keep this block, so a strong reference would form a
    // cycle.
    pf::Weak<GXPagedView> weak(this);
    cell->loadWithCompletionBlock([weak](GXControl*) {
        auto self = weak.strongRef();
        if (!self || !self->_loadCompletionBlock) return;
        // Taken out before the call, so it runs once and may itself start another load without its
        // new block being cleared.
        CompletionBlock block = std::move(self->_loadCompletionBlock);
        self->_loadCompletionBlock = nullptr;
        block(self.get());
    });
}

void GXPagedView::cancelContainerViewLoad() {
    // Cleared before the page is told, so a page that reports while cancelling is not passed on.
    _loadCompletionBlock = nullptr;
    if (auto* cell = contentCell()) cell->cancelContainerViewLoad();
}

void GXPagedView::setReadyToDisplay() {
    if (auto* cell = contentCell()) cell->setReadyToDisplay();
}

void GXPagedView::setIgnoreLoadAndDisplayOnDemand() {
    if (auto* cell = contentCell()) cell->setIgnoreLoadAndDisplayOnDemand();
}

void GXPagedView::setIgnoreLoadAndDisplayOnDemandDisableAnimations(bool disable) {
    if (auto* cell = contentCell()) cell->setIgnoreLoadAndDisplayOnDemandDisableAnimations(disable);
}
