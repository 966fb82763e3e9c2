/*
 * Implements a tree of layers with observable, animatable state. State setters go through
 * changeState, which tells observers, writes the model state, counts the change and runs the key's
 * action, by default a PFBasicAnimation. Animations leave the model state alone: presentationState
 * lays them over a copy for a given time, and updateAnimations reports their starts and ends. A
 * parent holds references to its sublayers, while the link back is cleared whenever they part.
 * Delegates and observers may change the tree while they are called, hence the local references
 * and copied lists around such calls.
 */
#include "platform/graphics/PFLayer.h"

#include "platform/graphics/Animation.h"
#include "platform/graphics/AnimationScheduler.h"
#include "platform/graphics/Compositor.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/GraphicsClock.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/LayerDelegate.h"
#include "platform/graphics/LayerFilter.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/graphics/Transaction.h"

#include <algorithm>
#include <atomic>

using pf::Point;
using pf::Rect;
using pf::Ref;
using pf::Value;

// One animation under its key. `started` is set once the start has been reported. `participation`
// is the entry's share in a transaction; it is moved out, leaving null, when an animation that
// stays attached has reported its end.
struct PFLayer::AnimationEntry {
    std::string key;
    Ref<pf::Animation> animation;
    bool started = false;
    std::shared_ptr<pf::Transaction::Participation> participation;
};

// Totals over all layers, atomic so that threads may read and change them at once. The fields of a
// layer have no such cover.
static std::atomic<uint64_t> layerChangeCount{0};
static std::atomic<size_t> animationCount{0};

uint64_t PFLayer::changeCount() { return layerChangeCount.load(); }
size_t PFLayer::runningAnimationCount() { return animationCount.load(); }
// Raises the layer's own version and the global count together, so a reader can notice a change by
// comparing one number.
void PFLayer::noteChange() {
    ++_stateVersion;
    layerChangeCount.fetch_add(1);
}

PFLayer::PFLayer() = default;

PFLayer::~PFLayer() {
    // Animations still attached get no start or stop report here, so their participations are
    // ended directly. Sublayers may outlive this layer through other references, so their links
    // back to it must be cleared.
    animationCount.fetch_sub(_animations.size());
    for (auto& entry : _animations) pf::Transaction::endParticipation(entry.participation);
    for (auto& sublayer : _sublayers) sublayer->_superlayer.clear();
}

Ref<PFLayer> PFLayer::layer() { return pf::make<PFLayer>(); }

// Setters.

void PFLayer::changeState(std::string_view key, const Value& value) {
    // Setting an equal value ends here, with no notice, no counted change and no action.
    Value old = _state.valueForKeyPath(key);
    if (old == value) return;
    // The action starts from what is on show, not from the model value: if a fade to 0 is at 0.5
    // when opacity is set back to 1, the way up begins at 0.5. This must be read before the state
    // is written.
    Value shown = _animations.empty() ? old : presentationState(pf::graphicsNow()).valueForKeyPath(key);
    // Observers hear of the property the path starts with ("filters" for "filters.dim.inputColor").
    std::string observed(key.substr(0, key.find('.')));
    willChangeValueForKey(observed);
    // A refused value still needs the closing call, so that the will and did notices stay paired,
    // but it counts no change and runs no action.
    if (!_state.setValueForKeyPath(value, key)) {
        didChangeValueForKey(observed);
        return;
    }
    noteChange();
    // New contents raise the content version, as setNeedsDisplay does; changes such as position or
    // opacity leave it alone.
    if (key == "contents") ++_contentVersion;
    didChangeValueForKey(observed);
    // Comes last, when the state holds the new value: a default animation is given only its start
    // and takes the model value as its end.
    runAction(key, shown);
}

void PFLayer::runAction(std::string_view key, const Value& oldValue) {
    // A presentation copy is a snapshot, so changing it starts nothing.
    if (_isPresentation) return;
    // Stands before the test for disabled actions, so a transaction is open after the change even
    // when no action follows.
    pf::Transaction::ensureOpen();
    if (pf::Transaction::disableActions()) return;
    Ref<pf::Object> action = actionForKey(key);
    // An answer that is not a LayerAction is passed over without effect. The reference taken below
    // keeps the layer alive while foreign code runs.
    if (auto* runnable = dynamic_cast<pf::LayerAction*>(action.get())) {
        Ref<PFLayer> protectedThis(this);
        runnable->runActionForKey(key, *this, oldValue);
    }
}

