#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/KeyValueArray.h"
#include "platform/foundation/KeyValueObserving.h"
#include "platform/graphics/LayerDelegate.h"
#include "ui/core/accessibility/GXAccessibilityObject.h"
#include "ui/core/controls/GXFocusContainer.h"
#include "ui/core/controls/GXResponder.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class GXControlLayer;
class GXEvent;
class GXHorizontalSegmentedWidget;
class GXScrollControl;
namespace pf {
class Animation;
class GraphicsContext;
}
class PFColor;
class PFLayer;

inline constexpr const char* kGXControlFocusWillChangeNotification =
    "kGXControlFocusWillChangeNotification";
inline constexpr const char* kGXControlFocusChangedNotification =
    "kGXControlFocusChangedNotification";
// Posted with a control as object when its focus-cursor frame changed or its focused child moved
// on screen, so that the focus cursor follows.
inline constexpr const char* kGXControlFocusCursorFrameChangedNotification =
    "kGXControlFocusCursorFrameChangedNotification";
// Posted (no object) by the shell's first responder after a press nobody handled.
inline constexpr const char* kGXControlFocusDidNotChangeNotification =
    "kGXControlFocusDidNotChangeNotification";

// Autoresizing: the view follows its parent's change of width and height.
inline constexpr uint32_t kGXAutoresizingFlexibleWidth = 2;
inline constexpr uint32_t kGXAutoresizingFlexibleHeight = 16;

