#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <string>
#include <string_view>
#include <vector>

class PFColor;

namespace pf {

class Image;
class LayerFilter;

inline constexpr uint32_t kLayerLeftEdge = 1;
inline constexpr uint32_t kLayerRightEdge = 2;
inline constexpr uint32_t kLayerBottomEdge = 4;
inline constexpr uint32_t kLayerTopEdge = 8;

// Every property of a layer that animations can change, by value. A layer keeps its model state
// in one; its presentation is a copy with the running animations applied, which is also what the
// compositor draws.
struct LayerState {
    LayerState();
    LayerState(const LayerState& other);
    LayerState& operator=(const LayerState& other);
    ~LayerState();

    Rect bounds;
    Point position;
    Point anchorPoint{0.5, 0.5};
    double zPosition = 0;
    Transform3D transform;
    Transform3D sublayerTransform;
    double opacity = 1;
    bool hidden = false;
    Ref<PFColor> backgroundColor;
    Ref<PFColor> borderColor;
    double borderWidth = 0;
    double cornerRadius = 0;
    bool masksToBounds = false;
    Ref<Image> contents;
    Rect contentsRect{0, 0, 1, 1};
    Rect contentsCenter{0, 0, 1, 1};
    // Moves the drawn contents within the bounds (its translation is used), in the layer's geometry.
    Transform3D contentsTransform;
    std::string contentsGravity = "resize";
    bool shouldRasterize = false;
    uint32_t edgeAntialiasingMask = kLayerLeftEdge | kLayerRightEdge | kLayerBottomEdge | kLayerTopEdge;
    bool geometryFlipped = false;
    Size shadowOffset{0, -3};
    double shadowRadius = 3;
    double shadowOpacity = 0;
    Ref<PFColor> shadowColor;  // null draws opaque black
    std::vector<Ref<LayerFilter>> filters;
    // Gradient layers only.
    Value colors;     // array of PFColor
    Value locations;  // array of numbers 0..1, or null for even spacing
    Point startPoint{0.5, 0};
    Point endPoint{0.5, 1};

    // The layer's frame in its superlayer: the transformed bounds' bounding box.
    Rect frame() const;
    // From this layer's coordinates to its superlayer's, which has `superlayer` as its state
    // (its sublayer transform and flipped geometry apply); null at the root.
    Transform3D transformToSuperlayer(const LayerState* superlayer) const;

    // Key paths: a property name ("position", "opacity"), a component of a geometric property
    // ("position.x", "bounds.size.width", "shadowOffset.height") or a filter input
    // ("filters.dim.inputColor"). Unknown paths read as null and refuse writes.
    Value valueForKeyPath(std::string_view keyPath) const;
    bool setValueForKeyPath(const Value& value, std::string_view keyPath);
    static bool isStateKeyPath(std::string_view keyPath);

    bool operator==(const LayerState& other) const;
};

}  // namespace pf
