#pragma once

#include "apps/settings/SettingsAccessibilityCaptioningStyleBaseController.h"

#include <optional>
#include <string>
#include <vector>

// The caption styles to choose from, the active one checked, and a row that opens the list of the
// user's own styles. Main thread.
class SettingsAccessibilityCaptioningStylesController final : public SettingsAccessibilityCaptioningStyleBaseController {
public:
    enum Section : int32_t { kStylesSection = 0, kEditSection = 1 };

    SettingsAccessibilityCaptioningStylesController(const std::string& title, const std::string& profileID);

    // Profiles with an order number first, by number (ties by identifier), then the rest by
    // identifier.
    static std::vector<std::string> sortedProfiles(std::vector<std::string> profiles);
    const std::vector<std::string>& styleProfiles() const { return _styleProfiles; }
    void _loadCaptionStyles();
    // The profile's name, or its identifier when it has none.
    std::string _styleNameAtIndexPath(const pf::IndexPath& path) const;
    void _reloadList() override;

    std::optional<int32_t> numberOfSectionsInList(GXListView& list) override;
    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listSectionHeaderForSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;

private:
    ~SettingsAccessibilityCaptioningStylesController() override = default;

    std::vector<std::string> _styleProfiles;
};
