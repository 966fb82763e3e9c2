/*
 * Draws paths, gradients, images and shadows through a cairo context, optionally with y growing
 * upwards. Matrix, clip, path, line style and operator live in cairo, while colours, alpha and
 * shadow live in _state and are applied when something is drawn. Fills, strokes and images go
 * through withShadow, whose group is turned into a blurred shadow by endShadow. Saving and
 * restoring keeps cairo's stack and _saved in step.
 */
#include "platform/graphics/GraphicsContext.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/Path.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pf {

Ref<GraphicsContext> GraphicsContext::bitmapContext(int width, int height, bool yUp) {
    // A size of 0 still gets a surface one pixel wide or high, while _width and _height keep the
    // size asked for.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(width, 1), std::max(height, 1));
    cairo_t* cr = cairo_create(surface);
    if (yUp) {
        // Moves the origin to the bottom row and turns y over: at height 100, y = 30 lands on
        // device row 70.
        cairo_translate(cr, 0, height);
        cairo_scale(cr, 1, -1);
    }
    auto context = make<GraphicsContext>(cr, yUp);
    // The constructor took its own reference, so this drops only the local one. The surface's
    // reference is not dropped but handed to _bitmap, and the destructor releases it.
    cairo_destroy(cr);
    context->_bitmap = surface;
    context->_width = width;
    context->_height = height;
    return context;
}

GraphicsContext::GraphicsContext(cairo_t* cr, bool yUp) : _cr(cairo_reference(cr)), _yUp(yUp) {}

GraphicsContext::~GraphicsContext() {
    cairo_destroy(_cr);
    if (_bitmap) cairo_surface_destroy(_bitmap);
}

Ref<Image> GraphicsContext::makeImage() const {
    // A context made around a foreign cairo_t has no bitmap of its own and answers null.
    if (!_bitmap) return nullptr;
    cairo_surface_flush(_bitmap);
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, _width, _height);
    cairo_t* cr = cairo_create(copy);
    cairo_set_source_surface(cr, _bitmap, 0, 0);
    // The source operator copies the pixels as they are, transparency included. The image has its
    // own surface, so later drawing here does not change it.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    return Image::imageAdoptingSurface(copy);
}

void GraphicsContext::saveGState() {
    cairo_save(_cr);
    _saved.push_back(_state);
}

void GraphicsContext::restoreGState() {
    // A restore without a save is ignored; passed on, it would put the cairo context into an error
    // state for good.
    if (_saved.empty()) return;
    cairo_restore(_cr);
    _state = _saved.back();
    _saved.pop_back();
}

void GraphicsContext::translate(double tx, double ty) { cairo_translate(_cr, tx, ty); }
void GraphicsContext::scale(double sx, double sy) { cairo_scale(_cr, sx, sy); }
void GraphicsContext::rotate(double radians) { cairo_rotate(_cr, radians); }
void GraphicsContext::concat(const AffineTransform& t) {
    cairo_matrix_t m;
    // The matrix maps x to a * x + c * y + tx and y to b * x + d * y + ty. It applies to
    // coordinates before the transform already in place.
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(_cr, &m);
}

void GraphicsContext::beginPath() { cairo_new_path(_cr); }
void GraphicsContext::moveTo(Point p) { cairo_move_to(_cr, p.x, p.y); }
void GraphicsContext::lineTo(Point p) { cairo_line_to(_cr, p.x, p.y); }
void GraphicsContext::curveTo(Point c1, Point c2, Point e) { cairo_curve_to(_cr, c1.x, c1.y, c2.x, c2.y, e.x, e.y); }
void GraphicsContext::closePath() { cairo_close_path(_cr); }

