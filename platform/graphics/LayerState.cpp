/*
 * Holds the property values of one layer and reads, writes and compares them, by key path as well
 * as by field. A key path is split at its first dot: the head names a property, and the rest
 * selects a component of it, such as a rectangle's width, a transform's rotation or a filter's
 * input. Writing a component reads the whole property, builds a changed one and stores that back.
 * The geometry functions derive the layer's frame and its mapping into the superlayer from the
 * same fields.
 */
#include "platform/graphics/LayerState.h"

#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/LayerFilter.h"
#include "platform/graphics/PFColor.h"

#include <cmath>
#include <optional>

namespace pf {

LayerState::LayerState() = default;
// Copying a state copies the references in `filters`, not the filters, so two states can share one
// filter. setValueForKeyPath depends on this being handled by copying a filter before changing it.
LayerState::LayerState(const LayerState& other) = default;
LayerState& LayerState::operator=(const LayerState& other) = default;
LayerState::~LayerState() = default;

// The layer's box in its superlayer's coordinates, before the superlayer's sublayer transform or
// flip. The bounds' origin plays no part; only their size does.
Rect LayerState::frame() const {
    // The rectangle as seen from the anchor point. A 100 x 50 layer anchored at (0.5, 0.5) starts
    // at (-50, -25), and with its position at (200, 100) the frame is (150, 75, 100, 50).
    Rect local(-anchorPoint.x * bounds.size.width, -anchorPoint.y * bounds.size.height,
               bounds.size.width, bounds.size.height);
    if (transform.isIdentity()) return local.offsetBy(position.x, position.y);
    Point corners[4] = {{local.minX(), local.minY()}, {local.maxX(), local.minY()},
                        {local.minX(), local.maxY()}, {local.maxX(), local.maxY()}};
    // Grows from the null rectangle, so the box covers just the four corners and not the origin as
    // well. A quarter turn makes a 100 x 50 layer's box 50 x 100.
    Rect box = Rect::null;
    for (Point c : corners) {
        // The transform is applied while the anchor is still at the origin, and the position is
        // added afterwards; the other way round the layer would swing about the superlayer's
        // origin.
        Point p = transform.applyToPoint(c);
        box = box.unionWith(Rect(p.x + position.x, p.y + position.y, 0, 0));
    }
    return box;
}

// Builds the matrix that takes a point in this layer's bounds coordinates to the superlayer `ps`.
// Each concat applies its argument after what is already in `m`, so the order of the steps
// matters. With a null `ps` the result covers only this layer's own transform and position.
Transform3D LayerState::transformToSuperlayer(const LayerState* ps) const {
    // Moves the anchor point to the origin, counting the bounds' origin, so that a scrolled layer
    // shifts its content. For a 100 x 50 layer centred on position (200, 100), bounds point (0, 0)
    // goes to (-50, -25) and then to (150, 75).
    Transform3D m = Transform3D::makeTranslation(-bounds.origin.x - anchorPoint.x * bounds.size.width,
                                                 -bounds.origin.y - anchorPoint.y * bounds.size.height, 0);
    if (!transform.isIdentity()) m = m.concat(transform);
    m = m.concat(Transform3D::makeTranslation(position.x, position.y, zPosition));
    if (!ps) return m;
    if (!ps->sublayerTransform.isIdentity()) {
        // The sublayer transform acts about the superlayer's anchor point.
        Point anchor{ps->bounds.origin.x + ps->anchorPoint.x * ps->bounds.size.width,
                     ps->bounds.origin.y + ps->anchorPoint.y * ps->bounds.size.height};
        // Anchor to the origin, transform, and back again; without the outer two moves the
        // sublayers would turn about the coordinate origin instead.
        m = m.concat(Transform3D::makeTranslation(-anchor.x, -anchor.y, 0))
                .concat(ps->sublayerTransform)
                .concat(Transform3D::makeTranslation(anchor.x, anchor.y, 0));
    }
    // Mirrors y within the superlayer's bounds, after the sublayer transform: y becomes 2 * origin
    // + height - y. With origin 0 and height 100, y = 10 becomes 90; with origin 20, the edges 20
    // and 120 trade places.
    if (ps->geometryFlipped) {
        m = m.concat(Transform3D::makeScale(1, -1, 1))
                .concat(Transform3D::makeTranslation(0, 2 * ps->bounds.origin.y + ps->bounds.size.height, 0));
    }
    return m;
}

// A missing colour reads as a null Value, not as a Value around a null reference.
static Value colorValue(const Ref<PFColor>& c) { return c ? Value(c) : Value(); }

// No filters reads as null instead of an empty array. The array holds the layer's own filter
// objects, not copies.
static Value filtersValue(const std::vector<Ref<LayerFilter>>& filters) {
    if (filters.empty()) return Value();
    Value array = Value::array();
    for (auto& f : filters) array.append(Value(f));
    return array;
}

// Reads an undotted property. An unknown key gives null, which some known keys also give when
// unset. Every key here has its counterpart in setWholeValue, and component writes need both, so a
// new property belongs in each.
static Value wholeValue(const LayerState& s, std::string_view key) {
    if (key == "bounds") return valueWithRect(s.bounds);
    if (key == "position") return valueWithPoint(s.position);
    if (key == "anchorPoint") return valueWithPoint(s.anchorPoint);
    if (key == "zPosition") return Value(s.zPosition);
    if (key == "transform") return valueWithTransform(s.transform);
    if (key == "sublayerTransform") return valueWithTransform(s.sublayerTransform);
    if (key == "opacity") return Value(s.opacity);
    if (key == "hidden") return Value(s.hidden);
    if (key == "backgroundColor") return colorValue(s.backgroundColor);
    if (key == "borderColor") return colorValue(s.borderColor);
    if (key == "borderWidth") return Value(s.borderWidth);
    if (key == "cornerRadius") return Value(s.cornerRadius);
    if (key == "masksToBounds") return Value(s.masksToBounds);
    if (key == "contents") return s.contents ? Value(s.contents) : Value();
    if (key == "contentsRect") return valueWithRect(s.contentsRect);
    if (key == "contentsCenter") return valueWithRect(s.contentsCenter);
    if (key == "contentsTransform") return valueWithTransform(s.contentsTransform);
    if (key == "contentsGravity") return Value(s.contentsGravity);
    if (key == "shouldRasterize") return Value(s.shouldRasterize);
    if (key == "edgeAntialiasingMask") return Value(int64_t(s.edgeAntialiasingMask));
    if (key == "geometryFlipped") return Value(s.geometryFlipped);
    if (key == "shadowOffset") return valueWithSize(s.shadowOffset);
    if (key == "shadowRadius") return Value(s.shadowRadius);
    if (key == "shadowOpacity") return Value(s.shadowOpacity);
    if (key == "shadowColor") return colorValue(s.shadowColor);
    if (key == "filters") return filtersValue(s.filters);
    if (key == "colors") return s.colors;
    if (key == "locations") return s.locations;
    if (key == "startPoint") return valueWithPoint(s.startPoint);
    if (key == "endPoint") return valueWithPoint(s.endPoint);
    return Value();
}

static Ref<PFColor> colorFrom(const Value& v) { return v.objectValueAs<PFColor>(); }

// Writes an undotted property and answers whether it was taken. Points, sizes, rectangles and
// transforms refuse a value that does not convert and keep the old one. The other keys store
// whatever the conversion yields and answer true. An unknown key answers false.
static bool setWholeValue(LayerState& s, std::string_view key, const Value& v) {
    auto setRect = [&](Rect& r) { if (auto x = rectFromValue(v)) { r = *x; return true; } return false; };
    auto setPoint = [&](Point& p) { if (auto x = pointFromValue(v)) { p = *x; return true; } return false; };
    auto setTransform = [&](Transform3D& t) { if (auto x = transformFromValue(v)) { t = *x; return true; } return false; };
    if (key == "bounds") return setRect(s.bounds);
    if (key == "position") return setPoint(s.position);
    if (key == "anchorPoint") return setPoint(s.anchorPoint);
    if (key == "zPosition") { s.zPosition = v.doubleValue(); return true; }
    if (key == "transform") return setTransform(s.transform);
    if (key == "sublayerTransform") return setTransform(s.sublayerTransform);
    if (key == "opacity") { s.opacity = v.doubleValue(); return true; }
    if (key == "hidden") { s.hidden = v.boolValue(); return true; }
    if (key == "backgroundColor") { s.backgroundColor = colorFrom(v); return true; }
    if (key == "borderColor") { s.borderColor = colorFrom(v); return true; }
    if (key == "borderWidth") { s.borderWidth = v.doubleValue(); return true; }
    if (key == "cornerRadius") { s.cornerRadius = v.doubleValue(); return true; }
    if (key == "masksToBounds") { s.masksToBounds = v.boolValue(); return true; }
    if (key == "contents") { s.contents = v.objectValueAs<Image>(); return true; }
    if (key == "contentsRect") return setRect(s.contentsRect);
    if (key == "contentsCenter") return setRect(s.contentsCenter);
    if (key == "contentsTransform") return setTransform(s.contentsTransform);
    if (key == "contentsGravity") { s.contentsGravity = v.stringValue("resize"); return true; }
    if (key == "shouldRasterize") { s.shouldRasterize = v.boolValue(); return true; }
    // Narrows back to 32 bits the mask that wholeValue widened to a signed 64-bit number.
    if (key == "edgeAntialiasingMask") { s.edgeAntialiasingMask = uint32_t(v.intValue()); return true; }
    if (key == "geometryFlipped") { s.geometryFlipped = v.boolValue(); return true; }
    if (key == "shadowOffset") { if (auto x = sizeFromValue(v)) { s.shadowOffset = *x; return true; } return false; }
    if (key == "shadowRadius") { s.shadowRadius = v.doubleValue(); return true; }
    if (key == "shadowOpacity") { s.shadowOpacity = v.doubleValue(); return true; }
    if (key == "shadowColor") { s.shadowColor = colorFrom(v); return true; }
    if (key == "filters") {
        // Filters are copied in, so that changing one through a key path never reaches a filter
        // another layer (or the caller) still holds.
        s.filters.clear();
        // Entries that are not filters are skipped, so the layer may end up with fewer filters
        // than the array has items.
        for (auto& item : v.arrayValue())
            if (auto f = item.objectValueAs<LayerFilter>()) s.filters.push_back(f->copy());
        return true;
    }
    if (key == "colors") { s.colors = v; return true; }
    if (key == "locations") { s.locations = v; return true; }
    if (key == "startPoint") return setPoint(s.startPoint);
    if (key == "endPoint") return setPoint(s.endPoint);
    return false;
}

// "x", "y", "width", "height", "origin", "size", "origin.x" … of a point, size or rectangle.
static Value componentOf(const Value& whole, std::string_view path) {
    // The first kind that fits decides which component names are valid, so "width" of a point is
    // null rather than tried further.
    if (auto p = pointFromValue(whole)) {
        if (path == "x") return Value(p->x);
        if (path == "y") return Value(p->y);
    } else if (auto s = sizeFromValue(whole)) {
        if (path == "width") return Value(s->width);
        if (path == "height") return Value(s->height);
    } else if (auto r = rectFromValue(whole)) {
        if (path == "origin") return valueWithPoint(r->origin);
        if (path == "size") return valueWithSize(r->size);
        size_t dot = path.find('.');
        // A dotted path descends one level: "size.width" of a rectangle becomes "width" of its
        // size.
        if (dot != std::string_view::npos) {
            auto head = path.substr(0, dot);
            if (head == "origin") return componentOf(valueWithPoint(r->origin), path.substr(dot + 1));
            if (head == "size") return componentOf(valueWithSize(r->size), path.substr(dot + 1));
        }
    }
    return Value();
}

// The writing side of componentOf: returns a whole value with one component replaced and leaves
// `whole` as it was. An unknown component or an unsuitable value gives nullopt, which the caller
// turns into a refused write.
static std::optional<Value> withComponent(const Value& whole, std::string_view path, const Value& v) {
    if (auto p = pointFromValue(whole)) {
        if (!v.isNumber()) return std::nullopt;
        if (path == "x") return valueWithPoint({v.doubleValue(), p->y});
        if (path == "y") return valueWithPoint({p->x, v.doubleValue()});
    } else if (auto s = sizeFromValue(whole)) {
        if (!v.isNumber()) return std::nullopt;
        if (path == "width") return valueWithSize({v.doubleValue(), s->height});
        if (path == "height") return valueWithSize({s->width, v.doubleValue()});
    } else if (auto r = rectFromValue(whole)) {
        Rect result = *r;
        std::string_view head = path, rest;
        size_t dot = path.find('.');
        // Without a dot `rest` stays empty, meaning that the origin or the size is replaced as a
        // whole.
        if (dot != std::string_view::npos) { head = path.substr(0, dot); rest = path.substr(dot + 1); }
        if (head == "origin") {
            // For "origin" the new value is used as it is, for "origin.x" it is merged into the
            // old point. The check that follows refuses a plain number given for "origin".
            auto next = rest.empty() ? std::optional<Value>(v) : withComponent(valueWithPoint(r->origin), rest, v);
            if (!next || !pointFromValue(*next)) return std::nullopt;
            result.origin = *pointFromValue(*next);
            return valueWithRect(result);
        }
        if (head == "size") {
            // Setting "size.width" to 80 on (0, 0, 100, 50) first gives the size 80 x 50, then the
            // rectangle (0, 0, 80, 50).
            auto next = rest.empty() ? std::optional<Value>(v) : withComponent(valueWithSize(r->size), rest, v);
            if (!next || !sizeFromValue(*next)) return std::nullopt;
            result.size = *sizeFromValue(*next);
            return valueWithRect(result);
        }
    }
    return std::nullopt;
}

namespace {

// Reads one part of a transform by decomposing the matrix. Plain "rotation" means the same as
// "rotation.z". An unsupported name gives nullopt.
std::optional<Value> transformComponent(const Transform3D& m, std::string_view path) {
    TransformParts p = decomposeTransform(m);
    if (path == "rotation" || path == "rotation.z") return Value(p.angle);
    // One number has to stand for two axes, so their mean is used: scales of 2 and 4 read as 3.
    // The z scale is left out.
    if (path == "scale") return Value((p.sx + p.sy) / 2);
    if (path == "scale.x") return Value(p.sx);
    if (path == "scale.y") return Value(p.sy);
    if (path == "scale.z") return Value(p.sz);
    // The pair travels as a size, with x as the width and y as the height; withTransformComponent
    // expects the same form back.
    if (path == "translation") return valueWithSize({p.tx, p.ty});
    if (path == "translation.x") return Value(p.tx);
    if (path == "translation.y") return Value(p.ty);
    if (path == "translation.z") return Value(p.tz);
    return std::nullopt;
}

// Replaces one part of the decomposed transform and composes a new matrix from all of them, so
// that setting the rotation, for instance, keeps the translation and the scale.
std::optional<Transform3D> withTransformComponent(const Transform3D& m, std::string_view path, const Value& v) {
    TransformParts p = decomposeTransform(m);
    // Handled ahead of the number check because its value is a size. The z translation keeps its
    // old value.
    if (path == "translation") {
        auto size = sizeFromValue(v);
        if (!size) return std::nullopt;
        p.tx = size->width, p.ty = size->height;
        return composeTransform(p);
    }
    if (!v.isNumber()) return std::nullopt;
    double x = v.doubleValue();
    // Plain "scale" sets x, y and z alike, although reading it averages only x and y.
    if (path == "rotation" || path == "rotation.z") p.angle = x;
    else if (path == "scale") p.sx = p.sy = p.sz = x;
    else if (path == "scale.x") p.sx = x;
    else if (path == "scale.y") p.sy = x;
    else if (path == "scale.z") p.sz = x;
    else if (path == "translation.x") p.tx = x;
    else if (path == "translation.y") p.ty = x;
    else if (path == "translation.z") p.tz = x;
    else return std::nullopt;
    return composeTransform(p);
}
}  // namespace

// Splits "bounds.size.width" into "bounds" and "size.width"; "opacity" leaves `rest` empty. Both
// results are views into `path`, so the text behind it must stay alive while they are used.
static void splitFirst(std::string_view path, std::string_view& head, std::string_view& rest) {
    size_t dot = path.find('.');
    head = dot == std::string_view::npos ? path : path.substr(0, dot);
    rest = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
}

// Filters and the two layer transforms have components of their own; every other head goes through
// its whole value. An unknown property or component reads as null.
Value LayerState::valueForKeyPath(std::string_view keyPath) const {
    std::string_view head, rest;
    splitFirst(keyPath, head, rest);
    if (rest.empty()) return wholeValue(*this, head);
    if (head == "filters") {
        std::string_view name, input;
        // "filters.tint.inputColor" gives the name "tint" and the input "inputColor". If several
        // filters share a name, the first one answers, and without an input the filter object
        // itself is returned.
        splitFirst(rest, name, input);
        for (auto& f : filters)
            if (f->name() == name) return input.empty() ? Value(f) : f->valueForKey(input);
        return Value();
    }
    if (head == "transform" || head == "sublayerTransform") {
        auto component = transformComponent(head == "transform" ? transform : sublayerTransform, rest);
        return component ? *component : Value();
    }
    return componentOf(wholeValue(*this, head), rest);
}

// Takes the same paths as valueForKeyPath. Answering false means that the path or the value was
// refused and the state is unchanged.
bool LayerState::setValueForKeyPath(const Value& value, std::string_view keyPath) {
    std::string_view head, rest;
    splitFirst(keyPath, head, rest);
    if (rest.empty()) return setWholeValue(*this, head, value);
    if (head == "filters") {
        std::string_view name, input;
        splitFirst(rest, name, input);
        // A filter cannot be replaced by its name; that takes a new array under "filters".
        if (input.empty()) return false;
        for (auto& f : filters) {
            if (f->name() != name) continue;
            // The filter may be shared with a copy of this state, so the change goes into a fresh
            // copy that takes the old one's slot. Changing it in place would alter the other state
            // too.
            auto changed = f->copy();
            changed->setValueForKey(value, input);
            f = changed;
            return true;
        }
        return false;
    }
    if (head == "transform" || head == "sublayerTransform") {
        Transform3D& t = head == "transform" ? transform : sublayerTransform;
        auto changed = withTransformComponent(t, rest, value);
        if (!changed) return false;
        t = *changed;
        return true;
    }
    // Read, change, write back. A head without components, as in "opacity.x", or an unknown one
    // yields nothing here and the write is refused.
    auto next = withComponent(wholeValue(*this, head), rest, value);
    return next && setWholeValue(*this, head, *next);
}

// Answers whether the path starts at a property of the state. Only the head is tested, so
// "bounds.anything" also answers true.
bool LayerState::isStateKeyPath(std::string_view keyPath) {
    // A default state, built once, tells known keys from unknown ones by whether they read as
    // something other than null.
    static const LayerState probe;
    std::string_view head, rest;
    splitFirst(keyPath, head, rest);
    if (head == "filters") return true;
    // These can read as null although they exist, so the probe alone could not recognise them. A
    // new property that may be unset has to be listed here as well.
    static const char* const nullable[] = {"backgroundColor", "borderColor", "contents",
                                           "shadowColor", "filters", "colors", "locations"};
    for (const char* key : nullable)
        if (head == key) return true;
    return !probe.valueForKeyPath(head).isNull();
}

// Compares by content, except for the image. A new field has to be added here too, or states that
// differ only in it would pass as equal.
bool LayerState::operator==(const LayerState& o) const {
    // Two missing objects are equal, and one missing object is unequal to any present one. The
    // pointer test spares isEqual for shared objects.
    auto sameObject = [](const auto& a, const auto& b) {
        if (!a || !b) return !a && !b;
        return a.get() == b.get() || a->isEqual(*b);
    };
    // With the counts known to be equal, the loop can index both lists. Order counts: the same
    // filters in another order make the states differ.
    if (filters.size() != o.filters.size()) return false;
    for (size_t i = 0; i < filters.size(); ++i)
        if (!sameObject(filters[i], o.filters[i])) return false;
    // `contents` is compared by identity, so two separate images with the same pixels count as
    // different and no pixels are read.
    return bounds == o.bounds && position == o.position && anchorPoint == o.anchorPoint &&
           zPosition == o.zPosition && transform == o.transform &&
           sublayerTransform == o.sublayerTransform && opacity == o.opacity && hidden == o.hidden &&
           sameObject(backgroundColor, o.backgroundColor) && sameObject(borderColor, o.borderColor) &&
           borderWidth == o.borderWidth && cornerRadius == o.cornerRadius &&
           masksToBounds == o.masksToBounds && contents.get() == o.contents.get() &&
           contentsRect == o.contentsRect && contentsCenter == o.contentsCenter &&
           contentsTransform == o.contentsTransform &&
           contentsGravity == o.contentsGravity && shouldRasterize == o.shouldRasterize &&
           edgeAntialiasingMask == o.edgeAntialiasingMask && geometryFlipped == o.geometryFlipped &&
           shadowOffset == o.shadowOffset && shadowRadius == o.shadowRadius &&
           shadowOpacity == o.shadowOpacity && sameObject(shadowColor, o.shadowColor) &&
           colors == o.colors && locations == o.locations && startPoint == o.startPoint &&
           endPoint == o.endPoint;
}

}  // namespace pf
