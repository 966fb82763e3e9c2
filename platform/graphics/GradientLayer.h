#pragma once

#include "platform/graphics/PFLayer.h"

namespace pf {

// A layer that fills its bounds with an axial gradient: colours (PFColor) at locations (0 to 1,
// evenly spaced when null) from startPoint to endPoint, in unit coordinates of the bounds.
class GradientLayer final : public PFLayer {
public:
    GradientLayer() = default;
    static Ref<GradientLayer> layer();

    Value colors() const { return modelState().colors; }
    void setColors(const Value& colors) { setValueForKey(colors, "colors"); }
    Value locations() const { return modelState().locations; }
    void setLocations(const Value& locations) { setValueForKey(locations, "locations"); }
    Point startPoint() const { return modelState().startPoint; }
    void setStartPoint(Point p) { setValueForKey(valueWithPointForLayer(p), "startPoint"); }
    Point endPoint() const { return modelState().endPoint; }
    void setEndPoint(Point p) { setValueForKey(valueWithPointForLayer(p), "endPoint"); }

    bool drawsContent() const override { return false; }

private:
    ~GradientLayer() override = default;
    static Value valueWithPointForLayer(Point p);
};

}  // namespace pf
