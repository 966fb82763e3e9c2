/*
 * Builds the rows and headers of the caption choosers: a numeric row is bounds-checked against its
 * table, compared with the stored or default value, then built by the same function as a plain
 * value row.
 */
#include "apps/settings/SettingsCaptionChooserSupport.h"

#include "apps/settings/SettingsStrings.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"

pf::Ref<GXMenuItem> SettingsCaptionChooserValueRow(const std::string& key, bool checked) {
    auto item = GXMenuItem::control();
    item->setText(SettingsLocalizedString(key));
    if (checked) item->addAccessoryOfType(kGXMenuItemAccessoryCheckMark);
    return item;
}

pf::Ref<GXControl> SettingsCaptionChooserHeader(const char* key) {
    auto divider = pf::make<GXHorizontalDividerControl>();
    divider->setLabel(SettingsLocalizedString(key));
    divider->setDrawsLine(true);
    return pf::Ref<GXControl>(divider);
}

std::optional<double> SettingsCaptionChooserNumberAt(std::span<const SettingsCaptionChooserNumber> rows, int32_t row) {
    // With three rows, 0 to 2 give a value; -1, 3 and any row of an empty table give nullopt.
    if (row < 0 || size_t(row) >= rows.size()) return std::nullopt;
    return rows[size_t(row)].value;
}

pf::Ref<GXControl> SettingsCaptionChooserNumberRow(std::span<const SettingsCaptionChooserNumber> rows, int32_t row,
                                                   std::optional<double> stored, double fallback) {
    std::optional<double> value = SettingsCaptionChooserNumberAt(rows, row);
    // Must precede the unchecked rows[row] below.
    if (!value) return nullptr;
    // Equality is exact: a stored 0.1 + 0.2 leaves a 0.3 row unchecked.
    return pf::Ref<GXControl>(
        SettingsCaptionChooserValueRow(rows[size_t(row)].key, SettingsCaptionChooserChecks(stored, *value, fallback)));
}
