/*
 * Implements a tree of controls, each the delegate of one layer that stores its geometry, name and
 * keyed values. Parents hold children strongly, children point back weakly, and control tree and
 * layer tree change together. Focus is a chain in which each control knows its focused child;
 * _changeFocusTo() empties the old branch before setting the new link. An event is offered to a
 * control's delegate and block, then down the focus chain, so focus moves and selection are tried
 * from the deepest control upwards. Construction and event handling are checked to be on the main
 * thread.
 */
#include "ui/core/controls/GXControl.h"

#include "platform/base/Format.h"
#include "platform/base/Check.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Thread.h"
#include "platform/graphics/Animation.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayerAdditions.h"
#include "platform/services/KRXLog.h"
#include "ui/core/controls/GXControlLayer.h"
#include "ui/core/controls/GXFocusEngine.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/foundation/GeometryGXAdditions.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/events/GXKeyCommandControl.h"
#include "ui/core/window/GXWindow.h"

#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kObjectKey = "GXObjectKey";
constexpr const char* kIdentifierKey = "GXIdentifierKey";
constexpr const char* kSelectionHandlerKey = "GXSelectionHandlerKey";
constexpr const char* kAvoidsCursorKey = "AvoidsCursorKey";
constexpr int32_t kFocusMoveSound = 15;

void postFocusNotification(const char* name, const GXControl* control) {
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(name, control);
}

}  // namespace

GXControl::GXControl() : GXControl(pf::Ref<PFLayer>(pf::make<GXControlLayer>())) {}

GXControl::GXControl(pf::Ref<PFLayer> layer) : _layer(std::move(layer)) {
    PF_DCHECK(pf::Thread::isMainThread());
    // The layer reaches its control through this delegate for layout, drawing and actions, and
    // controlForLayer() depends on it. It is weak because the control already owns the layer; a
    // strong link back would keep both alive for ever.
    _layer->setDelegate(pf::IWeak<pf::LayerDelegate>(this));
    _layer->setEdgeAntialiasingMask(0);
}

GXControl::GXControl(const pf::Value& layout) : GXControl() {
    float w = GXScaleWidthToScreen(float(layout["boundsWidth"].doubleValue()));
    float h = GXScaleHeightToScreen(float(layout["boundsHeight"].doubleValue()));
    float x = GXScaleWidthToScreen(float(layout["xOrigin"].doubleValue()));
    float y = GXScaleHeightToScreen(float(layout["yOrigin"].doubleValue()));
    // A layer's position is that of its anchor point, while the layout gives the corner. With a
    // scaled x of 100, a width of 200 and an anchor of 0.5, the position is 100 + 0.5 * 200 = 200.
    pf::Point anchor = _layer->anchorPoint();
    _layer->setBounds({0, 0, w, h});
    _layer->setPosition({x + anchor.x * w, y + anchor.y * h});
}

pf::Ref<GXControl> GXControl::control() { return pf::make<GXControl>(); }

GXControl::~GXControl() {
    // Children outlive their parent only when others hold them; they must not keep a layer in a
    // tree that is going away.
    for (auto& child : _subviews) {
        child->willMoveToSuperview(nullptr);
        // From here on a surviving child has no superview, so its walks up the tree end at itself.
        child->_superview.clear();
        child->_layer->removeFromSuperlayer();
    }
}

// Goes from a layer to its control by way of the delegate. The result is null for a null layer, a
// layer without a delegate, or a delegate that is not a GXControl. The pointer is not owned: the
// strong reference taken here ends with the call.
GXControl* GXControl::controlForLayer(const PFLayer* layer) {
    if (!layer) return nullptr;
    auto delegate = layer->strongDelegate();
    if (!delegate) return nullptr;
    return dynamic_cast<GXControl*>(delegate.object().get());
}

// Geometry.

PFLayer* GXControl::layer() const { return _layer.get(); }
pf::Rect GXControl::frame() const { return _layer->frame(); }
pf::Rect GXControl::bounds() const { return _layer->bounds(); }
pf::Point GXControl::center() const { return _layer->position(); }
void GXControl::setCenter(pf::Point center) { _layer->setPosition(center); }
pf::Point GXControl::anchorPoint() const { return _layer->anchorPoint(); }
void GXControl::setAnchorPoint(pf::Point point) { _layer->setAnchorPoint(point); }
bool GXControl::isHidden() const { return _layer->isHidden(); }
void GXControl::setHidden(bool hidden) { _layer->setHidden(hidden); }
PFColor* GXControl::backgroundColor() const { return _layer->backgroundColor(); }
void GXControl::setBackgroundColor(pf::Ref<PFColor> color) {
    _layer->setBackgroundColor(std::move(color));
}
PFColor* GXControl::borderColor() const { return _layer->borderColor(); }
void GXControl::setBorderColor(pf::Ref<PFColor> color) { _layer->setBorderColor(std::move(color)); }
double GXControl::borderWidth() const { return _layer->borderWidth(); }
void GXControl::setBorderWidth(double width) { _layer->setBorderWidth(width); }
void GXControl::setActions(pf::Value actions) { _layer->setActions(std::move(actions)); }
const pf::Value& GXControl::actions() const { return _layer->actions(); }
void GXControl::addAnimationForKey(pf::Ref<pf::Animation> animation, std::string key) {
    _layer->addAnimationForKey(std::move(animation), std::move(key));
}
pf::Animation* GXControl::animationForKey(std::string_view key) const {
    return _layer->animationForKey(key);
}
void GXControl::removeAnimationForKey(std::string_view key) { _layer->removeAnimationForKey(key); }
void GXControl::removeAllAnimations() { _layer->removeAllAnimations(); }
pf::Ref<pf::Object> GXControl::actionForKey(std::string_view key) const {
    return _layer->actionForKey(key);
}