void PFLayer::setBounds(const Rect& r) {
    // Taken before changeState overwrites it, since the sublayers are resized by the step from the
    // old size to the new. A change of origin alone neither resizes them nor asks for layout.
    pf::Size old = _state.bounds.size;
    bool resized = r.size != old;
    changeState("bounds", pf::valueWithRect(r));
    if (!resized) return;
    resizeSublayers(old);
    setNeedsLayout();
}

void PFLayer::resizeSublayers(pf::Size oldSize) {
    std::vector<Ref<PFLayer>> sublayers = _sublayers;  // resizing may re-enter
    for (auto& sublayer : sublayers)
        if (sublayer->_autoresizingMask) sublayer->resizeWithSuperlayerSize(oldSize, _state.bounds.size);
}

// Shares the change of one dimension among the flexible parts of [margin, size, margin].
static void autoresize(double oldTotal, double newTotal, bool flexibleBefore, bool flexibleSize, bool flexibleAfter,
                       double& origin, double& size) {
    // Flexible parts share the change in proportion to their lengths. Take a total going from 100
    // to 150 with 20 before, a size of 60 and 20 after, the last two flexible: the size gets 50 *
    // 60 / 80 = 37.5 and becomes 97.5, the origin stays at 20, and the space after takes the other
    // 12.5.
    double delta = newTotal - oldTotal;
    if (delta == 0 || !(flexibleBefore || flexibleSize || flexibleAfter)) return;
    double before = origin, after = oldTotal - origin - size;
    double flexibleSpan = (flexibleBefore ? before : 0) + (flexibleSize ? size : 0) + (flexibleAfter ? after : 0);
    int parts = int(flexibleBefore) + int(flexibleSize) + int(flexibleAfter);
    auto share = [&](bool flexible, double part) {
        if (!flexible) return 0.0;
        // When the flexible parts have no length there is no proportion to go by, so they share
        // evenly: 50 over two parts gives 25 each.
        return flexibleSpan > 0 ? delta * part / flexibleSpan : delta / parts;
    };
    origin += share(flexibleBefore, before);
    // The margin after is not returned, as it is whatever the origin and size leave over.
    // Shrinking stops at a size of zero.
    size = std::max(0.0, size + share(flexibleSize, size));
}

