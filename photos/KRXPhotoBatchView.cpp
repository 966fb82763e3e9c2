/*
 * Shows a window of a photo batch and keeps one selected index in step with focus and an optional
 * binding. setItems() computes the mosaic, activateBlocksInRect() moves the window, and both leave
 * the work on controls to layoutSubcontrols(), which reuses the controls still in view. A
 * selection whose photo has no control yet waits in _initialSelectedIndex until a layout can focus
 * it. In the other direction, a focus change is turned into an index and written to the binding.
 * The presented range and _photoViews must change together, since the range tells which item the
 * first control stands for.
 */
#include "photos/KRXPhotoBatchView.h"

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXBindingAdaptor.h"
#include "platform/services/KRXNormalization.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"

#include <algorithm>

namespace L = KRXPhotoBatchLayout;

const std::string& KRXPhotoBatchView::SelectedIndexBinding() {
    static const std::string name = "SelectedIndexBinding";
    return name;
}

// The default block is 550 by 550 at the 720 reference, kept normalised until sizeThatFits()
// converts it.
KRXPhotoBatchView::KRXPhotoBatchView()
    : _singleBlockSize(KRXNormFromSize({550, 550}, kKRXReferenceResolution720)) {
    setAcceptsFocus(true);
    setOpaque(true);
    setBackgroundColor(pf::Ref<PFColor>(GXColorBlack()));
}

// The focus observer is registered with this object as its target, so it must not outlive the
// view.
KRXPhotoBatchView::~KRXPhotoBatchView() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

double KRXPhotoBatchView::captionHeight() const { return _descriptionView ? GXScaleHeightToScreen(30) : 0; }

// Asks the size handler once per item. Square photos count as landscape, and so does every photo
// when there is no handler. Only setItems() runs this, so the handler has to be set before the
// items for it to affect the layout.
void KRXPhotoBatchView::calculatePhotoFrames() {
    std::vector<bool> portrait;
    portrait.reserve(_items.size());
    for (const auto& item : _items) {
        const pf::Size size = _photoSizeHandler ? _photoSizeHandler(*item) : pf::Size{};
        portrait.push_back(size.width < size.height);
    }
    _mosaic = L::mosaic(portrait);
}

void KRXPhotoBatchView::setItems(std::vector<pf::Ref<pf::Object>> items) {
    _items = std::move(items);
    const double oldWidth = _mosaic.width;
    calculatePhotoFrames();
    // The parent lays out by this batch's width, so it is told only when that changes. The old
    // active rectangle was measured on the old width and is dropped with it.
    if (_mosaic.width != oldWidth) {
        _activeRect = pf::Rect::zero;
        if (GXControl* parent = superview()) parent->setNeedsLayout();
    }
    // A zero length tells the next layout that the current controls belong to the old items and
    // can't be reused. It also keeps setSelectedIndex() from focusing one of them.
    _presentedBlocksRange = {0, 0};
    setNeedsLayout();
    // Unsigned, so a negative index is brought back too; no items leave -1.
    if (uint32_t(_selectedIndex) >= _items.size()) _selectedIndex = int32_t(_items.size()) - 1;
    // Makes the next layout focus the selected photo among the new controls.
    _initialSelectedIndex = _selectedIndex;
}

// Sets the index before moving focus, so a focus notification that comes back finds it unchanged
// and writes nothing to the binding.
void KRXPhotoBatchView::setSelectedIndex(int32_t index) {
    if (index == _selectedIndex) return;
    _selectedIndex = index;
    // The position among the presented controls: index 14 with blocks shown from block 2 is
    // position 2. The signed 64-bit type lets an index before the window come out negative.
    const int64_t position = int64_t(index) - int64_t(L::kPhotosPerBlock) * _presentedBlocksRange.location;
    if (_presentedBlocksRange.length > 0 && position >= 0 && size_t(position) < _photoViews.size()) {
        GXControl::setFocusedControl(_photoViews[size_t(position)].get());
        _initialSelectedIndex = kNotFoundIndex;
    } else {
        _initialSelectedIndex = index;
    }
}