// Compares the bounds size before and after, so a pure move, say from (0, 0) to (20, 0) at the
// same size, neither resizes the children nor asks for layout.
void GXControl::setFrame(const pf::Rect& frame) {
    pf::Size oldSize = bounds().size;
    _layer->setFrame(frame);
    if (bounds().size != oldSize) boundsSizeChanged(oldSize);
}

void GXControl::setBounds(const pf::Rect& newBounds) {
    pf::Size oldSize = bounds().size;
    _layer->setBounds(newBounds);
    if (bounds().size != oldSize) boundsSizeChanged(oldSize);
}

void GXControl::boundsSizeChanged(pf::Size oldSize) {
    // Children are resized by their masks first and layout is only requested afterwards, so
    // layoutSubcontrols() has the last word on their frames.
    resizeSubviewsFromSize(oldSize);
    setNeedsLayout();
    // Mode 3 gets the same stretching transform as mode 0 in contentModeTransformForSize(); what
    // sets it apart is this redraw at the new size.
    if (_contentMode == 3) setNeedsDisplay();
}

double GXControl::alpha() const { return _layer->opacity(); }
void GXControl::setAlpha(double alpha) { _layer->setOpacity(alpha); }
bool GXControl::clipsToBounds() const { return _layer->masksToBounds(); }
void GXControl::setClipsToBounds(bool clips) { _layer->setMasksToBounds(clips); }

// The nearest colour set on this control or an ancestor, or null when none of them has one.
PFColor* GXControl::tintColor() const {
    for (const GXControl* control = this; control; control = control->superview())
        if (control->_tintColor) return control->_tintColor.get();
    return nullptr;
}

void GXControl::setTintColor(pf::Ref<PFColor> color) {
    if (color.get() == _tintColor.get()) return;
    _tintColor = std::move(color);
    tellTintColorChanged();
}

void GXControl::tellTintColorChanged() {
    tintColorDidChange();
    // Walks a copy of strong references, as the other broadcasts here do, because a callback may
    // add or remove children and so invalidate an iterator into _subviews. A child with a colour
    // of its own is skipped with its whole subtree, since the colour it shows has not changed.
    for (auto& child : std::vector<pf::Ref<GXControl>>(_subviews))
        if (!child->_tintColor) child->tellTintColorChanged();
}

void GXControl::setNeedsDisplay() {
    // A control that draws nothing never marks its layer for display.
    if (drawsContent()) _layer->setNeedsDisplay();
}

void GXControl::drawLayerInContext(PFLayer& layer, pf::GraphicsContext& context) {
    if (&layer == _layer.get()) drawRect(bounds(), context);
}

bool GXControl::drawsLayerContent(const PFLayer& layer) const {
    return &layer == _layer.get() && drawsContent();
}

void GXControl::scrollPoint(pf::Point point) { _scrollPointFromControl(point, *this); }
void GXControl::scrollRectToVisible(const pf::Rect& rect) { _scrollRectFromControl(rect, *this); }

// Passes the request up with the control it came from. The point stays in that control's
// coordinates, so whoever acts on it must convert from there. At a root that does not act on it,
// the request simply ends.
void GXControl::_scrollPointFromControl(pf::Point point, GXControl& control) {
    if (GXControl* parent = superview()) parent->_scrollPointFromControl(point, control);
}

void GXControl::_scrollRectFromControl(const pf::Rect& rect, GXControl& control) {
    if (GXControl* parent = superview()) parent->_scrollRectFromControl(rect, control);
}

pf::Rect GXControl::visibleScrollRect() { return _visibleRectOfControl(*this); }

pf::Rect GXControl::_visibleRectOfControl(GXControl& control) {
    if (GXControl* parent = superview()) return parent->_visibleRectOfControl(control);
    return bounds();
}

GXScrollControl* GXControl::parentScrollControl() { return _parentScrollControl(); }

GXScrollControl* GXControl::_parentScrollControl() {
    GXControl* parent = superview();
    return parent ? parent->_parentScrollControl() : nullptr;
}

void GXControl::visibleScrollRectChanged() { _visibleScrollRectChanged(); }

void GXControl::_visibleScrollRectChanged() {
    for (auto& child : std::vector<pf::Ref<GXControl>>(_subviews)) child->visibleScrollRectChanged();
}

void GXControl::_scrollingInitiated() {
    scrollingInitiated();
    for (auto& child : std::vector<pf::Ref<GXControl>>(_subviews)) child->_scrollingInitiated();
}

void GXControl::_scrollingCompleted() {
    scrollingCompleted();
    for (auto& child : std::vector<pf::Ref<GXControl>>(_subviews)) child->_scrollingCompleted();
}

namespace {
std::string className(const GXControl& control) {
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(control).name(), nullptr, nullptr, &status);
    // The demangler returns a malloc'd string, or null on failure, in which case the raw type name
    // is used. free() accepts both.
    std::string result = status == 0 && name ? name : typeid(control).name();
    std::free(name);
    return result;
}
}  // namespace

