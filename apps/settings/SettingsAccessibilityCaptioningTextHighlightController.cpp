/*
 * Shows one list with two independent choices, the highlight colour and its opacity, which map to
 * the background colour and background opacity of the profile. Choosing a row writes straight to
 * the profile and leaves the two selection fields alone. They are read again in _reloadList, which
 * the base runs on a style notice while the screen is on top, and the marks follow from there.
 */
#include "apps/settings/SettingsAccessibilityCaptioningTextHighlightController.h"

#include "apps/settings/SettingsCaptionChooserSupport.h"
#include "apps/settings/SettingsCaptionStyle.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXMediaAccessibility.h"
#include "ui/core/theme/GXColors.h"
#include "ui/lists/GXMenuItem.h"

namespace MA = KRXMediaAccessibility;

namespace {

enum Section : int32_t { kColorSection = 0, kOpacitySection = 1 };

// The colour is kept as a function and fetched when a row is built or chosen, so the table needs
// no colour object during static initialization.
struct HighlightColor {
    const char* key;
    PFColor* (*color)();
};
// The key of the first row calls black the default, but the fallback used for marking comes from
// SettingsCaptionStyleDefaultColor. A change to one calls for a change to the other.
const HighlightColor kColors[] = {
    {"WQUSettingAccessibilityCaptionStyleColorBlackDefaultLabel", GXColorBlack},
    {"WQUSettingAccessibilityCaptionStyleColorWhite", GXColorWhite},
    {"WQUSettingAccessibilityCaptionStyleColorBlue", GXColorBlue},
    {"WQUSettingAccessibilityCaptionStyleColorRed", GXColorRed},
    {"WQUSettingAccessibilityCaptionStyleColorGreen", GXColorGreen},
    {"WQUSettingAccessibilityCaptionStyleColorCyan", GXColorCyan},
    {"WQUSettingAccessibilityCaptionStyleColorMagenta", GXColorMagenta},
};
const SettingsCaptionChooserNumber kOpacities[] = {
    {"WQUSettingAccessibilityCaptionStyleOpacity0DefaultLabel", 0.0},
    {"WQUSettingAccessibilityCaptionStyleOpacity25", 0.25},
    {"WQUSettingAccessibilityCaptionStyleOpacity50", 0.5},
    {"WQUSettingAccessibilityCaptionStyleOpacity75", 0.75},
    {"WQUSettingAccessibilityCaptionStyleOpacity100", 1.0},
};

}  // namespace

SettingsAccessibilityCaptioningTextHighlightController::SettingsAccessibilityCaptioningTextHighlightController(
    const std::string& title, const std::string& profileID)
    : SettingsAccessibilityCaptioningStyleBaseController(title, profileID) {
    readSelection();
}

// Either value can be missing independently of the other; the row methods then put the style
// default in its place.
void SettingsAccessibilityCaptioningTextHighlightController::readSelection() {
    _selectedHighlightColor = MA::captionProfileBackgroundColor(profileID());
    _selectedHighlightOpacity = MA::captionProfileBackgroundOpacity(profileID());
}

void SettingsAccessibilityCaptioningTextHighlightController::_reloadList() {
    // Without this step the reloaded rows would be marked from the old values.
    readSelection();
    SettingsAccessibilityCaptioningStyleBaseController::_reloadList();
}

std::optional<int32_t> SettingsAccessibilityCaptioningTextHighlightController::numberOfSectionsInList(GXListView&) { return 2; }

std::optional<int32_t> SettingsAccessibilityCaptioningTextHighlightController::listNumberOfRowsInSection(GXListView&,
                                                                                                        int32_t section) {
    // Both counts are taken from the tables, so a row added there is counted without a change
    // here.
    if (section == kColorSection) return int32_t(std::size(kColors));
    return section == kOpacitySection ? int32_t(std::size(kOpacities)) : 0;
}

std::optional<pf::Ref<GXControl>> SettingsAccessibilityCaptioningTextHighlightController::listSectionHeaderForSection(
    GXListView&, int32_t section) {
    if (section == kColorSection) return SettingsCaptionChooserHeader("WQUSettingAccessibilityCaptionStyleTextHighlightColorDividerLabel");
    if (section == kOpacitySection) return SettingsCaptionChooserHeader("WQUSettingAccessibilityCaptionStyleTextHighlightOpacityDividerLabel");
    return pf::Ref<GXControl>();
}

std::optional<pf::Ref<GXControl>> SettingsAccessibilityCaptioningTextHighlightController::listMenuItemForRowAtIndexPath(
    GXListView&, const pf::IndexPath& path) {
    // The default is that of the kind named window, although the profile calls this value the
    // background opacity.
    if (path.section() == kOpacitySection)
        return SettingsCaptionChooserNumberRow(kOpacities, path.row(), _selectedHighlightOpacity,
                                               SettingsCaptionStyleDefaultOpacity(kSettingsCaptionKindWindow));
    if (path.section() != kColorSection || path.row() < 0 || size_t(path.row()) >= std::size(kColors)) return pf::Ref<GXControl>();
    const HighlightColor& row = kColors[path.row()];
    // With no stored colour the default is the one compared, so its row is marked even though
    // nothing was chosen.
    const PFColor* shown = _selectedHighlightColor ? _selectedHighlightColor.get() : SettingsCaptionStyleDefaultColor(1);
    // Compared by value, since the stored colour may be a different object from the one in the
    // table. A stored colour that equals none of the seven marks no row.
    return pf::Ref<GXControl>(SettingsCaptionChooserValueRow(row.key, row.color()->isEqual(*shown)));
}

bool SettingsAccessibilityCaptioningTextHighlightController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path || path->row() < 0) return false;
    // Keeps the screen alive through the write, which may set off notices that lead to its
    // release.
    pf::Ref<SettingsAccessibilityCaptioningTextHighlightController> protectedThis(this);
    if (path->section() == kColorSection && size_t(path->row()) < std::size(kColors)) {
        MA::setCaptionProfileBackgroundColor(profileID(), *kColors[path->row()].color());
        return true;
    }
    // The test is on whether there is a value, not on the value itself: row 0 gives 0.0 and is
    // still written. The section is checked first, so a colour row past the end of its table
    // cannot be taken for an opacity.
    if (std::optional<double> value = path->section() == kOpacitySection ? SettingsCaptionChooserNumberAt(kOpacities, path->row()) : std::nullopt) {
        MA::setCaptionProfileBackgroundOpacity(profileID(), *value);
        return true;
    }
    return false;
}