// Rounds the corner at p1 between the line from the current point and the line to p2. From (0, 0)
// with p1 (10, 0), p2 (10, 10) and radius 2, the angle is 90 degrees and the distance 2, so the
// line runs to (8, 0) and the arc around (8, 2) ends at (10, 2).
void GraphicsContext::arcToPoint(Point p1, Point p2, double radius) {
    double x0, y0;
    if (!cairo_has_current_point(_cr)) return moveTo(p1);
    cairo_get_current_point(_cr, &x0, &y0);
    // The two tangent directions, away from the corner p1.
    double ax = x0 - p1.x, ay = y0 - p1.y, bx = p2.x - p1.x, by = p2.y - p1.y;
    double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    // A side without length has no direction to divide out, and without a radius there is nothing
    // to round, so the corner stays sharp.
    if (la == 0 || lb == 0 || radius <= 0) return lineTo(p1);
    ax /= la, ay /= la, bx /= lb, by /= lb;
    double cross = ax * by - ay * bx;
    // The sides lie on one line, where the tangent or sine below would come to zero or the tangent
    // points run off towards infinity.
    if (std::fabs(cross) < 1e-12) return lineTo(p1);
    double angle = std::acos(std::clamp(ax * bx + ay * by, -1.0, 1.0));
    double distance = radius / std::tan(angle / 2);
    Point t1{p1.x + ax * distance, p1.y + ay * distance};
    Point t2{p1.x + bx * distance, p1.y + by * distance};
    // The centre lies along the bisector at radius / sin(angle / 2).
    double mx = ax + bx, my = ay + by, lm = std::hypot(mx, my);
    double centreDistance = radius / std::sin(angle / 2);
    Point c{p1.x + mx / lm * centreDistance, p1.y + my / lm * centreDistance};
    double a1 = std::atan2(t1.y - c.y, t1.x - c.x), a2 = std::atan2(t2.y - c.y, t2.x - c.x);
    lineTo(t1);
    // The sign of the cross product tells which way the corner turns; the wrong direction would
    // draw the long way round the circle.
    if (cross > 0) cairo_arc_negative(_cr, c.x, c.y, radius, a1, a2);
    else cairo_arc(_cr, c.x, c.y, radius, a1, a2);
}

void GraphicsContext::addRect(const Rect& r) { cairo_rectangle(_cr, r.minX(), r.minY(), r.width(), r.height()); }

