#pragma once

#include "ui/core/controls/GXControl.h"
#include "ui/core/controls/GXResponder.h"

#include <string>
#include <vector>

class KRXImageHeaderViewButton;

// The close of a long scrolling page: up to three text columns side by side and a button that
// takes the page back to its top.
class GXTextFooterControl : public GXControl, public GXSelectionHandler {
public:
    GXTextFooterControl();

    const std::vector<pf::Ref<GXControl>>& columns() const { return _columns; }
    void setColumns(std::vector<pf::Ref<GXControl>> columns);
    const std::string& buttonTitle() const { return _buttonTitle; }
    void setButtonTitle(const std::string& title);
    KRXImageHeaderViewButton* scrollButton() const { return _scrollButton.get(); }
    void setScrollButton(pf::Ref<KRXImageHeaderViewButton> button);

    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;
    bool handleSelectionForControl(GXControl& control) override;
    // The column's share of the footer's width; 0 for a count or index without one.
    float _percentageWidthOfColumn(size_t index) const;

protected:
    ~GXTextFooterControl() override;

private:
    std::vector<pf::Ref<GXControl>> _columns;
    std::string _buttonTitle;
    pf::Ref<KRXImageHeaderViewButton> _scrollButton;
};
