/*
 * Turns a tree of layers into pixels in one image surface that is kept between frames, repainting
 * the regions where a layer's record differs from last frame's. A frame runs in a fixed order:
 * pending callbacks, animations and layout come first, then collect walks the tree and records
 * state, matrix and boxes, then old and new records are compared to gather damage, and drawLayer
 * paints the tree clipped to it. Drawing looks its states and matrices up in the records, so the
 * new ones must be in place before it starts. Drawn content, flattened subtrees and the looks that
 * transitions start from are kept in maps keyed by layer address, next to weak references or this
 * frame's records that tell whether the address still means the same layer. Drawing outside a
 * frame uses the same drawLayer with culling off, and then states are computed on the spot.
 */
#include "platform/graphics/Compositor.h"

#include "platform/graphics/Animation.h"
#include "platform/graphics/DisplayLink.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/AnimationScheduler.h"
#include "platform/graphics/GradientLayer.h"
#include "platform/graphics/GraphicsClock.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/KeyframeAnimation.h"
#include "platform/graphics/LayerFilter.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/Transaction.h"

#include <cairo.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <optional>
#include <unordered_map>
#include <vector>

namespace pf {

namespace {

// Points are row vectors, so m14, m24 and m44 produce w. With 0, 0 and 1 there w is 1 at any point
// of the layer's plane and cairo's six-number matrix can hold the map; anything else goes to
// drawProjected.
bool isAffine(const Transform3D& m) {
    // z may be anything: layers are flat, so only the terms that reach x, y and w matter.
    return m.m14 == 0 && m.m24 == 0 && m.m44 == 1;
}

// Cairo takes its numbers in the order xx, yx, xy, yy, x0, y0. That is the first row, the second
// row and then the translation row of this matrix, so nothing is transposed here.
cairo_matrix_t cairoMatrix(const Transform3D& m) {
    cairo_matrix_t c;
    cairo_matrix_init(&c, m.m11, m.m12, m.m21, m.m22, m.m41, m.m42);
    return c;
}

// The sign tells whether an affine map mirrors the layer, and the size is the factor by which
// areas grow. Its square root therefore serves as a single scale: a map of 2 by 2 gives 4 and so a
// scale of 2, and a map of 1 by 4 gives 2 as well.
double determinant(const Transform3D& m) { return m.m11 * m.m22 - m.m12 * m.m21; }

// The determinant of the map from a layer's plane (x, y, 1) to device (X, Y, W): for points in
// front of the viewer (W > 0) its sign says whether the projection mirrors the layer.
double planeDeterminant(const Transform3D& m) {
    // This is the 3 by 3 determinant over the x, y and w columns, with the z row and column left
    // out. For an affine matrix, where m14 and m24 are 0 and m44 is 1, it comes down to the plain
    // determinant above.
    return m.m11 * (m.m22 * m.m44 - m.m42 * m.m24) - m.m21 * (m.m12 * m.m44 - m.m42 * m.m14) +
           m.m41 * (m.m12 * m.m24 - m.m22 * m.m14);
}

// Device bounding box of a layer-space rectangle; null when part of it falls behind the eye.
Rect deviceBox(const Transform3D& m, const Rect& r) {
    // Four corners are enough even under perspective: while w stays positive at the corners it is
    // positive over the rectangle, and straight lines stay straight.
    Point corners[4] = {{r.minX(), r.minY()}, {r.maxX(), r.minY()}, {r.minX(), r.maxY()}, {r.maxX(), r.maxY()}};
    Rect box = Rect::null;
    for (Point c : corners) {
        double w = c.x * m.m14 + c.y * m.m24 + m.m44;
        // A w of zero or less would divide by zero or fold the point over to the other side, so
        // one such corner gives up the whole box. Callers have to treat null as "no usable box",
        // not as an empty one.
        if (w <= 1e-9) return Rect::null;
        Point p = m.applyToPoint(c);
        // Corners are joined as rectangles of no size. Rect::null is the starting value, so the
        // first corner sets the box without dragging the device origin into it.
        box = box.unionWith(Rect(p.x, p.y, 0, 0));
    }
    return box;
}

// What the layer drew last frame, compared with this frame's to find damage.
struct Record {
    // The maps are keyed by address, and an address can be given to a new layer once the old one
    // is gone. The weak reference is what tells the two apart when last frame's record is looked
    // up.
    Weak<PFLayer> layer;
    PFLayer* layerPointer = nullptr;  // valid while the tree it was collected from stands
    // Stands in for the model state of a layer that is not animated. Last frame's record keeps no
    // copy of that state, so comparing versions is how a change is noticed without following a
    // pointer that may be out of date.
    uint64_t version = 0;
    // Animated layers keep their presentation here; the others are drawn from their model.
    bool animated = false;
    std::optional<LayerState> animatedState;
    // Returns a reference into this record or into the layer's model, so it must not outlive
    // either. The optional is filled exactly when animated is set, which is what makes the
    // dereference valid.
    const LayerState& state() const { return animated ? *animatedState : layerPointer->modelState(); }
    Transform3D matrix;
    Rect clip = Rect::infinite;
    uint64_t content = 0;
    bool animatedSpecially = false;  // a transition: always redrawn
    Rect box = Rect::null;           // the layer's own pixels
    Rect subtreeBox = Rect::null;    // the layer's and all its sublayers'
    size_t sublayerCount = 0;
    size_t sublayerOrder = 0;  // which sublayers, in which order
    bool visible = false;
    bool hasMask = false;
    LayerState maskState;
    // What the layer and everything below it look like, short of where they are; 0 while any
    // of them animates or transitions (a rasterized subtree cannot be kept then).
    uint64_t subtreeSignature = 0;
    // The same for its sublayers alone (0 when any of them animates).
    uint64_t sublayersSignature = 0;
    // The cheap fields and the flags are compared first, because the later lines depend on them:
    // past that test both records agree on hasMask and on animated, so both have an animated state
    // or neither has. A transition on either side counts as different, which also repaints the
    // frame after it ends.
    bool same(const Record& o) const {
        // Compared against last frame's record of the same layer: an unanimated layer whose
        // model did not change shows what it showed.
        if (animatedSpecially || o.animatedSpecially || visible != o.visible || content != o.content ||
            !(matrix == o.matrix) || !(clip == o.clip) || sublayerCount != o.sublayerCount ||
            sublayerOrder != o.sublayerOrder || hasMask != o.hasMask || animated != o.animated)
            return false;
        if (hasMask && !(maskState == o.maskState)) return false;
        if (animated) return *animatedState == *o.animatedState;
        return version == o.version;
    }
};

// A rasterized subtree: drawn once in device pixels and reused while only its position moves.
struct Rasterized {
    // A layer can be reused from here only if its sublayers, own content and own state all match.
    // The position is kept out of the state and handled through the origin, so that a plain move
    // does not force a redraw.
    Weak<PFLayer> layer;
    uint64_t signature = 0;  // of its sublayers
    uint64_t content = 0;
    LayerState state;        // its own, the position left out
    double a = 0, b = 0, c = 0, d = 0;  // the linear part of the matrix it was drawn with
    Point origin;  // where the layer's bounds origin fell on the device
    Rect box;      // the bitmap's device rectangle at that origin
    cairo_surface_t* surface = nullptr;
};

// The bitmap of what a layer draws for itself, held in the layer's own axes at a uniform scale.
// The version, scale, direction of y and size together form the key; a difference in one of them
// throws the bitmap away.
struct CachedContent {
    Weak<PFLayer> layer;
    uint64_t version = 0;
    double scale = 0;
    bool yUp = false;
    Size size;
    cairo_surface_t* surface = nullptr;
};

// The surface is a raw pointer owned by the entry in the transitions map. The struct has no
// destructor, so copying it does not add an owner, and whoever erases the entry must destroy the
// surface first.
struct Transition {
    Ref<Animation> animation;
    cairo_surface_t* before = nullptr;  // device pixels of the box when the transition began
    Rect box;
};

// With several transitions on one layer, the first in the order of its animation keys is taken.
// The result is borrowed from the layer and is null when none is attached.
TransitionAnimation* runningTransition(PFLayer& layer) {
    for (auto& key : layer.animationKeys())
        if (auto* t = dynamic_cast<TransitionAnimation*>(layer.animationForKey(key))) return t;
    return nullptr;
}

// How far a shadow can reach beyond the layer, in its own points and the same on both sides. An
// offset of (3, -2) with radius 4 gives 4 * 1.5 + 1 = 7 for the blur, so 10 across and 9 up and
// down.
Size shadowExtent(const LayerState& s) {
    if (s.shadowOpacity <= 0) return {};
    double r = s.shadowRadius * 1.5 + 1;
    return {std::fabs(s.shadowOffset.width) + r, std::fabs(s.shadowOffset.height) + r};
}

// The surface is borrowed from the pattern and must not be destroyed here. Cairo leaves the
// variable untouched when the pattern is not made from a surface, so callers get null and have to
// test for it.
cairo_surface_t* surfaceOf(cairo_pattern_t* pattern) {
    cairo_surface_t* surface = nullptr;
    cairo_pattern_get_surface(pattern, &surface);
    return surface;
}

}  // namespace

// State that lasts from frame to frame. The surfaces in the frame field and the three bitmap maps
// are owned here by raw pointer, so replacing or erasing one has to destroy its surface by hand.
struct Compositor::Impl {
    Ref<PFLayer> root;
    Ref<PFColor> background;
    cairo_surface_t* frame = nullptr;
    std::unordered_map<const PFLayer*, Record> records;
    std::unordered_map<const PFLayer*, CachedContent> cache;
    std::unordered_map<const PFLayer*, Rasterized> rasterized;
    std::unordered_map<const PFLayer*, Transition> transitions;
    // Starts at the largest value, which a count that has just begun will not match, so the first
    // comparison asks for a frame.
    uint64_t drawnChangeCount = ~uint64_t(0);
    bool wholeFrame = true;
    bool scalesRoot = true;
    // The share of the output left free at each edge, as a fraction of that dimension, kept
    // between 0 and 0.25 by its setter.
    double overscanInset = 0;
    int layersDrawn = 0;
    double now = 0;
    // The bounding rectangle of this frame's damage, used to skip subtrees. It can be much larger
    // than the damage itself, so the exact trimming is left to the clip set in renderFrame.
    Rect damageExtents = Rect::null;

