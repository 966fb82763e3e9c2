#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Object.h"

#include <memory>

typedef struct _cairo_surface cairo_surface_t;
class PFColor;
class PFLayer;

namespace pf {

class GraphicsContext;
class Image;

// Draws a layer tree into a frame of the output's size. The root layer's frame is scaled to the
// output when the two differ. Between frames it keeps what layers drew and redraws only the
// region whose layers changed (moved, animated, changed look or content).
class Compositor final : public Object {
public:
    Compositor(int width, int height);

    PFLayer* rootLayer() const;
    void setRootLayer(Ref<PFLayer> root);
    int outputWidth() const { return _width; }
    int outputHeight() const { return _height; }
    void setOutputSize(int width, int height);
    // On (the default), the root layer's frame fills the output whatever their sizes; off, the
    // root is drawn at its own size from the output's top left.
    bool scalesRootLayerToOutput() const;
    void setScalesRootLayerToOutput(bool scales);
    // The fraction of the output's width and height kept clear at each edge: the root is drawn
    // shrunk about the output's centre into what is left (overscan compensation). 0 unless set;
    // taken within 0 to 0.25.
    double overscanInset() const;
    void setOverscanInset(double fraction);
    // What shows where no layer draws; opaque black unless set.
    void setBackgroundColor(Ref<PFColor> color);

    // True when a layer changed or an animation runs since the last frame.
    bool needsFrame() const;
    // Lays out, runs due animation reports, then redraws the damaged region at `now`. Answers
    // that region in output pixels (null when nothing changed).
    Rect renderFrame();
    Rect renderFrame(double now);
    // Forgets everything kept, so the next frame is drawn whole.
    void invalidateAll();

    // The frame as last drawn.
    Ref<Image> snapshot() const;
    cairo_surface_t* frameSurface() const;
    // Layers drawn in the last frame (culled layers do not count).
    int layersDrawnLastFrame() const;

    // The layer and its sublayers at their presentation values, into a bitmap of the layer's
    // bounds (times `scale`).
    static Ref<Image> renderLayerToImage(PFLayer& layer, double scale = 1);
    // The same into a context, whose current transform stands for the layer's bounds space.
    static void renderLayerInContext(PFLayer& layer, GraphicsContext& context);

private:
    ~Compositor() override;
    struct Impl;
    std::unique_ptr<Impl> _impl;
    int _width;
    int _height;
};

}  // namespace pf
