#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/KeyValueObserving.h"
#include "platform/graphics/LayerState.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class PFColor;

namespace pf {
class Animation;
class GraphicsContext;
class Image;
class LayerDelegate;
class Transaction;
}  // namespace pf

// A compositing layer: a rectangle with geometry, look and content, in a tree of sublayers
// (back to front). Changing an animatable property runs the action found for its key (see
// actionForKey); the presentation state is the model with the running animations applied at the
// present time, and it is what the compositor draws. Coordinates have y down unless a layer's
// geometry is flipped, which turns y up for its sublayers and drawing. Every property is
// observable by key-value observation under its name ("bounds", "position", "sublayers" …).
class PFLayer : public pf::Object, public pf::KeyValueObserving {
public:
    PFLayer();
    static pf::Ref<PFLayer> layer();

    // Geometry.
    pf::Rect bounds() const { return _state.bounds; }
    void setBounds(const pf::Rect& r);
    pf::Point position() const { return _state.position; }
    void setPosition(pf::Point p);
    pf::Point anchorPoint() const { return _state.anchorPoint; }
    void setAnchorPoint(pf::Point p);
    double zPosition() const { return _state.zPosition; }
    void setZPosition(double z);
    const pf::Transform3D& transform() const { return _state.transform; }
    void setTransform(const pf::Transform3D& t);
    const pf::Transform3D& sublayerTransform() const { return _state.sublayerTransform; }
    void setSublayerTransform(const pf::Transform3D& t);
    // The bounds as the superlayer sees them; setting it sets bounds size and position.
    pf::Rect frame() const { return _state.frame(); }
    void setFrame(const pf::Rect& r);
    bool isGeometryFlipped() const { return _state.geometryFlipped; }
    void setGeometryFlipped(bool b);

    // Look.
    double opacity() const { return _state.opacity; }
    void setOpacity(double o);
    bool isHidden() const { return _state.hidden; }
    void setHidden(bool h);
    PFColor* backgroundColor() const { return _state.backgroundColor.get(); }
    void setBackgroundColor(pf::Ref<PFColor> c);
    PFColor* borderColor() const { return _state.borderColor.get(); }
    void setBorderColor(pf::Ref<PFColor> c);
    double borderWidth() const { return _state.borderWidth; }
    void setBorderWidth(double w);
    double cornerRadius() const { return _state.cornerRadius; }
    void setCornerRadius(double r);
    bool masksToBounds() const { return _state.masksToBounds; }
    void setMasksToBounds(bool b);
    // Its alpha, in its own geometry over this layer's bounds, masks this layer.
    PFLayer* mask() const { return _mask.get(); }
    void setMask(pf::Ref<PFLayer> mask);
    uint32_t edgeAntialiasingMask() const { return _state.edgeAntialiasingMask; }
    void setEdgeAntialiasingMask(uint32_t mask);
    bool shouldRasterize() const { return _state.shouldRasterize; }
    void setShouldRasterize(bool b);
    pf::Size shadowOffset() const { return _state.shadowOffset; }
    void setShadowOffset(pf::Size s);
    double shadowRadius() const { return _state.shadowRadius; }
    void setShadowRadius(double r);
    double shadowOpacity() const { return _state.shadowOpacity; }
    void setShadowOpacity(double o);
    PFColor* shadowColor() const { return _state.shadowColor.get(); }
    void setShadowColor(pf::Ref<PFColor> c);
    // An array of pf::LayerFilter; copied in.
    pf::Value filters() const { return _state.valueForKeyPath("filters"); }
    void setFilters(const pf::Value& filters);