void PFLayer::resizeWithSuperlayerSize(pf::Size oldSize, pf::Size newSize) {
    // Margins are measured in the superlayer's space, so this works on the frame and not on the
    // bounds. For a layer without a transform, setFrame reaches setBounds, which carries a new
    // size on to this layer's own sublayers.
    Rect f = frame();
    double x = f.minX(), y = f.minY(), w = f.width(), h = f.height();
    uint32_t m = _autoresizingMask;
    autoresize(oldSize.width, newSize.width, m & kAutoresizingFlexibleLeftMargin, m & kAutoresizingFlexibleWidth,
               m & kAutoresizingFlexibleRightMargin, x, w);
    // "Top" is the low-y side here, as the layer's own coordinates put it.
    autoresize(oldSize.height, newSize.height, m & kAutoresizingFlexibleTopMargin, m & kAutoresizingFlexibleHeight,
               m & kAutoresizingFlexibleBottomMargin, y, h);
    setFrame(Rect(x, y, w, h));
}
void PFLayer::setPosition(Point p) { changeState("position", pf::valueWithPoint(p)); }
void PFLayer::setAnchorPoint(Point p) { changeState("anchorPoint", pf::valueWithPoint(p)); }
void PFLayer::setZPosition(double z) { changeState("zPosition", Value(z)); }
void PFLayer::setTransform(const pf::Transform3D& t) { changeState("transform", pf::valueWithTransform(t)); }
void PFLayer::setSublayerTransform(const pf::Transform3D& t) {
    changeState("sublayerTransform", pf::valueWithTransform(t));
}
void PFLayer::setFrame(const Rect& r) {
    // Turns negative widths and heights into positive ones covering the same area, so the sums
    // below can rely on the minimum corner.
    Rect f = r.standardized();
    if (!_state.transform.isIdentity()) {
        // A transformed layer has no frame of its own to set; move it only.
        setPosition({f.minX() + _state.anchorPoint.x * f.width(), f.minY() + _state.anchorPoint.y * f.height()});
        return;
    }
    // The position is where the anchor point falls in the frame: x 100, width 200 and anchor 0.5
    // give 200. The bounds keep their origin, so a scrolled layer stays scrolled.
    setPosition({f.minX() + _state.anchorPoint.x * f.width(), f.minY() + _state.anchorPoint.y * f.height()});
    setBounds(Rect(_state.bounds.origin, f.size));
}
void PFLayer::setGeometryFlipped(bool b) { changeState("geometryFlipped", Value(b)); }
void PFLayer::setOpacity(double o) { changeState("opacity", Value(o)); }
void PFLayer::setHidden(bool h) { changeState("hidden", Value(h)); }
static Value colorValue(const Ref<PFColor>& c) { return c ? Value(c) : Value(); }
void PFLayer::setBackgroundColor(Ref<PFColor> c) { changeState("backgroundColor", colorValue(c)); }
void PFLayer::setBorderColor(Ref<PFColor> c) { changeState("borderColor", colorValue(c)); }
void PFLayer::setBorderWidth(double w) { changeState("borderWidth", Value(w)); }
void PFLayer::setCornerRadius(double r) { changeState("cornerRadius", Value(r)); }
void PFLayer::setMasksToBounds(bool b) { changeState("masksToBounds", Value(b)); }
// The mask lives outside the state, so no action runs and the change is counted by hand. A layer
// taken as a mask first leaves its place in the tree, and its superlayer link is not set to this
// layer.
void PFLayer::setMask(Ref<PFLayer> mask) {
    if (mask == _mask) return;
    if (mask) mask->removeFromSuperlayer();
    changeValueForKey("mask", [&] { _mask = std::move(mask); });
    noteChange();
}
void PFLayer::setEdgeAntialiasingMask(uint32_t m) { changeState("edgeAntialiasingMask", Value(int64_t(m))); }
void PFLayer::setShouldRasterize(bool b) { changeState("shouldRasterize", Value(b)); }
void PFLayer::setShadowOffset(pf::Size s) { changeState("shadowOffset", pf::valueWithSize(s)); }
void PFLayer::setShadowRadius(double r) { changeState("shadowRadius", Value(r)); }
void PFLayer::setShadowOpacity(double o) { changeState("shadowOpacity", Value(o)); }
void PFLayer::setShadowColor(Ref<PFColor> c) { changeState("shadowColor", colorValue(c)); }
// An empty list is stored as null, so having no filters has one form and replacing one kind of
// "none" with the other is not a change.
void PFLayer::setFilters(const Value& filters) { changeState("filters", filters.count() ? filters : Value()); }
void PFLayer::setContents(Ref<pf::Image> image) { changeState("contents", image ? Value(image) : Value()); }
void PFLayer::setContentsRect(const Rect& r) { changeState("contentsRect", pf::valueWithRect(r)); }
void PFLayer::setContentsTransform(const pf::Transform3D& t) {
    changeState("contentsTransform", pf::valueWithTransform(t));
}
void PFLayer::setContentsCenter(const Rect& r) { changeState("contentsCenter", pf::valueWithRect(r)); }
void PFLayer::setContentsGravity(std::string_view g) { changeState("contentsGravity", Value(g)); }

// No state value changes here, so observers hear nothing and no action runs. The raised content
// version is what marks earlier drawing as out of date.
void PFLayer::setNeedsDisplay() {
    _needsDisplay = true;
    ++_contentVersion;
    noteChange();
}

void PFLayer::drawInContext(pf::GraphicsContext& context) {
    if (auto delegate = _delegate.strongRef()) delegate->drawLayerInContext(*this, context);
}

void PFLayer::renderInContext(pf::GraphicsContext& context) { pf::Compositor::renderLayerInContext(*this, context); }

bool PFLayer::drawsContent() const {
    auto delegate = _delegate.strongRef();
    return delegate && delegate->drawsLayerContent(*this);
}

void PFLayer::setName(std::string name) {
    if (name == _name) return;
    changeValueForKey("name", [&] { _name = std::move(name); });
}

pf::LayerDelegate* PFLayer::delegate() const {
    // A bare pointer that keeps nothing alive. The methods here that call the delegate take a
    // strong reference for the length of the call instead.
    return _delegate.isNull() ? nullptr : const_cast<pf::LayerDelegate*>(_delegate.unsafePtr());
}