    ~Impl() {
        if (frame) cairo_surface_destroy(frame);
        for (auto& [_, c] : cache) cairo_surface_destroy(c.surface);
        for (auto& [_, r] : rasterized) cairo_surface_destroy(r.surface);
        for (auto& [_, t] : transitions) if (t.before) cairo_surface_destroy(t.before);
    }

    // Steps joined with concat apply from left to right: the root's own transform, a move of its
    // frame to the device origin, then the stretch to the output. A root 960 wide on an output of
    // 1920 gets sx = 2; a frame of no width or height keeps a scale of 1 instead of dividing by
    // zero.
    Transform3D rootMatrix(const LayerState& s, int width, int height) const {
        Rect f = s.frame();
        double sx = f.width() > 0 ? width / f.width() : 1, sy = f.height() > 0 ? height / f.height() : 1;
        if (!scalesRoot) sx = sy = 1;
        Transform3D matrix = s.transformToSuperlayer(nullptr)
                                 .concat(Transform3D::makeTranslation(-f.minX(), -f.minY(), 0))
                                 .concat(Transform3D::makeScale(sx, sy, 1));
        if (overscanInset <= 0) return matrix;
        // The margins come off both sides and the picture is then moved in by one of them. With an
        // inset of 0.05 on 1920 pixels, kept is 0.9, the picture is 1728 wide and starts at 96,
        // which leaves 96 on the right as well.
        const double kept = 1 - 2 * overscanInset;
        return matrix.concat(Transform3D::makeScale(kept, kept, 1))
            .concat(Transform3D::makeTranslation(width * overscanInset, height * overscanInset, 0));
    }

    // Pass 1: presentation state and device geometry of every layer.
    void collect(PFLayer& layer, const LayerState* parent, const Transform3D& parentMatrix, Rect clip,
                 std::unordered_map<const PFLayer*, Record>& out, bool isRoot, int width, int height) {
        Record r;
        r.layer = &layer;
        r.layerPointer = &layer;
        r.version = layer.stateVersion();
        layer.markPresented();
        r.animated = layer.hasAnimations();
        // The presentation state is computed once here and then used for both the boxes and the
        // drawing, so the two cannot disagree about where an animated layer is in this frame.
        if (r.animated) r.animatedState = layer.presentationState(now);
        const LayerState& state = r.state();
        // Matrices go straight to device pixels: the step to the superlayer is joined with the
        // superlayer's finished matrix. This is why parents are handled before their sublayers.
        r.matrix = isRoot ? rootMatrix(state, width, height) : state.transformToSuperlayer(parent).concat(parentMatrix);
        r.clip = clip;
        r.content = layer.contentVersion();
        r.sublayerCount = layer.sublayers().size();
        // A rolling hash over the sublayers' addresses that depends on their order. Swapping two
        // sublayers leaves the count as it was, and this is the field that shows the change.
        for (auto& sublayer : layer.sublayers())
            r.sublayerOrder = r.sublayerOrder * 1000003u ^ std::hash<const void*>()(sublayer.get());
        r.visible = !state.hidden && state.opacity > 0;
        r.animatedSpecially = runningTransition(layer) != nullptr;
        // The sublayers of a hidden or fully transparent layer are not visited and so have no
        // records. If they had some last frame, they count as gone and their old boxes are
        // repainted.
        if (r.visible) {
            Size extra = shadowExtent(state);
            double border = state.borderWidth;
            // The layer's pixels can reach past its bounds, so the box takes in the shadow, the
            // border width and one more point. A smaller box would leave traces behind when the
            // layer moves.
            Rect own = state.bounds.insetBy(-extra.width - border - 1, -extra.height - border - 1);
            Rect box = deviceBox(r.matrix, own);
            r.box = box.isNull() ? Rect::null : box.intersection(clip);
            Rect childClip = clip;
            if (state.masksToBounds) {
                Rect b = deviceBox(r.matrix, state.bounds);
                // The clip handed to the sublayers is a device rectangle with one pixel to spare,
                // so it is only an outer limit; the exact shape is cut when drawing. When the
                // bounds have no usable box, the parent's clip is passed on unchanged.
                childClip = b.isNull() ? clip : clip.intersection(b.insetBy(-1, -1));
                // No overlap gives null, which elsewhere means that no box is known. An empty
                // rectangle says instead that nothing of the sublayers can show.
                if (childClip.isNull()) childClip = Rect(0, 0, 0, 0);
            }
            r.subtreeBox = r.box;
            bool stable = true;
            // Starting from the order hash plus one makes the signature depend on which sublayers
            // there are and in what order, before their own signatures are mixed in.
            uint64_t signature = r.sublayerOrder + 1;
            for (auto& sublayer : layer.sublayers()) {
                collect(*sublayer, &state,
                        r.matrix, childClip, out, false, width, height);
                auto it = out.find(sublayer.get());
                if (it == out.end()) continue;
                if (!it->second.subtreeBox.isNull()) r.subtreeBox = r.subtreeBox.unionWith(it->second.subtreeBox);
                // A zero signature from a visible sublayer means that something in it is moving,
                // and that is passed up the tree. An invisible sublayer also has zero but draws
                // nothing, so it does not make its parent unstable.
                if (it->second.visible && it->second.subtreeSignature == 0) stable = false;
                signature = signature * 1000003u ^ it->second.subtreeSignature;
            }
            // Zero is reserved for "cannot be kept", so a hash that happens to come out as zero is
            // turned into 1.
            r.sublayersSignature = stable ? (signature ? signature : 1) : 0;
            uint64_t ownSignature = r.version * 0x9E3779B97F4A7C15ull ^ r.content ^ std::hash<const void*>()(&layer);
            bool ownStable = !r.animated && !r.animatedSpecially && !r.hasMask;
            r.subtreeSignature = stable && ownStable ? (signature * 31 ^ ownSignature) | 1 : 0;
            if (PFLayer* mask = layer.mask()) {
                r.hasMask = true;
                r.maskState = mask->presentationState(now);
                r.content += mask->contentVersion();
            }
        }
        // Stored after the sublayers, because their boxes and signatures are folded into this
        // record first. The references to its state taken above end here, since the record is
        // moved away.
        out[&layer] = std::move(r);
    }

    // Damage is kept in whole device pixels and cut to the output. Null and empty boxes add
    // nothing, so callers can pass a record's box without testing it.
    void addDamage(cairo_region_t* region, const Rect& r, int width, int height) {
        if (r.isNull() || r.isEmpty()) return;
        Rect c = r.integral().intersection(Rect(0, 0, width, height));
        if (c.isNull() || c.isEmpty()) return;
        cairo_rectangle_int_t rect{int(c.minX()), int(c.minY()), int(c.width()), int(c.height())};
        cairo_region_union_rectangle(region, &rect);
    }

