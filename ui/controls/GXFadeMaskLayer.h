#pragma once

#include "platform/graphics/PFLayer.h"
#include "ui/core/controls/GXControl.h"

// An alpha mask drawn opaque in the middle and fading to clear along any of its edges; a control
// installs its layer as the mask of its own to fade its content out at the edges. Band extents
// are fractions of the height (top, bottom) or the width (left, right).
class GXFadeMaskLayer : public GXControl {
public:
    GXFadeMaskLayer();
    // Bounds and origin as any control's layout, the four extents ("bottomFadeHeight",
    // "topFadeHeight", "leftFadeWidth", "rightFadeWidth") and "enableMaskAnimation" (off when
    // absent).
    explicit GXFadeMaskLayer(const pf::Value& layout);

    float topFadeHeight() const { return _topFadeHeight; }
    void setTopFadeHeight(float f);
    float bottomFadeHeight() const { return _bottomFadeHeight; }
    void setBottomFadeHeight(float f);
    float leftFadeWidth() const { return _leftFadeWidth; }
    void setLeftFadeWidth(float f);
    float rightFadeWidth() const { return _rightFadeWidth; }
    void setRightFadeWidth(float f);
    PFColor* fillColor() const { return _fillColor.get(); }
    void setFillColor(pf::Ref<PFColor> color);
    // Every redraw cross-fades over half a second.
    void setEnableMaskAnimation(bool enable);

    bool drawsContent() const override { return true; }
    void drawRect(const pf::Rect& rect, pf::GraphicsContext& context) override;

protected:
    ~GXFadeMaskLayer() override;

private:
    void setExtent(float& field, float value);

    float _topFadeHeight = 0;
    float _bottomFadeHeight = 0;
    float _leftFadeWidth = 0;
    float _rightFadeWidth = 0;
    pf::Ref<PFColor> _fillColor;
};

// A black overlay whose alpha runs from a maximum at one edge (0 top, 1 bottom, 2 left, 3 right)
// to a minimum at the other, by a multiply-gradient filter.
class KRXFadeLayer : public GXControl {
public:
    explicit KRXFadeLayer(int32_t orientation, float maxAlpha = 1.0f, float minAlpha = 0.0f);
    int32_t orientation() const { return _orientation; }
    float maxAlpha() const { return _maxAlpha; }
    float minAlpha() const { return _minAlpha; }

protected:
    ~KRXFadeLayer() override;

private:
    int32_t _orientation;
    float _maxAlpha;
    float _minAlpha;
};

// A layer that draws its content once and, when wider than a tile, shows it through a row of tile
// sublayers so that no texture is wider than 2046 points. Nothing of it animates implicitly.
class GXTiledLayer : public PFLayer {
public:
    static constexpr double kMaximumTileSide = 2046;
    GXTiledLayer() = default;
    pf::Size tileSize() const { return _tileSize; }
    // Rounded up and kept within the maximum side.
    void setTileSize(pf::Size size);
    // Draws the content into one picture and hands it out, whole or by tiles.
    void display();
    pf::Ref<pf::Object> defaultActionForKey(std::string_view key) const override;

protected:
    ~GXTiledLayer() override;

private:
    pf::Size _tileSize;
};

class GXTileLayer final : public PFLayer {
public:
    GXTileLayer() = default;
    pf::Ref<pf::Object> defaultActionForKey(std::string_view key) const override;

private:
    ~GXTileLayer() override;
};

// Layout by frames of the 1280 x 720 design space, scaled to the screen.
class GXScalingLayoutManager final : public pf::Object {
public:
    static GXScalingLayoutManager* layoutManager();
    // From the origin to the farthest corner of the sublayers' scaled frames.
    pf::Size preferredSizeOfLayer(const PFLayer& layer) const;
    void layoutSublayersOfLayer(PFLayer& layer) const;

private:
    ~GXScalingLayoutManager() override = default;
};

// The design-space frame kept on a layer ("_ScaledFrame"); the zero rectangle when none.
pf::Rect GXLayerScaledFrame(const PFLayer& layer);
void GXLayerSetScaledFrame(PFLayer& layer, const pf::Rect& frame);

// A new control of the class whose layer has that scaled frame.
template <typename T = GXControl> pf::Ref<T> GXControlWithScaledFrame(const pf::Rect& frame) {
    auto control = pf::make<T>();
    GXLayerSetScaledFrame(*control->layer(), frame);
    return control;
}