Value PFLayer::valueForKey(const std::string& key) const {
    // The fields held outside the state are tried first, then the state, then the free values, so
    // a custom value cannot hide a built-in property.
    if (key == "name") return _name.empty() ? Value() : Value(_name);
    if (key == "mask") return _mask ? Value(_mask) : Value();
    if (key == "sublayers") {
        Value array = Value::array();
        for (auto& sublayer : _sublayers) array.append(Value(sublayer));
        return array;
    }
    if (pf::LayerState::isStateKeyPath(key)) return _state.valueForKeyPath(key);
    return _values[key];
}

void PFLayer::setValueForKey(const Value& value, const std::string& key) {
    if (key == "name") return setName(value.stringValue());
    if (key == "mask") return setMask(value.objectValueAs<PFLayer>());
    if (pf::LayerState::isStateKeyPath(key)) {
        // Filters take the way through their setter, which turns an empty list into null.
        if (key == "filters") return setFilters(value);
        return changeState(key, value);
    }
    // Custom values tell observers but count no change and run no action, since they are not part
    // of the state.
    changeValueForKey(key, [&] {
        if (value.isNull()) _values.removeObjectForKey(key);
        else _values.setObjectForKey(value, key);
    });
}

Value PFLayer::valueForKeyPath(std::string_view keyPath) const {
    // Only a plain key can reach the name, the mask, the sublayers or custom values; a dotted path
    // looks into the state alone.
    if (keyPath.find('.') == std::string_view::npos) return valueForKey(std::string(keyPath));
    return _state.valueForKeyPath(keyPath);
}

void PFLayer::setValueForKeyPath(const Value& value, std::string_view keyPath) {
    if (keyPath.find('.') == std::string_view::npos) return setValueForKey(value, std::string(keyPath));
    changeState(keyPath, value);
}

// Tree.

void PFLayer::sublayersWillChange() {
    // Opens a change to the sublayer list. sublayersDidChange has to follow, to close the notice
    // and run the action.
    noteChange();
    willChangeValueForKey("sublayers");
}

void PFLayer::sublayersDidChange() {
    didChangeValueForKey("sublayers");
    // Actions for this key get no old value. There is no default animation for it, so only the
    // delegate or the actions table can supply one.
    runAction("sublayers", Value());
}

void PFLayer::detachFromSuperlayer() {
    // Unlinks both sides without any notice. removeFromSuperlayer wraps it in the paired notices
    // and keeps both layers alive meanwhile.
    PFLayer* parent = superlayer();
    if (!parent) return;
    auto& siblings = parent->_sublayers;
    auto it = std::find_if(siblings.begin(), siblings.end(), [this](auto& l) { return l.get() == this; });
    _superlayer.clear();
    if (it != siblings.end()) siblings.erase(it);  // may drop the last reference: do it last
}

void PFLayer::insertSublayerAtIndex(Ref<PFLayer> layer, size_t index) {
    if (!layer || layer.get() == this) return;
    if (layer->superlayer() == this) {
        // Moving within this layer: the index counts the other sublayers.
        auto it = std::find(_sublayers.begin(), _sublayers.end(), layer);
        _sublayers.erase(it);
    } else {
        layer->removeFromSuperlayer();
    }
    sublayersWillChange();
    // Cut to the length only now, after the layer has left its old place and observers have been
    // told, as both can shorten the list. An index of 5 in a list of 2 becomes 2, the end.
    index = std::min(index, _sublayers.size());
    layer->_superlayer = this;
    _sublayers.insert(_sublayers.begin() + long(index), layer);
    sublayersDidChange();
}

void PFLayer::addSublayer(Ref<PFLayer> layer) {
    // For a layer already in this list the index counts only the others: moving one of three to
    // the end means index 2.
    size_t end = _sublayers.size();
    if (layer && layer->superlayer() == this) --end;
    insertSublayerAtIndex(std::move(layer), end);
}

void PFLayer::insertSublayerBelow(Ref<PFLayer> layer, PFLayer* sibling) {
    auto it = std::find_if(_sublayers.begin(), _sublayers.end(), [&](auto& l) { return l.get() == sibling; });
    // A sibling that is not in this layer puts the new layer at the end.
    if (it == _sublayers.end()) return addSublayer(std::move(layer));
    size_t index = size_t(it - _sublayers.begin());
    if (layer && layer->superlayer() == this) {
        auto own = std::find(_sublayers.begin(), _sublayers.end(), layer);
        // Taking the layer out from in front of the sibling moves the sibling down by one. With A,
        // B, C, putting A below C starts at index 2, becomes 1 and gives B, A, C.
        if (size_t(own - _sublayers.begin()) < index) --index;
    }
    insertSublayerAtIndex(std::move(layer), index);
}