    // Own content: background, image, delegate drawing or gradient, border.
    void drawContent(cairo_t* cr, PFLayer& layer, const LayerState& s, const Transform3D& m) {
        // A negative determinant means that y grows upwards on the device: with m11 = 1 and m22 =
        // -1 it is -1. Images and text would come out upside down if this were not passed on to
        // what draws them.
        bool yUp = determinant(m) < 0;
        bool antialias = s.edgeAntialiasingMask != 0;
        cairo_antialias_t saved = cairo_get_antialias(cr);
        if (!antialias) cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        const Rect b = hardEdged(cr, s.bounds, s.edgeAntialiasingMask);
        // When just some of the edges are smoothed, the bounds have been moved to pixel boundaries
        // on the others. Clipping to them keeps images and drawn content from spilling a partly
        // covered pixel past those edges.
        bool clipToEdges = antialias && (s.edgeAntialiasingMask & kAllEdges) != kAllEdges;
        if (clipToEdges) {
            cairo_save(cr);
            cairo_rectangle(cr, b.minX(), b.minY(), b.width(), b.height());
            cairo_clip(cr);
        }
        // Builds the path on the same cairo context through a short-lived wrapper, and the caller
        // then fills, strokes or clips it. Dropping the old path first keeps leftovers from an
        // earlier shape out of this one.
        auto shape = [&](const Rect& r, double radius) {
            cairo_new_path(cr);
            auto context = make<GraphicsContext>(cr, yUp);
            context->addRoundedRect(r, radius);
        };
        // From here on the order of the blocks is the order of the painting: background, gradient,
        // image, the layer's own drawing and last the border, which therefore lies over the
        // content but under the sublayers.
        if (s.backgroundColor && s.backgroundColor->alpha() > 0) {
            shape(b, s.cornerRadius);
            cairo_set_source_rgba(cr, s.backgroundColor->red(), s.backgroundColor->green(),
                                  s.backgroundColor->blue(), s.backgroundColor->alpha());
            cairo_fill(cr);
        }
        if (auto* gradient = dynamic_cast<GradientLayer*>(&layer)) {
            (void)gradient;
            cairo_save(cr);
            shape(b, s.cornerRadius);
            cairo_clip(cr);
            auto context = make<GraphicsContext>(cr, yUp);
            // The gradient's end points are given as fractions of the bounds. With bounds from 10
            // and 200 wide, a start of 0.5 lands at 10 + 0.5 * 200 = 110.
            Point start{b.minX() + s.startPoint.x * b.width(), b.minY() + s.startPoint.y * b.height()};
            Point end{b.minX() + s.endPoint.x * b.width(), b.minY() + s.endPoint.y * b.height()};
            context->drawLinearGradient(s.colors, s.locations, start, end);
            cairo_restore(cr);
        }
        if (s.contents) drawContentsImage(cr, s, yUp);
        if (layer.drawsContent()) drawCachedContent(cr, layer, s, m, yUp);
        if (s.borderWidth > 0 && s.borderColor) {
            double w = s.borderWidth;
            // A stroke lies half on each side of its path, so the path is moved in by half the
            // width to keep the border inside the bounds. A border of 4 on a corner radius of 10
            // is stroked 2 points in with radius 8, and its outer edge meets the radius of 10
            // again.
            shape(b.insetBy(w / 2, w / 2), std::max(0.0, s.cornerRadius - w / 2));
            cairo_set_line_width(cr, w);
            cairo_set_source_rgba(cr, s.borderColor->red(), s.borderColor->green(), s.borderColor->blue(),
                                  s.borderColor->alpha());
            cairo_stroke(cr);
        }
        if (clipToEdges) cairo_restore(cr);
        cairo_set_antialias(cr, saved);
    }

    static constexpr uint32_t kAllEdges = kLayerLeftEdge | kLayerRightEdge | kLayerBottomEdge | kLayerTopEdge;

    // An edge left out of the mask is moved onto the nearest pixel boundary, so antialiasing finds
    // nothing to blend there while the named edges keep their fractional coverage. Only a layer
    // drawn axis-aligned has edges that fall along pixel rows and columns; any other keeps its
    // bounds (every edge is then smoothed, which is the lesser fault for a turned layer).
    static Rect hardEdged(cairo_t* cr, const Rect& r, uint32_t mask) {
        // An empty mask needs no snapping because the caller has turned antialiasing off, and a
        // full one wants its fractional edges kept.
        if (mask == 0 || (mask & kAllEdges) == kAllEdges) return r;
        cairo_matrix_t cm;
        cairo_get_matrix(cr, &cm);
        if (cm.xy != 0 || cm.yx != 0 || cm.xx == 0 || cm.yy == 0) return r;
        // Goes to device pixels, rounds, and comes back to user space. An edge at 0.3 with scale 2
        // and offset 0.1 falls on pixel 0.7, is rounded to 1 and returns as 0.45. The caller has
        // ruled out a scale of 0, so the division is defined.
        auto snap = [](double user, double scale, double offset) {
            return (std::round(user * scale + offset) - offset) / scale;
        };
        double minX = r.minX(), maxX = r.maxX(), minY = r.minY(), maxY = r.maxY();
        if (!(mask & kLayerLeftEdge)) minX = snap(minX, cm.xx, cm.x0);
        if (!(mask & kLayerRightEdge)) maxX = snap(maxX, cm.xx, cm.x0);
        if (!(mask & kLayerBottomEdge)) minY = snap(minY, cm.yy, cm.y0);
        if (!(mask & kLayerTopEdge)) maxY = snap(maxY, cm.yy, cm.y0);
        // Rounding can bring both edges of a thin layer onto the same pixel line. The original
        // rectangle is returned then, so the layer does not vanish.
        if (maxX <= minX || maxY <= minY) return r;
        return Rect(minX, minY, maxX - minX, maxY - minY);
    }

    // Maps the pixel rectangle `src` of the image onto `dst` (in visual, y-down space).
    static void drawImagePart(cairo_t* cr, const Image& image, const Rect& src, const Rect& dst) {
        if (src.width() <= 0 || src.height() <= 0 || dst.width() <= 0 || dst.height() <= 0) return;
        cairo_save(cr);
        // The paint below covers whatever is inside the clip, so without this the parts of the
        // image around src would be drawn next to dst too.
        cairo_rectangle(cr, dst.minX(), dst.minY(), dst.width(), dst.height());
        cairo_clip(cr);
        cairo_translate(cr, dst.minX(), dst.minY());
        cairo_scale(cr, dst.width() / src.width(), dst.height() / src.height());
        cairo_set_source_surface(cr, image.surface(), -src.minX(), -src.minY());
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        // Sampling just past the border of the image repeats its last pixels. Without this a
        // stretched image would blend with transparent black there and get soft, see-through
        // edges.
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_paint(cr);
        cairo_restore(cr);
    }