// Hidden by its own state or by that of any ancestor: a control with alpha 1 under a parent with
// alpha 0 counts as hidden.
bool GXControl::accessibilityElementIsHidden() const {
    if (isHidden() || alpha() <= 0) return true;
    GXControl* parent = superview();
    return parent ? parent->accessibilityElementIsHidden() : false;
}

pf::Rect GXControl::accessibilityFrame() const {
    GXControl* root = GXWindow::rootView();
    if (!root) return {};
    const GXControl* top = this;
    while (top->superview()) top = top->superview();
    // Only a control in the tree of the window's root view has a place on screen; a detached one
    // gets an empty rectangle.
    if (top != root) return {};
    pf::Rect b = bounds();
    pf::Point a = convertPointToControl(b.origin, root);
    pf::Point c = convertPointToControl({b.origin.x + b.size.width, b.origin.y + b.size.height}, root);
    // Converting may flip an axis, so the two corners are put in order here: (10, 90) and (60, 40)
    // give origin (10, 40) and size 50 by 50.
    return pf::Rect(std::min(a.x, c.x), std::min(a.y, c.y), std::abs(c.x - a.x), std::abs(c.y - a.y));
}

// A control counts as its own descendant.
bool GXControl::accessibilityIsDescendant(const pf::Object* object) const {
    for (const GXControl* control = this; control; control = control->parent())
        if (control == object) return true;
    return false;
}

uint64_t GXControl::accessibilityTraits() const { return GXAXTraitsMaskForList(accessibilityTraitsList()); }

std::string GXControl::_axSuperviews() const {
    std::string lines;
    for (const GXControl* control = this; control; control = control->parent())
        lines += pf::format("%@\n", className(*control));
    return lines;
}

std::string GXControl::_axSubviews() const {
    std::string lines;
    // Held in a std::function so that the lambda can call itself. Direct children are printed
    // without indent, and each level below adds four spaces.
    std::function<void(const GXControl&, size_t)> walk = [&](const GXControl& control, size_t depth) {
        for (const auto& child : control.subviews()) {
            lines += std::string(4 * depth, ' ') +
                     pf::format("%@ (%@)\n", child->description(), child->accessibilityLabel());
            walk(*child, depth + 1);
        }
    };
    walk(*this, 0);
    return lines;
}

void GXControl::resizeSubviewsFromSize(pf::Size oldSize) {
    pf::Size newSize = bounds().size;
    // Children with a flexible width or height take up the whole difference and keep their origin.
    // When the parent grows from 100 to 130 wide, a flexible child 50 wide becomes 80. Its own
    // setFrame() then carries the change on to its children.
    double dw = newSize.width - oldSize.width;
    double dh = newSize.height - oldSize.height;
    for (auto& child : std::vector<pf::Ref<GXControl>>(_subviews)) {
        uint32_t mask = child->_autoresizingMask;
        if (!(mask & (kGXAutoresizingFlexibleWidth | kGXAutoresizingFlexibleHeight))) continue;
        pf::Rect f = child->frame();
        if (mask & kGXAutoresizingFlexibleWidth) f.size.width += dw;
        if (mask & kGXAutoresizingFlexibleHeight) f.size.height += dh;
        child->setFrame(f);
    }
}

pf::Point GXControl::convertPointToControl(pf::Point point, const GXControl* other) const {
    return _layer->convertPointToLayer(point, other ? other->_layer.get() : nullptr);
}

pf::Point GXControl::convertPointFromControl(pf::Point point, const GXControl* other) const {
    return _layer->convertPointFromLayer(point, other ? other->_layer.get() : nullptr);
}

// Tree.

GXControl* GXControl::superview() const {
    return _superview.isNull() ? nullptr : const_cast<GXControl*>(_superview.unsafePtr());
}

void GXControl::addSubview(pf::Ref<GXControl> child) {
    insertSubviewAtIndex(std::move(child), _subviews.size());
}

void GXControl::insertSubviewAtIndex(pf::Ref<GXControl> child, size_t index) {
    // A null child and the control itself are ignored without notice.
    if (!child || child.get() == this) return;
    pf::Ref<GXControl> protectedThis(this);
    // A child already here is only reordered: it hears of no move, and activation and focus stay
    // as they are.
    if (child->superview() == this) {
        auto it = std::find(_subviews.begin(), _subviews.end(), child);
        size_t from = size_t(it - _subviews.begin());
        _subviews.erase(it);
        // Taking the child out shifts the later ones down by one. In [A, B, C], moving A to index
        // 2 becomes an insertion at 1 and gives [B, A, C], still in front of C.
        if (index > from) --index;
        child->_layer->removeFromSuperlayer();
        attachSubview(child, std::min(index, _subviews.size()));
        return;
    }
    child->willMoveToSuperview(this);
    if (child->superview()) {
        // The flag keeps removeFromSuperview() from announcing a move to null, so the child hears
        // of one move to the new parent and not of a removal as well.
        child->_movingToSuperview = true;
        child->removeFromSuperview();
        child->_movingToSuperview = false;
    }
    // The index is limited only now, because the callbacks above may have changed the number of
    // children.
    attachSubview(child, std::min(index, _subviews.size()));
    didAddSubview(*child);
}

void GXControl::insertSubviewBelowSubview(pf::Ref<GXControl> child, const GXControl* sibling) {
    auto it = std::find_if(_subviews.begin(), _subviews.end(), [&](const auto& s) { return s.get() == sibling; });
    if (it == _subviews.end() || sibling == child.get()) {
        // An unknown sibling means the child goes to the end. Naming the child as its own sibling
        // leaves it in place if it is already here and appends it otherwise.
        if (sibling != child.get() || child->superview() != this) addSubview(std::move(child));
        return;
    }
    insertSubviewAtIndex(std::move(child), size_t(it - _subviews.begin()));
}

