#pragma once

#include "ui/core/controls/GXControl.h"

#include <optional>
#include <string>

class GXImageControl;
class GXMainMenuImageControl;
class GXMainMenuShelfErrorControl;
class GXMediaShelfView;
class GXTextControl;
class KRXImage;

// Posted, with the view as object, when the top shelf stops taking the focus.
inline constexpr const char* GXTopShelfNoLongerFocusableNotification = "GXTopShelfNoLongerFocusableNotification";

// The wide area above the main menu's grid: it shows exactly one of the product logo (state 0),
// an appliance's own logo (1), the shelf of posters (2) or an error message (3). Given the
// appliance it serves, state 0 shows that appliance's icon large with its name instead of the
// product logo, so a shelf without content still says what the focused entry is. Only the shelf
// takes the focus; every change after the first cross-fades.
class GXTopShelfView : public GXControl {
public:
    static constexpr int32_t kStateProductLogo = 0;
    static constexpr int32_t kStateCustomLogo = 1;
    static constexpr int32_t kStateShelf = 2;
    static constexpr int32_t kStateError = 3;

    GXTopShelfView();

    int32_t state() const { return _state; }
    // Any other value is kept as a number and changes nothing shown.
    void setState(int32_t state);
    // Tells of the focus going away first.
    void setAcceptsFocus(bool accepts);
    GXControl* customLogoControl() const { return _customLogoControl.get(); }
    void setCustomLogoControl(pf::Ref<GXControl> control) { _customLogoControl = std::move(control); }
    GXMediaShelfView* shelf() const { return _shelf.get(); }
    GXMainMenuShelfErrorControl* error() const { return _error.get(); }
    GXMainMenuImageControl* productImage() const { return _productImage.get(); }
    // The appliance's icon and name for state 0; no icon brings the product logo back.
    void setApplianceIconAndName(pf::Ref<KRXImage> icon, const std::string& name);
    GXImageControl* applianceIcon() const { return _applianceIcon.get(); }
    GXTextControl* applianceName() const { return _applianceName.get(); }

    pf::Ref<pf::Object> preferredActionForKey(std::string_view key) override;
    bool accessibilityElementIsHidden() const { return false; }
    std::string accessibilityScreenContent() const override;
    void layoutSubcontrols() override;
    // Lays out again on coming on screen: a layout pass while off screen places nothing.
    void controlWasActivated() override;

protected:
    ~GXTopShelfView() override;

private:
    int32_t _state = -1;
    pf::Ref<GXMediaShelfView> _shelf;
    pf::Ref<GXMainMenuShelfErrorControl> _error;
    pf::Ref<GXMainMenuImageControl> _productImage;
    pf::Ref<GXControl> _customLogoControl;
    pf::Ref<GXControl> _applianceLogo;
    pf::Ref<GXImageControl> _applianceIcon;
    pf::Ref<GXTextControl> _applianceName;
    void _showState();
};
