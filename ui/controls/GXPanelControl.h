#pragma once

#include "platform/base/Geometry.h"
#include "ui/core/controls/GXControl.h"
#include "ui/lists/GXContainerViewCell.h"

#include <cstdint>
#include <vector>

// How a panel places its children.
inline constexpr int32_t GXPanelModeHorizontalFlow = 0;
inline constexpr int32_t GXPanelModeVerticalFlow = 1;
inline constexpr int32_t GXPanelModeHorizontalFill = 2;
inline constexpr int32_t GXPanelModeVerticalFill = 3;

// The row-and-column container: children one after another at their fitting sizes (flow) or in
// equal cells (fill), with margins and spacings in design units (ceil(value x screen height /
// 720) points). An optional background child covers the whole panel. As a container cell it
// loads the children that load on demand and completes once all of them have.
class GXPanelControl : public GXControl, public GXContainerViewCell {
public:
    GXPanelControl();

    GXControl* backgroundControl() const { return _background.get(); }
    void setBackgroundControl(pf::Ref<GXControl> background);
    int32_t panelMode() const { return _mode; }
    void setPanelMode(int32_t mode);
    float nonAxisAlignment() const { return _nonAxisAlignment; }
    void setNonAxisAlignment(float alignment);
    float verticalSpacing() const { return _verticalSpacing; }
    void setVerticalSpacing(float spacing);
    float verticalMargin() const { return _verticalMargin; }
    void setVerticalMargin(float margin);
    float horizontalSpacing() const { return _horizontalSpacing; }
    void setHorizontalSpacing(float spacing);
    float horizontalMargin() const { return _horizontalMargin; }
    void setHorizontalMargin(float margin);

    // Spreads the children over a preferred width (design units), never closer than the minimum.
    void setHorizontalSpacingForPreferredWidthMinimumSpacing(float preferredWidth,
                                                             float minimumSpacing);
    // The layer position child `index` (background not counted) takes in horizontal flow, and
    // the parts of its width before and after its anchor.
    pf::Point positionForControlAtIndexPreSizePostSize(size_t index, double* preSize,
                                                       double* postSize) const;
    // The frame the panel shows for a frame it is given; screens that move the panel override it.
    virtual pf::Rect frameForFrame(const pf::Rect& frame) const { return frame; }

    void layoutSubcontrols() override;
    pf::Size sizeThatFits(pf::Size proposed) const override;
    bool focusDirectlyOnControl(GXControl* control) override;
    std::string accessibilityLabel() const override;

    void loadWithCompletionBlock(CompletionBlock completion) override;
    void cancelContainerViewLoad() override;
    void setReadyToDisplay() override;
    void setIgnoreLoadAndDisplayOnDemand() override;
    void setIgnoreLoadAndDisplayOnDemandDisableAnimations(bool disable) override;

    // Points of a design length on the current screen.
    static double pointsForDesignUnits(double units);

protected:
    ~GXPanelControl() override;

    pf::Size _performFlowRightToLeftInBoundsSetFrame(const std::vector<pf::Ref<GXControl>>& children,
                                                     pf::Size size, bool setFrame) const;
    pf::Size _performFlowTopToBottomInBoundsSetFrame(const std::vector<pf::Ref<GXControl>>& children,
                                                     pf::Size size, bool setFrame) const;
    void _performFillRightToLeft(const std::vector<pf::Ref<GXControl>>& children);
    void _performFillTopToBottom(const std::vector<pf::Ref<GXControl>>& children);
    pf::Rect _marginedFrameForFrameScreenRes(const pf::Rect& frame, pf::Size screen) const;

    // The children that are laid out: all but the background.
    std::vector<pf::Ref<GXControl>> laidOutChildren() const;

private:
    void childFinishedLoading(uint64_t load);

    pf::Ref<GXControl> _background;
    int32_t _mode = GXPanelModeHorizontalFlow;
    float _nonAxisAlignment = 0.5f;
    float _verticalSpacing = 0;
    float _verticalMargin = 0;
    float _horizontalSpacing = 0;
    float _horizontalMargin = 0;
    CompletionBlock _loadCompletionBlock;
    // Each load has a number; completions of an older or cancelled load are ignored.
    uint64_t _load = 0;
    size_t _pendingChildren = 0;
};
