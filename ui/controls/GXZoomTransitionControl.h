#pragma once

#include "ui/controls/GXTransitionControl.h"

namespace pf {
class Animation;
}

// Brings the content from behind the viewer towards the screen over a darkening background,
// and sends it back. With `prerenderAnimation` a bitmap snapshot of the content is animated in
// place of its live control tree, which is far cheaper for large dialogs.
class GXZoomTransitionControl final : public GXTransitionControl {
public:
    static constexpr double kDuration = 0.33;

    static pf::Ref<GXZoomTransitionControl> control();

    void setContent(pf::Ref<GXControl> content) override;
    void setTransitionedIn(bool transitionedIn) override;
    bool prerenderAnimation() const { return _prerenderAnimation; }
    void setPrerenderAnimation(bool prerender) { _prerenderAnimation = prerender; }
    // The snapshot shown while an animation runs; null otherwise.
    GXControl* prerender() const { return _prerender.get(); }
    void layoutSubcontrols() override;

    void _zoomInCompleted(pf::Animation* animation);
    void _zoomOutCompleted(pf::Animation* animation);

private:
    ~GXZoomTransitionControl() override;
    void _updateContentForTransitionState();
    void _addPrerenderIfNeeded();
    void _takePrerenderSnapshot();
    void _removePrerender();
    void _animateOpacity(double from, double to, void (GXZoomTransitionControl::*end)(pf::Animation*));

    pf::Ref<GXControl> _prerender;
    bool _prerenderAnimation = false;
};
