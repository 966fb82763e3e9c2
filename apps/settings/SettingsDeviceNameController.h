#pragma once

#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"
#include "ui/textentry/GXTextField.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

class GXMenuView;
class GXTextEntryController;

// Text-entry history of the typed box names.
inline constexpr const char* kSettingsDeviceNameHistoryClient = "com.zelto.vimmera.settings";
inline constexpr const char* kSettingsDeviceNameHistoryBehavior = "com.zelto.vimmera.settings.vimmeraname";
// The longest name the box takes.
inline constexpr int32_t kSettingsDeviceNameLengthLimit = 50;

// Names the box: the suggested names of the resource file "SettingDeviceNames.plist" (keys of the
// Settings table) as "<name> <default name>" by the table's template, the default name alone, or a
// name typed on the last ("Custom…") row. The row of the current name is selected when the screen
// opens. Main thread.
class SettingsDeviceNameController : public GXViewController,
                                     public GXListViewDataSource,
                                     public GXListViewDelegate,
                                     public GXTextFieldDelegate {
public:
    static pf::Ref<SettingsDeviceNameController> init();
    SettingsDeviceNameController();

    GXMenuView* menuView() const { return _menuView.get(); }
    const std::vector<std::string>& names() const { return _names; }
    GXTextEntryController* customNameController() const { return _customNameController.get(); }

    // The suggested names' texts in order; failures are logged and keep the names read so far.
    static std::vector<std::string> _collectNames();
    // The device name a suggested name gives: the default name as it is, any other in the template.
    // nullopt when the template is empty (logged); then the name is used alone.
    static std::optional<std::string> _templatedName(const std::string& name);
    // The row of the current device name: 0 for the default name, the first suggestion giving it,
    // else the custom row.
    size_t _indexOfCurrentName() const;

    void wasPushed() override;
    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    void textDidEndEditing(GXTextFieldControl& field) override;
    std::string accessibilityLabel() const override;

protected:
    ~SettingsDeviceNameController() override;

private:
    void _setUp();
    size_t _customRow() const { return _names.size(); }
    void _pushCustomNameEntry();

    std::vector<std::string> _names;
    pf::Ref<GXMenuView> _menuView;
    pf::Ref<GXTextEntryController> _customNameController;
};
