#pragma once

#include "ui/core/controls/GXControl.h"

#include <string>

class GXImageControl;
class GXMarqueeStack;
namespace pf {
class AttributedString;
}

// The horizontal rule of lists and dialogs: a faint light line over a faint dark one, optionally
// broken by a label. Fractions are of the control's height (alignment) or width (offsets).
class GXHorizontalDividerControl : public GXControl {
public:
    GXHorizontalDividerControl();

    // 0 automatic (a line unless wider than half the design width), 1 a line, 2 none.
    uint32_t lineStyle() const { return _lineStyle; }
    void setDrawsLine(bool draws);
    bool drawsLine() const;
    void setLabel(const std::string& label);
    // An empty string clears the label.
    void setLabelWithAttributes(const std::string& label, const pf::Value& attributes);
    void setAttributedLabel(pf::Ref<pf::AttributedString> label);
    std::string label() const;
    pf::AttributedString* attributedLabel() const { return _label.get(); }

    float alignmentFactor() const { return _alignmentFactor; }
    void setAlignmentFactor(float f);
    float startOffset() const { return _startOffset; }
    void setStartOffset(float f);
    float endOffset() const { return _endOffset; }
    void setEndOffset(float f);
    float startOffsetText() const { return _startOffsetText; }
    void setStartOffsetText(float f);
    // 0 the normal height, 1 the theme's smaller one, anything else no height.
    int32_t heightStyle() const { return _heightStyle; }
    void setHeightStyle(int32_t style);
    float recommendedHeight() const;

    pf::Size sizeThatFits(pf::Size proposed) const override;
    std::string accessibilityLabel() const override;
    bool isAccessibilityElement() const override { return true; }
    bool drawsContent() const override { return true; }
    void drawRect(const pf::Rect& rect, pf::GraphicsContext& context) override;

protected:
    ~GXHorizontalDividerControl() override;

private:
    void setFraction(float& field, float value);

    pf::Ref<pf::AttributedString> _label;
    float _alignmentFactor = 0.5f;
    float _startOffset = 0;
    float _endOffset = 0;
    uint32_t _lineStyle = 0;
    float _startOffsetText = 0.5f;
    int32_t _heightStyle = 0;
};

// A vertical rule drawn from the theme's picture: 1 the main menu's, otherwise the ordinary one.
class GXVerticalDividerControl : public GXControl {
public:
    GXVerticalDividerControl();
    int32_t heightStyle() const { return _heightStyle; }
    void setHeightStyle(int32_t style);
    pf::Size sizeThatFits(pf::Size proposed) const override;
    bool drawsContent() const override { return true; }
    void drawRect(const pf::Rect& rect, pf::GraphicsContext& context) override;

protected:
    ~GXVerticalDividerControl() override;

private:
    int32_t _heightStyle = 0;
};

// An empty square of a fixed size in pixels of the 720-line design, for room in stacked layouts.
class GXSpacerControl : public GXControl {
public:
    GXSpacerControl();
    template <typename T = GXSpacerControl> static pf::Ref<T> spacerWithPixels(float pixels) {
        auto spacer = pf::make<T>();
        spacer->setPixels(pixels);
        return spacer;
    }
    float pixels() const { return _pixels; }
    void setPixels(float pixels) { _pixels = pixels; }
    pf::Size sizeThatFits(pf::Size proposed) const override;

protected:
    ~GXSpacerControl() override;

private:
    float _pixels = 0;
};

// A translucent plate over which a highlight sweeps left to right every 8.25 seconds; a larger
// offset (0 to 1) starts the sweep earlier in the cycle.
class GXShimmerControl : public GXControl {
public:
    static constexpr double kCycle = 8.25;
    explicit GXShimmerControl(float offset = 0);
    static pf::Ref<GXShimmerControl> shimmerWithOffset(float offset);
    float offset() const { return _offset; }
    // Outside 0 to 1 or unchanged: ignored.
    void setOffset(float offset);
    GXControl* plate() const { return _base.get(); }
    GXImageControl* highlight() const { return _shimmer.get(); }
    void layoutSubcontrols() override;

protected:
    ~GXShimmerControl() override;

private:
    pf::Ref<GXControl> _base;
    pf::Ref<GXImageControl> _shimmer;
    float _offset = 0;
};

// A plain control that keeps the marquee stack of the marquee texts placed in it.
class GXFrontControl : public GXControl {
public:
    GXFrontControl() = default;
    GXMarqueeStack* marqueeStack() const { return _marqueeStack.get(); }
    void setMarqueeStack(pf::Ref<GXMarqueeStack> stack);

protected:
    ~GXFrontControl() override;

private:
    pf::Ref<GXMarqueeStack> _marqueeStack;
};