void GXControl::insertSubviewAboveSubview(pf::Ref<GXControl> child, const GXControl* sibling) {
    auto it = std::find_if(_subviews.begin(), _subviews.end(), [&](const auto& s) { return s.get() == sibling; });
    if (it == _subviews.end() || sibling == child.get()) {
        if (sibling != child.get() || child->superview() != this) addSubview(std::move(child));
        return;
    }
    insertSubviewAtIndex(std::move(child), size_t(it - _subviews.begin()) + 1);
}

void GXControl::attachSubview(pf::Ref<GXControl> child, size_t index) {
    // The layer goes below the layer of the subview now at that index, so that control layers
    // keep the subview order among any other sublayers.
    if (index < _subviews.size())
        _layer->insertSublayerBelow(child->_layer, _subviews[index]->_layer.get());
    else
        _layer->addSublayer(child->_layer);
    // Must come before the next line, which moves the reference out of `child`.
    child->_superview = pf::Weak<GXControl>(this);
    _subviews.insert(_subviews.begin() + std::ptrdiff_t(index), std::move(child));
}

void GXControl::removeFromSuperview() {
    // Strong references to parent and control last to the end of the call, because erasing the
    // list entry may drop the last other reference to the control.
    pf::Ref<GXControl> parent(superview());
    if (!parent) return;
    pf::Ref<GXControl> protectedThis(this);
    if (!_movingToSuperview) willMoveToSuperview(nullptr);
    // The hook above may itself have removed or moved the control; then nothing is left to do
    // here. Past this test the control is certain to be in the parent's list, so the erase needs
    // no check of its own.
    if (superview() != parent.get()) return;
    auto& siblings = parent->_subviews;
    siblings.erase(std::find(siblings.begin(), siblings.end(), protectedThis));
    _superview.clear();
    _layer->removeFromSuperlayer();
    // Told last, once the links are cut, so that the parent's search for a new focus no longer
    // meets this child.
    parent->_didRemoveSubcontrol(*this);
}

void GXControl::didAddSubview(GXControl& child) {
    // Activation comes before the focus step, because the search through the children in
    // initialFocus() passes over inactive ones.
    if (_controlActive && !child._controlActive) child.controlWasActivated();
    // A new child gets the focus only when no child holds it, so adding one never takes it from
    // another.
    if (!_focusedControl) _focusControlTreeWithDefaults();
}

void GXControl::_didRemoveSubcontrol(GXControl& child) {
    pf::Ref<GXControl> protectedChild(&child);
    if (_controlActive) child.controlWasDeactivated();
    if (_defaultFocus.get() == &child) _defaultFocus = nullptr;
    if (_focusedControl.get() == &child) _focusControlTreeWithDefaults();
    // Has to follow the refocusing above: _setFocus() records the control losing the focus as
    // __previousFocus, which would otherwise keep the removed child alive and remembered.
    if (__previousFocus.get() == &child) __previousFocus = nullptr;
}

void GXControl::setControls(const std::vector<pf::Ref<GXControl>>& controls) {
    if (controls == _subviews) return;
    pf::Ref<GXControl> protectedThis(this);
    // Children missing from the new list go first, then each wanted one is put at its index unless
    // it is there already. From [A, B, C] to [C, A]: B is removed, C moves to 0, and A is then in
    // place.
    for (auto& child : std::vector<pf::Ref<GXControl>>(_subviews))
        if (std::find(controls.begin(), controls.end(), child) == controls.end())
            child->removeFromSuperview();
    for (size_t i = 0; i < controls.size(); ++i) {
        if (i < _subviews.size() && _subviews[i] == controls[i]) continue;
        insertSubviewAtIndex(controls[i], i);
    }
    if (!_focusedControl) _focusControlTreeWithDefaults();
}

// Each child of that name is offered the focus in turn, so with duplicates the last one able to
// take it wins. True means only that a name matched, not that the focus moved.
bool GXControl::setFocusToGlyphNamed(const std::string& name) {
    bool matched = false;
    for (const auto& child : std::vector<pf::Ref<GXControl>>(_subviews)) {
        if (child->name() != name) continue;
        setFocusedControl(child.get());
        matched = true;
    }
    return matched;
}

GXControl* GXControl::firstControlNamed(std::string_view name) const {
    return controlForLayer(firstLayerNamed(*_layer, name));
}

// Starts with the control itself and stops at the first ancestor whose value is not null.
pf::Value GXControl::inheritedValueForKey(std::string_view key) const {
    for (const GXControl* control = this; control; control = control->superview()) {
        pf::Value value = control->valueForKey(std::string(key));
        if (!value.isNull()) return value;
    }
    return {};
}

void GXControl::setValueForKeyCascade(const pf::Value& value, const std::string& key,
                                      bool cascade) {
    setValueForKey(value, key);
    if (!cascade) return;
    for (auto& child : std::vector<pf::Ref<GXControl>>(_subviews))
        child->setValueForKeyCascade(value, key, true);
}

// Values on the layer.

