/*
 * Lists eight fixed colours and, in a second section, the row that lets the video override the
 * style, for one attribute of a caption profile. _colorType picks the attribute: 0 reads and
 * writes the foreground colour, any other value the window colour, and each test of it here must
 * split the same way. Choosing a row writes straight to the profile; _selectedColor is only a
 * copy, which readSelection() takes at construction and before each list reload.
 */
#include "apps/settings/SettingsAccessibilityCaptioningColorController.h"

#include "apps/settings/SettingsCaptionChooserSupport.h"
#include "apps/settings/SettingsCaptionStyle.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXMediaAccessibility.h"
#include "ui/core/theme/GXColors.h"
#include "ui/lists/GXMenuItem.h"

namespace MA = KRXMediaAccessibility;

namespace {

// In row order: entry n must name the colour that _colorRefForCaptionColor(n) returns, and there
// must be kColorCount entries. Row 3, for example, is green in both.
const char* const kColorKeys[] = {
    "WQUSettingAccessibilityCaptionStyleColorWhite",   "WQUSettingAccessibilityCaptionStyleColorCyan",
    "WQUSettingAccessibilityCaptionStyleColorBlue",    "WQUSettingAccessibilityCaptionStyleColorGreen",
    "WQUSettingAccessibilityCaptionStyleColorYellow",  "WQUSettingAccessibilityCaptionStyleColorMagenta",
    "WQUSettingAccessibilityCaptionStyleColorRed",     "WQUSettingAccessibilityCaptionStyleColorBlack",
};

// Pairs the override with the colour being edited, so the row on the text-colour screen does not
// change the window's setting.
MA::CaptionVideoOverride overrideOf(int32_t colorType) {
    return colorType == 0 ? MA::CaptionVideoOverride::ForegroundColor : MA::CaptionVideoOverride::WindowColor;
}

}  // namespace

SettingsAccessibilityCaptioningColorController::SettingsAccessibilityCaptioningColorController(const std::string& title,
                                                                                               const std::string& profileID,
                                                                                               int32_t colorType)
    : SettingsAccessibilityCaptioningStyleBaseController(title, profileID), _colorType(colorType) {
    // Has to follow the setting of _colorType, which decides the colour that is fetched.
    readSelection();
}

PFColor* SettingsAccessibilityCaptioningColorController::_colorRefForCaptionColor(int32_t row) {
    switch (row) {
    case 0: return GXColorWhite();
    case 1: return GXColorCyan();
    case 2: return GXColorBlue();
    case 3: return GXColorGreen();
    case 4: return GXColorYellow();
    case 5: return GXColorMagenta();
    case 6: return GXColorRed();
    case 7: return GXColorBlack();
    default: return nullptr;
    }
}

void SettingsAccessibilityCaptioningColorController::readSelection() {
    _selectedColor = _colorType == 0 ? MA::captionProfileForegroundColor(profileID()) : MA::captionProfileWindowColor(profileID());
}

// The selection is read first, so the base class reloads with the profile's present colour.
void SettingsAccessibilityCaptioningColorController::_reloadList() {
    readSelection();
    SettingsAccessibilityCaptioningStyleBaseController::_reloadList();
}

// An override that the profile does not state counts as off.
bool SettingsAccessibilityCaptioningColorController::_videoOverridesStyle() {
    return MA::captionProfileVideoOverride(profileID(), overrideOf(_colorType)).value_or(false);
}

// The stored value is read afresh for each toggle and passed on as an optional, so the helper can
// tell unset from off.
void SettingsAccessibilityCaptioningColorController::_toggleVideoOverridesStyle() {
    const auto attribute = overrideOf(_colorType);
    MA::setCaptionProfileVideoOverride(profileID(), attribute,
                                       SettingsCaptionToggledVideoOverride(MA::captionProfileVideoOverride(profileID(), attribute)));
}

std::optional<int32_t> SettingsAccessibilityCaptioningColorController::numberOfSectionsInList(GXListView&) { return 2; }

std::optional<int32_t> SettingsAccessibilityCaptioningColorController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    if (section == 0) return kColorCount;
    return section == kSettingsCaptionChooserVideoOverrideSection ? 1 : 0;
}

std::optional<pf::Ref<GXControl>> SettingsAccessibilityCaptioningColorController::listSectionHeaderForSection(GXListView&,
                                                                                                             int32_t section) {
    if (section != kSettingsCaptionChooserVideoOverrideSection) return pf::Ref<GXControl>();
    return SettingsCaptionChooserHeader(kSettingsCaptionVideoOverrideDividerKey);
}

std::optional<pf::Ref<GXControl>> SettingsAccessibilityCaptioningColorController::listMenuItemForRowAtIndexPath(
    GXListView&, const pf::IndexPath& path) {
    if (path.section() == kSettingsCaptionChooserVideoOverrideSection && path.row() == 0)
        return pf::Ref<GXControl>(_videoOverridesStyleMenuItem());
    // Rows outside 0 to 7 stop here, so the lookup below does not return null for them and
    // kColorKeys is not read past its end.
    if (path.section() != 0 || path.row() < 0 || path.row() >= kColorCount) return pf::Ref<GXControl>();
    const PFColor* value = _colorRefForCaptionColor(path.row());
    // A profile without a colour of its own is compared by the default colour. A stored colour
    // equal to none of the eight matches no row.
    const PFColor* shown = _selectedColor ? _selectedColor.get() : SettingsCaptionStyleDefaultColor(_colorType);
    return pf::Ref<GXControl>(SettingsCaptionChooserValueRow(kColorKeys[path.row()], shown && value->isEqual(*shown)));
}

bool SettingsAccessibilityCaptioningColorController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path) return false;
    // Holds the screen until the method returns, in case a call below leads to its last other
    // reference being dropped.
    pf::Ref<SettingsAccessibilityCaptioningColorController> protectedThis(this);
    if (path->section() == kSettingsCaptionChooserVideoOverrideSection) {
        _toggleVideoOverridesStyle();
        return true;
    }
    // Null covers both an unknown section and a row beyond the colours; neither writes anything.
    const PFColor* color = path->section() == 0 ? _colorRefForCaptionColor(path->row()) : nullptr;
    if (!color) return false;
    if (_colorType == 0)
        MA::setCaptionProfileForegroundColor(profileID(), *color);
    else
        MA::setCaptionProfileWindowColor(profileID(), *color);
    return true;
}
