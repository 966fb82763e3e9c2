#pragma once

#include "apps/settings/SettingsAccessibilityCaptioningStyleBaseController.h"
#include "ui/textentry/GXTextField.h"

#include <optional>
#include <string>

class GXTextEntryController;

// The editor of one caption style: its name, and the text, background and advanced attributes
// with the value each has now. Main thread.
class SettingsAccessibilityCaptioningEditStyleController final : public SettingsAccessibilityCaptioningStyleBaseController,
                                                                 public GXTextFieldDelegate {
public:
    static constexpr const char* kNameHistoryClient = "com.zelto.vimmera.captionsstylename";
    static constexpr int32_t kNameEntryStyle = 5;

    SettingsAccessibilityCaptioningEditStyleController(const std::string& title, const std::string& profileID);
    // Lets the custom-styles list open this editor; start-up calls it.
    static void installEditorMaker();

    // The right-justified value of a row, none where the row shows none.
    std::optional<std::string> valueOfRow(const pf::IndexPath& path) const;

    std::optional<int32_t> numberOfSectionsInList(GXListView& list) override;
    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listSectionHeaderForSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;

    // Left empty on the box: the style name is read once editing ends, so a keystroke asks nothing.
    void textDidChange(GXTextFieldControl& field) override { (void)field; }
    void textDidEndEditing(GXTextFieldControl& field) override;

private:
    ~SettingsAccessibilityCaptioningEditStyleController() override = default;
    void pushNameEntry();

    pf::Ref<GXTextEntryController> _nameEntry;
};
