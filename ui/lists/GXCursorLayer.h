#pragma once

#include "ui/controls/GXMultiPartWidgetLayer.h"

// The picture of the focus cursor: a multi-part widget whose images each kind picks by the
// corner radius of the control it surrounds. The halo is the cursor's reach beyond that
// control, as a share of the screen height.
class GXCursorLayer : public GXMultiPartWidgetLayer {
public:
    GXCursorLayer() = default;

    double haloPercentage() const { return _haloPercentage; }
    void setHaloPercentage(double percentage) { _haloPercentage = percentage; }
    float cornerRadius() const { return _radius; }
    // A changed radius picks the kind's images for it.
    void setCornerRadius(float radius);
    // Each kind applies its first map from its own constructor (setCornerRadius(0)), where this
    // virtual call reaches it.
    virtual void applyMapForCornerRadius(float cornerRadius) = 0;

protected:
    ~GXCursorLayer() override = default;

private:
    // Below any real radius, so that the first one set always applies.
    float _radius = -1;
    // Double precision: the halo's fractions (1/15, 13/180) must come out to whole pixels.
    double _haloPercentage = 0;
};

// The standard cursor: corners and edges of 5, 12 or 18 pixels' rounding, or square.
class GXStandardCursorLayer final : public GXCursorLayer {
public:
    GXStandardCursorLayer();
    void applyMapForCornerRadius(float cornerRadius) override;

private:
    ~GXStandardCursorLayer() override;
};

// The keyboard's cursor: square pieces whatever the radius, and motion that follows the key
// being handled, so that a held key carries the cursor along without stopping.
class GXTextEntryCursorLayer final : public GXCursorLayer {
public:
    GXTextEntryCursorLayer();
    void applyMapForCornerRadius(float cornerRadius) override;
    double animationDuration() const override;
    pf::Ref<pf::TimingFunction> animationTimingFunction() const override;
    pf::Ref<pf::Object> preferredActionForKey(std::string_view key) override;

private:
    ~GXTextEntryCursorLayer() override;
};
