#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
class PFColor;

namespace pf {

class Image;
class Path;

enum class CompositeOperation { SourceOver, SourceIn, DestinationIn, Copy, Clear, Multiply };
enum class InterpolationQuality { None, Low, High };
enum class LineJoin { Miter, Round, Bevel };
enum class LineCap { Butt, Round, Square };

// 2-D drawing on cairo: paths, fills, strokes, clips, gradients, images and blurred shadows.
// A bitmap context owns an ARGB32 surface; the compositor also hands layers contexts of its own.
// A context whose y axis points up on screen (isFlipped) still draws images and text upright.
class GraphicsContext final : public Object {
public:
    // A cleared bitmap of the size; `yUp` puts the origin at the bottom left.
    static Ref<GraphicsContext> bitmapContext(int width, int height, bool yUp = false);
    // Draws through `cr` (not owned beyond this object's life: a reference is taken).
    GraphicsContext(cairo_t* cr, bool yUp);

    cairo_t* cairo() const { return _cr; }
    bool isFlipped() const { return _yUp; }
    // The bitmap's size in pixels (0 for a context that is not a bitmap).
    int width() const { return _width; }
    int height() const { return _height; }
    // A copy of the bitmap as it is now; null for a context that is not a bitmap.
    Ref<Image> makeImage() const;

    void saveGState();
    void restoreGState();
    void translate(double tx, double ty);
    void scale(double sx, double sy);
    void rotate(double radians);
    void concat(const AffineTransform& t);

    void beginPath();
    void moveTo(Point p);
    void lineTo(Point p);
    void curveTo(Point c1, Point c2, Point end);
    // A tangent arc from the current point towards p1, turning towards p2, with the radius.
    void arcToPoint(Point p1, Point p2, double radius);
    void addRect(const Rect& r);
    void addRoundedRect(const Rect& r, double radius);
    void closePath();
    // Appends a path object's elements to the current path.
    void addPath(const Path& path);

    void setFillColor(const PFColor* color);
    void setStrokeColor(const PFColor* color);
    void setLineWidth(double width);
    void setLineJoin(LineJoin join);
    void setLineCap(LineCap cap);
    void setAlpha(double alpha);
    void setCompositeOperation(CompositeOperation op);
    void setInterpolationQuality(InterpolationQuality quality);
    void setShouldAntialias(bool antialias);
    // Off draws glyphs with grey-scale rather than sub-pixel smoothing.
    void setShouldSmoothFonts(bool smooth);
    // Every later drawing casts a shadow: offset, blur radius, colour (null: a third-opaque black).
    void setShadow(Size offset, double blur, const PFColor* color);
    void clearShadow();

    void fillPath();
    void strokePath();
    void clipToPath();
    void fillRect(const Rect& r);
    void strokeRect(const Rect& r);
    void clipToRect(const Rect& r);
    void clearRect(const Rect& r);
    // Colours (PFColor) at locations 0..1 (null: evenly), from start to end, filling the clip.
    // `extend` off leaves the clip outside the start and end lines untouched.
    void drawLinearGradient(const Value& colors, const Value& locations, Point start, Point end,
                            bool extend = true);
    void drawImage(const Image& image, const Rect& rect);

    // Runs `draw` with the shadow applied to everything it paints.
    template <typename Draw> void withShadow(Draw draw) {
        if (!hasShadow()) return draw();
        beginShadow();
        draw();
        endShadow();
    }
    bool hasShadow() const;

private:
    ~GraphicsContext() override;
    void beginShadow();
    void endShadow();
    void setSourceColor(const PFColor* color, bool fill);

    struct State {
        double fill[4] = {0, 0, 0, 1};
        double stroke[4] = {0, 0, 0, 1};
        double alpha = 1;
        Size shadowOffset;
        double shadowBlur = 0;
        double shadowColor[4] = {0, 0, 0, 1.0 / 3};
        bool shadow = false;
    };
    cairo_t* _cr;
    cairo_surface_t* _bitmap = nullptr;
    bool _yUp;
    int _width = 0;
    int _height = 0;
    State _state;
    std::vector<State> _saved;
    InterpolationQuality _interpolation = InterpolationQuality::Low;
};

// Blurs an ARGB32 or A8 image surface in place (three box passes, close to a Gaussian of that
// radius).
void blurSurface(cairo_surface_t* surface, double radius);

}  // namespace pf