    void drawContentsImage(cairo_t* cr, const LayerState& s, bool yUp) {
        const Image& image = *s.contents;
        const Rect& b = s.bounds;
        cairo_save(cr);
        if (s.masksToBounds || s.cornerRadius > 0) {
            cairo_new_path(cr);
            make<GraphicsContext>(cr, yUp)->addRoundedRect(b, s.cornerRadius);
            cairo_clip(cr);
        }
        cairo_translate(cr, s.contentsTransform.m41, s.contentsTransform.m42);
        if (yUp) {
            // Draw in a y-down space over the same bounds, so the picture stays upright.
            cairo_translate(cr, 0, b.minY() + b.maxY());
            cairo_scale(cr, 1, -1);
        }
        // The part to show is given in fractions of the image: a left edge of 0.5 and a width of
        // 0.5 on 100 pixels become 50 to 100. It is then cut to the pixels that exist, and when
        // nothing is left the saved state has to be restored before returning.
        Rect src(s.contentsRect.minX() * image.width(), s.contentsRect.minY() * image.height(),
                 s.contentsRect.width() * image.width(), s.contentsRect.height() * image.height());
        src = src.intersection(image.pixelBounds());
        if (src.isNull() || src.isEmpty()) { cairo_restore(cr); return; }
        double w = src.width(), h = src.height();
        const std::string& g = s.contentsGravity;
        Rect dst = b;
        if (g == "resizeAspect" || g == "resizeAspectFill") {
            // The smaller ratio fits the whole picture in, the larger one covers the bounds. An
            // image of 100 by 50 in bounds of 200 by 200 has the ratios 2 and 4: it is drawn at
            // 200 by 100 in the first case and at 400 by 200 in the second, centred both times.
            double k = g == "resizeAspect" ? std::min(b.width() / w, b.height() / h) : std::max(b.width() / w, b.height() / h);
            dst = Rect(b.midX() - w * k / 2, b.midY() - h * k / 2, w * k, h * k);
        } else if (g != "resize") {
            // The other gravities draw one image pixel per point. The picture starts out centred,
            // and the name then moves it along x, along y or both, so a plain side keeps the other
            // direction centred. The y axis points down by now, which is why the top is at minY.
            double x = b.midX() - w / 2, y = b.midY() - h / 2;
            if (g.find("left") != std::string::npos || g.find("Left") != std::string::npos) x = b.minX();
            if (g.find("right") != std::string::npos || g.find("Right") != std::string::npos) x = b.maxX() - w;
            if (g.rfind("top", 0) == 0) y = b.minY();
            if (g.rfind("bottom", 0) == 0) y = b.maxY() - h;
            dst = Rect(x, y, w, h);
        }
        const Rect& c = s.contentsCenter;
        if (c == Rect(0, 0, 1, 1) || g != "resize") {
            drawImagePart(cr, image, src, dst);
        } else {
            // Nine parts: the corners keep their pixel size (shrunk together when the layer is
            // smaller than they are), the edges stretch along themselves, the middle both ways.
            double sx[4] = {src.minX(), src.minX() + c.minX() * w, src.minX() + c.maxX() * w, src.maxX()};
            double sy[4] = {src.minY(), src.minY() + c.minY() * h, src.minY() + c.maxY() * h, src.maxY()};
            double left = sx[1] - sx[0], right = sx[3] - sx[2], top = sy[1] - sy[0], bottom = sy[3] - sy[2];
            // Caps that do not fit are shrunk by one factor per direction. Two caps of 10 in a
            // width of 100 give cuts at 0, 10, 90 and 100; in a width of 16 the factor is 0.8 and
            // the cuts are 0, 8, 8 and 16, so the middle has no width and is skipped by
            // drawImagePart.
            double kx = left + right > dst.width() ? dst.width() / (left + right) : 1;
            double ky = top + bottom > dst.height() ? dst.height() / (top + bottom) : 1;
            double dx[4] = {dst.minX(), dst.minX() + left * kx, dst.maxX() - right * kx, dst.maxX()};
            double dy[4] = {dst.minY(), dst.minY() + top * ky, dst.maxY() - bottom * ky, dst.maxY()};
            // A middle of no size (caps of half the picture each way) still fills its place: the
            // line of pixels where the caps meet is stretched over it.
            auto seam = [](double from, double to, double min, double max) {
                // For caps that meet at 20 in an image 40 wide this gives 19.5 to 20.5. The test
                // for at least one pixel of source also keeps the clamp's lower limit from passing
                // its upper one.
                if (to > from || max - min < 1) return std::pair{from, to};
                double start = std::clamp(from - 0.5, min, max - 1);
                return std::pair{start, start + 1};
            };
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i) {
                    auto [x0, x1] = i == 1 ? seam(sx[1], sx[2], src.minX(), src.maxX()) : std::pair{sx[i], sx[i + 1]};
                    auto [y0, y1] = j == 1 ? seam(sy[1], sy[2], src.minY(), src.maxY()) : std::pair{sy[j], sy[j + 1]};
                    drawImagePart(cr, image, Rect(x0, y0, x1 - x0, y1 - y0),
                                  Rect(dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]));
                }
        }
        cairo_restore(cr);
    }

    // For content no bitmap can hold: wider or taller than an image surface may be (a long line
    // of text, say) or more than memory allows. Such a surface is in error, and set as a source it
    // would put the frame's context in error (nothing after it drawn) and lose a pattern inside
    // cairo each time, so the drawing goes straight into the frame, clipped to the bounds.
    static void drawUncachedContent(cairo_t* cr, PFLayer& layer, const Rect& b, bool yUp) {
        cairo_save(cr);
        cairo_rectangle(cr, b.minX(), b.minY(), b.width(), b.height());
        cairo_clip(cr);
        auto context = make<GraphicsContext>(cr, yUp);
        layer.drawInContext(*context);
        cairo_restore(cr);
        layer.clearNeedsDisplay();
    }

    void drawCachedContent(cairo_t* cr, PFLayer& layer, const LayerState& s, const Transform3D& m, bool yUp) {
        // One uniform scale in hundredths, never below 0.01. The rounding keeps tiny changes in
        // the matrix, such as those of a turning layer, from forcing a new bitmap, and the lower
        // limit keeps the division by scale below defined.
        double scale = std::max(0.01, std::round(std::sqrt(std::fabs(determinant(m))) * 100) / 100);
        const Rect& b = s.bounds;
        if (b.width() <= 0 || b.height() <= 0) return;
        // References to the elements of an unordered_map stay valid when others are inserted, so c
        // can be held while the layer draws.
        CachedContent& c = cache[&layer];
        if (c.surface && (c.layer.unsafePtr() != &layer || c.layer.isNull() || c.version != layer.contentVersion() ||
                          c.scale != scale || c.yUp != yUp || c.size != b.size)) {
            cairo_surface_destroy(c.surface);
            c.surface = nullptr;
        }
        if (!c.surface) {
            // Rounded up so that a fractional last pixel is not lost: 100.5 points at scale 2 need
            // 201 pixels. Width and height are positive here, so the bitmap has at least one pixel
            // each way.
            int w = int(std::ceil(b.width() * scale)), h = int(std::ceil(b.height() * scale));
            c.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
            if (cairo_surface_status(c.surface) != CAIRO_STATUS_SUCCESS) {
                cairo_surface_destroy(c.surface);
                // The entry is removed, not left with a failed surface, so c must not be used
                // after this. The next draw of this layer tries the bitmap again.
                cache.erase(&layer);
                return drawUncachedContent(cr, layer, b, yUp);
            }
            cairo_t* ccr = cairo_create(c.surface);
            cairo_scale(ccr, scale, scale);
            cairo_translate(ccr, -b.minX(), -b.minY());
            auto context = make<GraphicsContext>(ccr, yUp);
            cairo_destroy(ccr);
            layer.drawInContext(*context);
            cairo_surface_flush(c.surface);
            c.layer = &layer;
            // The key is written after the drawing has filled the bitmap, with the scale,
            // direction and size the bitmap was made with.
            c.version = layer.contentVersion();
            c.scale = scale;
            c.yUp = yUp;
            c.size = b.size;
            layer.clearNeedsDisplay();
        }
        cairo_save(cr);
        // Undoes the mapping the bitmap was made with: its first pixel belongs at the bounds
        // origin, and one bitmap pixel is 1 / scale points wide.
        cairo_translate(cr, b.minX(), b.minY());
        cairo_scale(cr, 1 / scale, 1 / scale);
        cairo_set_source_surface(cr, c.surface, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
    }

    // Changes the pixels of a group's surface in place, one filter after the other, so their order
    // matters. Cairo has to finish its drawing before the pixels are read, and must be told
    // afterwards that they were changed behind its back.
    static void applyFilters(cairo_surface_t* surface, const LayerState& s, const Transform3D& m) {
        cairo_surface_flush(surface);
        int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
        int stride = cairo_image_surface_get_stride(surface);
        unsigned char* data = cairo_image_surface_get_data(surface);
        double ox = 0, oy = 0;
        cairo_surface_get_device_offset(surface, &ox, &oy);
        AffineTransform inverse = AffineTransform{m.m11, m.m12, m.m21, m.m22, m.m41, m.m42}.invert();
        for (auto& filter : s.filters) {
            if (filter->type() == LayerFilter::kGaussianBlur) {
                // The radius is a Gaussian's spread in the layer's points; the shadows' three box
                // passes reach it at three times that, in output pixels.
                blurSurface(surface, 3 * filter->valueForKey("inputRadius").doubleValue() * std::hypot(m.m11, m.m12));
                cairo_surface_flush(surface);
                continue;
            }
            double c0[4] = {1, 1, 1, 1}, c1[4] = {1, 1, 1, 1};
            Point p0, p1{0, 1};
            bool gradient = filter->type() == LayerFilter::kMultiplyGradient;
            auto read = [](const Value& v, double* out) {
                if (auto c = v.objectValueAs<PFColor>()) out[0] = c->red(), out[1] = c->green(), out[2] = c->blue(), out[3] = c->alpha();
            };
            if (gradient) {
                read(filter->valueForKey("inputColor0"), c0);
                read(filter->valueForKey("inputColor1"), c1);
                if (auto p = pointFromValue(filter->valueForKey("inputPoint0"))) p0 = *p;
                if (auto p = pointFromValue(filter->valueForKey("inputPoint1"))) p1 = *p;
            } else if (filter->type() == LayerFilter::kMultiplyColor) {
                read(filter->valueForKey("inputColor"), c0);
            } else {
                // A filter of a type not handled here leaves the pixels as they are.
                continue;
            }
            double dx = p1.x - p0.x, dy = p1.y - p0.y, length2 = dx * dx + dy * dy;
            for (int y = 0; y < h; ++y) {
                auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
                for (int x = 0; x < w; ++x) {
                    uint32_t p = row[x];
                    if (!p) continue;
                    const double* k = c0;
                    double mixed[4];
                    if (gradient) {
                        // A surface pixel becomes a device position by taking off the surface's
                        // device offset, and half a pixel is added to sample at its centre. The
                        // inverse matrix then leads back to the layer's points, so the gradient
                        // turns and scales with the layer.
                        Point local = inverse.applyToPoint({x + 0.5 - ox, y + 0.5 - oy});
                        double u = s.bounds.width() > 0 ? (local.x - s.bounds.minX()) / s.bounds.width() : 0;
                        double v = s.bounds.height() > 0 ? (local.y - s.bounds.minY()) / s.bounds.height() : 0;
                        // The pixel's place in the bounds is projected onto the line from p0 to p1
                        // and held between 0 and 1. From (0, 0) to (0, 1), a pixel a quarter of
                        // the way along y gets t = 0.25, and factors of 1 and 0 mix to 0.75. Two
                        // equal points would divide by zero, so the first colour is used then.
                        double t = length2 > 0 ? std::clamp(((u - p0.x) * dx + (v - p0.y) * dy) / length2, 0.0, 1.0) : 0;
                        for (int i = 0; i < 4; ++i) mixed[i] = c0[i] + (c1[i] - c0[i]) * t;
                        k = mixed;
                    }
                    // Premultiplied pixels: every channel, alpha included, is multiplied.
                    auto mul = [](uint32_t c, double f) { return uint32_t(std::clamp(c * f + 0.5, 0.0, 255.0)); };
                    // Colour is scaled by the filter's alpha as well, or it could end up larger
                    // than the pixel's alpha, which premultiplied pixels do not allow. With alpha
                    // 200, red 200 and both factors at 0.5, alpha becomes 100 and red 50.
                    row[x] = mul(p >> 24, k[3]) << 24 | mul((p >> 16) & 0xff, k[0] * k[3]) << 16 |
                             mul((p >> 8) & 0xff, k[1] * k[3]) << 8 | mul(p & 0xff, k[2] * k[3]);
                }
            }
        }
        cairo_surface_mark_dirty(surface);
    }

    void drawShadow(cairo_t* cr, cairo_pattern_t* content, const LayerState& s, const Transform3D& m) {
        cairo_surface_t* surface = surfaceOf(content);
        if (!surface) return;
        double ox = 0, oy = 0;
        cairo_surface_get_device_offset(surface, &ox, &oy);
        int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
        double scale = std::sqrt(std::fabs(determinant(m)));
        double blur = s.shadowRadius * scale;
        // Leaves room for the blur to spread on each side. A radius of 4 at scale 2 gives a blur
        // of 8 and a pad of 13. This is the same 1.5 times the radius that shadowExtent allows
        // for, and the two have to change together.
        int pad = int(std::ceil(blur * 1.5)) + 1;
        // An A8 surface keeps nothing but coverage, so the shadow takes the outline of the content
        // whatever its colours are.
        cairo_surface_t* alpha = cairo_image_surface_create(CAIRO_FORMAT_A8, w + 2 * pad, h + 2 * pad);
        cairo_t* acr = cairo_create(alpha);
        // The group surface keeps its device offset as a source: undo it so its pixels land at pad.
        cairo_set_source_surface(acr, surface, pad + ox, pad + oy);
        cairo_paint(acr);
        cairo_destroy(acr);
        blurSurface(alpha, blur / 2);
        // The offset is a direction and not a place, so it goes through the linear part of the
        // matrix and the translation is left out. The shadow therefore turns and scales with the
        // layer.
        double dx = m.m11 * s.shadowOffset.width + m.m21 * s.shadowOffset.height;
        double dy = m.m12 * s.shadowOffset.width + m.m22 * s.shadowOffset.height;
        const PFColor* color = s.shadowColor.get();
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_set_source_rgba(cr, color ? color->red() : 0, color ? color->green() : 0, color ? color->blue() : 0,
                              (color ? color->alpha() : 1) * std::clamp(s.shadowOpacity, 0.0, 1.0));
        // Coverage pixel (pad, pad) is the content's first pixel. Taking off the pad and the
        // device offset puts the shadow exactly behind the content, and dx and dy then move it.
        cairo_mask_surface(cr, alpha, -ox - pad + dx, -oy - pad + dy);
        cairo_restore(cr);
        cairo_surface_destroy(alpha);
    }

    void drawTransition(cairo_t* cr, cairo_pattern_t* after, const Transition& t, double progress, double opacity) {
        Rect box = t.box;
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_rectangle(cr, box.minX(), box.minY(), box.width(), box.height());
        cairo_clip(cr);
        auto paintBefore = [&](double dx, double dy, double alpha) {
            if (!t.before) return;
            cairo_set_source_surface(cr, t.before, box.minX() + dx, box.minY() + dy);
            cairo_paint_with_alpha(cr, alpha * opacity);
        };
        auto paintAfter = [&](double dx, double dy, double alpha) {
            cairo_matrix_t shift;
            // A pattern's matrix leads from the drawing to the pattern, so moving the picture by
            // dx takes a translation of -dx. The old matrix is put back because the same pattern
            // belongs to the caller.
            cairo_pattern_get_matrix(after, &shift);
            cairo_matrix_t moved = shift;
            cairo_matrix_translate(&moved, -dx, -dy);
            cairo_pattern_set_matrix(after, &moved);
            cairo_set_source(cr, after);
            cairo_paint_with_alpha(cr, alpha * opacity);
            cairo_pattern_set_matrix(after, &shift);
        };
        auto* animation = static_cast<TransitionAnimation*>(t.animation.get());
        const std::string& type = animation->type();
        const std::string& sub = animation->subtype();
        // The direction the new look travels in, in screen pixels of the box.
        double ux = 0, uy = 0;
        if (sub == kPFTransitionFromLeft) ux = 1;
        else if (sub == kPFTransitionFromTop) uy = 1;
        else if (sub == kPFTransitionFromBottom) uy = -1;
        else ux = -1;
        // Just one of the two is other than zero. For an entry from the right on a box 100 wide, w
        // is -100: at p = 0.25 a push has the old look at -25 and the new one at 75, and at p = 1
        // the new one is at 0.
        double w = box.width() * ux, h = box.height() * uy;
        double p = progress;
        if (type == kPFTransitionPush) {
            paintBefore(p * w, p * h, 1);
            paintAfter(-(1 - p) * w, -(1 - p) * h, 1);
        } else if (type == kPFTransitionMoveIn) {
            paintBefore(0, 0, 1);
            paintAfter(-(1 - p) * w, -(1 - p) * h, 1);
        } else if (type == kPFTransitionReveal) {
            paintAfter(0, 0, 1);
            paintBefore(p * w, p * h, 1);
        } else if (type == kPFTransitionFlip) {
            // The box narrows to a line and widens again, and the looks are swapped at the half
            // where it is thinnest. At p = 0.25 the width factor is about 0.71. It is kept above
            // zero because a scale of 0 cannot be inverted and would put the cairo context in
            // error.
            double k = std::fabs(std::cos(M_PI * p));
            cairo_translate(cr, box.midX(), 0);
            cairo_scale(cr, std::max(k, 0.001), 1);
            cairo_translate(cr, -box.midX(), 0);
            if (p < 0.5) paintBefore(0, 0, 1);
            else paintAfter(0, 0, 1);
        } else {
            // A cross-fade: the two looks' shares add up, whatever lies behind them.
            cairo_push_group(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
            paintBefore(0, 0, 1 - p);
            paintAfter(0, 0, p);
            cairo_pop_group_to_source(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
            cairo_paint(cr);
        }
        cairo_restore(cr);
    }

    // Draws a layer and its sublayers. `own` replaces the layer's device matrix (used when a
    // perspective layer is flattened into a bitmap of its own).
    void drawLayer(cairo_t* cr, PFLayer& layer, const LayerState& s, const Transform3D& m, bool cull) {
        if (s.hidden || s.opacity <= 0) return;
        if (cull) {
            // Skips a subtree that lies wholly outside the damage. A null box counts as unknown
            // and is drawn. Culling needs records of the current frame in device coordinates, so
            // callers that draw into another bitmap must pass false.
            auto it = records.find(&layer);
            if (it != records.end() && !it->second.subtreeBox.isNull() && !damageExtents.isNull() &&
                !it->second.subtreeBox.intersects(damageExtents))
                return;
        }
        // Perspective has to be sorted out before the code below, which copies the matrix into a
        // cairo one and would lose the terms for w.
        if (!isAffine(m)) return drawProjected(cr, layer, s, m);
        if (s.shouldRasterize && cull && drawRasterized(cr, layer, s, m)) return;
        ++layersDrawn;
        Transition* transition = nullptr;
        if (auto t = transitions.find(&layer); t != transitions.end()) transition = &t->second;
        // These effects apply to the layer and its sublayers as one picture, so that picture is
        // drawn apart first. With an opacity of 0.5 applied layer by layer, a sublayer would let
        // its own parent show through.
        bool group = s.opacity < 1 || layer.mask() || !s.filters.empty() || s.shadowOpacity > 0 || transition;
        if (group) {
            // A group's bitmap is as large as the clip: keep it to the layer's own pixels.
            cairo_save(cr);
            if (auto it = cull ? records.find(&layer) : records.end(); it != records.end() && !it->second.subtreeBox.isNull()) {
                Rect box = it->second.subtreeBox.integral().insetBy(-1, -1);
                cairo_identity_matrix(cr);
                cairo_rectangle(cr, box.minX(), box.minY(), box.width(), box.height());
                cairo_clip(cr);
            }
            cairo_push_group(cr);
        }
        cairo_save(cr);
        cairo_matrix_t matrix = cairoMatrix(m);
        // The matrix is set and not multiplied in, because m already leads from the layer to the
        // device. Whatever matrix the superlayer had set does not matter.
        cairo_set_matrix(cr, &matrix);
        drawContent(cr, layer, s, m);
        if (!layer.sublayers().empty()) {
            // The clip is set after the layer's own content, so it cuts the sublayers and leaves
            // the background and border alone. Cairo uses the antialiasing mode in force when the
            // clip is made, hence the change just before it.
            if (s.masksToBounds) {
                cairo_new_path(cr);
                if (s.edgeAntialiasingMask == 0) cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
                make<GraphicsContext>(cr, false)->addRoundedRect(hardEdged(cr, s.bounds, s.edgeAntialiasingMask),
                                                              s.cornerRadius);
                cairo_clip(cr);
                cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
            }
            drawSublayers(cr, layer, s, m, cull);
        }
        cairo_restore(cr);
        if (!group) return;
        cairo_pattern_t* content = cairo_pop_group(cr);
        // The effects run in a fixed order: filters, then the mask, then the shadow. The shadow is
        // made from the result, so it follows the masked outline and not the layer's full
        // rectangle.
        if (!s.filters.empty()) if (cairo_surface_t* surface = surfaceOf(content)) applyFilters(surface, s, m);
        if (PFLayer* mask = layer.mask()) {
            cairo_push_group(cr);
            LayerState ms = mask->presentationState(now);
            // The mask is not a sublayer and collect makes no record for it, so its state and
            // matrix are worked out here and culling is off.
            drawLayer(cr, *mask, ms, ms.transformToSuperlayer(&s).concat(m), false);
            cairo_pattern_t* maskPattern = cairo_pop_group(cr);
            // The content is painted through the mask's alpha into a group of its own, which then
            // becomes the content for the steps below. Both old patterns can be released before
            // the pop, as this function is done with them.
            cairo_push_group(cr);
            cairo_set_source(cr, content);
            cairo_mask(cr, maskPattern);
            cairo_pattern_destroy(maskPattern);
            cairo_pattern_destroy(content);
            content = cairo_pop_group(cr);
        }
        if (s.shadowOpacity > 0) drawShadow(cr, content, s, m);
        if (transition) {
            auto* animation = static_cast<TransitionAnimation*>(transition->animation.get());
            // A transition that reports no progress is shown as finished, so the new look appears
            // instead of an old one that stays.
            drawTransition(cr, content, *transition, animation->progressAt(now).value_or(1), s.opacity);
        } else {
            cairo_set_source(cr, content);
            cairo_paint_with_alpha(cr, s.opacity);
        }
        cairo_pattern_destroy(content);
        cairo_restore(cr);
    }

    // Paints a rasterized layer from its kept bitmap, making the bitmap first when the subtree
    // changed; false when it cannot be kept (something in it animates), to draw it as usual.
    bool drawRasterized(cairo_t* cr, PFLayer& layer, const LayerState& s, const Transform3D& m) {
        auto record = records.find(&layer);
        // Just the sublayers' signature is asked for here, because the layer's own state and
        // content are compared separately below.
        if (record == records.end() || record->second.sublayersSignature == 0 || record->second.animated ||
            record->second.animatedSpecially || record->second.hasMask || record->second.subtreeBox.isNull())
            return false;
        const Record& r = record->second;
        Point origin{m.m41, m.m42};
        LayerState unplaced = s;
        unplaced.position = Point();
        Rasterized& kept = rasterized[&layer];
        // Reuse needs the same sublayers, content, state and linear part, and a move by whole
        // pixels. From an origin of 10.5 the bitmap can serve at 13.5, three pixels on, but not at
        // 11. The moved box has to match as well, or a part that was clipped away before would be
        // missing.
        bool reusable = kept.surface && !kept.layer.isNull() && kept.layer.unsafePtr() == &layer &&
                        kept.signature == r.sublayersSignature && kept.content == r.content &&
                        kept.state == unplaced && kept.a == m.m11 && kept.b == m.m12 &&
                        kept.c == m.m21 && kept.d == m.m22 &&
                        // Whole-pixel moves only, so the kept pixels are not resampled.
                        std::floor(origin.x - kept.origin.x) == origin.x - kept.origin.x &&
                        std::floor(origin.y - kept.origin.y) == origin.y - kept.origin.y &&
                        // Cut by the same clips: the pixels moved as a whole.
                        r.subtreeBox.integral() == kept.box.offsetBy(origin.x - kept.origin.x, origin.y - kept.origin.y);
        if (!reusable) {
            if (kept.surface) cairo_surface_destroy(kept.surface);
            Rect box = r.subtreeBox.integral();
            kept.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, int(box.width())), std::max(1, int(box.height())));
            cairo_t* rcr = cairo_create(kept.surface);
            // The same matrix with the box's corner moved to the bitmap's first pixel, so the
            // fractional part of the origin stays the same and the pixels match those of a direct
            // drawing.
            Transform3D shifted = m.concat(Transform3D::makeTranslation(-box.minX(), -box.minY(), 0));
            LayerState drawn = s;
            drawn.shouldRasterize = false;
            // Drawn on its own, so the whole subtree is drawn and nothing is culled.
            drawLayer(rcr, layer, drawn, shifted, false);
            cairo_destroy(rcr);
            cairo_surface_flush(kept.surface);
            kept.layer = &layer;
            kept.signature = r.sublayersSignature;
            kept.content = r.content;
            kept.state = unplaced;
            kept.a = m.m11, kept.b = m.m12, kept.c = m.m21, kept.d = m.m22;
            kept.origin = origin;
            kept.box = box;
        }
        ++layersDrawn;
        cairo_save(cr);
        cairo_identity_matrix(cr);
        // The bitmap goes to its old place plus the distance moved. Both are whole pixels, so
        // cairo copies without blending neighbours.
        cairo_set_source_surface(cr, kept.surface, kept.box.minX() + origin.x - kept.origin.x,
                                 kept.box.minY() + origin.y - kept.origin.y);
        cairo_paint(cr);
        cairo_restore(cr);
        return true;
    }

    void drawSublayers(cairo_t* cr, PFLayer& layer, const LayerState& s, const Transform3D& m, bool cull) {
        // States come from this frame's records; layers drawn outside a frame compute theirs.
        std::vector<std::pair<PFLayer*, const LayerState*>> children;
        // The list below keeps pointers to these states. A deque does not move its elements when
        // one is added at the end; a vector would, and the pointers would dangle.
        std::deque<LayerState> computed;
        children.reserve(layer.sublayers().size());
        for (auto& sublayer : layer.sublayers()) {
            auto it = cull ? records.find(sublayer.get()) : records.end();
            if (it != records.end()) {
                children.emplace_back(sublayer.get(), &it->second.state());
            } else {
                computed.push_back(sublayer->presentationState(now));
                children.emplace_back(sublayer.get(), &computed.back());
            }
        }
        // A stable sort keeps the order of the sublayers where their zPosition is equal: A, B and
        // C at 0, 5 and 0 are drawn as A, C, B.
        std::stable_sort(children.begin(), children.end(),
                         [](auto& a, auto& b) { return a.second->zPosition < b.second->zPosition; });
        for (auto& [child, cs] : children) {
            auto it = cull ? records.find(child) : records.end();
            Transform3D cm = it != records.end() ? it->second.matrix : cs->transformToSuperlayer(&s).concat(m);
            drawLayer(cr, *child, *cs, cm, cull);
        }
    }

    // A layer under perspective: drawn flat into a bitmap of its bounds, then mapped onto the
    // target with the projective transform (cairo only knows affine ones).
    void drawProjected(cairo_t* cr, PFLayer& layer, const LayerState& s, const Transform3D& m) {
        Rect box = deviceBox(m, s.bounds);
        if (box.isNull()) return;
        // The bitmap gets about as many pixels as the layer covers on the device. Bounds of 100 by
        // 100 that cover 200 by 200 give sqrt(40000 / 10000) = 2. The limits of 0.25 and 4 keep
        // extreme projections from making tiny or huge bitmaps.
        double scale = std::clamp(std::sqrt(std::max(box.width() * box.height(), 1.0) /
                                            std::max(s.bounds.width() * s.bounds.height(), 1.0)), 0.25, 4.0);
        int w = int(std::ceil(s.bounds.width() * scale)), h = int(std::ceil(s.bounds.height() * scale));
        if (w <= 0 || h <= 0) return;
        cairo_surface_t* flat = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* fcr = cairo_create(flat);
        LayerState local = s;
        local.transform = Transform3D();
        // Contents are drawn upright by looking at which way the device's y axis points. The flat
        // bitmap must point it the same way the projection does, or a layer under a y-up
        // superlayer is drawn y-down into the bitmap and then turned over by the projection.
        bool yUp = planeDeterminant(m) < 0;
        double vSign = yUp ? -1 : 1;
        // The origin is the bounds corner that lands on the bitmap's first pixel. With y up that
        // is the top edge at maxY, and rows then run towards smaller y; for bounds 50 high at
        // scale 2, y = 50 is row 0 and y = 40 is row 20.
        double ox = s.bounds.minX(), oy = yUp ? s.bounds.maxY() : s.bounds.minY();
        Transform3D flatMatrix = Transform3D::makeTranslation(-ox, -oy, 0)
                                     .concat(Transform3D::makeScale(scale, vSign * scale, 1));
        drawLayer(fcr, layer, local, flatMatrix, false);
        cairo_destroy(fcr);
        cairo_surface_flush(flat);

        // Bitmap pixel (u, v, 1) to device (X, Y, W), column form, then inverted for pixman,
        // which maps destination pixels back to source ones.
        double vx = vSign * m.m21 / scale, vy = vSign * m.m22 / scale, vw = vSign * m.m24 / scale;
        pixman_f_transform_t forward;
        // Puts x = u / scale + ox and y = vSign * v / scale + oy into the layer's matrix and sorts
        // the result by u, v and 1. It has to stay the exact inverse of flatMatrix, or the layer
        // would be shifted or turned over.
        forward.m[0][0] = m.m11 / scale, forward.m[0][1] = vx, forward.m[0][2] = m.m11 * ox + m.m21 * oy + m.m41;
        forward.m[1][0] = m.m12 / scale, forward.m[1][1] = vy, forward.m[1][2] = m.m12 * ox + m.m22 * oy + m.m42;
        forward.m[2][0] = m.m14 / scale, forward.m[2][1] = vw, forward.m[2][2] = m.m14 * ox + m.m24 * oy + m.m44;
        cairo_surface_t* target = cairo_get_group_target(cr);
        double tx = 0, ty = 0;
        cairo_surface_get_device_offset(target, &tx, &ty);
        pixman_f_transform_t shift;
        // The target may be a group whose first pixel is not the device origin. Pixman knows
        // nothing of cairo's device offset, so it is added to the transform here and to the area
        // below.
        pixman_f_transform_init_translate(&shift, tx, ty);
        pixman_f_transform_multiply(&forward, &shift, &forward);
        pixman_f_transform_t inverse;
        pixman_transform_t fixed;
        // A layer seen edge-on has no inverse, and one with numbers too large does not fit
        // pixman's fixed-point format. Nothing is drawn in either case, but the bitmap still has
        // to be released.
        if (!pixman_f_transform_invert(&inverse, &forward) || !pixman_transform_from_pixman_f_transform(&fixed, &inverse)) {
            cairo_surface_destroy(flat);
            return;
        }
        // Pixman writes into the target's memory directly, so cairo's pending drawing has to be
        // finished first, and the surface is marked as changed once pixman is done.
        cairo_surface_flush(target);
        int tw = cairo_image_surface_get_width(target), th = cairo_image_surface_get_height(target);
        pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h,
                                                       reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(flat)),
                                                       cairo_image_surface_get_stride(flat));
        pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, tw, th,
                                                       reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(target)),
                                                       cairo_image_surface_get_stride(target));
        pixman_image_set_transform(src, &fixed);
        pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        double cx1, cy1, cx2, cy2;
        cairo_clip_extents(cr, &cx1, &cy1, &cx2, &cy2);
        cairo_matrix_t user;
        cairo_get_matrix(cr, &user);
        // With the identity matrix the clip comes back in device coordinates, the same space as
        // box; the caller's matrix is put back right after.
        cairo_identity_matrix(cr);
        cairo_clip_extents(cr, &cx1, &cy1, &cx2, &cy2);
        cairo_set_matrix(cr, &user);
        // Pixman does not see cairo's clip, so the area is cut by hand to the projected box, the
        // extents of the clip and the size of the target.
        Rect area = box.offsetBy(tx, ty).integral().intersection(Rect(cx1 + tx, cy1 + ty, cx2 - cx1, cy2 - cy1).integral())
                        .intersection(Rect(0, 0, tw, th));
        if (!area.isNull() && !area.isEmpty()) {
            pixman_color_t alpha{0, 0, 0, uint16_t(std::clamp(s.opacity, 0.0, 1.0) * 0xffff)};
            pixman_image_t* mask = s.opacity < 1 ? pixman_image_create_solid_fill(&alpha) : nullptr;
            // Source and target positions are the same on purpose: the transform maps target
            // pixels back to the bitmap, so the source is addressed in target coordinates.
            pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, int(area.minX()), int(area.minY()), 0, 0,
                                     int(area.minX()), int(area.minY()), int(area.width()), int(area.height()));
            if (mask) pixman_image_unref(mask);
        }
        pixman_image_unref(src);
        pixman_image_unref(dst);
        cairo_surface_mark_dirty(target);
        cairo_surface_destroy(flat);
        ++layersDrawn;
    }
};

