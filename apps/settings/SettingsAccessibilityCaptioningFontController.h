#pragma once

#include "apps/settings/SettingsAccessibilityCaptioningStyleBaseController.h"

#include <optional>
#include <string>
#include "platform/base/Value.h"

// Chooses the caption font of one font style; the default style also offers the other styles
// (Advanced), each in a chooser of its own. Fonts are kept by face name. Main thread.
class SettingsAccessibilityCaptioningFontController final : public SettingsAccessibilityCaptioningStyleBaseController {
public:
    SettingsAccessibilityCaptioningFontController(const std::string& title, const std::string& profileID, int64_t fontStyle);
    bool _videoOverridesStyle() override;
    void _toggleVideoOverridesStyle();
    bool listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    static constexpr int32_t kAdvancedSection = 2;
    void _reloadList() override;

    std::optional<int32_t> numberOfSectionsInList(GXListView& list) override;
    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listSectionHeaderForSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;

private:
    ~SettingsAccessibilityCaptioningFontController() override = default;
    void readSelection();
    int64_t _fontStyle;
    std::optional<std::string> _selectedFont;
    pf::Value _availableFonts;
};