void PFLayer::insertSublayerAbove(Ref<PFLayer> layer, PFLayer* sibling) {
    auto it = std::find_if(_sublayers.begin(), _sublayers.end(), [&](auto& l) { return l.get() == sibling; });
    if (it == _sublayers.end()) return addSublayer(std::move(layer));
    size_t index = size_t(it - _sublayers.begin()) + 1;
    if (layer && layer->superlayer() == this) {
        auto own = std::find(_sublayers.begin(), _sublayers.end(), layer);
        // The same correction as for placing below: with A, B, C, putting A above B starts at
        // index 2, becomes 1 and gives B, A, C.
        if (size_t(own - _sublayers.begin()) < index) --index;
    }
    insertSublayerAtIndex(std::move(layer), index);
}

void PFLayer::replaceSublayerWith(PFLayer* old, Ref<PFLayer> replacement) {
    auto it = std::find_if(_sublayers.begin(), _sublayers.end(), [&](auto& l) { return l.get() == old; });
    // Without a replacement the old layer stays where it is.
    if (it == _sublayers.end() || !replacement) return;
    size_t index = size_t(it - _sublayers.begin());
    // The list may hold the last reference, so this keeps the old layer alive until its
    // replacement is in.
    Ref<PFLayer> keep(old);
    old->removeFromSuperlayer();
    insertSublayerAtIndex(std::move(replacement), index);
}

void PFLayer::removeFromSuperlayer() {
    PFLayer* parent = superlayer();
    if (!parent) return;
    // The parent's list may hold the last reference to this layer, and observers may let go of the
    // parent. Both must last until the closing notice.
    Ref<PFLayer> protectedThis(this);
    Ref<PFLayer> protectedParent(parent);
    parent->sublayersWillChange();
    detachFromSuperlayer();
    parent->sublayersDidChange();
}

void PFLayer::setSublayers(std::vector<Ref<PFLayer>> layers) {
    Ref<PFLayer> protectedThis(this);
    sublayersWillChange();
    // Detach the old sublayers first, from a copy: a layer may appear in both lists.
    std::vector<Ref<PFLayer>> old = std::move(_sublayers);
    _sublayers.clear();
    for (auto& layer : old) layer->_superlayer.clear();
    for (auto& layer : layers) {
        // Null entries and the layer itself are skipped. A layer listed twice leaves its first
        // place when it comes up again, so A, B, A ends as B, A.
        if (!layer || layer.get() == this) continue;
        layer->removeFromSuperlayer();
        layer->_superlayer = this;
        _sublayers.push_back(layer);
    }
    sublayersDidChange();
}

// Layout.

void PFLayer::setNeedsLayout() { _needsLayout = true; noteChange(); }

void PFLayer::layoutIfNeeded() {
    if (_needsLayout) {
        // Cleared before the call, so a request for layout made during layout is kept for the next
        // pass and not lost.
        _needsLayout = false;
        Ref<PFLayer> protectedThis(this);
        layoutSublayers();
    }
    // Copy: layout may change the list.
    std::vector<Ref<PFLayer>> sublayers = _sublayers;
    // Goes down even when this layer needed no layout, as a deeper one may. The parent comes
    // first, so sizes it sets are in place when the children lay out.
    for (auto& sublayer : sublayers) sublayer->layoutIfNeeded();
}

void PFLayer::layoutSublayers() {
    if (auto delegate = _delegate.strongRef()) delegate->layoutSublayersOfLayer(*this);
}

// Animations.

