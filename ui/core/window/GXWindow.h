#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Object.h"

#include <cstdint>
#include <vector>

class GXControl;
class GXEvent;
class GXKeyCommandControl;
class PFColor;
class PFLayer;

inline constexpr const char* kGXWindowMaxBoundsChanged = "kGXWindowMaxBoundsChanged";
inline constexpr const char* kGXWindowPlaneName = "WindowPlane";

// A layer of the screen (the screen stack, a dialog, a pop-up, a player) with a level, an
// opacity flag and a content control. The ordered-in windows form one list sorted by level; their
// planes are the root view's children, front-most on top, and the front-most window that accepts
// focus takes the focus and so every event. The class also owns the screen-wide set-up: the
// interface size, the root layer's bounds and the entry point of every event. Main thread.
class GXWindow final : public pf::Object {
public:
    GXWindow();
    static pf::Ref<GXWindow> window();

    GXControl* content() const { return _content.get(); }
    void setContent(pf::Ref<GXControl> content);
    GXControl* plane() const { return _plane.get(); }
    int32_t level() const { return _level; }
    void setLevel(int32_t level);
    bool isOpaque() const { return _opaque; }
    void setIsOpaque(bool opaque);
    bool acceptsFocus() const;
    void setAcceptsFocus(bool accepts);
    PFColor* backgroundColor() const;
    void setBackgroundColor(pf::Ref<PFColor> color);

    void orderFront();
    void orderBack();
    void orderAbove(GXWindow* other);
    void orderBelow(GXWindow* other);
    void orderOut();
    bool isOrderedIn() const { return _orderedIn; }

    // Gives the event to the focused plane; false when no window takes it.
    static bool dispatchEvent(GXEvent& event);
    static GXControl* focusedLeafControl();
    static GXKeyCommandControl* rootView();
    static PFLayer* rootLayer();
    static std::vector<pf::Ref<GXWindow>> windowList();
    // The largest 16:9 rectangle in the screen's drawing bounds.
    static pf::Rect interfaceFrame();
    static void adjustToDisplayChange();
    static void setMaxBounds(const pf::Rect& bounds);
    // Whether the root layer is drawn scaled to the display (the root context exists).
    static bool rootLayerIsScaled();

    // Tests: every window out and the root view emptied.
    static void _resetForTesting();

    static void _orderWindowFront(GXWindow& window);
    static void _orderWindowBack(GXWindow& window);
    static void _orderWindowBelow(GXWindow& window, GXWindow* other);
    static void _orderWindowAbove(GXWindow& window, GXWindow* other);
    static void _addWindowAtIndex(GXWindow& window, size_t index);
    static void _updateRenderedWindows();
    void _updateContent();

private:
    ~GXWindow() override;
    static void ensureClassInitialized();
    static void _establishRootLayerBounds();
    static void _establishRootContext();

    pf::Ref<GXControl> _content;
    pf::Ref<GXControl> _plane;
    int32_t _level = 0;
    bool _orderedIn = false;
    bool _opaque = false;
};
