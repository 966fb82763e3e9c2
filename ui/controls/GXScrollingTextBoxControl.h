#pragma once

#include "ui/core/controls/GXControl.h"

#include <cstdint>

class GXListControl;
class GXScrollingTextTextProvider;
class GXVerticalScrollBarControl;

namespace pf {
class AttributedString;
class Notification;
}  // namespace pf

// A box of long text that Up and Down scroll line by line, with a scroll bar at its side. The
// lines are rows of a list; the selected row is kept between focus limits so that it stays in
// the middle of the box while the text moves.
class GXScrollingTextBoxControl final : public GXControl {
public:
    GXScrollingTextBoxControl();

    pf::AttributedString* text() const { return _text.get(); }
    void setText(pf::Ref<pf::AttributedString> text);
    float textHeightFactor() const { return _textHeightFactor; }
    void setTextHeightFactor(float factor) { _textHeightFactor = factor; }
    GXListControl* list() const { return _list.get(); }
    GXVerticalScrollBarControl* scrollBar() const { return _scrollBar.get(); }
    GXScrollingTextTextProvider* provider() const;
    int32_t upperFocusLimit() const { return _upperFocusLimit; }
    int32_t lowerFocusLimit() const { return _lowerFocusLimit; }

    bool gxEventAction(GXEvent& event) override;
    void layoutSubcontrols() override;
    std::string accessibilityLabel() const override;

    void _listSelectionChanged(pf::Notification* notification);
    void _providerCountChanged(pf::Notification* notification);
    void _calculateFocusLimitsWithTextBoxSize(pf::Size size);
    void _forceSelectionToFocusLimit();

private:
    ~GXScrollingTextBoxControl() override;

    pf::Ref<GXListControl> _list;
    pf::Ref<pf::AttributedString> _text;
    pf::Ref<GXVerticalScrollBarControl> _scrollBar;
    float _textHeightFactor = 0.98f;
    int32_t _upperFocusLimit = -1;
    int32_t _lowerFocusLimit = -1;
};
