#pragma once

#include "platform/base/Geometry.h"
#include "ui/core/controls/GXControl.h"

#include <optional>
#include <string>
#include <vector>

class GXMenuItem;
class KRXBindingAdaptor;

// A list row: a menu item on the left and action buttons at the right edge. Left and Right move
// between the parts inside the row; the list's cursor frames the menu item only while it is the
// active part, and an active button shows its own focus.
class KRXActionButtonMenuItem : public GXControl {
public:
    KRXActionButtonMenuItem();

    GXMenuItem* menuItem() const { return _menuItem.get(); }
    void setMenuItem(pf::Ref<GXMenuItem> item);
    const std::vector<pf::Ref<GXControl>>& actionButtons() const { return _actionButtons; }
    void setActionButtons(const std::vector<pf::Ref<GXControl>>& buttons);
    void setActionButton(pf::Ref<GXControl> button) { setActionButtons({std::move(button)}); }
    GXControl* actionButton() const {
        return _actionButtons.empty() ? nullptr : _actionButtons.front().get();
    }
    // Normalised sizes; the zero size means the standard 61 x 61 units.
    pf::Size preferredSizeForActionButtonAtIndex(size_t index) const;
    void setPreferredSizeForActionButtonAtIndex(pf::Size size, size_t index);
    pf::Size actionButtonPreferredSize() const { return preferredSizeForActionButtonAtIndex(0); }
    void setActionButtonPreferredSize(pf::Size size) { setPreferredSizeForActionButtonAtIndex(size, 0); }
    // Binds the button's hidden state to the row's focus, so that it shows on the focused row
    // only. The caller keeps the binding and releases it when the row goes.
    pf::Ref<KRXBindingAdaptor> bindButtonHiddenToUnfocused(GXControl& button);
    GXControl* activeControl() const { return _activeControl.strongRef().get(); }
    void setActiveControl(GXControl* control);

    void layoutSubcontrols() override;
    bool gxEventAction(GXEvent& event) override;
    pf::Rect focusCursorFrame() const override;
    // "2 of 5, 2 of 3": the row among its list's rows, then the active part among the row's.
    std::optional<std::string> accessibilityRangeStringForChildren() const;

protected:
    ~KRXActionButtonMenuItem() override;

private:
    std::vector<GXControl*> parts() const;

    pf::Ref<GXMenuItem> _menuItem;
    std::vector<pf::Ref<GXControl>> _actionButtons;
    std::vector<pf::Size> _preferredSizes;
    pf::Weak<GXControl> _activeControl;
};
