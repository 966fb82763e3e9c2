/*
 * Moves reflected pictures along one turning path in depth, each child carrying its own animation
 * group that differs from the others only in start time and picture size. Layout turns the bounds
 * into path arrays stored under keys, and the animations are built from those arrays, so nothing
 * marches before the first layout. When a march runs to its end, its child is removed and the
 * provider is asked for a picture to enter at the start. Pausing swaps the animations for a list
 * of elapsed times, from which resuming rebuilds them.
 */
#include "ui/controls/GXMediaParadeLayer.h"

#include "media/images/GXImageLoader.h"
#include "platform/graphics/AnimationGroup.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/GraphicsClock.h"
#include "platform/graphics/KeyframeAnimation.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXReflectionControl.h"
#include "ui/core/theme/GXScaling.h"

#include <cmath>

namespace {

constexpr const char* kDataProviderKey = "kDataProviderKey";
constexpr const char* kDataPositionArrayKey = "kDataPositionArrayKey";
constexpr const char* kDataZPositionArrayKey = "kDataZPositionArrayKey";
constexpr const char* kDataTransformArrayKey = "kDataTransformArrayKey";
constexpr const char* kDataSublayerPositionsKey = "kDataSublayerPositionsKey";

constexpr double kPi = 3.141592653589793;

// One stop on the path: the angle is in degrees about the vertical axis, x is a multiple of the
// largest picture width, and z a multiple of the perspective depth.
struct Keyframe {
    double angle;
    double xFactor;
    double zFactor;
};
// Doubles: as floats 0.68 and -1.14 put the path a point off.
constexpr Keyframe kKeyframes[] = {{90, 1.64, -1.14}, {0, 1.13, -0.57}, {15, 0.62, 0.0}, {60, 0.11, 0.57},
                                   {90, -0.4, 1.14}};
// Seconds already marched, by child index: the first child is furthest along and the last has just
// entered. The table also limits how many children _updateAnimations keeps.
constexpr double kTimeOffsets[] = {22.5, 18.0, 13.5, 9.0, 4.5};

// The group's delegate holds the layer weakly: the animation lives on a child of the layer.
class MarchDelegate final : public pf::Object, public pf::AnimationDelegate {
public:
    explicit MarchDelegate(GXMediaParadeLayer* layer) : _layer(layer) {}
    void animationDidStopFinished(pf::Animation& animation, bool finished) override {
        if (auto layer = _layer.strongRef()) layer->animationDidStopFinished(animation, finished);
    }

private:
    ~MarchDelegate() override = default;
    pf::Weak<GXMediaParadeLayer> _layer;
};

}  // namespace

GXMediaParadeLayer::GXMediaParadeLayer() {
    // The same depth scales the z values in _updateKeyframes; changing one without the other
    // alters how near the path comes to the eye.
    layer()->setSublayerTransform(pf::Transform3D::makePerspective(GXScaleWidthToScreen(1000)));
}

GXMediaParadeLayer::~GXMediaParadeLayer() = default;

GXImageLoader* GXMediaParadeLayer::provider() const {
    return valueForKey(kDataProviderKey).objectValueAs<GXImageLoader>().get();
}

// Null clears the entry; marches that end after that are replaced by empty places.
void GXMediaParadeLayer::setProvider(GXImageLoader* provider) {
    setValueForKey(provider ? pf::Value(pf::Ref<pf::Object>(provider)) : pf::Value(), kDataProviderKey);
}

pf::Ref<GXReflectedImageControl> GXMediaParadeLayer::_addLayerForImage(const pf::Ref<KRXImage>& image) {
    auto control = pf::make<GXReflectedImageControl>();
    if (image) {
        control->setImageAsContents(image);
        control->layer()->setShouldRasterize(true);
    }
    addSubview(control);
    return control;
}

