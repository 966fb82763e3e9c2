#pragma once

#include "platform/foundation/KeyValueObserver.h"
#include "ui/core/controls/GXControl.h"

#include <functional>

class GXFadeMaskLayer;
class ScrollAnimationDelegate;
namespace pf {
class Notification;
}

inline constexpr const char* kGXScrollControlScrollInitiated = "kGXScrollControlScrollInitiated";
inline constexpr const char* kGXScrollControlScrollCompleted = "kGXScrollControlScrollCompleted";

// The scrolling container: it sizes its one content control to what the content wants and
// slides it so that the focused control stays in view, centred where the content's edges allow;
// edges the content reaches past fade out. Scroll directions: 0 none, 1 vertical, 2 horizontal,
// 3 both. Animation modes: 0 eased 0.3 s, 1 linear 0.3 s (held keys), 2 immediate, 3 eased out
// 0.6 s.
class GXScrollControl : public GXControl, public pf::KeyValueObserver {
public:
    using ScrollPointAdjuster = std::function<pf::Point(GXScrollControl& scroll, pf::Point center)>;

    GXScrollControl();
    static pf::Ref<GXScrollControl> scrollControl();

    void setContent(pf::Ref<GXControl> content);
    GXControl* content() const { return _content.get(); }
    int32_t scrollDirection() const { return _scrollDirection; }
    void setScrollDirection(int32_t direction);
    int32_t animationMode() const { return _mode; }
    void setAnimationMode(int32_t mode);
    bool followsFocus() const { return _followsFocus; }
    void setFollowsFocus(bool follows);
    float edgeFadePercentage() const { return _edgeFadePercent; }
    void setEdgeFadePercentage(float percentage);
    bool useRealMasks() const { return _useRealMasks; }
    void setUseRealMasks(bool use);
    bool constrainAllContentToEdges() const { return _constrainAllContentToEdges; }
    void setConstrainAllContentToEdges(bool constrain) { _constrainAllContentToEdges = constrain; }
    bool autoChangeAnimationModes() const { return _autoChangeAnimationModes; }
    void setAutoChangeAnimationModes(bool change) { _autoChangeAnimationModes = change; }
    const ScrollPointAdjuster& scrollPointAdjuster() const { return _scrollPointAdjuster; }
    void setScrollPointAdjuster(ScrollPointAdjuster adjuster) { _scrollPointAdjuster = std::move(adjuster); }

    // Points and rectangles in the content's coordinates.
    void scrollToPoint(pf::Point point);
    void scrollToRect(const pf::Rect& rect);
    void scrollToControl(GXControl* control);
    bool scrolling() const;
    bool autoScrolling() const;

    // The edge overlays and the mask while they are shown.
    GXControl* topFade() const { return _topFade.get(); }
    GXControl* bottomFade() const { return _bottomFade.get(); }
    GXControl* leftFade() const { return _leftFade.get(); }
    GXControl* rightFade() const { return _rightFade.get(); }
    GXFadeMaskLayer* fadeMask() const { return _mask.get(); }

    void _scrollPointFromControl(pf::Point point, GXControl& control) override;
    void _scrollRectFromControl(const pf::Rect& rect, GXControl& control) override;
    GXScrollControl* _parentScrollControl() override { return this; }
    pf::Rect _visibleRectOfControl(GXControl& control) override;
    void scrollingCompleted() override;
    void controlWasActivated() override;
    void controlWasDeactivated() override;
    bool gxEventAction(GXEvent& event) override;
    void layoutSubcontrols() override;
    void observeValueForKeyPathOfObjectChangeContext(const std::string& keyPath, pf::Object* object,
                                                     const pf::Value& change, void* context) override;

    // Steps the animation delegate runs.
    void _minimizeVisiblePlaneArea();
    bool _replacingMove() const { return _replacing; }

protected:
    ~GXScrollControl() override;

private:
    double positionOnAxis(double p, double halfScroller, double halfPlane, double extent) const;
    bool _setPlanePosition(pf::Point point);
    bool _updateScrollPositionForFocus();
    void updateFocusObservation();
    void _focusChanged(pf::Notification* notification);
    void _updateEdgeFading();
    void updateEdge(pf::Ref<GXControl>& fade, bool overflowed, bool fadesAtAll, int32_t orientation,
                    const pf::Rect& frame, void (GXFadeMaskLayer::*setExtent)(float), float extent);
    void updateClipping(bool overflowed);
    GXFadeMaskLayer* _fadeMaskForBounds(pf::Size size);
    void _attemptToRemoveFadeMask();
    void _transitionFadeToPresent(GXControl& fade, bool present);
    bool _animatingPositionChange() const;
    void enlarge(double moved, float& grownSide, float& shrunkSide, double extent);

    pf::Ref<GXControl> _content;
    pf::Ref<GXControl> _topFade, _bottomFade, _leftFade, _rightFade;
    pf::Ref<GXFadeMaskLayer> _mask;
    pf::Ref<ScrollAnimationDelegate> _animationDelegate;
    int32_t _scrollDirection = 1;
    int32_t _mode = 0;
    float _edgeFadePercent = 0.1f;
    float _extraBottomSpace = 0, _extraTopSpace = 0, _extraLeftSpace = 0, _extraRightSpace = 0;
    bool _scrollPointSet = false;
    bool _constrainAllContentToEdges = true;
    bool _useRealMasks = false;
    bool _followsFocus = true;
    bool _contentLayoutDone = false;
    bool _repeatActive = false;
    bool _autoChangeAnimationModes = false;
    bool _observingFocus = false;
    bool _replacing = false;
    ScrollPointAdjuster _scrollPointAdjuster;
};

// The gradient overlay of one edge of a scroll control: the page colour at the edge, clear
// inside. Orientations: 0 top, 1 right, 2 bottom, 3 left.
class KRXScrollFade : public GXControl {
public:
    explicit KRXScrollFade(int32_t orientation);
    int32_t orientation() const { return _orientation; }

protected:
    ~KRXScrollFade() override;

private:
    int32_t _orientation;
};
