#pragma once

#include "ui/core/controls/GXControl.h"

#include <vector>

class GXTextControl;
namespace pf {
class AttributedString;
}

// A column of controls under a column title (the text-detail columns of channel pages), laid
// out from the bottom up: the last control at the bottom, the title above the first. Spacings are
// normalised heights of the 1280 x 720 design (title to first control 20, between controls 15).
// Main thread.
class GXTextColumnControl final : public GXControl {
public:
    GXTextColumnControl();

    pf::AttributedString* columnTitle() const;
    void setColumnTitle(pf::Ref<pf::AttributedString> title);
    const std::vector<pf::Ref<GXControl>>& stackedTextControls() const { return _stackedTextControls; }
    // The old controls leave the column and the new ones are added.
    void setStackedTextControls(std::vector<pf::Ref<GXControl>> controls);
    float columnTitleSpacing() const { return _columnTitleSpacing; }
    void setColumnTitleSpacing(float normalisedHeight);
    float controlSpacing() const { return _controlSpacing; }
    void setControlSpacing(float normalisedHeight);
    GXTextControl* titleControl() const { return _titleControl.get(); }
    // Only stored: adding it to the column is the caller's.
    void setTitleControl(pf::Ref<GXTextControl> control) { _titleControl = std::move(control); }

    // The title's and the controls' sizes with their spacings; the control spacing counts once
    // per control, so the height exceeds the laid-out column by one spacing.
    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;

private:
    ~GXTextColumnControl() override;

    pf::Ref<GXTextControl> _titleControl;
    std::vector<pf::Ref<GXControl>> _stackedTextControls;
    float _columnTitleSpacing;
    float _controlSpacing;
};
