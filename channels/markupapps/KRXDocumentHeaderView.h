#pragma once

#include "ui/core/controls/GXControl.h"

class GXTextControl;
namespace pf {
class AttributedString;
}

// The title, subtitle, buttons and divider of a document's banner. The title line sits at the
// bottom, the subtitle just above it and the divider along the top; the buttons stand at the right
// edge, centred on the title line.
class KRXDocumentHeaderView final : public GXControl {
public:
    KRXDocumentHeaderView();

    static pf::Value defaultTitleAttributes();
    static pf::Value defaultSubtitleAttributes();
    static pf::Value defaultSubscriptAttributes();

    // 0 centres title and subtitle when they fit between the buttons' margins, 1 keeps them left.
    int32_t titleAlignment() const { return _titleAlignment; }
    void setTitleAlignment(int32_t alignment);
    // Normalised; moves the buttons panel down from its place.
    double buttonsPanelOffsetY() const { return _buttonsPanelOffsetY; }
    void setButtonsPanelOffsetY(double normalized);
    GXControl* buttonsPanelView() const { return _buttonsPanelView.get(); }
    void setButtonsPanelView(pf::Ref<GXControl> panel);
    GXControl* divider() const { return _divider.get(); }
    void setDivider(pf::Ref<GXControl> divider);
    GXTextControl* titleView() const { return _titleView.get(); }
    GXTextControl* subtitleView() const { return _subtitleView.get(); }
    pf::AttributedString* title() const;
    void setTitle(pf::Ref<pf::AttributedString> title);
    pf::AttributedString* subtitle() const;
    void setSubtitle(pf::Ref<pf::AttributedString> subtitle);

    // A width of 0 stands for the widest a header is shown.
    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;
    std::string accessibilityLabel() const override;

private:
    ~KRXDocumentHeaderView() override = default;

    struct Measures {
        double panelWidth = 0;
        pf::Size title;
        bool centred = false;
        double subtitleWidth = 0;
    };
    Measures measure(double width) const;
    void replaceChild(pf::Ref<GXControl>& slot, pf::Ref<GXControl> control);

    int32_t _titleAlignment = 0;
    double _buttonsPanelOffsetY = 0;
    pf::Ref<GXControl> _buttonsPanelView;
    pf::Ref<GXControl> _divider;
    pf::Ref<GXTextControl> _titleView;
    pf::Ref<GXTextControl> _subtitleView;
};