void KRXPhotoBatchView::bindSelectedIndexBindingToObjectWithKeyPath(pf::Object& object, const std::string& keyPath,
                                                                    const pf::Value& options) {
    if (!_bindingAdaptor) _bindingAdaptor = KRXBindingAdaptor::bindingAdaptorForObject(*this);
    // The view holds the adaptor, so a strong reference in the callback could keep both alive for
    // good.
    pf::Weak<KRXPhotoBatchView> weakSelf(this);
    _bindingAdaptor->establishBinding(SelectedIndexBinding(), object, keyPath, options, [weakSelf] {
        if (auto self = weakSelf.strongRef())
            self->setSelectedIndex(int32_t(self->_bindingAdaptor->valueForBinding(SelectedIndexBinding()).intValue()));
    });
}

void KRXPhotoBatchView::setSingleBlockSize(pf::Size size) {
    _singleBlockSize = size;
    setNeedsLayout();
}

void KRXPhotoBatchView::setDescriptionView(pf::Ref<GXControl> view) {
    // The old caption is taken out at once; the new one joins the controls at the next layout.
    if (_descriptionView && _descriptionView != view) _descriptionView->removeFromSuperview();
    _descriptionView = std::move(view);
    setNeedsLayout();
}

pf::Size KRXPhotoBatchView::descriptionArea() const {
    return _descriptionView ? pf::Size{bounds().size.width, captionHeight()} : pf::Size{};
}

pf::Rect KRXPhotoBatchView::calculatedFocusRect() const {
    // The selection can be -1 when there are no items, or any number passed to setSelectedIndex(),
    // so it is checked before it indexes the frames.
    if (_selectedIndex < 0 || size_t(_selectedIndex) >= _items.size()) return pf::Rect::zero;
    const double d = captionHeight();
    const pf::Size size = bounds().size;
    return L::frameInArea(_mosaic.frames[size_t(_selectedIndex)], {size.width, size.height - d}, d);
}

void KRXPhotoBatchView::activateBlocksInRect(const pf::Rect& rect) {
    // An unchanged rectangle costs no layout, which matters while the owner scrolls.
    if (rect == _activeRect) return;
    _activeRect = rect;
    setNeedsLayout();
}

void KRXPhotoBatchView::setFocusedControl(GXControl* control) {
    GXControl::setFocusedControl(control);
    // Clearing the focus with null leaves the selection as it was.
    if (!isFocused() && control) resetSelectedIndexWithControl(control);
}

pf::Size KRXPhotoBatchView::sizeThatFits(pf::Size proposed) const {
    return L::sizeThatFits(_mosaic.width, proposed, captionHeight(), KRXNormToSize(_singleBlockSize).height);
}

pf::Ref<GXControl> KRXPhotoBatchView::makeControl(size_t itemIndex) {
    pf::Ref<GXControl> control = _photoControlHandler ? _photoControlHandler(*_items[itemIndex]) : nullptr;
    // A photo that has no control still holds its place, so positions keep matching items.
    return control ? control : GXControl::control();
}