void PFLayer::addAnimationForKey(Ref<pf::Animation> animation, std::string key) {
    if (!animation || _isPresentation) return;
    // The layer keeps its own copy, so the caller may change or reuse the animation.
    Ref<pf::Animation> copy = animation->copy();
    // A begin time of 0 stands for "now"; another time is kept, so an animation can be set to
    // start later.
    if (copy->beginTime() == 0) copy->setBeginTime(pf::graphicsNow());
    // The address of the copy differs from that of each other living animation, so animations
    // added without a key do not replace one another.
    if (key.empty()) key = "animation-" + std::to_string(reinterpret_cast<uintptr_t>(copy.get()));
    // A key holds one animation at a time. The earlier one is stopped as unfinished, with its
    // reports, before the new one goes in.
    removeAnimationForKey(key);
    AnimationEntry entry;
    entry.key = std::move(key);
    entry.animation = std::move(copy);
    entry.participation = pf::Transaction::participate();
    pf::Animation* added = entry.animation.get();
    added->didAttachToLayer(*this);
    _animations.push_back(std::move(entry));
    animationCount.fetch_add(1);
    noteChange();
    // Start and stop reports are due at these times even when nothing is drawn.
    auto& scheduler = pf::AnimationScheduler::shared();
    // At speed 0 the end is never reached, so no tick is asked for. Otherwise the speed shortens
    // or stretches the run: begin 10, active duration 4 and speed 2 put the last tick at 12. A
    // negative speed counts by its size.
    double speed = std::abs(added->speed());
    if (speed > 0) {
        scheduler.scheduleTickAt(added->beginTime());
        scheduler.scheduleTickAt(added->beginTime() + added->activeDuration() / speed);
    }
    // Registers with the first animation only; the flag keeps later ones from doing it again.
    if (!_registeredForAnimation) {
        _registeredForAnimation = true;
        pf::AnimationScheduler::shared().registerLayer(this);
    }
}

pf::Animation* PFLayer::animationForKey(std::string_view key) const {
    // Gives the layer's own copy, not the object passed to addAnimationForKey, so the two differ
    // by address.
    for (auto& entry : _animations)
        if (entry.key == key) return entry.animation.get();
    return nullptr;
}

void PFLayer::stopAnimation(AnimationEntry& entry, bool finished) {
    // Local references, because the delegate called below may change the layer and its animations.
    Ref<pf::Animation> animation = entry.animation;
    auto participation = entry.participation;
    if (auto delegate = animation->delegate()) {
        // The delegate hears of a start before each stop, even when the animation is removed
        // before its begin time.
        if (!entry.started) delegate->animationDidStart(*animation);
        delegate->animationDidStopFinished(*animation, finished);
        // Letting go of the delegate makes sure that no second report can reach it, for instance
        // when a finished animation that stayed attached is removed later.
        animation->setDelegate(nullptr);
    }
    // The participation ends only after the delegate has had its reports.
    pf::Transaction::endParticipation(participation);
}

void PFLayer::removeAnimationForKey(std::string_view key) {
    auto it = std::find_if(_animations.begin(), _animations.end(), [&](auto& e) { return e.key == key; });
    if (it == _animations.end()) return;
    Ref<PFLayer> protectedThis(this);
    // Taken out of the list before the reports, so a delegate that asks for the key finds it free
    // and may add a new animation under it.
    AnimationEntry entry = std::move(*it);
    _animations.erase(it);
    animationCount.fetch_sub(1);
    noteChange();
    stopAnimation(entry, false);
}

void PFLayer::removeAllAnimations() {
    Ref<PFLayer> protectedThis(this);
    // The whole list is moved out first, so animations that a delegate adds during the reports
    // stay attached.
    std::vector<AnimationEntry> entries = std::move(_animations);
    _animations.clear();
    animationCount.fetch_sub(entries.size());
    if (!entries.empty()) noteChange();
    for (auto& entry : entries) stopAnimation(entry, false);
}

std::vector<std::string> PFLayer::animationKeys() const {
    std::vector<std::string> keys;
    for (auto& entry : _animations) keys.push_back(entry.key);
    return keys;
}

