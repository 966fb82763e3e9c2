/*
 * Zooms a content control in and out by animating three things together: the background colour, a
 * perspective transform on the sublayers, and an opacity. Setting the content or changing the
 * transitioned state leads to _updateContentForTransitionState, which animates when the control is
 * active and otherwise jumps to the end state. If a prerender is wanted, a bitmap takes the
 * content's place during the run and the completion handler puts the content back. The completion
 * is posted only if the state still matches the direction that finished.
 */
#include "ui/controls/GXZoomTransitionControl.h"

#include "platform/graphics/Animation.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/PFLayerAdditions.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/services/KRXBitmapContext.h"
#include "ui/controls/GXTransitionAnimations.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"

#include <algorithm>
#include <cmath>

namespace {

pf::Ref<PFColor> shadedBackground() { return PFColor::colorWithRGBA(0, 0, 0, 0.8); }

// Far away: seen in perspective and pushed 600 points towards the viewer, so that the content
// seems to arrive from behind the glass.
pf::Transform3D farTransform() {
    pf::Transform3D perspective;
    // In a layer transform, m34 = -1/d sets the viewer's distance d. If the scaled distance is
    // 1000, a layer moved 600 towards the viewer appears 1000 / (1000 - 600) = 2.5 times as large.
    perspective.m34 = -1.0 / GXScaleWidthToScreen(1000);
    return perspective.translate(0, 0, 600);
}

}  // namespace

GXZoomTransitionControl::~GXZoomTransitionControl() = default;

pf::Ref<GXZoomTransitionControl> GXZoomTransitionControl::control() {
    return pf::make<GXZoomTransitionControl>();
}

void GXZoomTransitionControl::setContent(pf::Ref<GXControl> content) {
    GXTransitionControl::setContent(content);
    if (content) {
        // When a snapshot is already in place, the new content goes directly above it instead of
        // on top of all the subviews.
        if (_prerender) {
            const auto& children = subviews();
            auto at = std::find(children.begin(), children.end(), _prerender);
            insertSubviewAtIndex(content, size_t(at - children.begin()) + 1);
        } else {
            addSubview(content);
        }
    }
    _updateContentForTransitionState();
}

// Setting the current state again does nothing, so it neither restarts an animation nor posts a
// second completion.
void GXZoomTransitionControl::setTransitionedIn(bool transitionedIn) {
    if (transitionedIn == this->transitionedIn()) return;
    GXTransitionControl::setTransitionedIn(transitionedIn);
    _updateContentForTransitionState();
}

void GXZoomTransitionControl::layoutSubcontrols() {
    GXControl* content = this->content();
    if (!content) return;
    pf::Size size = bounds().size;
    // The content keeps the size it asks for and is centred; rounding up puts its origin on whole
    // points, so a spare width of 51 gives x = 26.
    pf::Size fit = content->sizeThatFits(size);
    content->setFrame({std::ceil((size.width - fit.width) / 2), std::ceil((size.height - fit.height) / 2),
                       fit.width, fit.height});
}

// Adds an empty control at the content's own index, hence just beneath it, or at the end when
// there is no content. The picture is filled in separately by _takePrerenderSnapshot.
void GXZoomTransitionControl::_addPrerenderIfNeeded() {
    if (!_prerenderAnimation || _prerender) return;
    _prerender = GXControl::control();
    GXControl* content = this->content();
    auto at = content ? std::find(subviews().begin(), subviews().end(), pf::Ref<GXControl>(content))
                      : subviews().end();
    insertSubviewAtIndex(_prerender, size_t(at - subviews().begin()));
}

// Fades the snapshot if there is one, else the content. This is the only one of the three
// animations that carries a callback, so it alone reports the end of a transition. The snapshot's
// alpha is set to its end value here because the caller sets only the content's.
void GXZoomTransitionControl::_animateOpacity(double from, double to,
                                              void (GXZoomTransitionControl::*end)(pf::Animation*)) {
    GXControl* target = _prerender ? _prerender.get() : content();
    addBasicAnimationForPropertyFromValueToValueDurationTimingFunctionDelegate(
        *target->layer(), "opacity", from, to, kDuration, pf::TimingFunction::easeIn(),
        gxtransition::endCallback(this, end));
    if (_prerender) _prerender->setAlpha(to);
}