// Works out the blocks to show, shifts the old control list to match them, places the controls and
// then settles the focus. Observing stops before the controls change and starts again at the end.
void KRXPhotoBatchView::layoutSubcontrols() {
    const pf::Size size = bounds().size;
    // An empty view has no width to divide the active rectangle by, so the current controls are
    // left alone until there is one.
    if (size.width == 0 || size.height == 0) return;
    const double d = captionHeight();
    const pf::Size area{size.width, size.height - d};
    const L::BlockRange range =
        _mosaic.frames.empty()
            ? L::BlockRange{L::kNotFound, 0}
            : L::presentedBlocks(_mosaic.frames, _activeRect.origin.x / area.width,
                                 (_activeRect.origin.x + _activeRect.size.width) / area.width);
    // With nothing to show, the caption goes too. A waiting selection is kept for a later layout.
    if (range.length == 0) {
        _presentedBlocksRange = {L::kNotFound, 0};
        _photoViews.clear();
        setControls({});
        return;
    }
    // Focus changes caused by swapping the controls must not reach focusChanged() and alter the
    // selection. Removing the observer here also prevents a second registration below.
    stopObservingFocus();
    // For 15 items and blocks 1 to 2, f is 6, e is 15 rather than 18, and n is 9.
    const size_t f = size_t(range.location) * L::kPhotosPerBlock;
    const size_t e = std::min(size_t(range.location + range.length) * L::kPhotosPerBlock, _items.size());
    const size_t n = e - f;

    std::vector<pf::Ref<GXControl>> list;
    size_t oldFirst = f;
    if (_presentedBlocksRange.length > 0) {
        list = _photoViews;
        oldFirst = size_t(_presentedBlocksRange.location) * L::kPhotosPerBlock;
    }
    // Moving from blocks 0 to 1 to blocks 1 to 2 drops the first 6 controls and keeps the next 6.
    // After a jump past the old window the whole list goes, hence the min().
    if (oldFirst < f) {
        list.erase(list.begin(), list.begin() + long(std::min(f - oldFirst, list.size())));
    } else if (oldFirst > f) {
        std::vector<pf::Ref<GXControl>> front;
        // Moving back instead makes controls for the items before the old first one, so that
        // list[0] is again item f.
        for (size_t i = f; i < oldFirst; ++i) front.push_back(makeControl(i));
        list.insert(list.begin(), front.begin(), front.end());
    }
    // The front now matches, so only the end needs cutting or filling. The next item to make is
    // always f plus the current list size.
    if (list.size() > n) list.resize(n);
    while (list.size() < n) list.push_back(makeControl(f + list.size()));

    _presentedBlocksRange = range;
    for (size_t i = 0; i < n; ++i) list[i]->setFrame(L::frameInArea(_mosaic.frames[f + i], area, d));
    _photoViews = list;
    std::vector<pf::Ref<GXControl>> controls = list;
    if (_descriptionView) {
        const pf::Size caption = _descriptionView->sizeThatFits(descriptionArea());
        _descriptionView->setFrame({_descriptionView->frame().origin.x, 0, caption.width, caption.height});
        // The caption goes after the photos because resetSelectedIndexWithControl() reads a
        // child's place in the list as its photo position.
        controls.push_back(_descriptionView);
    }
    setControls(controls);

    // Has to follow setControls(), when the photo is a child that can take focus. A selection
    // outside the window is dropped here and not tried again.
    if (_initialSelectedIndex != kNotFoundIndex) {
        const int64_t position = int64_t(_initialSelectedIndex) - int64_t(f);
        if (position >= 0 && size_t(position) < n) GXControl::setFocusedControl(list[size_t(position)].get());
        _initialSelectedIndex = kNotFoundIndex;
    }
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &KRXPhotoBatchView::focusChanged, kGXControlFocusChangedNotification, this);
}

void KRXPhotoBatchView::focusChanged(pf::Notification*) {
    if (GXControl* focused = focusedControl()) resetSelectedIndexWithControl(focused);
}

void KRXPhotoBatchView::resetSelectedIndexWithControl(GXControl* control) {
    const auto& children = subviews();
    const auto it = std::find_if(children.begin(), children.end(),
                                 [&](const pf::Ref<GXControl>& child) { return child.get() == control; });
    if (it == children.end()) return;
    // The inverse of the sum in setSelectedIndex(): child 3 with blocks shown from block 2 is
    // photo 15.
    const int32_t index = int32_t(L::kPhotosPerBlock * _presentedBlocksRange.location) + int32_t(it - children.begin());
    if (index == _selectedIndex) return;
    _selectedIndex = index;
    // Written only when the index really changed. If the binding reports the change back,
    // setSelectedIndex() sees the same index and stops there.
    if (_bindingAdaptor) _bindingAdaptor->setValueForBinding(pf::Value(index), SelectedIndexBinding());
}

void KRXPhotoBatchView::stopObservingFocus() {
    pf::NotificationCenter::defaultCenter()->removeObserverNameObject(this, kGXControlFocusChangedNotification, this);
}

// Only a layout starts the observing again.
void KRXPhotoBatchView::controlWasDeactivated() {
    GXControl::controlWasDeactivated();
    stopObservingFocus();
}

std::string KRXPhotoBatchView::accessibilityLabel() const {
    return _descriptionView ? _descriptionView->accessibilityLabel() : std::string();
}

// Reports the count of all items, including photos without a control, but gives null for each
// index. The lookup goes from a control to its item through the object it holds, and a control
// without an object is not found. The callbacks keep the view alive as long as the array exists.
pf::KeyValueArray<GXControl> KRXPhotoBatchView::accessibilityControls() const {
    pf::Ref<KRXPhotoBatchView> self(const_cast<KRXPhotoBatchView*>(this));
    return pf::KeyValueArray<GXControl>(
        [self] { return int32_t(self->_items.size()); }, [](int32_t) -> GXControl* { return nullptr; },
        [self](const GXControl* control) -> int32_t {
            const pf::Ref<pf::Object> object = control->object().objectValue();
            for (size_t i = 0; i < self->_items.size(); ++i)
                if (object && self->_items[i] == object) return int32_t(i);
            return pf::KeyValueArray<GXControl>::kNotFound;
        });
}
