#pragma once

#include "platform/base/Geometry.h"
#include "platform/graphics/Animation.h"

#include <vector>

class PFLayer;

namespace pf {

// Pins a layer to another: while attached, every frame puts the layer's position on a point of
// the source layer (in the source's bounds), taken where the source is shown at that moment
// (its animations included) and converted into the layer's superlayer. It never ends by itself.
class MatchMoveAnimation final : public Animation {
public:
    MatchMoveAnimation();
    static Ref<MatchMoveAnimation> animation() { return make<MatchMoveAnimation>(); }

    PFLayer* sourceLayer() const;
    void setSourceLayer(PFLayer* layer);
    // Only the first point moves the position; the others are kept for whoever reads them.
    const std::vector<Point>& sourcePoints() const { return _sourcePoints; }
    void setSourcePoints(std::vector<Point> points) { _sourcePoints = std::move(points); }

    // Where the layer is put now, or nothing while the source or the layer is gone.
    std::optional<Point> matchedPosition() const;

    Ref<Animation> copy() const override;
    void didAttachToLayer(PFLayer& layer) override;
    void applyToState(double t, const LayerState& model, LayerState& target,
                      double parentDuration = 0) const override;

private:
    MatchMoveAnimation(const MatchMoveAnimation& other) = default;
    ~MatchMoveAnimation() override;
    template <typename T, typename... Args> friend Ref<T> make(Args&&... args);

    Weak<PFLayer> _source;  // the layer followed
    // The layer the animation is attached to (set on the layer's own copy).

    Weak<PFLayer> _layer;
    std::vector<Point> _sourcePoints;
};

}  // namespace pf
