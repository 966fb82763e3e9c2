/*
 * Creates gradient layers and boxes their points, which keeps GeometryValue.h out of the class's
 * header.
 */
#include "platform/graphics/GradientLayer.h"

#include "platform/graphics/GeometryValue.h"

namespace pf {

Ref<GradientLayer> GradientLayer::layer() { return make<GradientLayer>(); }

Value GradientLayer::valueWithPointForLayer(Point p) { return valueWithPoint(p); }

}  // namespace pf