void PFLayer::updateAnimations(double now) {
    Ref<PFLayer> protectedThis(this);
    // Reports may add or remove animations: walk by key over a snapshot.
    std::vector<std::string> keys = animationKeys();
    for (auto& key : keys) {
        auto it = std::find_if(_animations.begin(), _animations.end(), [&](auto& e) { return e.key == key; });
        if (it == _animations.end()) continue;
        Ref<pf::Animation> animation = it->animation;
        if (!it->started && now >= animation->beginTime()) {
            // Set before the call, so that an update started from within the report does not send
            // it again.
            it->started = true;
            if (auto delegate = animation->delegate()) delegate->animationDidStart(*animation);
            // The report may have changed the list and made the iterator invalid. Searching by
            // object and not by key avoids taking a new animation under the same key for this one.
            it = std::find_if(_animations.begin(), _animations.end(), [&](auto& e) { return e.animation == animation; });
            if (it == _animations.end()) continue;
        }
        double speed = animation->speed() == 0 ? 0 : std::abs(animation->speed());
        // An animation at speed 0 stands still and never ends by itself.
        if (speed == 0) continue;
        double end = animation->beginTime() + animation->activeDuration() / speed;
        // An entry whose participation has been moved out has already reported its end and only
        // stays to fill, so it is passed over on later ticks.
        if (now < end || it->participation == nullptr) continue;
        AnimationEntry entry;
        if (animation->isRemovedOnCompletion()) {
            // Leaves the list before stopAnimation calls the delegate, as in
            // removeAnimationForKey.
            entry = std::move(*it);
            _animations.erase(it);
            animationCount.fetch_sub(1);
            noteChange();
        } else {
            // It stays (and fills), but has finished: report once.
            entry.animation = it->animation;
            entry.started = true;
            entry.participation = std::move(it->participation);
        }
        stopAnimation(entry, true);
    }
}

// Actions.

Ref<pf::Object> PFLayer::actionForKey(std::string_view key) const {
    // Asks the delegate, then the actions table, then the default. A null action at any step ends
    // the search with no action, while an empty answer from the delegate passes the question on. A
    // key found in the table is settled there, even when its entry holds no object.
    if (auto delegate = _delegate.strongRef()) {
        Ref<pf::Object> answer = delegate->actionForLayerForKey(const_cast<PFLayer&>(*this), key);
        if (pf::isNullAction(answer.get())) return nullptr;
        if (answer) return answer;
    }
    if (_actions.containsKey(key)) {
        const Value& entry = _actions[key];
        Ref<pf::Object> action = entry.objectValue();
        return pf::isNullAction(action.get()) ? nullptr : action;
    }
    Ref<pf::Object> fallback = defaultActionForKey(key);
    return pf::isNullAction(fallback.get()) ? nullptr : fallback;
}

Ref<pf::Object> PFLayer::defaultActionForKey(std::string_view key) const {
    static const char* const animatable[] = {
        "bounds", "position", "anchorPoint", "zPosition", "transform", "sublayerTransform",
        "opacity", "backgroundColor", "borderColor", "borderWidth", "cornerRadius",
        "contentsRect", "contentsCenter", "shadowOffset", "shadowRadius", "shadowOpacity",
        "shadowColor", "colors", "locations", "startPoint", "endPoint"};
    // A path counts by its first part, so "position.x" animates as "position" does. Filters
    // animate only below the list, as in "filters.dim.inputColor"; replacing the whole list takes
    // effect at once.
    std::string_view head = key.substr(0, key.find('.'));
    bool animates = head == "filters" && key.find('.') != std::string_view::npos;
    for (const char* name : animatable) animates = animates || head == name;
    if (!animates) return nullptr;
    auto animation = PFBasicAnimation::animationWithKeyPath(std::string(key));
    // Duration and timing come from the current transaction. No from, to or by is set here, which
    // leaves prepareForAction to fill in the start.
    animation->setDuration(pf::Transaction::animationDuration());
    Ref<pf::TimingFunction> timing = pf::Transaction::animationTimingFunction();
    animation->setTimingFunction(timing ? timing : pf::TimingFunction::defaultTiming());
    return animation;
}

// Presentation.

pf::LayerState PFLayer::presentationState(double now) const {
    pf::LayerState state = _state;
    // Animations apply in the order they were added, each on the state the earlier ones left. All
    // of them get the untouched model too, so one that lacks an end value takes it from there and
    // not from another animation's result.
    for (auto& entry : _animations) entry.animation->applyToState(now, _state, state);
    return state;
}

Ref<PFLayer> PFLayer::presentationLayer() const {
    // A snapshot on its own, without superlayer, sublayers, mask, delegate or animations. The flag
    // set below keeps it from running actions or taking animations.
    auto copy = pf::make<PFLayer>();
    copy->_state = presentationState(pf::graphicsNow());
    copy->_name = _name;
    copy->_values = _values;
    copy->_isPresentation = true;
    return copy;
}

// Geometry.

bool PFLayer::containsPoint(Point p) const { return _state.bounds.containsPoint(p); }