pf::Value GXControl::object() const { return _layer->valueForKey(kObjectKey); }
void GXControl::setObject(pf::Value object) { _layer->setValueForKey(object, kObjectKey); }
std::string GXControl::identifier() const {
    return _layer->valueForKey(kIdentifierKey).stringValue();
}
void GXControl::setIdentifier(std::string identifier) {
    _layer->setValueForKey(pf::Value(std::move(identifier)), kIdentifierKey);
}

pf::IRef<GXSelectionHandler> GXControl::selectionHandler() const {
    pf::Ref<pf::Object> object = _layer->valueForKey(kSelectionHandlerKey).objectValue();
    auto* handler = dynamic_cast<GXSelectionHandler*>(object.get());
    if (!handler) return nullptr;
    // Pairs the handler interface with the object that owns it, so the handler stays alive while
    // the caller holds the result.
    return pf::IRef<GXSelectionHandler>(std::move(object), handler);
}

void GXControl::setSelectionHandler(pf::IRef<GXSelectionHandler> handler) {
    _layer->setValueForKey(handler ? pf::Value(handler.object()) : pf::Value(),
                           kSelectionHandlerKey);
}

bool GXControl::avoidsCursor() const { return _layer->valueForKey(kAvoidsCursorKey).boolValue(); }
void GXControl::setAvoidsCursor(bool avoids) { _layer->setValueForKey(avoids, kAvoidsCursorKey); }
const std::string& GXControl::name() const { return _layer->name(); }
void GXControl::setName(std::string name) { _layer->setName(std::move(name)); }

// Four keys are answered from the control; all others are looked up on the layer.
pf::Value GXControl::valueForKey(const std::string& key) const {
    if (key == "focused") return _focused;
    if (key == "focusedControl") return pf::Value(_focusedControl);
    if (key == "acceptsFocus") return acceptsFocus();
    if (key == "name") return name();
    return _layer->valueForKey(key);
}

// Only these two keys reach a setter. Writing "focused" or "focusedControl" does not move the
// focus; use setFocusedControl().
void GXControl::setValueForKey(const pf::Value& value, const std::string& key) {
    if (key == "acceptsFocus") return setAcceptsFocus(value.boolValue());
    if (key == "name") return setName(value.stringValue());
    _layer->setValueForKey(value, key);
}

void GXControl::setKeyEventTargetControl(GXControl* control) {
    // Only a direct child can be the target; any other control leaves the present one unchanged.
    // Null clears it.
    if (control && (control == this || control->superview() != this)) return;
    _keyEventTargetControl = pf::Ref<GXControl>(control);
}

// Moves no focus by itself: the choice is consulted the next time initialFocus() runs, after the
// previously focused child. A control that is not a direct child is ignored.
void GXControl::setDefaultFocus(GXControl* control) {
    if (control && control->superview() != this) return;
    _defaultFocus = pf::Ref<GXControl>(control);
}

// Layout.

void GXControl::setNeedsLayout() { _layer->setNeedsLayout(); }
void GXControl::layoutIfNeeded() { _layer->layoutIfNeeded(); }

void GXControl::layoutSublayersOfLayer(PFLayer& layer) {
    if (&layer == _layer.get()) layoutSubviews();
}

void GXControl::layoutSubviews() {
    // While the control is inactive a layout pass does nothing, so layoutSubcontrols() is reached
    // from here only when it is active.
    if (_controlActive) layoutSubcontrols();
}

pf::Ref<pf::Object> GXControl::actionForLayerForKey(PFLayer&, std::string_view key) {
    return preferredActionForKey(key);
}

pf::Size GXControl::computeSizeThatFitsControlFrames(const pf::Value& controlFrames) {
    // Starts from the null rectangle, not a zero one, so the origin is not drawn into the union.
    // Frames 20 by 20 at (10, 10) and (40, 10) give a size of 50 by 20.
    pf::Rect all = pf::Rect::null;
    for (const auto& entry : controlFrames.arrayValue()) {
        const pf::Value& frame = entry["frame"];
        if (!frame.isDictionary()) continue;
        pf::Rect r(frame["x"].doubleValue(), frame["y"].doubleValue(),
                   frame["width"].doubleValue(), frame["height"].doubleValue());
        all = all.unionWith(r);
    }
    return all.isNull() ? pf::Size{0, 0} : all.size;
}

void GXControl::layoutSubcontrolsWithControlFrames(const pf::Value& controlFrames) {
    for (const auto& entry : controlFrames.arrayValue()) {
        const pf::Value& frame = entry["frame"];
        auto view = entry["view"].objectValueAs<GXControl>();
        // An entry without a frame dictionary or without a control is skipped; the others are
        // still placed.
        if (!frame.isDictionary() || !view) continue;
        view->setFrame({frame["x"].doubleValue(), frame["y"].doubleValue(),
                        frame["width"].doubleValue(), frame["height"].doubleValue()});
    }
}