Compositor::Compositor(int width, int height) : _impl(std::make_unique<Impl>()), _width(width), _height(height) {
    _impl->background = PFColor::colorWithRGBA(0, 0, 0, 1);
    // At least one pixel each way, so that a size of zero or less still gives a surface that can
    // be drawn on.
    _impl->frame = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(width, 1), std::max(height, 1));
}

// Defined here and not in the header because destroying the unique_ptr needs the complete Impl.
Compositor::~Compositor() = default;

PFLayer* Compositor::rootLayer() const { return _impl->root.get(); }

void Compositor::setRootLayer(Ref<PFLayer> root) {
    _impl->root = std::move(root);
    invalidateAll();
}

// The old frame surface is destroyed, so a pointer handed out by frameSurface before this call is
// no longer valid. An unchanged size returns early and keeps both the surface and its pixels.
void Compositor::setOutputSize(int width, int height) {
    if (width == _width && height == _height) return;
    _width = width;
    _height = height;
    cairo_surface_destroy(_impl->frame);
    _impl->frame = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(width, 1), std::max(height, 1));
    invalidateAll();
}

bool Compositor::scalesRootLayerToOutput() const { return _impl->scalesRoot; }

void Compositor::setScalesRootLayerToOutput(bool scales) {
    if (scales == _impl->scalesRoot) return;
    _impl->scalesRoot = scales;
    invalidateAll();
}

