/*
 * Shows a row of pages from a data source, with the current one in the middle. reload fills the
 * three middle slots and layoutSubcontrols gives each slot its place. Left or Right on the middle
 * page reaches _slide through focusedControlForEventFocusPoint, which shifts the pages between
 * slots at once and then animates them to where the slots lie. While that runs, gxEventAction
 * holds one event back, and _animationFinished sends it through gxEventAction again. Selecting and
 * playing go to the delegate.
 */
#include "ui/lists/GXPageStripView.h"

#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXDotArrayControl.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/core/controls/KRXBlockAnimationDelegate.h"
#include "ui/core/events/GXApplicationInterface.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/lists/GXCursorControl.h"

#include <cmath>

namespace {

// Shared by each page that moves, so the row keeps its spacing during a slide.
constexpr double kSlideDuration = 0.35;

pf::Rect integral(const pf::Rect& r) {
    double x0 = std::floor(r.origin.x), y0 = std::floor(r.origin.y);
    double x1 = std::ceil(r.origin.x + r.size.width), y1 = std::ceil(r.origin.y + r.size.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

// A centre given, the frame of a control of `size` around it, made integral.
pf::Rect centredFrame(pf::Point centre, pf::Size size) {
    // The size may grow by the rounding: width 301 around x 640 spans 489.5 to 790.5 and becomes
    // 489 to 791, width 302. Laid out again around the same centre, 302 stays 302.
    return integral({centre.x - size.width / 2, centre.y - size.height / 2, size.width, size.height});
}

// False when there is no application or no current event; _slide then uses an eased timing.
bool currentEventIsRepeat() {
    auto* application = GXApplicationInterface::shared();
    GXEvent* event = application ? application->currentEvent() : nullptr;
    return event && event->value() == 2;
}

}  // namespace

GXPageStripView::GXPageStripView()
    : _headerControl(pf::make<GXHeaderControl>()),
      _cursor(pf::make<GXCursorControl>()),
      _dotControl(pf::make<GXDotArrayControl>()),
      _overlayImageControl(pf::make<GXImageControl>()) {
    // The order sets the stacking: the overlay is the lowest of these four, and _insertPage puts
    // the pages beneath them all.
    addSubview(_overlayImageControl);
    addSubview(_cursor);
    addSubview(_headerControl);
    addSubview(_dotControl);
    setAcceptsFocus(true);
}

GXPageStripView::~GXPageStripView() = default;

pf::Ref<GXPageStripView> GXPageStripView::pageStripView() { return pf::make<GXPageStripView>(); }

// The source is asked for its pages right here, so it must be ready to answer before it is set.
// The selected index survives if the new page count still allows it.
void GXPageStripView::setDataSource(pf::IWeak<GXPageStripViewDataSource> dataSource) {
    _dataSource = std::move(dataSource);
    reload();
}

std::string GXPageStripView::title() const { return _headerControl->title(); }
void GXPageStripView::setTitle(const std::string& title) { _headerControl->setTitle(title); }
KRXImage* GXPageStripView::headerImage() const { return _headerControl->icon(); }

void GXPageStripView::setHeaderImage(pf::Ref<KRXImage> image) {
    _headerControl->setIconPositionEdgeSpace(std::move(image), 2, 72);
    _headerControl->setIconScaleFactor(1.0f);
    _headerControl->setBorderWidth(1.0);
}

KRXImage* GXPageStripView::overlayImage() const { return _overlayImageControl->image(); }
void GXPageStripView::setOverlayImage(pf::Ref<KRXImage> image) { _overlayImageControl->setImage(std::move(image)); }
bool GXPageStripView::isCursorHidden() const { return _cursor->isHidden(); }
void GXPageStripView::setCursorHidden(bool hidden) { _cursor->setHidden(hidden); }

// MARK: Slots

pf::Point GXPageStripView::_slotPosition(int32_t slot) {
    // Without a delegate's offset the neighbours are centred on the strip's side edges: in a strip
    // 1280 wide the middle is 640 and dx 640, so slots -1 and 1 lie at 0 and 1280, and slots -2
    // and 2 at -640 and 1920. dy moves all slots alike.
    pf::Rect b = bounds();
    pf::Point mid{b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2};
    double dx = std::floor(b.size.width / 2), dy = 0;
    if (auto delegate = this->delegate()) {
        dx = delegate->xPagePositionOffsetForPageStripView(*this).value_or(dx);
        dy = delegate->yPagePositionOffsetForPageStripView(*this).value_or(dy);
    }
    return {mid.x + slot * dx, mid.y + dy};
}

pf::Point GXPageStripView::_prevPrevPos() { return _slotPosition(-2); }
pf::Point GXPageStripView::_prevPos() { return _slotPosition(-1); }
pf::Point GXPageStripView::_selectedPos() { return _slotPosition(0); }
pf::Point GXPageStripView::_nextPos() { return _slotPosition(1); }
pf::Point GXPageStripView::_nextNextPos() { return _slotPosition(2); }

void GXPageStripView::_insertPage(const pf::Ref<GXControl>& page) {
    if (!page) return;
    // Pages stay beneath the strip's own controls, in page order.
    size_t pages = 0;
    // Counts the pages already in the strip, leaving out the one being inserted, so that it lands
    // directly above them. During reload the previous, middle and next page thus get indexes 0, 1
    // and 2.
    for (auto* slot : {&_prevPrevControl, &_prevControl, &_selectedControl, &_nextControl, &_nextNextControl})
        if (*slot && *slot != page && (*slot)->superview() == this) ++pages;
    insertSubviewAtIndex(page, pages);
}

// MARK: Reload and layout

void GXPageStripView::reload() {
    // Events are swallowed as long as this flag is set, so it must go together with the pages that
    // were sliding.
    _isAnimating = false;
    for (auto* slot : {&_prevPrevControl, &_prevControl, &_selectedControl, &_nextControl, &_nextNextControl}) {
        if (*slot) (*slot)->removeFromSuperview();
        *slot = nullptr;
    }
    auto source = dataSource();
    int32_t n = source ? source->numberOfPagesInPageStripView(*this) : 0;
    // An index past the end falls back to the first page: 5 with three pages becomes 0. An index
    // of -1 is kept; the middle then stays empty and page 0 is loaded as the next one.
    int32_t s = _selectedIndex < n ? _selectedIndex : 0;
    if (source) {
        if (s > 0) _prevControl = source->pageStripViewPageAtIndex(*this, s - 1);
        if (s >= 0 && s < n) _selectedControl = source->pageStripViewPageAtIndex(*this, s);
        if (s >= -1 && s + 1 < n) _nextControl = source->pageStripViewPageAtIndex(*this, s + 1);
    }
    _insertPage(_prevControl);
    _insertPage(_selectedControl);
    _insertPage(_nextControl);
    _dotControl->setDotCount(n);
    _dotControl->setActiveDot(s);
    _selectedIndex = s;
    setDefaultFocus(_selectedControl.get());
    setNeedsLayout();
}

void GXPageStripView::layoutSubcontrols() {
    pf::Rect b = bounds();
    // Without a size there are no useful positions, so pages and detail control stay as they are
    // until a later layout.
    if (b.size.width == 0 || b.size.height == 0) return;
    const std::pair<pf::Ref<GXControl>*, int32_t> slots[] = {
        {&_prevPrevControl, -2}, {&_prevControl, -1}, {&_selectedControl, 0}, {&_nextControl, 1}, {&_nextNextControl, 2}};
    // Only the centre comes from the slot. A page keeps its own size, so the data source has to
    // hand it over already sized.
    for (auto& [slot, position] : slots)
        if (*slot) (*slot)->setFrame(centredFrame(_slotPosition(position), (*slot)->frame().size));

    // The detail control is fetched anew at each layout. As _slide asks for a layout, the control
    // follows the selected index without further bookkeeping.
    if (_descControl) _descControl->removeFromSuperview();
    _descControl = nullptr;
    auto source = dataSource();
    if (source && _selectedControl) {
        pf::Ref<GXControl> detail = source->pageStripViewDetailedPageAtIndex(*this, _selectedIndex).value_or(nullptr);
        if (detail) {
            double dy = 0;
            if (auto delegate = this->delegate())
                dy = delegate->yDetailedPagePositionOffsetForPageStripView(*this).value_or(0);
            pf::Point selected = _selectedPos();
            // y grows upwards here, so subtracting half the height gives the page's lower edge: a
            // page 200 high centred at 360 puts the detail's centre at 260, and a positive dy
            // raises it.
            pf::Point centre{selected.x, selected.y - _selectedControl->frame().size.height / 2 + dy};
            detail->setFrame(centredFrame(centre, detail->frame().size));
            _descControl = detail;
            addSubview(detail);
        }
    }
    _overlayImageControl->setFrame(b);
    _headerControl->setFrame({0, GXScaleHeightToScreen(639), b.size.width, GXScaleHeightToScreen(48)});
    _dotControl->setFrame({0, GXScaleHeightToScreen(44), b.size.width, GXScaleHeightToScreen(8)});
}

// MARK: Sliding

bool GXPageStripView::_loadLeft() { return _slide(-1); }
bool GXPageStripView::_loadRight() { return _slide(1); }

// direction -1 brings the previous page to the middle, +1 the next one.
bool GXPageStripView::_slide(int32_t direction) {
    // A false return leaves slots and index untouched. After a true one they already describe the
    // new position, although the pages are still moving.
    auto source = dataSource();
    if (!source) return false;
    int32_t n = source->numberOfPagesInPageStripView(*this), s = _selectedIndex;
    // With five pages, Left works from index 1 up and Right up to index 3. Right is also allowed
    // from -1, where it brings page 0 to the middle.
    if (direction == -1 && (s < 1 || n < s)) return false;
    if (direction == 1 && (s < -1 || s + 1 >= n)) return false;
    // The data source and the delegate are called below and could release the strip, so it is kept
    // alive until the end.
    pf::Ref<GXPageStripView> protectedThis(this);
    // The page one step away already sits in its slot, so the one two steps away is needed: going
    // Left from 3, page 2 moves to the middle and page 1 is fetched. Beyond either end the slot
    // stays empty.
    int32_t incoming = s + 2 * direction;
    pf::Ref<GXControl> page;
    if (incoming >= 0 && incoming < n) page = source->pageStripViewPageAtIndex(*this, incoming);
    // The slots one step further in the direction of travel hold the pages that leave.
    pf::Ref<GXControl>& leaving = direction == -1 ? _nextNextControl : _prevPrevControl;
    // A page from an earlier slide may still be here. It has to leave the strip now, because its
    // own end handler does nothing once the slot holds another page.
    if (leaving) leaving->removeFromSuperview();
    if (direction == -1) {
        // Starting at the leaving end copies each slot before it is overwritten. Pages 2, 3, 4
        // become 1, 2, 3, with 4 in the outer slot.
        _nextNextControl = _nextControl;
        _nextControl = _selectedControl;
        _selectedControl = _prevControl;
        _prevControl = page;
        // The new page is the leftmost and belongs beneath the others; _insertPage would place it
        // above them.
        if (page) insertSubviewAtIndex(page, 0);
    } else {
        _prevPrevControl = _prevControl;
        _prevControl = _selectedControl;
        _selectedControl = _nextControl;
        _nextControl = page;
        _insertPage(page);
    }
    // A held button gets an even speed, so that successive slides don't slow down at each page.
    auto timing = currentEventIsRepeat() ? pf::TimingFunction::linear()
                  : direction == -1      ? pf::TimingFunction::easeInEaseOut()
                                         : pf::TimingFunction::easeOut();
    pf::Weak<GXPageStripView> weak(this);
    // The animation only covers the way; the final frames come from the layout requested below.
    // For an empty slot nothing is added and done is never called.
    auto animate = [&](GXControl* control, pf::Point from, pf::Point to, const char* key,
                       std::function<void()> done) {
        if (!control) return;
        auto slide = PFBasicAnimation::animationWithKeyPath("position");
        slide->setFromValue(pf::valueWithPoint(from));
        slide->setToValue(pf::valueWithPoint(to));
        slide->setDuration(kSlideDuration);
        slide->setTimingFunction(timing);
        if (done)
            slide->setDelegate(pf::IRef<pf::AnimationDelegate>(KRXBlockAnimationDelegate::initWithEndHandler(
                [done](pf::Animation&, bool) { done(); })));
        control->addAnimationForKey(slide, key);
    };
    // Held weakly, as the animation may end after the strip is gone.
    auto finished = [weak] {
        if (auto strip = weak.strongRef()) strip->_animationFinished();
    };
    if (direction == -1) {
        pf::Ref<GXControl> off = _nextNextControl;
        animate(off.get(), _nextPos(), _nextNextPos(), "slideRightOff", [weak, off] {
            auto strip = weak.strongRef();
            // A reload or another slide may have changed the slot meanwhile; only the page this
            // animation moved may be removed.
            if (!strip || strip->_nextNextControl != off) return;
            strip->_nextNextControl->removeFromSuperview();
            strip->_nextNextControl = nullptr;
        });
        animate(_nextControl.get(), _selectedPos(), _nextPos(), "slideRight", nullptr);
        // Only the middle page reports the end, so a slide finishes once.
        animate(_selectedControl.get(), _prevPos(), _selectedPos(), "slideRight", finished);
        animate(_prevControl.get(), _prevPrevPos(), _prevPos(), "slideRight", nullptr);
    } else {
        pf::Ref<GXControl> off = _prevPrevControl;
        animate(off.get(), _prevPos(), _prevPrevPos(), "slideLeftOff", [weak, off] {
            auto strip = weak.strongRef();
            if (!strip || strip->_prevPrevControl != off) return;
            strip->_prevPrevControl->removeFromSuperview();
            strip->_prevPrevControl = nullptr;
        });
        animate(_prevControl.get(), _selectedPos(), _prevPos(), "slideLeft", nullptr);
        animate(_selectedControl.get(), _nextPos(), _selectedPos(), "slideLeft", finished);
        animate(_nextControl.get(), _nextNextPos(), _nextPos(), "slideLeft", nullptr);
    }
    _selectedIndex = s + direction;
    _dotControl->setActiveDot(_selectedIndex);
    setDefaultFocus(_selectedControl.get());
    setNeedsLayout();
    // A missing middle page has no animation to end the slide.
    _isAnimating = _selectedControl != nullptr;
    return true;
}

void GXPageStripView::_animationFinished() {
    pf::Ref<GXPageStripView> protectedThis(this);
    // Must be cleared before the replay, or gxEventAction would just hold the event again.
    _isAnimating = false;
    if (pf::Ref<GXEvent> held = std::move(_skippedEvent)) {
        // Emptied before the replay, since that may start a slide which needs the place for its
        // own held event.
        _skippedEvent = nullptr;
        gxEventAction(*held);
    }
}

// MARK: Focus and events

GXControl* GXPageStripView::focusedControlForEventFocusPoint(GXEvent& event, pf::Point& focusPoint) {
    // The slide happens while the focus is being looked up. The control returned is the page in
    // the middle afterwards; at either end _slide refuses and the same page keeps the focus.
    GXControl* focused = focusedControl();
    if (focused && focused == _selectedControl.get()) {
        int32_t action = event.remoteAction();
        if (action == kGXRemoteLeftButton || action == kGXRemoteTouchLeft) {
            _loadLeft();
            return _selectedControl.get();
        }
        if (action == kGXRemoteRightButton || action == kGXRemoteTouchRight) {
            _loadRight();
            return _selectedControl.get();
        }
    }
    return GXControl::focusedControlForEventFocusPoint(event, focusPoint);
}

bool GXPageStripView::gxEventAction(GXEvent& event) {
    pf::Ref<GXPageStripView> protectedThis(this);
    if (_isAnimating) {
        // The first event with value 1 or 2 is kept and later ones are dropped. All of them count
        // as handled, so nothing else acts on them during a slide.
        if (!_skippedEvent && (event.value() == 1 || event.value() == 2)) _skippedEvent = pf::Ref<GXEvent>(&event);
        return true;
    }
    bool handled = GXControl::gxEventAction(event);
    auto source = dataSource();
    int32_t n = source ? source->numberOfPagesInPageStripView(*this) : 0;
    // The base class goes first. In an empty strip index 0 is not below the count of 0, so the
    // delegate is never told of a page that doesn't exist.
    if (handled || _selectedIndex >= n) return handled;
    auto delegate = this->delegate();
    if (!delegate) return false;
    switch (event.remoteAction()) {
        case kGXRemotePlayPauseSelectButton:
        case kGXRemoteSelectButton:
            // Any answer counts as handled, even false; only nullopt lets the event pass on.
            return delegate->pageStripViewDidSelectPageAtIndex(*this, _selectedIndex).has_value();
        case kGXRemotePlayPauseButton:
        case kGXRemotePlay:
            return delegate->pageStripViewDidPlayPageAtIndex(*this, _selectedIndex).has_value();
        default:
            return false;
    }
}
