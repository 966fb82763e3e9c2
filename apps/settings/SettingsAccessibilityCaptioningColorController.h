#pragma once

#include "apps/settings/SettingsAccessibilityCaptioningStyleBaseController.h"

#include <optional>
#include <string>

class PFColor;

// Chooses the colour of the caption text (type 0) or of the box behind the caption block (type 1).
// Main thread.
class SettingsAccessibilityCaptioningColorController final : public SettingsAccessibilityCaptioningStyleBaseController {
public:
    SettingsAccessibilityCaptioningColorController(const std::string& title, const std::string& profileID, int32_t colorType);
    // The colour of a value row: white, cyan, blue, green, yellow, magenta, red, black.
    static PFColor* _colorRefForCaptionColor(int32_t row);
    static constexpr int32_t kColorCount = 8;
    bool _videoOverridesStyle() override;
    void _toggleVideoOverridesStyle();
    void _reloadList() override;

    std::optional<int32_t> numberOfSectionsInList(GXListView& list) override;
    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listSectionHeaderForSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;

private:
    ~SettingsAccessibilityCaptioningColorController() override = default;
    void readSelection();
    int32_t _colorType;
    pf::Ref<PFColor> _selectedColor;
};