double Compositor::overscanInset() const { return _impl->overscanInset; }

void Compositor::setOverscanInset(double fraction) {
    // A value that is not finite counts as no inset, since a NaN would pass through the clamp and
    // spread into the root matrix. An inset of 0.4 becomes 0.25, which still leaves half of each
    // dimension for the picture.
    fraction = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 0.25) : 0.0;
    if (fraction == _impl->overscanInset) return;
    _impl->overscanInset = fraction;
    invalidateAll();
}

void Compositor::setBackgroundColor(Ref<PFColor> color) {
    _impl->background = std::move(color);
    invalidateAll();
}

// Clearing the records leaves nothing to compare with, and the flag makes the next frame damage
// the whole output. Kept bitmaps stay, as they are checked against their own keys when used.
void Compositor::invalidateAll() {
    _impl->wholeFrame = true;
    _impl->records.clear();
}

// Running animations and display links ask for a frame even when no layer has changed yet, because
// their next values depend on the time and not on the change count.
bool Compositor::needsFrame() const {
    return _impl->wholeFrame || PFLayer::changeCount() != _impl->drawnChangeCount ||
           PFLayer::runningAnimationCount() > 0 || DisplayLink::anyRunning();
}

Rect Compositor::renderFrame() { return renderFrame(graphicsNow()); }