// The base of everything the shell draws: a view over a compositing layer, in a tree of
// subviews. It keeps a focus chain (each control knows its focused child), routes events down
// that chain, is active while it belongs to the live tree, and places its children in
// layoutSubcontrols. Coordinates have y up. Main thread only.
class GXControl : public pf::Object,
                  public pf::LayerDelegate,
                  public pf::KeyValueObserving,
                  public GXFocusContainer,
                  public GXResponder,
                  public GXAccessibilityObject {
public:
    using EventHandlerBlock = std::function<bool(GXEvent& event)>;

    GXControl();
    static pf::Ref<GXControl> control();
    // A control over a layer of another class (a gradient, a mask); it becomes the layer's
    // delegate as the standard layer does.
    explicit GXControl(pf::Ref<PFLayer> layer);
    // Bounds and origin from a dictionary in the 1280 x 720 design space ("boundsWidth",
    // "boundsHeight", "xOrigin", "yOrigin"), scaled to the screen.
    explicit GXControl(const pf::Value& layout);

    // The control that owns a layer, when a control does.
    static GXControl* controlForLayer(const PFLayer* layer);

    // View geometry, all on the layer.
    PFLayer* layer() const;
    pf::Rect frame() const;
    void setFrame(const pf::Rect& frame);
    pf::Rect bounds() const;
    void setBounds(const pf::Rect& bounds);
    pf::Point center() const;
    void setCenter(pf::Point center);
    pf::Point anchorPoint() const;
    void setAnchorPoint(pf::Point point);
    uint32_t autoresizingMask() const { return _autoresizingMask; }
    void setAutoresizingMask(uint32_t mask) { _autoresizingMask = mask; }
    bool isOpaque() const { return _opaque; }
    void setOpaque(bool opaque) { _opaque = opaque; }
    bool isHidden() const;
    // Virtual: lozenges and the focus cursor fold their own state into what is shown.
    virtual void setHidden(bool hidden);
    PFColor* backgroundColor() const;
    void setBackgroundColor(pf::Ref<PFColor> color);
    PFColor* borderColor() const;
    void setBorderColor(pf::Ref<PFColor> color);
    double borderWidth() const;
    void setBorderWidth(double width);
    // 0 scale to fill, 1 aspect fit, 2 aspect fill, 3 redraw (the drawing pass runs again
    // whenever the size changes), 4 and on placed unscaled.
    int contentMode() const { return _contentMode; }
    void setContentMode(int mode) { _contentMode = mode; }
    double alpha() const;
    virtual void setAlpha(double alpha);
    bool clipsToBounds() const;
    void setClipsToBounds(bool clips);
    // The tint of the control: its own, else its parent's, else none. Setting it tells the
    // control and every child that inherits it through tintColorDidChange.
    PFColor* tintColor() const;
    void setTintColor(pf::Ref<PFColor> color);
    virtual void tintColorDidChange() {}

    // The drawing pass: controls that draw answer drawsContent() and draw in drawRect, which the
    // layer runs (in bounds coordinates, y up) when it shows after setNeedsDisplay.
    virtual bool drawsContent() const { return false; }
    virtual void drawRect(const pf::Rect& rect, pf::GraphicsContext& context) {
        (void)rect;
        (void)context;
    }
    void setNeedsDisplay();
    void setActions(pf::Value actions);
    const pf::Value& actions() const;
    void addAnimationForKey(pf::Ref<pf::Animation> animation, std::string key);
    pf::Animation* animationForKey(std::string_view key) const;
    void removeAnimationForKey(std::string_view key);
    void removeAllAnimations();
    pf::Ref<pf::Object> actionForKey(std::string_view key) const;
    pf::Point convertPointToControl(pf::Point point, const GXControl* other) const;
    pf::Point convertPointFromControl(pf::Point point, const GXControl* other) const;

    // Tree.
    GXControl* superview() const;
    GXControl* parent() const { return superview(); }
    const std::vector<pf::Ref<GXControl>>& subviews() const { return _subviews; }
    void addSubview(pf::Ref<GXControl> child);
    void insertSubviewAtIndex(pf::Ref<GXControl> child, size_t index);
    // Next to a subview in the stacking order; a sibling that is not a subview puts the child
    // on top.
    void insertSubviewBelowSubview(pf::Ref<GXControl> child, const GXControl* sibling);
    void insertSubviewAboveSubview(pf::Ref<GXControl> child, const GXControl* sibling);
    void setControls(const std::vector<pf::Ref<GXControl>>& controls);
    virtual void removeFromSuperview();
    virtual void didAddSubview(GXControl& child);
    // Called once before the control gets a new superview, moves to another one, or loses its
    // superview (null), while the old one still holds it; not for a change of order among siblings.
    virtual void willMoveToSuperview(GXControl* newSuperview) { (void)newSuperview; }
    GXControl* firstControlNamed(std::string_view name) const;
    // Every child named `name` becomes the focused child in turn, so the last one stays focused;
    // answers whether any matched. Keyboards focus a key by its glyph name this way.
    virtual bool setFocusToGlyphNamed(const std::string& name);
    pf::Value inheritedValueForKey(std::string_view key) const;
    void setValueForKeyCascade(const pf::Value& value, const std::string& key, bool cascade);

    // Values kept on the layer.
    pf::Value object() const;
    void setObject(pf::Value object);
    std::string identifier() const;
    void setIdentifier(std::string identifier);
    pf::IRef<GXSelectionHandler> selectionHandler() const;
    // Virtual: some rows keep the handler they are given behind a hidden press sequence.
    virtual void setSelectionHandler(pf::IRef<GXSelectionHandler> handler);
    bool avoidsCursor() const;
    void setAvoidsCursor(bool avoids);
    const std::string& name() const;
    void setName(std::string name);
    // Declared keys and, for any other, the layer's value for the key.
    pf::Value valueForKey(const std::string& key) const override;
    void setValueForKey(const pf::Value& value, const std::string& key) override;

    GXControl* keyEventTargetControl() const { return _keyEventTargetControl.get(); }
    void setKeyEventTargetControl(GXControl* control);
    GXControl* defaultFocus() const { return _defaultFocus.get(); }
    void setDefaultFocus(GXControl* control);

    // Event delegate and handler block.
    pf::IRef<GXEventDelegate> eventDelegate() const { return _gxEventDelegate.strongRef(); }
    void setEventDelegate(pf::IWeak<GXEventDelegate> delegate) {
        _gxEventDelegate = std::move(delegate);
    }
    const EventHandlerBlock& eventHandlerBlock() const { return _eventHandlerBlock; }
    void setEventHandlerBlock(EventHandlerBlock block) { _eventHandlerBlock = std::move(block); }

    // Focus.
    GXControl* focusedControl() const { return _focusedControl.get(); }
    void setFocusedControl(GXControl* child);
    bool isFocused() const { return _focused; }
    virtual bool acceptsFocus() const { return _acceptsFocus; }
    void setAcceptsFocus(bool accepts);
    bool inhibitsFocusForChildren() const { return _inhibitsFocusForChildren; }
    void setInhibitsFocusForChildren(bool inhibits);
    bool inhibitsScrollFocusForChildren() const { return _inhibitsScrollFocusForChildren; }
    void setInhibitsScrollFocusForChildren(bool b) { _inhibitsScrollFocusForChildren = b; }
    bool hasFocusScrollPriority() const { return _hasFocusScrollPriority; }
    void setHasFocusScrollPriority(bool b) { _hasFocusScrollPriority = b; }
    bool ignoreDirectionalInfoForFocus() const { return _ignoreDirectionalInfoForFocus; }
    void setIgnoreDirectionalInfoForFocus(bool b) { _ignoreDirectionalInfoForFocus = b; }
    float focusCursorHaloAdjutment() const { return _focusCursorHaloAdjustment; }
    void setFocusCursorHaloAdjustment(float f) { _focusCursorHaloAdjustment = f; }
    bool active() const { return _controlActive; }
    GXControl* _previousFocus() const { return __previousFocus.get(); }
    GXControl* _focusedLeafControl();

    // Layout.
    void setNeedsLayout();
    // Runs pending layout of this control and everything below it.
    void layoutIfNeeded();
    static pf::Size computeSizeThatFitsControlFrames(const pf::Value& controlFrames);
    static void layoutSubcontrolsWithControlFrames(const pf::Value& controlFrames);
    pf::AffineTransform contentModeTransformForSize(pf::Size size) const;

    // Overridable operations.
    bool gxEventAction(GXEvent& event) override;
    bool gxKeyEvent(GXEvent& event) override;
    virtual void layoutSubviews();
    virtual void controlWasActivated();
    virtual void controlWasDeactivated();
    virtual void layoutSubcontrols() {}
    virtual void windowMaxBoundsChanged();
    virtual GXControl* initialFocus();
    virtual GXControl* focusedControlForEventFocusPoint(GXEvent& event, pf::Point& focusPoint);
    virtual void controlWasFocused() {}
    virtual void controlWasUnfocused() {}
    virtual pf::Rect focusCursorFrame() const { return frame(); }

    // The order in which the focus search tries this control's children when it leaves
    // `control` (the focused child, or null); the children in order here.
    virtual std::vector<pf::Ref<GXControl>> controlSearchOrderInProximityToControl(
        const GXControl* control) const {
        (void)control;
        return subviews();
    }
    // Moves the focus straight to a descendant without a directional search; controls that
    // support it (lists, grids) answer true. Nothing here.
    virtual bool focusDirectlyOnControl(GXControl* control) {
        (void)control;
        return false;
    }

    // What the focus cursor asks of the control it surrounds.
    virtual float preferredCursorRadius() const { return 0; }
    // The badge shown on the control, which the cursor copies above itself; none here.
    virtual GXHorizontalSegmentedWidget* badge() const { return nullptr; }
    virtual bool usesRoundCursor() const { return false; }
    // A normalised width added to the halo of the round cursor.
    virtual float roundFocusCursorHaloAdjustment() const { return 0; }
    virtual float touchSensitivity() const { return 0; }
    virtual pf::Ref<pf::Object> preferredActionForKey(std::string_view key) {
        (void)key;
        return nullptr;
    }

    // Focus container over the layer's sublayers.
    std::vector<pf::Ref<pf::Object>> focusCandidates() const override;
    pf::Point positionForFocusCandidate(const pf::Object& candidate) const override;
    pf::Size boundsForFocusCandidate(const pf::Object& candidate) const override;
    pf::Ref<pf::Object> focusObjectForCandidate(const pf::Object* candidate) const override;
    bool eligibilityForFocusCandidate(const pf::Object& candidate) const override;
    std::string debugDescriptionForFocusCandidate(const pf::Object& candidate) const override;

    // Layer delegate.
    pf::Ref<pf::Object> actionForLayerForKey(PFLayer& layer, std::string_view key) override;
    void layoutSublayersOfLayer(PFLayer& layer) override;
    void drawLayerInContext(PFLayer& layer, pf::GraphicsContext& context) override;
    bool drawsLayerContent(const PFLayer& layer) const override;

    // Focus chain internals, used by the window and subclasses.
    void _setControlFocused(bool focused);
    void _setFocus(GXControl* child);
    bool _changeFocusTo(GXControl* child);
    bool _focusControlTreeWithDefaults();
    GXControl* _initialFocus();
    void _reevaluateFocusTree();
    void _didRemoveSubcontrol(GXControl& child);
    pf::Point _focusedPointForEvent(GXEvent& event);
    bool _focusControlTreeForEventNearPoint(GXEvent& event, pf::Point point);
    void _dumpFocusTree();

    // Whether the window's keys reach this control first (the root view is).
    virtual bool isFirstResponder() const { return false; }

    // What the screen reader makes of the control: an element of its own, and what it says.
    bool isAccessibilityElement() const override { return _isAccessibilityElement; }
    void setIsAccessibilityElement(bool element) { _isAccessibilityElement = element; }
    std::string accessibilityLabel() const override { return _accessibilityLabel; }
    void setAccessibilityLabel(std::string label) { _accessibilityLabel = std::move(label); }
    // What the reader says after a pause: how to use the control.
    std::string accessibilityHint() const override { return _accessibilityHint; }
    void setAccessibilityHint(std::string hint) { _accessibilityHint = std::move(hint); }
    // Hidden or fully transparent itself, else as its parent answers; visible without a parent.
    bool accessibilityElementIsHidden() const override;
    std::vector<std::string> accessibilityTraitsList() const override { return {}; }
    // The controls the screen reader walks below this one: the children here; grids and lists
    // answer their cells, of which only the loaded ones exist.
    virtual pf::KeyValueArray<GXControl> accessibilityControls() const;
    // The index-and-total phrase: as set, else spoken.
    bool accessibilityOutputsRange() const override { return _axOutputsRange.value_or(true); }
    void setAccessibilityOutputsRange(bool outputs) { _axOutputsRange = outputs; }
    bool accessibilityOutputsRangeForChildren() const override {
        return _axOutputsRangeForChildren.value_or(true);
    }
    void setAccessibilityOutputsRangeForChildren(bool outputs) { _axOutputsRangeForChildren = outputs; }
    // A control that answers true (or sits under one) is not announced again when it is rebuilt
    // with the same label.
    virtual bool accessibilityIgnoresControlReload() const { return false; }
    // The bounds in the window's (root view's) coordinates; zero when in no window.
    pf::Rect accessibilityFrame() const;
    // Whether the object is this control or one of its ancestors.
    bool accessibilityIsDescendant(const pf::Object* object) const;
    // This control or its nearest ancestor of the class T, or null.
    template <typename T>
    T* accessibilityAncestor() const {
        for (GXControl* control = const_cast<GXControl*>(this); control; control = control->parent())
            if (auto* found = dynamic_cast<T*>(control)) return found;
        return nullptr;
    }
    // The platform's trait mask of accessibilityTraitsList().
    uint64_t accessibilityTraits() const;
    // Debugging aids: the class names up to the root, and the tree below with labels.
    std::string _axSuperviews() const;
    std::string _axSubviews() const;

    // Scrolling: requests go up to the nearest enclosing scroll control, which moves its content;
    // the visible part of a control is what that scroll control shows of it (its own bounds
    // outside any); the whole subtree hears of visible-area changes and of scrolling.
    void scrollPoint(pf::Point point);
    void scrollRectToVisible(const pf::Rect& rect);
    virtual void _scrollPointFromControl(pf::Point point, GXControl& control);
    virtual void _scrollRectFromControl(const pf::Rect& rect, GXControl& control);
    pf::Rect visibleScrollRect();
    virtual pf::Rect _visibleRectOfControl(GXControl& control);
    GXScrollControl* parentScrollControl();
    virtual GXScrollControl* _parentScrollControl();
    virtual void visibleScrollRectChanged();
    void _visibleScrollRectChanged();
    virtual void scrollingInitiated() {}
    virtual void scrollingCompleted() {}
    void _scrollingInitiated();
    void _scrollingCompleted();

    // Decorations the photo carousel asks of the control it shows; none here.
    virtual pf::Ref<pf::Object> photoCarouselUIDelegateCenterBadge() { return nullptr; }
    virtual pf::Ref<pf::Object> photoCarouselUIDelegateShourd() { return nullptr; }
    virtual pf::Ref<pf::Object> photoCarouselUIDelegateLeftShadow() { return nullptr; }
    virtual pf::Ref<pf::Object> photoCarouselUIDelegateRightShadow() { return nullptr; }

    // The size the control would take in a space of the proposed size; its own size here.
    virtual pf::Size sizeThatFits(pf::Size proposed) const {
        (void)proposed;
        return bounds().size;
    }
    virtual std::string randomNavigationLabel() const { return {}; }
    virtual bool isRandomNavigationCandidate() const { return true; }

    std::string description() const override;

protected:
    ~GXControl() override;

private:
    void attachSubview(pf::Ref<GXControl> child, size_t index);
    void resizeSubviewsFromSize(pf::Size oldSize);
    void boundsSizeChanged(pf::Size oldSize);
    void tellTintColorChanged();

    pf::Ref<PFLayer> _layer;
    pf::Ref<PFColor> _tintColor;
    pf::Weak<GXControl> _superview;
    // Set while a move to another superview takes the control out of its old one, so that the
    // move tells the control once.
    bool _movingToSuperview = false;
    std::vector<pf::Ref<GXControl>> _subviews;
    uint32_t _autoresizingMask = 0;
    bool _opaque = false;
    int _contentMode = 0;

    bool _useUIViewAnimations = false;
    pf::Ref<GXControl> _defaultFocus;
    pf::Ref<GXControl> _focusedControl;
    pf::Ref<GXControl> _keyEventTargetControl;
    bool _acceptsFocus = false;
    bool _focused = false;
    bool _controlActive = false;
    bool _inhibitsFocusForChildren = false;
    bool _inhibitsScrollFocusForChildren = false;
    // Delegates are held weakly: a screen is often the delegate of its own children.
    pf::IWeak<GXEventDelegate> _gxEventDelegate;
    bool _focusByDirectionEnabled = false;
    bool _hasFocusScrollPriority = false;
    float _focusCursorHaloAdjustment = 0;
    bool _ignoreDirectionalInfoForFocus = false;
    EventHandlerBlock _eventHandlerBlock;
    pf::Ref<GXControl> __previousFocus;
    bool _isAccessibilityElement = false;
    std::string _accessibilityLabel;
    std::string _accessibilityHint;
    std::optional<bool> _axOutputsRange;
    std::optional<bool> _axOutputsRangeForChildren;
};