// The transform that puts content of the given size into the bounds, by scaling and shifting
// alone. Modes 0 to 3 scale; modes 4 to 12 keep the size and align the content to the centre, an
// edge or a corner.
pf::AffineTransform GXControl::contentModeTransformForSize(pf::Size size) const {
    pf::Rect b = bounds();
    double bx = b.origin.x, by = b.origin.y, bw = b.size.width, bh = b.size.height;
    double w = size.width, h = size.height;
    pf::AffineTransform t;
    auto place = [&](double tx, double ty) {
        t.tx = tx;
        t.ty = ty;
    };
    switch (_contentMode) {
    case 0:
    case 3:
        // The comparison also covers empty content in empty bounds, where the division would be 0
        // / 0.
        t.a = w == bw ? 1 : bw / w;
        t.d = h == bh ? 1 : bh / h;
        place(bx, by);
        break;
    case 1:
    case 2: {
        // Mode 1 fits the content inside, mode 2 covers the bounds. Content of 200 by 100 in
        // bounds of 100 by 100 is scaled by 0.5 and shifted 25 in y for mode 1, or scaled by 1 and
        // shifted -50 in x for mode 2.
        double s = _contentMode == 1 ? std::min(bw / w, bh / h) : std::max(bw / w, bh / h);
        t.a = t.d = s;
        place(bx + (bw - w * s) / 2, by + (bh - h * s) / 2);
        break;
    }
    case 4: place(bx + bw / 2 - w / 2, by + bh / 2 - h / 2); break;
    case 5: place(bx + bw / 2 - w / 2, by + bh - h); break;
    case 6: place(bx + bw / 2 - w / 2, by); break;
    case 7: place(bx, by + bh / 2 - h / 2); break;
    case 8: place(bx + bw - w, by + bh / 2 - h / 2); break;
    case 9: place(bx, by + bh - h); break;
    case 10: place(bx + bw - w, by + bh - h); break;
    case 11: place(bx, by); break;
    case 12: place(bx + bw - w, by); break;
    default: break;
    }
    return t;
}

// Activation.

void GXControl::controlWasActivated() {
    // Set before the children are told, so a parent is already active when its child is. Event
    // handling, layout and being a focus candidate all depend on this flag.
    _controlActive = true;
    for (auto& child : std::vector<pf::Ref<GXControl>>(_subviews)) child->controlWasActivated();
}

void GXControl::controlWasDeactivated() {
    _controlActive = false;
    for (auto& child : std::vector<pf::Ref<GXControl>>(_subviews)) child->controlWasDeactivated();
}

void GXControl::windowMaxBoundsChanged() {
    for (auto& child : std::vector<pf::Ref<GXControl>>(_subviews)) child->windowMaxBoundsChanged();
    setNeedsLayout();
}

// Event routing.

bool GXControl::gxEventAction(GXEvent& event) {
    PF_DCHECK(pf::Thread::isMainThread());
    // An inactive control also keeps the event from everything below it.
    if (!_controlActive) return false;
    pf::Ref<GXControl> protectedThis(this);
    if (auto delegate = _gxEventDelegate.strongRef())
        if (delegate->gxEventActionWithControl(event, *this)) return true;
    if (_eventHandlerBlock) {
        // Runs a copy, because the block may replace or clear _eventHandlerBlock and would
        // otherwise destroy itself while running.
        EventHandlerBlock block = _eventHandlerBlock;
        if (block(event)) return true;
    }
    int32_t action = event.remoteAction();
    int32_t value = event.value();
    // The chosen child sees key events ahead of the focus chain; if it declines, the event carries
    // on below.
    if (action == kGXKeyEvent && _keyEventTargetControl) {
        pf::Ref<GXControl> target = _keyEventTargetControl;
        if (target->gxKeyEvent(event)) return true;
    }
    // This recursion gives the deepest focused control the first chance to move the focus or be
    // selected. Each ancestor gets its turn only after a false from below.
    if (pf::Ref<GXControl> focused = _focusedControl)
        if (focused->gxEventAction(event)) return true;
    if (value == kGXEventValueButtonDown || value == kGXEventValueRepeat ||
        value == kGXEventValueEaseOut) {
        pf::Point point = _focusedPointForEvent(event);
        if (_focusControlTreeForEventNearPoint(event, point)) {
            // Only the first press makes the sound; repeats while the button is held move the
            // focus silently.
            if (value == kGXEventValueButtonDown) GXSoundHandler::playSound(kFocusMoveSound);
            return true;
        }
    }
    // A false from here or from the select case below sends the event back to the parent, whose
    // own handler is tried next.
    if (action == kGXRemotePlayPauseButton || action == kGXRemotePlay) {
        auto handler = selectionHandler();
        if (handler && handler->implementsHandlePlayForControl())
            return handler->handlePlayForControl(*this);
        return false;
    }
    if (action == kGXRemotePlayPauseSelectButton || action == kGXRemoteSelectButton) {
        auto handler = selectionHandler();
        return handler ? handler->handleSelectionForControl(*this) : false;
    }
    return false;
}

bool GXControl::gxKeyEvent(GXEvent& event) {
    auto delegate = _gxEventDelegate.strongRef();
    return delegate ? delegate->gxKeyEventWithControl(event, *this) : false;
}

// The focus chain.

void GXControl::_setControlFocused(bool focused) {
    // Hooks and observers hear of real changes only.
    if (focused == _focused) return;
    pf::Ref<GXControl> protectedThis(this);
    changeValueForKey("focused", [&] { _focused = focused; });
    if (focused)
        controlWasFocused();
    else
        controlWasUnfocused();
}

