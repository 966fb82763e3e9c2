#pragma once

#include "ui/core/controls/GXControl.h"

class GXTabControl;
class GXTextControl;

// The header of a list page that switches between lists by tabs: a title, a subtitle under it
// and the tab bar under both. Remote events go to the tab bar; the hosting screen fills the
// texts and the tabs. Main thread.
class KRXTabWithTitleListHeaderControl final : public GXControl {
public:
    KRXTabWithTitleListHeaderControl();

    GXTabControl* tab() const { return _tab.get(); }
    GXTextControl* title() const { return _title.get(); }
    GXTextControl* subtitle() const { return _subtitle.get(); }

    bool gxEventAction(GXEvent& event) override;
    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;
    std::string accessibilityLabel() const override;

protected:
    ~KRXTabWithTitleListHeaderControl() override;

private:
    pf::Ref<GXTabControl> _tab;
    pf::Ref<GXTextControl> _title;
    pf::Ref<GXTextControl> _subtitle;
};