void GXZoomTransitionControl::_updateContentForTransitionState() {
    pf::Ref<GXControl> content = contentRef();
    if (!content) return;
    // Without animation the completion is posted from inside this method, and a listener may let
    // go of the control. The reference keeps it and its layer alive for the lines that follow.
    pf::Ref<GXZoomTransitionControl> protectedThis(this);
    pf::Ref<PFColor> shaded = shadedBackground();
    pf::Ref<PFColor> clear(GXColorClear());
    pf::Transform3D far = farTransform();
    PFLayer& layer = *this->layer();
    auto ease = pf::TimingFunction::easeIn();
    if (transitionedIn()) {
        if (active()) {
            _addPrerenderIfNeeded();
            addBasicAnimationForPropertyFromValueToValueDurationTimingFunctionDelegate(
                layer, "backgroundColor", pf::Value(clear), pf::Value(shaded), kDuration, ease, nullptr);
            addBasicAnimationForPropertyFromValueToValueDurationTimingFunctionDelegate(
                layer, "sublayerTransform", pf::valueWithTransform(far),
                pf::valueWithTransform(pf::Transform3D::identity()), kDuration, ease, nullptr);
            _animateOpacity(0, 1, &GXZoomTransitionControl::_zoomInCompleted);
        } else {
            _zoomInCompleted(nullptr);
        }
        // The layer itself gets the end values, so that the picture doesn't fall back to the old
        // state when the animations are over.
        layer.setBackgroundColor(shaded);
        layer.setSublayerTransform(pf::Transform3D::identity());
        content->setAlpha(1);
        // Comes after the alpha is back at 1. When nothing was animated, _zoomInCompleted has
        // already removed any snapshot, and this call returns at once.
        _takePrerenderSnapshot();
        return;
    }
    if (active()) {
        _addPrerenderIfNeeded();
        // The snapshot is taken while the content is still in its shown state, before its alpha
        // goes to 0 at the end of this method.
        _takePrerenderSnapshot();
        addBasicAnimationForPropertyFromValueToValueDurationTimingFunctionDelegate(
            layer, "backgroundColor", pf::Value(shaded), pf::Value(clear), kDuration, ease, nullptr);
        addBasicAnimationForPropertyFromValueToValueDurationTimingFunctionDelegate(
            layer, "sublayerTransform", pf::valueWithTransform(pf::Transform3D::identity()),
            pf::valueWithTransform(far), kDuration, ease, nullptr);
        _animateOpacity(1, 0, &GXZoomTransitionControl::_zoomOutCompleted);
    } else {
        _zoomOutCompleted(nullptr);
    }
    layer.setBackgroundColor(clear);
    layer.setSublayerTransform(far);
    content->setAlpha(0);
}

void GXZoomTransitionControl::_takePrerenderSnapshot() {
    GXControl* content = this->content();
    if (!_prerender || !content) return;
    pf::Rect box = content->bounds();
    // An empty box means the content may not have been laid out yet, so the layout is run here to
    // give it a frame before it is drawn.
    if (box.size.width == 0 || box.size.height == 0) {
        layoutSubcontrols();
        box = content->bounds();
    }
    // The bitmap is a tenth larger than the content, half of that on each side: a 200 x 100
    // content gets a 220 x 110 bitmap and is drawn at (10, 5). Since both share a centre, the
    // picture lies exactly where the content was, with room for drawing that overhangs its edges.
    double bx = std::ceil(0.1 * box.size.width);
    double by = std::ceil(0.1 * box.size.height);
    double width = box.size.width + bx;
    double height = box.size.height + by;
    _prerender->setBounds({0, 0, width, height});
    _prerender->setCenter(content->center());
    if (width >= 1 && height >= 1) {
        auto bitmap = KRXCreateBitmapContextWithAlpha(int(std::ceil(width)), int(std::ceil(height)));
        bitmap->translate(bx / 2, by / 2);
        content->layer()->renderInContext(*bitmap);
        _prerender->layer()->setContents(bitmap->makeImage());
    }
    // Only the snapshot moves while the animation runs.
    if (content->superview() == this) content->removeFromSuperview();
}

// Undoes both halves of the prerender: the snapshot goes, and the content that
// _takePrerenderSnapshot took out of the tree is added again. The member is emptied before the
// removal, so code running during it already sees no snapshot.
void GXZoomTransitionControl::_removePrerender() {
    pf::Ref<GXZoomTransitionControl> protectedThis(this);
    if (_prerender) {
        pf::Ref<GXControl> prerender = std::move(_prerender);
        prerender->removeFromSuperview();
    }
    pf::Ref<GXControl> content = contentRef();
    if (content && content->superview() != this) addSubview(content);
}

void GXZoomTransitionControl::_zoomInCompleted(pf::Animation*) {
    // If the direction was reversed while the zoom ran, this end belongs to an outdated
    // transition. Acting on it would remove the snapshot the new one is using and post the wrong
    // completion.
    if (!transitionedIn()) return;
    _removePrerender();
    postCompletion(kGXTransitionInCompleted);
}

void GXZoomTransitionControl::_zoomOutCompleted(pf::Animation*) {
    if (transitionedIn()) return;
    _removePrerender();
    postCompletion(kGXTransitionOutCompleted);
}