void GraphicsContext::addRoundedRect(const Rect& rect, double radius) {
    Rect r = rect.standardized();
    // A radius of 15 on a 40 by 20 rectangle becomes 10, which makes the short ends half circles
    // and keeps the arcs from overlapping.
    radius = std::min({radius, r.width() / 2, r.height() / 2});
    if (radius <= 0) return addRect(r);
    // Without a new subpath cairo would draw a line from the current point to the first arc. The
    // straight sides come from cairo joining each arc to the next.
    cairo_new_sub_path(_cr);
    cairo_arc(_cr, r.maxX() - radius, r.minY() + radius, radius, -M_PI / 2, 0);
    cairo_arc(_cr, r.maxX() - radius, r.maxY() - radius, radius, 0, M_PI / 2);
    cairo_arc(_cr, r.minX() + radius, r.maxY() - radius, radius, M_PI / 2, M_PI);
    cairo_arc(_cr, r.minX() + radius, r.minY() + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(_cr);
}

// Appends to the current path without starting a new one. Elements are replayed in order, because
// lines, curves and corner arcs start from the point the previous element left.
void GraphicsContext::addPath(const Path& path) {
    using Kind = Path::Element::Kind;
    for (auto& e : path.elements()) {
        switch (e.kind) {
            case Kind::MoveTo: moveTo(e.p1); break;
            case Kind::LineTo: lineTo(e.p1); break;
            case Kind::CurveTo: curveTo(e.p1, e.p2, e.p3); break;
            case Kind::ArcToPoint: arcToPoint(e.p1, e.p2, e.radius); break;
            case Kind::Rect: addRect(e.rect); break;
            case Kind::RoundedRect: addRoundedRect(e.rect, e.radius); break;
            case Kind::Close: closePath(); break;
        }
    }
}

static void copyColor(const PFColor* color, double* out) {
    // No colour means transparent black, so a fill with it adds nothing in the normal source-over
    // mode.
    if (!color) { out[0] = out[1] = out[2] = out[3] = 0; return; }
    out[0] = color->red(), out[1] = color->green(), out[2] = color->blue(), out[3] = color->alpha();
}

void GraphicsContext::setFillColor(const PFColor* color) { copyColor(color, _state.fill); }
void GraphicsContext::setStrokeColor(const PFColor* color) { copyColor(color, _state.stroke); }
void GraphicsContext::setLineWidth(double width) { cairo_set_line_width(_cr, width); }
void GraphicsContext::setLineJoin(LineJoin join) {
    cairo_set_line_join(_cr, join == LineJoin::Round ? CAIRO_LINE_JOIN_ROUND
                             : join == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL : CAIRO_LINE_JOIN_MITER);
}
void GraphicsContext::setLineCap(LineCap cap) {
    cairo_set_line_cap(_cr, cap == LineCap::Round ? CAIRO_LINE_CAP_ROUND
                           : cap == LineCap::Square ? CAIRO_LINE_CAP_SQUARE : CAIRO_LINE_CAP_BUTT);
}
void GraphicsContext::setAlpha(double alpha) { _state.alpha = std::clamp(alpha, 0.0, 1.0); }

void GraphicsContext::setCompositeOperation(CompositeOperation op) {
    cairo_operator_t o = CAIRO_OPERATOR_OVER;
    switch (op) {
        case CompositeOperation::SourceOver: o = CAIRO_OPERATOR_OVER; break;
        // Cairo's own IN operator also clears what lies outside the drawn shape, up to the clip.
        // DEST_IN does the same, so drawing a mask with it erases everything around the mask.
        case CompositeOperation::SourceIn: o = CAIRO_OPERATOR_ATOP; break;  // keeps what lies outside
        case CompositeOperation::DestinationIn: o = CAIRO_OPERATOR_DEST_IN; break;
        case CompositeOperation::Copy: o = CAIRO_OPERATOR_SOURCE; break;
        case CompositeOperation::Clear: o = CAIRO_OPERATOR_CLEAR; break;
        case CompositeOperation::Multiply: o = CAIRO_OPERATOR_MULTIPLY; break;
    }
    cairo_set_operator(_cr, o);
}

void GraphicsContext::setInterpolationQuality(InterpolationQuality quality) {
    // Read by drawImage through the pattern filter; kept in cairo's user data would be heavier.
    _interpolation = quality;
}

void GraphicsContext::setShouldAntialias(bool antialias) {
    cairo_set_antialias(_cr, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

void GraphicsContext::setShouldSmoothFonts(bool smooth) {
    cairo_font_options_t* options = cairo_font_options_create();
    // Starts from the options already set, so that only the antialiasing changes. Cairo copies
    // what it is given, hence the destroy below.
    cairo_get_font_options(_cr, options);
    cairo_font_options_set_antialias(options, smooth ? CAIRO_ANTIALIAS_SUBPIXEL : CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(_cr, options);
    cairo_font_options_destroy(options);
}

void GraphicsContext::setShadow(Size offset, double blur, const PFColor* color) {
    _state.shadow = true;
    _state.shadowOffset = offset;
    _state.shadowBlur = std::max(0.0, blur);
    // Unlike a fill, a shadow without a colour is visible: black at one third opacity.
    if (color) copyColor(color, _state.shadowColor);
    else _state.shadowColor[0] = _state.shadowColor[1] = _state.shadowColor[2] = 0, _state.shadowColor[3] = 1.0 / 3;
}

void GraphicsContext::clearShadow() { _state.shadow = false; }

bool GraphicsContext::hasShadow() const {
    // A shadow with neither blur nor offset would lie exactly beneath the drawing, so it counts as
    // none and saves the group.
    return _state.shadow && _state.shadowColor[3] > 0 &&
           (_state.shadowBlur > 0 || _state.shadowOffset.width != 0 || _state.shadowOffset.height != 0);
}

// Sends the drawing that follows to a temporary surface; endShadow must follow to pop it and put
// it on the target.
void GraphicsContext::beginShadow() { cairo_push_group(_cr); }

void GraphicsContext::endShadow() {
    cairo_pattern_t* drawn = cairo_pop_group(_cr);
    cairo_surface_t* groupSurface = nullptr;
    cairo_pattern_get_surface(drawn, &groupSurface);
    double ox = 0, oy = 0;
    cairo_surface_get_device_offset(groupSurface, &ox, &oy);
    int w = cairo_image_surface_get_width(groupSurface), h = cairo_image_surface_get_height(groupSurface);
    // The shadow's offset and blur are in device pixels, as on the box's own drawing layer.
    int pad = int(std::ceil(_state.shadowBlur * 1.5)) + 1;
    // Holds coverage only; the colour comes in when it is used as a mask. For a blur of 12 the pad
    // is 18 + 1 = 19 pixels on each side, while the blur of radius 6 spreads 3 passes of 2 pixels,
    // so it is not cut off.
    cairo_surface_t* alpha = cairo_image_surface_create(CAIRO_FORMAT_A8, w + 2 * pad, h + 2 * pad);
    cairo_t* acr = cairo_create(alpha);
    cairo_set_source_surface(acr, groupSurface, pad + ox, pad + oy);  // undoes the device offset
    cairo_paint(acr);
    cairo_destroy(acr);
    blurSurface(alpha, _state.shadowBlur / 2);
    cairo_save(_cr);
    // The group is measured in device pixels, so the mask is placed without the current transform.
    // Device rows grow downwards, so in a y-up context a height of 3 becomes -3 and moves the
    // shadow up.
    cairo_identity_matrix(_cr);
    double dy = _yUp ? -_state.shadowOffset.height : _state.shadowOffset.height;
    cairo_set_source_rgba(_cr, _state.shadowColor[0], _state.shadowColor[1], _state.shadowColor[2],
                          _state.shadowColor[3] * _state.alpha);
    cairo_mask_surface(_cr, alpha, -ox - pad + _state.shadowOffset.width, -oy - pad + dy);
    cairo_restore(_cr);
    // The drawing goes on after the shadow so that it covers it.
    cairo_set_source(_cr, drawn);
    cairo_paint(_cr);
    cairo_pattern_destroy(drawn);
    cairo_surface_destroy(alpha);
}

void GraphicsContext::setSourceColor(const PFColor*, bool fill) {
    const double* c = fill ? _state.fill : _state.stroke;
    // Alpha is multiplied in here, not when the colour is set, so setAlpha also affects colours
    // chosen earlier: 0.5 on a colour of alpha 0.5 paints at 0.25.
    cairo_set_source_rgba(_cr, c[0], c[1], c[2], c[3] * _state.alpha);
}

void GraphicsContext::fillPath() {
    // The drawing step starts a fresh path and rebuilds it from this copy. Filling uses the path
    // up, so a caller who also wants to stroke the outline has to build it again.
    cairo_path_t* path = cairo_copy_path(_cr);
    withShadow([&] {
        cairo_new_path(_cr);
        cairo_append_path(_cr, path);
        setSourceColor(nullptr, true);
        cairo_fill(_cr);
    });
    cairo_path_destroy(path);
}

void GraphicsContext::strokePath() {
    cairo_path_t* path = cairo_copy_path(_cr);
    withShadow([&] {
        cairo_new_path(_cr);
        cairo_append_path(_cr, path);
        setSourceColor(nullptr, false);
        cairo_stroke(_cr);
    });
    cairo_path_destroy(path);
}

// The new clip is the overlap with the old one, so it can only shrink until restoreGState brings
// the earlier one back. The path is used up.
void GraphicsContext::clipToPath() { cairo_clip(_cr); }

void GraphicsContext::fillRect(const Rect& r) {
    beginPath();
    addRect(r);
    fillPath();
}

void GraphicsContext::strokeRect(const Rect& r) {
    beginPath();
    addRect(r);
    strokePath();
}

void GraphicsContext::clipToRect(const Rect& r) {
    beginPath();
    addRect(r);
    cairo_clip(_cr);
}

void GraphicsContext::clearRect(const Rect& r) {
    cairo_save(_cr);
    // Set between save and restore, so the caller's composite operation survives.
    cairo_set_operator(_cr, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(_cr, r.minX(), r.minY(), r.width(), r.height());
    cairo_fill(_cr);
    cairo_restore(_cr);
}

void GraphicsContext::drawLinearGradient(const Value& colors, const Value& locations, Point start,
                                         Point end, bool extend) {
    size_t n = colors.count();
    if (n == 0) return;
    cairo_pattern_t* pattern = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
    for (size_t i = 0; i < n; ++i) {
        auto color = colors[i].objectValueAs<PFColor>();
        if (!color) continue;
        // Locations count only when there is one per colour; otherwise the stops are spread
        // evenly, three colours at 0, 0.5 and 1. A single colour sits at 0, which avoids dividing
        // by zero.
        double at = locations.count() == n ? locations[i].doubleValue() : (n == 1 ? 0 : double(i) / double(n - 1));
        cairo_pattern_add_color_stop_rgba(pattern, at, color->red(), color->green(), color->blue(),
                                          color->alpha() * _state.alpha);
    }
    cairo_pattern_set_extend(pattern, extend ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
    cairo_set_source(_cr, pattern);
    // Paints the whole clip, not a shape, so the caller clips first. Without extend, what lies
    // before the start and past the end stays unpainted.
    cairo_paint(_cr);
    cairo_pattern_destroy(pattern);
}

void GraphicsContext::drawImage(const Image& image, const Rect& rect) {
    if (image.width() == 0 || image.height() == 0 || rect.isEmpty()) return;
    withShadow([&] {
        cairo_save(_cr);
        cairo_translate(_cr, rect.minX(), rect.minY());
        if (_yUp) {
            // Upright on screen: the image's first row goes to the rectangle's top (max y).
            cairo_translate(_cr, 0, rect.height());
            cairo_scale(_cr, 1, -1);
        }
        // A 100 by 50 image in a 200 by 200 rectangle at (10, 20) is scaled by 2 and 4. In a y-up
        // context its first row then lies at y = 220 and its last edge at 20.
        cairo_scale(_cr, rect.width() / image.width(), rect.height() / image.height());
        cairo_set_source_surface(_cr, image.surface(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(_cr), _interpolation == InterpolationQuality::High ? CAIRO_FILTER_BEST
                                                        : _interpolation == InterpolationQuality::None ? CAIRO_FILTER_NEAREST
                                                                                                      : CAIRO_FILTER_GOOD);
        // Repeats the edge pixels outwards, so that filtering does not mix transparency into the
        // image's border; the clip keeps the repeated part out of sight.
        cairo_pattern_set_extend(cairo_get_source(_cr), CAIRO_EXTEND_PAD);
        cairo_rectangle(_cr, 0, 0, image.width(), image.height());
        cairo_clip(_cr);
        cairo_paint_with_alpha(_cr, _state.alpha);
        cairo_restore(_cr);
    });
}

// Three passes of a box blur, horizontal then vertical each time.
void blurSurface(cairo_surface_t* surface, double radius) {
    int r = int(std::round(radius));
    if (r <= 0) return;
    cairo_surface_flush(surface);
    bool a8 = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_A8;
    int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    int channels = a8 ? 1 : 4;
    // A third of the radius, rounded up, for each of the three passes: radius 10 gives 4, a window
    // of 9 pixels and a total reach of 12.
    int step = std::max(1, r / 3 + (r % 3 ? 1 : 0));
    // Long enough for a row or a column, as pass serves both.
    std::vector<unsigned char> line(size_t(std::max(w, h)) * channels);
    auto pass = [&](unsigned char* start, int count, int pitch) {
        // Works from a copy, because the results overwrite pixels that later windows still need.
        for (int i = 0; i < count; ++i)
            for (int c = 0; c < channels; ++c) line[size_t(i) * channels + c] = start[size_t(i) * pitch + c];
        for (int c = 0; c < channels; ++c) {
            int sum = 0, window = 2 * step + 1;
            for (int i = -step; i <= step; ++i) sum += (i >= 0 && i < count) ? line[size_t(i) * channels + c] : 0;
            for (int i = 0; i < count; ++i) {
                // The sum covers i - step to i + step, and the two lines below slide it on by one
                // pixel. Pixels past the ends count as 0 but the divisor stays whole, so coverage
                // fades at the border. With step 1, the row 0 90 0 becomes 30 30 30.
                start[size_t(i) * pitch + c] = (unsigned char)(sum / window);
                int add = i + step + 1, remove = i - step;
                if (add < count) sum += line[size_t(add) * channels + c];
                if (remove >= 0) sum -= line[size_t(remove) * channels + c];
            }
        }
    };
    for (int round = 0; round < 3; ++round) {
        for (int y = 0; y < h; ++y) pass(data + size_t(y) * stride, w, channels);
        for (int x = 0; x < w; ++x) pass(data + size_t(x) * channels, h, stride);
    }
    // Cairo has to be told that the pixels were changed behind its back, as it had to be flushed
    // before they were read.
    cairo_surface_mark_dirty(surface);
}

}  // namespace pf
