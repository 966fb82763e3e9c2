/*
 * Computes a layer's position from a point of another layer, anew each time the animation is
 * applied. Attaching notes the layer to be moved; applyToState then asks matchedPosition and
 * overwrites the target's position with the answer. Both layers are held weakly, so the animation
 * keeps neither alive.
 */
#include "platform/graphics/MatchMoveAnimation.h"

#include "platform/graphics/GraphicsClock.h"
#include "platform/graphics/LayerState.h"
#include "platform/graphics/PFLayer.h"

namespace pf {

MatchMoveAnimation::MatchMoveAnimation() {
    // A finite duration repeated forever and never removed keeps the animation attached until
    // someone takes it off.
    setDuration(1);
    setRepeatCount(kRepeatForever);
    setRemovedOnCompletion(false);
}

MatchMoveAnimation::~MatchMoveAnimation() = default;

PFLayer* MatchMoveAnimation::sourceLayer() const { return _source.strongRef().get(); }

void MatchMoveAnimation::setSourceLayer(PFLayer* layer) { _source = layer; }

Ref<Animation> MatchMoveAnimation::copy() const {
    // Copies the noted layer too; didAttachToLayer replaces it when the copy is attached.
    return make<MatchMoveAnimation>(*this);
}

void MatchMoveAnimation::didAttachToLayer(PFLayer& layer) { _layer = &layer; }

std::optional<Point> MatchMoveAnimation::matchedPosition() const {
    Ref<PFLayer> source = _source.strongRef();
    Ref<PFLayer> layer = _layer.strongRef();
    if (!source || !layer || _sourcePoints.empty()) return std::nullopt;
    // The model conversion, moved by how far the source's animations carry it from its model
    // place right now.
    Point point = source->convertPointToLayer(_sourcePoints.front(), layer->superlayer());
    // If the point converts to (100, 50) while the source's model position is (20, 20) and it is
    // shown at (35, 20), the result is (115, 50). Only the shown position enters this offset, not
    // an animated scale or rotation.
    LayerState shown = source->presentationState(graphicsNow());
    Point model = source->position();
    return Point{point.x + shown.position.x - model.x, point.y + shown.position.y - model.y};
}

void MatchMoveAnimation::applyToState(double, const LayerState&, LayerState& target,
                                      double) const {
    // Without a match the target keeps the position it already had.
    if (auto position = matchedPosition()) target.position = *position;
}

}  // namespace pf
