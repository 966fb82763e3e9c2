#pragma once

#include "ui/controls/GXMultiPartWidgetLayer.h"

class KRXImage;

// The highlight of a list's selected row. Every lozenge says how far its glow reaches beyond
// the row, so that a client can place it: the row frame widened by edgeGlowWidth on each side,
// lowered by bottomGlowHeight and heightened by bottomGlowHeight + topGlowHeight.
class GXSelectionLozengeLayer : public GXMultiPartWidgetLayer {
public:
    virtual void setFocused(bool focused) { (void)focused; }
    virtual float overHeightFactor() const { return 0; }
    // Pixels of the current screen.
    virtual float topGlowHeight() const { return 0; }
    virtual float bottomGlowHeight() const { return 0; }
    virtual float edgeGlowWidth() const { return 0; }
    virtual float edgeInset() const { return 0; }

    // The frame that puts the lozenge's glow around a row frame, in whole pixels.
    pf::Rect frameAroundRow(const pf::Rect& row) const;

protected:
    ~GXSelectionLozengeLayer() override = default;
};

// The glowing frame over a list's selected row: shown only while focused and not hidden.
class GXBlueGlowSelectionLozengeLayer final : public GXSelectionLozengeLayer {
public:
    GXBlueGlowSelectionLozengeLayer();

    void setFocused(bool focused) override;
    bool cursorFocused() const { return _cursorFocused; }
    // Hidden stays hidden; shown waits for the focus as well.
    void setHidden(bool hidden) override;
    bool clearCenter() const { return _clearCenter; }
    void setClearCenter(bool clear);
    // The next layout jumps into place instead of gliding.
    void setDisableAnimationOnNextSubcontrolLayout(bool disable) { _shouldDisableAnimations = disable; }
    bool disablesAnimationOnNextSubcontrolLayout() const { return _shouldDisableAnimations; }

    double animationDuration() const override { return 0.2; }
    pf::Ref<pf::TimingFunction> animationTimingFunction() const override;
    float topGlowHeight() const override;
    float bottomGlowHeight() const override;
    float edgeGlowWidth() const override;
    void layoutSubcontrols() override;

private:
    ~GXBlueGlowSelectionLozengeLayer() override;

    bool _cursorFocused = false;
    bool _clearCenter = false;
    bool _shouldDisableAnimations = false;
};

// The translucent plate under the blue-glow lozenge; its colour shows the focus.
class GXBlueGlowSelectionLozengeLayerBacking final : public GXSelectionLozengeLayer {
public:
    GXBlueGlowSelectionLozengeLayerBacking();

    void setFocused(bool focused) override;
    bool backingFocused() const { return _isFocused; }
    bool usesDimmedUnfocusedBackground() const { return _usesDimmedUnfocusedBackground; }
    void setUsesDimmedUnfocusedBackground(bool dimmed);

    pf::Ref<pf::Object> preferredActionForKey(std::string_view key) override;
    double animationDuration() const override { return 0.2; }
    pf::Ref<pf::TimingFunction> animationTimingFunction() const override;
    float topGlowHeight() const override;
    float bottomGlowHeight() const override;
    float edgeGlowWidth() const override;
    float edgeInset() const override;

private:
    ~GXBlueGlowSelectionLozengeLayerBacking() override;
    void updateBackground();

    bool _isFocused = false;
    bool _usesDimmedUnfocusedBackground = false;
};

// The older lozenge of two pictures, top and bottom halves, drawn into its bounds; it draws
// nothing while neither focused nor brighter.
class GXUnboundedSelectionLozengeLayer final : public GXSelectionLozengeLayer {
public:
    GXUnboundedSelectionLozengeLayer();

    void setFocused(bool focused) override;
    bool useBrighterUnselectedImage() const { return _brighterImage; }
    void setUseBrighterUnselectedImage(bool brighter);
    KRXImage* topImage() const { return _topImage.get(); }
    KRXImage* bottomImage() const { return _bottomImage.get(); }

    void layoutSubcontrols() override {}
    bool drawsContent() const override { return true; }
    void drawRect(const pf::Rect& rect, pf::GraphicsContext& context) override;

private:
    ~GXUnboundedSelectionLozengeLayer() override;
    void _updateImages();

    pf::Ref<KRXImage> _topImage;
    pf::Ref<KRXImage> _bottomImage;
    bool _brighterImage = false;
    bool _focusedImage = false;
};