Rect Compositor::renderFrame(double now) {
    Impl& d = *_impl;
    d.now = now;
    d.layersDrawn = 0;
    // Display links, the scheduler, layout and the transaction flush can all change layers, so
    // they run before the test below. Testing first would put off such changes to a later frame.
    DisplayLink::fireAll(now, 1.0 / 60);
    AnimationScheduler::shared().tick(now);
    if (d.root) d.root->layoutIfNeeded();
    Transaction::flush();
    // Null tells the caller that nothing was painted. The records and the frame's pixels stay as
    // they were.
    if (!needsFrame()) return Rect::null;

    std::unordered_map<const PFLayer*, Record> records;
    if (d.root) d.collect(*d.root, nullptr, Transform3D(), Rect(0, 0, _width, _height), records, true, _width, _height);

    cairo_region_t* damage = cairo_region_create();
    if (d.wholeFrame) {
        d.addDamage(damage, Rect(0, 0, _width, _height), _width, _height);
    } else {
        for (auto& [layer, record] : records) {
            auto old = d.records.find(layer);
            bool same = old != d.records.end() && old->second.layer.unsafePtr() == layer && !old->second.layer.isNull() &&
                        old->second.same(record);
            if (same) continue;
            // Both the new and the old box are damaged. A layer 20 wide that moves from 10 to 50
            // must be painted at 50 to 70 and what lay behind it restored at 10 to 30.
            d.addDamage(damage, record.box, _width, _height);
            if (old != d.records.end()) d.addDamage(damage, old->second.box, _width, _height);
        }
        for (auto& [layer, record] : d.records)
            if (!records.count(layer)) d.addDamage(damage, record.box, _width, _height);
    }

    // Transitions: the look before is what the frame shows now, inside the layer's box.
    for (auto it = d.transitions.begin(); it != d.transitions.end();) {
        auto record = records.find(it->first);
        // The key is a bare address, so it may be followed only once it has been found among the
        // layers collected just now. The order of the conditions matters for that reason.
        // Comparing the animations also ends an entry when a new transition has replaced the old
        // one.
        bool running = record != records.end() && !record->second.layer.isNull() &&
                       runningTransition(*const_cast<PFLayer*>(it->first)) == it->second.animation.get();
        if (running) { ++it; continue; }
        if (it->second.before) cairo_surface_destroy(it->second.before);
        // The box is painted once more without the transition, so that its last step does not stay
        // on the screen.
        d.addDamage(damage, it->second.box, _width, _height);
        it = d.transitions.erase(it);
    }
    for (auto& [layer, record] : records) {
        if (!record.animatedSpecially || d.transitions.count(layer)) continue;
        TransitionAnimation* animation = runningTransition(*const_cast<PFLayer*>(layer));
        Rect box = deviceBox(record.matrix, record.state().bounds);
        if (box.isNull()) continue;
        box = box.integral().intersection(Rect(0, 0, _width, _height));
        if (box.isNull() || box.isEmpty()) continue;
        Transition t;
        t.animation = Ref<Animation>(animation);
        t.box = box;
        // This has to happen before anything is painted, while the frame still shows the old look.
        // A transition that replaces a running one therefore starts from the half-finished
        // picture.
        t.before = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(box.width()), int(box.height()));
        cairo_t* bcr = cairo_create(t.before);
        cairo_set_source_surface(bcr, d.frame, -box.minX(), -box.minY());
        cairo_set_operator(bcr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(bcr);
        cairo_destroy(bcr);
        // The copy in the map is the one that owns the surface from now on.
        d.transitions[layer] = t;
    }

    Rect damaged = Rect::null;
    if (!cairo_region_is_empty(damage)) {
        cairo_rectangle_int_t extents;
        cairo_region_get_extents(damage, &extents);
        damaged = Rect(extents.x, extents.y, extents.width, extents.height);
        d.damageExtents = damaged;
        // The drawing below looks up boxes, states and matrices in these records. The old ones are
        // no longer needed, since the damage has been worked out.
        d.records = std::move(records);
        cairo_t* cr = cairo_create(d.frame);
        // The clip is made of the separate damage rectangles and not of their common box. Small
        // changes in two far corners leave the pixels between them untouched.
        for (int i = 0, n = cairo_region_num_rectangles(damage); i < n; ++i) {
            cairo_rectangle_int_t r;
            cairo_region_get_rectangle(damage, i, &r);
            cairo_rectangle(cr, r.x, r.y, r.width, r.height);
        }
        cairo_clip(cr);
        // Replaces the old pixels instead of blending with them. With a translucent background or
        // none, last frame's picture would otherwise show through.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        const PFColor* bg = d.background.get();
        cairo_set_source_rgba(cr, bg ? bg->red() : 0, bg ? bg->green() : 0, bg ? bg->blue() : 0, bg ? bg->alpha() : 0);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        if (d.root) {
            const Record& rootRecord = d.records[d.root.get()];
            d.drawLayer(cr, *d.root, rootRecord.state(), rootRecord.matrix, true);
        }
        cairo_destroy(cr);
        cairo_surface_flush(d.frame);
    } else {
        d.records = std::move(records);
    }
    cairo_region_destroy(damage);
    for (auto it = d.rasterized.begin(); it != d.rasterized.end();) {
        auto record = d.records.find(it->first);
        // A bitmap goes when its layer has died, left the tree or no longer asks for rasterizing.
        // The layer may be asked for its state here because its record comes from this frame.
        bool keep = !it->second.layer.isNull() && record != d.records.end() && record->second.state().shouldRasterize;
        if (keep) { ++it; continue; }
        if (it->second.surface) cairo_surface_destroy(it->second.surface);
        it = d.rasterized.erase(it);
    }
    // Drop cached drawings of layers that are gone.
    for (auto it = d.cache.begin(); it != d.cache.end();) {
        // Layers below a hidden one have no records either, so their drawings are dropped and made
        // again when they reappear.
        if (it->second.layer.isNull() || !d.records.count(it->first)) {
            cairo_surface_destroy(it->second.surface);
            it = d.cache.erase(it);
        } else {
            ++it;
        }
    }
    d.wholeFrame = false;
    // Taken at the end, so changes counted during the layout and drawing of this frame do not ask
    // for another one by themselves.
    d.drawnChangeCount = PFLayer::changeCount();
    return damaged;
}