// Forgets any recorded pause times, since they belong to the children being replaced. An empty
// list leaves no children at all, so no march ends and the provider is not asked for more. While
// paused the places are only built, and setPaused(false) animates them.
void GXMediaParadeLayer::setImages(const std::vector<pf::Ref<KRXImage>>& images) {
    setValueForKey(pf::Value(), kDataSublayerPositionsKey);
    setControls({});
    size_t count = std::min(images.size(), size_t(maxImages()));
    // Empty places lead, so the pictures still enter at the start of the path.
    if (count > 0)
        for (size_t i = count; i < size_t(maxImages()); ++i) _addLayerForImage(nullptr);
    for (size_t i = 0; i < count; ++i) _addLayerForImage(images[i]);
    if (!_paused) _updateAnimations();
}

void GXMediaParadeLayer::layoutSubcontrols() {
    pf::Size size = bounds().size;
    // Animating again at an unchanged size would throw the children back to their table offsets,
    // so only a real size change gets through.
    if (size == _animationBounds) return;
    _animationBounds = size;
    _updateKeyframes();
    _updateAnimations();
}

void GXMediaParadeLayer::_updateKeyframes() {
    // For bounds of 320 by 240 this gives 218 by 164, and the x stops become 358, 247, 136, 24 and
    // -87.
    _maxImageBounds = {std::ceil(_animationBounds.width * 0.68), std::floor(_animationBounds.height * 0.685)};
    double MW = _maxImageBounds.width;
    double depth = GXScaleWidthToScreen(1000);
    pf::Value positions = pf::Value::array(), zPositions = pf::Value::array(), transforms = pf::Value::array();
    for (const Keyframe& k : kKeyframes) {
        positions.append(pf::valueWithPoint({std::ceil(MW * k.xFactor), 0}));
        zPositions.append(pf::Value(std::ceil(k.zFactor * depth)));
        transforms.append(pf::valueWithTransform(pf::Transform3D::makeRotation(k.angle * kPi / 180.0, 0, 1, 0)));
    }
    setValueForKey(positions, kDataPositionArrayKey);
    setValueForKey(zPositions, kDataZPositionArrayKey);
    setValueForKey(transforms, kDataTransformArrayKey);
}

void GXMediaParadeLayer::_updateAnimations() {
    // Before the first layout there is no path yet; layoutSubcontrols calls again once it has made
    // one.
    if (valueForKey(kDataPositionArrayKey).count() == 0) return;
    std::vector<pf::Ref<GXControl>> children = subviews();
    for (size_t i = 0; i < children.size(); ++i) {
        auto* control = dynamic_cast<GXReflectedImageControl*>(children[i].get());
        if (!control) continue;
        if (i >= std::size(kTimeOffsets)) {
            control->removeFromSuperview();
            continue;
        }
        _updateAnimationForImageLayerWithTimeOffset(*control, kTimeOffsets[i]);
    }
}