    // Content.
    pf::Image* contents() const { return _state.contents.get(); }
    void setContents(pf::Ref<pf::Image> image);
    // The part of the image shown, in unit coordinates of the image.
    pf::Rect contentsRect() const { return _state.contentsRect; }
    void setContentsRect(const pf::Rect& r);
    // The stretchable middle of a nine-part image, in unit coordinates; the corners keep their
    // size and the edges stretch in one direction.
    pf::Rect contentsCenter() const { return _state.contentsCenter; }
    void setContentsCenter(const pf::Rect& r);
    // Moves the contents within the bounds by its translation, in this layer's geometry.
    const pf::Transform3D& contentsTransform() const { return _state.contentsTransform; }
    void setContentsTransform(const pf::Transform3D& t);
    // "resize", "resizeAspect", "resizeAspectFill", "center", "top", "bottom", "left", "right",
    // "topLeft", "topRight", "bottomLeft", "bottomRight".
    const std::string& contentsGravity() const { return _state.contentsGravity; }
    void setContentsGravity(std::string_view g);
    // Asks for the content to be drawn again by the delegate before the next frame.
    void setNeedsDisplay();
    bool needsDisplay() const { return _needsDisplay; }
    // Draws the layer's own content; the base asks the delegate.
    virtual void drawInContext(pf::GraphicsContext& context);
    // True when drawInContext draws something (a delegate that draws, or a subclass).
    virtual bool drawsContent() const;
    // Draws the layer and its sublayers, as they show now, into the context (in bounds space).
    void renderInContext(pf::GraphicsContext& context);
    // Grows whenever the drawn or image content changes; the compositor keys its cache on it.
    uint64_t contentVersion() const { return _contentVersion; }
    void clearNeedsDisplay() { _needsDisplay = false; }

    // Identity and keyed values.
    const std::string& name() const { return _name; }
    void setName(std::string name);
    pf::LayerDelegate* delegate() const;
    pf::IRef<pf::LayerDelegate> strongDelegate() const { return _delegate.strongRef(); }
    void setDelegate(pf::IWeak<pf::LayerDelegate> delegate) { _delegate = std::move(delegate); }
    // Any key: a layer property by name, otherwise a value kept for whoever set it.
    pf::Value valueForKey(const std::string& key) const override;
    void setValueForKey(const pf::Value& value, const std::string& key) override;
    pf::Value valueForKeyPath(std::string_view keyPath) const;
    void setValueForKeyPath(const pf::Value& value, std::string_view keyPath);

    // Tree.
    // The superlayer owns this layer, so it outlives the pointer while the tree stands.
    PFLayer* superlayer() const {
        return _superlayer.isNull() ? nullptr : const_cast<PFLayer*>(_superlayer.unsafePtr());
    }
    const std::vector<pf::Ref<PFLayer>>& sublayers() const { return _sublayers; }
    void setSublayers(std::vector<pf::Ref<PFLayer>> layers);
    void addSublayer(pf::Ref<PFLayer> layer);
    void insertSublayerAtIndex(pf::Ref<PFLayer> layer, size_t index);
    void insertSublayerBelow(pf::Ref<PFLayer> layer, PFLayer* sibling);
    void insertSublayerAbove(pf::Ref<PFLayer> layer, PFLayer* sibling);
    void replaceSublayerWith(PFLayer* old, pf::Ref<PFLayer> replacement);
    void removeFromSuperlayer();

    // Layout. When a layer's size changes, each sublayer follows by its autoresizing mask: flexible
    // left margin 1, width 2, right margin 4, top margin 8, height 16, bottom margin 32 (the
    // flexible parts share the change; none flexible keeps the frame).
    static constexpr uint32_t kAutoresizingFlexibleLeftMargin = 1;
    static constexpr uint32_t kAutoresizingFlexibleWidth = 2;
    static constexpr uint32_t kAutoresizingFlexibleRightMargin = 4;
    static constexpr uint32_t kAutoresizingFlexibleTopMargin = 8;
    static constexpr uint32_t kAutoresizingFlexibleHeight = 16;
    static constexpr uint32_t kAutoresizingFlexibleBottomMargin = 32;
    uint32_t autoresizingMask() const { return _autoresizingMask; }
    void setAutoresizingMask(uint32_t mask) { _autoresizingMask = mask; }
    void setNeedsLayout();
    bool needsLayout() const { return _needsLayout; }
    void layoutIfNeeded();
    // The base asks the delegate to lay the sublayers out.
    virtual void layoutSublayers();