// Changes one link of the chain and leaves the links below the old and new child alone;
// _changeFocusTo() clears those first. The old child loses the focus before the new one gains it,
// with one notification before and one after the whole change.
void GXControl::_setFocus(GXControl* child) {
    if (child == _focusedControl.get()) return;
    pf::Ref<GXControl> protectedThis(this);
    // Remembers whether a child holds the focus, so that _focusControlTreeForEventNearPoint()
    // sends the first directional event to the initial focus and lets later ones go by direction.
    if (_ignoreDirectionalInfoForFocus) _focusByDirectionEnabled = child != nullptr;
    postFocusNotification(kGXControlFocusWillChangeNotification, this);
    pf::Ref<GXControl> old = _focusedControl;
    if (old) {
        old->_setControlFocused(false);
        // Recorded even when the focus goes to nobody, which lets initialFocus() return to this
        // child later.
        __previousFocus = old;
    }
    pf::Ref<GXControl> next(child);
    changeValueForKey("focusedControl", [&] { _focusedControl = next; });
    if (next) next->_setControlFocused(true);
    postFocusNotification(kGXControlFocusChangedNotification, this);
}

// Empties the old branch link by link, then sets the new child. False means the child already had
// the focus and nothing was touched; callers use that to let an event travel on.
bool GXControl::_changeFocusTo(GXControl* child) {
    if (child == _focusedControl.get()) return false;
    pf::Ref<GXControl> protectedThis(this);
    pf::Ref<GXControl> walker = _inhibitsFocusForChildren ? pf::Ref<GXControl>(this)
                                                          : _focusedControl;
    while (walker) {
        // The link below must be read before _setFocus(nullptr) clears it.
        pf::Ref<GXControl> below = walker->_focusedControl;
        walker->_setFocus(nullptr);
        walker = below;
    }
    _setFocus(_inhibitsFocusForChildren ? nullptr : child);
    return true;
}

bool GXControl::_focusControlTreeWithDefaults() {
    pf::Ref<GXControl> protectedThis(this);
    // A control outside the focus chain aims at null, so its own chain is emptied. One inside it
    // picks its initial focus, and the recursion below repeats this down to a leaf.
    pf::Ref<GXControl> target(_focused ? _initialFocus() : nullptr);
    if (!_changeFocusTo(target.get())) return false;
    if (target) target->_focusControlTreeWithDefaults();
    return true;
}

GXControl* GXControl::_initialFocus() {
    GXControl* focus = initialFocus();
    // Discards a choice that is no longer a direct child, such as a remembered control that has
    // since moved to another parent.
    return focus && focus->superview() == this ? focus : nullptr;
}

GXControl* GXControl::initialFocus() {
    if (_inhibitsFocusForChildren) return nullptr;
    // The order of preference is the child focused last, then the default, then the first active
    // child that accepts the focus.
    if (__previousFocus && __previousFocus->acceptsFocus()) return __previousFocus.get();
    if (_defaultFocus && _defaultFocus->acceptsFocus()) return _defaultFocus.get();
    for (auto& child : _subviews)
        if (child->_controlActive && child->acceptsFocus()) return child.get();
    return nullptr;
}

void GXControl::setFocusedControl(GXControl* child) {
    // Whether the control runs a focus chain below itself is its own setting; what acceptsFocus()
    // answers is how its parent sees it as a candidate. The two differ for the root view: it is
    // never a candidate, yet the window moves the focus between its planes through it.
    if (!_acceptsFocus && !acceptsFocus()) return;
    // The child must accept the focus and be a direct child, otherwise the request is dropped.
    // Null passes and clears the focus.
    if (child && (!child->acceptsFocus() || child->superview() != this)) return;
    if (!_focused) {
        // While this control is itself unfocused the wish is only stored. initialFocus() looks at
        // this field first, so the child gets the focus once this control does.
        __previousFocus = pf::Ref<GXControl>(child);
        return;
    }
    if (child == _focusedControl.get()) return;
    pf::Ref<GXControl> protectedChild(child);
    _changeFocusTo(child);
    if (child) child->_focusControlTreeWithDefaults();
}

GXControl* GXControl::_focusedLeafControl() {
    GXControl* leaf = this;
    while (leaf->_focusedControl) leaf = leaf->_focusedControl.get();
    return leaf;
}

void GXControl::_reevaluateFocusTree() {
    // Leaves a focused child alone as long as it still accepts the focus, so this can be called
    // after any change.
    if (_focused && (!_focusedControl || !_focusedControl->acceptsFocus()))
        _focusControlTreeWithDefaults();
}

void GXControl::setAcceptsFocus(bool accepts) {
    if (accepts == _acceptsFocus) return;
    _acceptsFocus = accepts;
    // The parent replaces a focused child that has stopped accepting. One that has just begun to
    // accept is considered only if the parent has no usable focus.
    if (GXControl* parent = superview()) parent->_reevaluateFocusTree();
}

void GXControl::setInhibitsFocusForChildren(bool inhibits) {
    if (inhibits == _inhibitsFocusForChildren) return;
    _inhibitsFocusForChildren = inhibits;
    // Clears whatever focus lies below. Lifting the inhibition gives no child the focus by itself.
    _changeFocusTo(nullptr);
}

// Directional focus.

pf::Point GXControl::_focusedPointForEvent(GXEvent& event) {
    GXControl* leaf = _focusedLeafControl();
    GXFocusEdge edge = GXFocusEngine::focusEdgeForEventElementPositionElementBounds(
        event, leaf->center(), leaf->bounds().size);
    pf::Point point = GXMidpointBetweenPoints(edge.start, edge.end);
    if (leaf == this) return point;
    // The leaf's centre is given in its parent's coordinates, so the point is converted from the
    // parent and not from the leaf. A leaf other than this control always has a parent.
    GXControl* leafParent = leaf->superview();
    return leafParent->convertPointToControl(point, this);
}