void GXMediaParadeLayer::_updateAnimationForImageLayerWithTimeOffset(GXReflectedImageControl& control,
                                                                     double offset) {
    double ratio = control.image() ? control.image()->aspectRatio() : 1;
    // Written as a negation so that NaN is caught along with zero and negative ratios. Empty
    // places use 1 as well.
    if (!(ratio > 0)) ratio = 1;
    pf::Rect fitted = GXCenteredRectWithAspectRatio(ratio, _maxImageBounds.width, _maxImageBounds.height);
    double fw = fitted.size.width, fh = fitted.size.height;
    // Extra height for the reflection, a quarter of the picture's. With fh at 164, e is 41, the
    // control is 205 tall, and in bounds 240 high its centre lies at y = 99.5.
    double e = std::ceil(fh * 0.25);

    pf::Value positions = pf::Value::array();
    // The stored path holds only x; y is worked out here because it depends on the height of this
    // picture.
    const pf::Value points = valueForKey(kDataPositionArrayKey);
    for (const pf::Value& point : points.arrayValue())
        positions.append(pf::valueWithPoint({pf::pointFromValue(point).value_or(pf::Point{}).x,
                                             (_animationBounds.height - e) * 0.5}));
    const pf::Value transforms = valueForKey(kDataTransformArrayKey);

    auto fade = PFBasicAnimation::animationWithKeyPath("opacity");
    fade->setFromValue(pf::Value(0.0));
    fade->setToValue(pf::Value(1.0));
    fade->setDuration(kStepDuration);
    auto position = pf::KeyframeAnimation::animationWithKeyPath("position");
    position->setValues(positions);
    auto z = pf::KeyframeAnimation::animationWithKeyPath("zPosition");
    z->setValues(valueForKey(kDataZPositionArrayKey));
    auto turn = pf::KeyframeAnimation::animationWithKeyPath("transform");
    turn->setValues(transforms);

    auto group = pf::AnimationGroup::animation();
    group->setAnimations({fade, position, z, turn});
    group->setTimingFunction(pf::TimingFunction::easeIn());
    group->setDuration(5 * kStepDuration);
    // A start in the past puts the child partway along: an offset of 9 shows it as if it had
    // entered nine seconds ago, and 0 lets it enter now.
    group->setBeginTime(pf::graphicsNow() - offset);
    // The finished group has to stay under its key, because animationDidStopFinished finds the
    // child by comparing that animation. The fill mode holds the last stop until the child is
    // removed.
    group->setRemovedOnCompletion(false);
    group->setFillMode(pf::FillMode::Both);
    group->setDelegate(pf::IRef<pf::AnimationDelegate>(pf::make<MarchDelegate>(this)));

    control.setBounds({0, 0, fw, fh + e});
    control.addAnimationForKey(group, kAnimationKey);
    // Outside the animation the control rests at the first stop, turned 90 degrees and so edge-on.
    control.layer()->setTransform(pf::transformFromValue(transforms[size_t(0)]).value_or(pf::Transform3D()));
    control.setCenter(pf::pointFromValue(positions[size_t(0)]).value_or(pf::Point{}));
}

void GXMediaParadeLayer::animationDidStopFinished(pf::Animation& animation, bool finished) {
    // Only a march that ran its full length frees a place; one reported as unfinished changes
    // nothing.
    if (!finished) return;
    pf::Ref<GXMediaParadeLayer> protectedThis(this);
    std::vector<pf::Ref<GXControl>> children = subviews();
    for (auto& child : children) {
        if (child->animationForKey(kAnimationKey) != &animation) continue;
        child->removeFromSuperview();
        // At most four left means the newcomer makes five at most. It is added even when the
        // loader has no picture: the empty place marches too, and its end asks the loader again.
        if (subviews().size() <= 4) {
            GXImageLoader* loader = provider();
            pf::Ref<KRXImage> next = loader ? loader->nextImage() : nullptr;
            auto entering = _addLayerForImage(next);
            _updateAnimationForImageLayerWithTimeOffset(*entering, 0);
        }
        return;
    }
}

void GXMediaParadeLayer::setPaused(bool paused) {
    // A repeated pause must not get through: the animations are already gone, so it would
    // overwrite the recorded times with zeros.
    if (paused == _paused) return;
    _paused = paused;
    std::vector<pf::Ref<GXControl>> children = subviews();
    if (paused) {
        pf::Value records = pf::Value::array();
        double now = pf::graphicsNow();
        for (auto& child : children) {
            pf::Animation* march = child->animationForKey(kAnimationKey);
            // A child that began 12 seconds ago records 12, and resuming starts it at now minus
            // 12, so the time spent paused does not count. A child without a march records 0 and
            // enters from the start.
            records.append(pf::Value(march ? now - march->beginTime() : 0.0));
            child->removeAnimationForKey(kAnimationKey);
        }
        setValueForKey(records, kDataSublayerPositionsKey);
        setHidden(true);
        return;
    }
    setHidden(false);
    pf::Value records = valueForKey(kDataSublayerPositionsKey);
    // Too few records means the children were replaced during the pause, so they take the table
    // offsets instead.
    if (records.count() < children.size()) {
        _updateAnimations();
    } else {
        for (size_t i = 0; i < children.size(); ++i)
            if (auto* control = dynamic_cast<GXReflectedImageControl*>(children[i].get()))
                _updateAnimationForImageLayerWithTimeOffset(*control, records[i].doubleValue());
    }
    setValueForKey(pf::Value(), kDataSublayerPositionsKey);
}