    // Animations, by key; adding under a key in use replaces the animation there.
    void addAnimationForKey(pf::Ref<pf::Animation> animation, std::string key);
    pf::Animation* animationForKey(std::string_view key) const;
    void removeAnimationForKey(std::string_view key);
    void removeAllAnimations();
    std::vector<std::string> animationKeys() const;
    // Sends start and stop reports that are due at `now` and drops finished animations; the
    // animation scheduler calls it.
    void updateAnimations(double now);
    bool hasAnimations() const { return !_animations.empty(); }
    // The scheduler forgets a layer once its animations are gone; the next one registers again.
    void didLeaveAnimationScheduler() { _registeredForAnimation = false; }

    // Actions: the delegate's answer, else the actions dictionary's entry (null ends the search
    // with no action), else defaultActionForKey. Null when there is no action.
    pf::Ref<pf::Object> actionForKey(std::string_view key) const;
    const pf::Value& actions() const { return _actions; }
    void setActions(pf::Value actions) { _actions = std::move(actions); }
    // The class's own action: a basic animation with the transaction's duration and timing for
    // animatable properties; subclasses override.
    virtual pf::Ref<pf::Object> defaultActionForKey(std::string_view key) const;

    // Presentation.
    const pf::LayerState& modelState() const { return _state; }
    pf::LayerState presentationState(double now) const;
    // A detached copy (no sublayers) holding the presentation values of now.
    pf::Ref<PFLayer> presentationLayer() const;
    bool isPresentation() const { return _isPresentation; }
    // True once a compositor has drawn the layer: from then on it has something on screen that
    // a new animation can start from.
    bool hasBeenPresented() const { return _presented; }
    void markPresented() { _presented = true; }

    // Geometry queries on the model.
    bool containsPoint(pf::Point p) const;
    // The deepest visible layer containing `p` (in the superlayer's coordinates), or null.
    PFLayer* hitTest(pf::Point p);
    pf::Point convertPointToLayer(pf::Point p, const PFLayer* layer) const;
    pf::Point convertPointFromLayer(pf::Point p, const PFLayer* layer) const;
    pf::Rect convertRectToLayer(const pf::Rect& r, const PFLayer* layer) const;
    pf::Rect convertRectFromLayer(const pf::Rect& r, const PFLayer* layer) const;
    // From this layer's coordinates to its superlayer's.
    pf::Transform3D transformToSuperlayer() const;

    // Grows with every change to any layer; the compositor skips frames when nothing moved.
    static uint64_t changeCount();
    // Grows with every change to this layer's model: properties, content, sublayers, mask and
    // animations.
    uint64_t stateVersion() const { return _stateVersion; }
    // Number of animations on all layers.
    static size_t runningAnimationCount();

    std::string description() const override;

protected:
    ~PFLayer() override;

private:
    struct AnimationEntry;
    void changeState(std::string_view key, const pf::Value& value);
    void runAction(std::string_view key, const pf::Value& oldValue);
    void sublayersWillChange();
    void sublayersDidChange();
    void resizeSublayers(pf::Size oldSize);
    void resizeWithSuperlayerSize(pf::Size oldSize, pf::Size newSize);
    void detachFromSuperlayer();
    void stopAnimation(AnimationEntry& entry, bool finished);
    void noteChange();
    pf::Transform3D transformToAncestor(const PFLayer* ancestor) const;

    pf::LayerState _state;
    std::string _name;
    pf::IWeak<pf::LayerDelegate> _delegate;
    pf::Weak<PFLayer> _superlayer;
    std::vector<pf::Ref<PFLayer>> _sublayers;
    pf::Ref<PFLayer> _mask;
    pf::Value _actions;
    pf::Value _values;
    std::vector<AnimationEntry> _animations;
    bool _needsDisplay = false;
    bool _needsLayout = false;
    bool _isPresentation = false;
    bool _registeredForAnimation = false;
    bool _presented = false;
    uint64_t _contentVersion = 0;
    uint64_t _stateVersion = 0;
    uint32_t _autoresizingMask = 0;
};
