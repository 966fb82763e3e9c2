#pragma once

#include "apps/settings/SettingsAccessibilityCaptioningStyleBaseController.h"

#include <optional>
#include <string>
#include <vector>

class KRXBindingAdaptor;

// The user's own caption styles: one row per editable caption-style profile, each with a delete
// button shown while the row has the focus, and a row that creates a new style, named after the
// last number in use, and opens it in the style editor. Main thread.
class SettingsAccessibilityCaptioningCustomStylesController final
    : public SettingsAccessibilityCaptioningStyleBaseController {
public:
    static constexpr const char* kClassName = "SettingsAccessibilityCaptioningCustomStylesController";
    enum Section : int32_t { kStylesSection = 0, kCreateSection = 1 };

    SettingsAccessibilityCaptioningCustomStylesController(const std::string& title, const std::string& profileID);
    // Registers the screen (SettingsScreens) under its class name; start-up calls it.
    static void registerScreen();

    const std::vector<std::string>& styleProfiles() const { return _styleProfiles; }
    const std::vector<std::string>& customStyleProfiles() const { return _customStyleProfiles; }
    // The name of the next new style: the base name and one more than the largest number among
    // the styles so named.
    static std::string nextStyleName(const std::string& baseName, const std::vector<std::string>& names);

    void _reloadList() override;

    std::optional<int32_t> numberOfSectionsInList(GXListView& list) override;
    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listSectionHeaderForSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listWillFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;

private:
    ~SettingsAccessibilityCaptioningCustomStylesController() override;
    void loadStyles();
    pf::Ref<GXControl> styleRow(const std::string& profile);
    void deleteStyle(const std::string& profile);
    void createStyle();
    void openEditor(const std::string& name, const std::string& profile);

    std::vector<std::string> _styleProfiles;
    std::vector<std::string> _customStyleProfiles;
    std::vector<pf::Ref<KRXBindingAdaptor>> _rowBindings;
};