pf::Transform3D PFLayer::transformToSuperlayer() const {
    PFLayer* parent = superlayer();
    return _state.transformToSuperlayer(parent ? &parent->_state : nullptr);
}

pf::Transform3D PFLayer::transformToAncestor(const PFLayer* ancestor) const {
    pf::Transform3D m;
    // Joins the steps from this layer outwards. The ancestor's own transform is left out; with
    // null, or a layer that is not above this one, the walk goes on through the root's transform.
    for (const PFLayer* layer = this; layer && layer != ancestor; layer = layer->superlayer())
        m = m.concat(layer->transformToSuperlayer());
    return m;
}

static const PFLayer* rootOf(const PFLayer* layer) {
    while (layer->superlayer()) layer = layer->superlayer();
    return layer;
}

static Point invertPoint(const pf::Transform3D& m, Point p) {
    // Layers drawn in the plane: invert the x-y part (perspective layers are not hit-tested).
    pf::AffineTransform a{m.m11, m.m12, m.m21, m.m22, m.m41, m.m42};
    return a.invert().applyToPoint(p);
}

Point PFLayer::convertPointToLayer(Point p, const PFLayer* layer) const {
    const PFLayer* root = rootOf(this);
    // Goes out to the space around the root, the one place both layers share, and from there back
    // into the target. With no target, or one in another tree, the point stays in that outer
    // space.
    Point inRoot = transformToAncestor(nullptr).applyToPoint(p);
    if (!layer) return inRoot;
    if (rootOf(layer) != root) return inRoot;
    return invertPoint(layer->transformToAncestor(nullptr), inRoot);
}

Point PFLayer::convertPointFromLayer(Point p, const PFLayer* layer) const {
    // Null stands for the space around the root, so only the way inwards is needed.
    if (!layer) return invertPoint(transformToAncestor(nullptr), p);
    return layer->convertPointToLayer(p, this);
}

Rect PFLayer::convertRectToLayer(const Rect& r, const PFLayer* layer) const {
    Point corners[4] = {{r.minX(), r.minY()}, {r.maxX(), r.minY()}, {r.minX(), r.maxY()}, {r.maxX(), r.maxY()}};
    // A turned rect no longer lies along the axes, so the answer is the box around its four
    // corners: a 10 by 10 square turned by 45 degrees gives a box about 14.1 wide. Starting from
    // the null rect keeps the point 0, 0 from being drawn into it.
    Rect box = Rect::null;
    for (Point c : corners) {
        Point q = convertPointToLayer(c, layer);
        box = box.unionWith(Rect(q.x, q.y, 0, 0));
    }
    return box;
}

Rect PFLayer::convertRectFromLayer(const Rect& r, const PFLayer* layer) const {
    // There is no layer to ask for the conversion, so the corners are taken from the root's outer
    // space one by one.
    if (!layer) {
        Point corners[4] = {{r.minX(), r.minY()}, {r.maxX(), r.minY()}, {r.minX(), r.maxY()}, {r.maxX(), r.maxY()}};
        Rect box = Rect::null;
        for (Point c : corners) {
            Point q = convertPointFromLayer(c, nullptr);
            box = box.unionWith(Rect(q.x, q.y, 0, 0));
        }
        return box;
    }
    return layer->convertRectToLayer(r, this);
}

PFLayer* PFLayer::hitTest(Point p) {
    // A hidden or fully clear layer takes its whole subtree out of the test. The test reads the
    // model state, so a running animation does not affect it.
    if (_state.hidden || _state.opacity <= 0) return nullptr;
    // The point comes in the superlayer's space and is passed on to the sublayers in this layer's
    // own.
    Point local = invertPoint(transformToSuperlayer(), p);
    bool inside = containsPoint(local);
    // Masking cuts off what sticks out, so the sublayers need not be asked. Without it, a sublayer
    // reaching past the bounds can be hit where this layer itself is not.
    if (_state.masksToBounds && !inside) return nullptr;
    // The last sublayer is asked first, and the first hit ends the search, so where siblings
    // overlap the later one wins.
    for (auto it = _sublayers.rbegin(); it != _sublayers.rend(); ++it)
        if (PFLayer* hit = (*it)->hitTest(local)) return hit;
    return inside ? this : nullptr;
}

std::string PFLayer::description() const {
    return "<PFLayer" + (_name.empty() ? std::string() : " \"" + _name + "\"") + " frame " +
           frame().description() + ">";
}
