/*
 * Declares the highlight screen, which caches the colour and opacity of the profile so that
 * building a row needs no new read. The cache is filled by the constructor and by each
 * _reloadList, and only there.
 */
#pragma once

#include "apps/settings/SettingsAccessibilityCaptioningStyleBaseController.h"

#include <optional>
#include <string>

class PFColor;

// Chooses the colour and opacity of the box behind each caption character. Main thread.
class SettingsAccessibilityCaptioningTextHighlightController final : public SettingsAccessibilityCaptioningStyleBaseController {
public:
    SettingsAccessibilityCaptioningTextHighlightController(const std::string& title, const std::string& profileID);

    void _reloadList() override;

    std::optional<int32_t> numberOfSectionsInList(GXListView& list) override;
    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listSectionHeaderForSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;

private:
    ~SettingsAccessibilityCaptioningTextHighlightController() override = default;
    void readSelection();
    // Null when the profile gives no colour; the rows then compare with the style default.
    pf::Ref<PFColor> _selectedHighlightColor;
    // Empty means no stored opacity, which differs from a stored 0.0.
    std::optional<double> _selectedHighlightOpacity;
};