bool GXControl::_focusControlTreeForEventNearPoint(GXEvent& event, pf::Point point) {
    pf::Ref<GXControl> protectedThis(this);
    if (!_focused) return _changeFocusTo(nullptr);
    if (_ignoreDirectionalInfoForFocus && !_focusByDirectionEnabled) {
        GXControl* initial = _initialFocus();
        // Already at the initial focus: false lets the event go on to an ancestor.
        if (_focusedControl.get() == initial) return false;
        setFocusedControl(initial);
        return true;
    }
    pf::Ref<GXControl> next(focusedControlForEventFocusPoint(event, point));
    // No change means nothing suitable lay in that direction among these children; the parent then
    // tries among its own.
    if (!_changeFocusTo(next.get())) return false;
    // _changeFocusTo() has just stored the child that was left. The loop follows the branch below
    // it through the remembered focuses, and if a control there ignores direction, the new child
    // takes its initial focus instead of the nearest descendant.
    for (GXControl* previous = __previousFocus.get(); previous;
         previous = previous->__previousFocus.get()) {
        if (previous->_ignoreDirectionalInfoForFocus) {
            if (next) next->setFocusedControl(next->_initialFocus());
            return true;
        }
    }
    if (next) {
        // Repeats the search one level down with the same point in the child's coordinates, so
        // that the focus lands near where it came from.
        next->_focusControlTreeForEventNearPoint(event, convertPointToControl(point, next.get()));
        // Nothing of it lay in the direction of travel: it takes its own initial focus, so that
        // the chain still reaches a leaf.
        if (!next->_focusedControl) next->_focusControlTreeWithDefaults();
    }
    return true;
}

// Searches from an edge of no length, with the point as both its ends. When nothing is found the
// present focus is returned, which _changeFocusTo() then reports as no change.
GXControl* GXControl::focusedControlForEventFocusPoint(GXEvent& event, pf::Point& focusPoint) {
    pf::Ref<pf::Object> found = GXFocusEngine::newFocusForEdgeCurrentCandidateContainerEvent(
        {focusPoint, focusPoint}, _focusedControl ? _focusedControl->layer() : nullptr, *this,
        event);
    auto* control = dynamic_cast<GXControl*>(found.get());
    return control ? control : _focusedControl.get();
}

// Focus container.

std::vector<pf::Ref<pf::Object>> GXControl::focusCandidates() const {
    std::vector<pf::Ref<pf::Object>> candidates;
    // Candidates are handed out as layers, not controls. The candidate methods below cast back
    // without a check, so they must be given only layers.
    for (const auto& control : controlSearchOrderInProximityToControl(_focusedControl.get()))
        if (control) candidates.push_back(pf::Ref<pf::Object>(control->layer()));
    return candidates;
}

pf::KeyValueArray<GXControl> GXControl::accessibilityControls() const {
    // The array keeps the control while someone holds it.
    pf::Ref<GXControl> self(const_cast<GXControl*>(this));
    return pf::KeyValueArray<GXControl>(
        [self] { return int32_t(self->subviews().size()); },
        [self](int32_t index) -> GXControl* {
            const auto& children = self->subviews();
            // An index out of range, negative ones included, gives null.
            return index >= 0 && size_t(index) < children.size() ? children[size_t(index)].get()
                                                                 : nullptr;
        },
        [self](const GXControl* control) -> int32_t {
            const auto& children = self->subviews();
            for (size_t i = 0; i < children.size(); ++i)
                if (children[i].get() == control) return int32_t(i);
            return pf::KeyValueArray<GXControl>::kNotFound;
        });
}

pf::Point GXControl::positionForFocusCandidate(const pf::Object& candidate) const {
    return static_cast<const PFLayer&>(candidate).position();
}

pf::Size GXControl::boundsForFocusCandidate(const pf::Object& candidate) const {
    return static_cast<const PFLayer&>(candidate).bounds().size;
}

pf::Ref<pf::Object> GXControl::focusObjectForCandidate(const pf::Object* candidate) const {
    // Turns the layer the engine worked with back into its control; null when the layer has none.
    return pf::Ref<pf::Object>(controlForLayer(static_cast<const PFLayer*>(candidate)));
}

bool GXControl::eligibilityForFocusCandidate(const pf::Object& candidate) const {
    GXControl* control = controlForLayer(static_cast<const PFLayer*>(&candidate));
    // Inactive controls and layers without a control are not eligible, even though
    // focusCandidates() may list them.
    return control && control->acceptsFocus() && control->_controlActive;
}

std::string GXControl::debugDescriptionForFocusCandidate(const pf::Object&) const { return {}; }

void GXControl::_dumpFocusTree() {
    GXControl* top = this;
    while (top->superview()) top = top->superview();
    _KRXLog(4, kKRXSystemLog, "--------- Focus Tree ---------");
    // Follows the focused links from the root, so the log shows one chain ending at the focused
    // leaf, not the whole tree.
    for (GXControl* c = top; c; c = c->_focusedControl.get()) {
        std::string className = typeid(*c).name();
        _KRXLog(4, kKRXSystemLog, "%p (%@|%@) : Position = %f, %f", static_cast<void*>(c),
                className, c->description(), c->center().x, c->center().y);
    }
    _KRXLog(4, kKRXSystemLog, "------------------------------");
}

std::string GXControl::description() const {
    return pf::format("%@%@%@", pf::Object::description(), std::string(_focused ? " <focused>" : ""),
                      std::string(isFirstResponder() ? " <first-responder>" : ""));
}
