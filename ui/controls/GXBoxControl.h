/*
 * Declares a box that is a control and a container view cell at once, so a container can load,
 * cancel and show it like its other cells while the real work goes to the content. The box adds
 * the divider, the spacing and the bookkeeping of one pending load.
 */
#pragma once

#include "ui/core/controls/GXControl.h"
#include "ui/lists/GXContainerViewCell.h"

class GXHorizontalDividerControl;

// A content box with a divider line above its content, used as a cell of container views.
// Its divider height, gap and content size are normalised lengths.
class GXBoxControl final : public GXControl, public GXContainerViewCell {
public:
    GXBoxControl();

    GXControl* content() const { return _content.get(); }
    void setContent(pf::Ref<GXControl> content);
    GXHorizontalDividerControl* divider() const { return _divider.get(); }
    void setDivider(pf::Ref<GXHorizontalDividerControl> divider);
    float dividerMargin() const { return _dividerMargin; }
    void setDividerMargin(float margin);
    float dividerSuggestedHeight() const { return _dividerSuggestedHeight; }
    // This setter, setSpace and setContentSize store the value without asking for layout, unlike
    // setDivider and setDividerMargin.
    void setDividerSuggestedHeight(float height) { _dividerSuggestedHeight = height; }
    float space() const { return _space; }
    void setSpace(float space) { _space = space; }
    pf::Size contentSize() const { return _contentSize; }
    void setContentSize(pf::Size size) { _contentSize = size; }
    // True from an accepted load until its block is taken out to run or is dropped.
    bool hasPendingLoad() const { return bool(_loadCompletionBlock); }

    void setIdentifier(std::string identifier);
    std::string accessibilityLabel() const override;
    std::string description() const override;
    void controlWasDeactivated() override;
    void windowMaxBoundsChanged() override;
    void layoutSubcontrols() override;

    void loadWithCompletionBlock(CompletionBlock completion) override;
    void cancelContainerViewLoad() override;
    void setReadyToDisplay() override;
    void setIgnoreLoadAndDisplayOnDemand() override;
    void setIgnoreLoadAndDisplayOnDemandDisableAnimations(bool disable) override;

private:
    // Private, so outside code can neither delete a box nor put one on the stack; it lives through
    // references.
    ~GXBoxControl() override;
    GXContainerViewCell* contentCell() const;

    pf::Ref<GXControl> _content;
    pf::Ref<GXHorizontalDividerControl> _divider;
    // A fraction from 0 to 1 of the box's width, not a normalised length.
    float _dividerMargin = 0;
    float _dividerSuggestedHeight = 0;
    float _space = 0;
    CompletionBlock _loadCompletionBlock;
    // Zero both ways stands for the box's own size.
    pf::Size _contentSize;
};
