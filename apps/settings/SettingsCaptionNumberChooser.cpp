/*
 * Runs a list screen that picks one number: a subclass supplies the rows, the stored value, the
 * default and the override attribute, and this code turns them into list answers. A tap goes
 * straight to writeValue() or to the override toggle, and neither path touches the rows or
 * _selectedValue. The check mark moves when _reloadList() reads the stored value again.
 */
#include "apps/settings/SettingsCaptionNumberChooser.h"

#include "ui/lists/GXMenuItem.h"

namespace MA = KRXMediaAccessibility;

SettingsCaptionNumberChooser::SettingsCaptionNumberChooser(const std::string& title, const std::string& profileID)
    : SettingsAccessibilityCaptioningStyleBaseController(title, profileID) {}

bool SettingsCaptionNumberChooser::_videoOverridesStyle() {
    // An attribute with no override on record reads as false.
    return MA::captionProfileVideoOverride(profileID(), videoOverrideAttribute()).value_or(false);
}

void SettingsCaptionNumberChooser::_toggleVideoOverridesStyle() {
    const auto attribute = videoOverrideAttribute();
    // The toggle helper gets the raw optional, not the bool of _videoOverridesStyle(), so it can
    // tell an unset override from one stored as off.
    MA::setCaptionProfileVideoOverride(profileID(), attribute,
                                       SettingsCaptionToggledVideoOverride(MA::captionProfileVideoOverride(profileID(), attribute)));
}

void SettingsCaptionNumberChooser::_reloadList() {
    // Must come before the base reload: rows are checked against _selectedValue, so the other
    // order could mark the old value.
    readSelection();
    SettingsAccessibilityCaptioningStyleBaseController::_reloadList();
}

std::optional<int32_t> SettingsCaptionNumberChooser::numberOfSectionsInList(GXListView&) { return sectionCount(); }

std::optional<int32_t> SettingsCaptionNumberChooser::listNumberOfRowsInSection(GXListView&, int32_t section) {
    if (section == 0) return int32_t(valueRows().size());
    return section == kSettingsCaptionChooserVideoOverrideSection ? 1 : 0;
}

std::optional<pf::Ref<GXControl>> SettingsCaptionNumberChooser::listSectionHeaderForSection(GXListView&, int32_t section) {
    if (section != kSettingsCaptionChooserVideoOverrideSection) return pf::Ref<GXControl>();
    return SettingsCaptionChooserHeader(kSettingsCaptionVideoOverrideDividerKey);
}

std::optional<pf::Ref<GXControl>> SettingsCaptionNumberChooser::listMenuItemForRowAtIndexPath(GXListView&,
                                                                                             const pf::IndexPath& path) {
    if (path.section() == kSettingsCaptionChooserVideoOverrideSection && path.row() == 0)
        return pf::Ref<GXControl>(_videoOverridesStyleMenuItem());
    if (path.section() != 0) return pf::Ref<GXControl>();
    return SettingsCaptionChooserNumberRow(valueRows(), path.row(), _selectedValue, defaultValue());
}

bool SettingsCaptionNumberChooser::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path) return false;
    // Holds a reference during the write, in case something it sets off lets go of this chooser.
    pf::Ref<SettingsCaptionNumberChooser> protectedThis(this);
    if (path->section() == kSettingsCaptionChooserVideoOverrideSection) {
        _toggleVideoOverridesStyle();
        return true;
    }
    std::optional<double> value = path->section() == 0 ? SettingsCaptionChooserNumberAt(valueRows(), path->row()) : std::nullopt;
    // A section without values, or a row the lookup has no number for, writes nothing and reports
    // the tap as unhandled.
    if (!value) return false;
    writeValue(*value);
    return true;
}