// Makes a copy, so later frames do not alter the image. The surface is not released here because
// the image takes it over.
Ref<Image> Compositor::snapshot() const {
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(_width, 1), std::max(_height, 1));
    cairo_t* cr = cairo_create(copy);
    cairo_set_source_surface(cr, _impl->frame, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    return Image::imageAdoptingSurface(copy);
}

// Borrowed: the compositor goes on owning the surface and painting into it, and replaces it when
// the output size changes.
cairo_surface_t* Compositor::frameSurface() const { return _impl->frame; }

int Compositor::layersDrawnLastFrame() const { return _impl->layersDrawn; }

Ref<Image> Compositor::renderLayerToImage(PFLayer& layer, double scale) {
    Rect b = layer.bounds();
    // Rounded up, so bounds 100.5 wide at scale 2 make an image of 201 pixels. Bounds of no size
    // give a null result instead of an empty image.
    int w = int(std::ceil(b.width() * scale)), h = int(std::ceil(b.height() * scale));
    if (w <= 0 || h <= 0) return nullptr;
    auto context = GraphicsContext::bitmapContext(w, h);
    context->scale(scale, scale);
    context->translate(-b.minX(), -b.minY());
    renderLayerInContext(layer, *context);
    return context->makeImage();
}

void Compositor::renderLayerInContext(PFLayer& layer, GraphicsContext& context) {
    // A separate Impl with no records and empty maps, so this drawing leaves the compositor's kept
    // bitmaps and damage alone. The bitmaps it makes are released when it goes out of scope.
    Impl impl;
    impl.now = graphicsNow();
    cairo_t* cr = context.cairo();
    cairo_matrix_t user;
    cairo_get_matrix(cr, &user);
    LayerState s = layer.presentationState(impl.now);
    // The layer's own bounds space is the context's; its position and transform do not apply.
    Transform3D m{user.xx, user.yx, 0, 0, user.xy, user.yy, 0, 0, 0, 0, 1, 0, user.x0, user.y0, 0, 1};
    s.transform = Transform3D();
    // Culling is off because there are no records here, so the sublayers' states and matrices are
    // worked out during the drawing, at the time taken above.
    impl.drawLayer(cr, layer, s, m, false);
    cairo_set_matrix(cr, &user);
}

}  // namespace pf
