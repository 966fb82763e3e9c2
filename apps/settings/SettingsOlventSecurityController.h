#pragma once

#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"
#include "ui/textentry/GXTextField.h"

#include <cstdint>
#include <optional>
#include <string>

class GXMediaMenuView;
class GXTextEntryController;
class SettingsPreviewView;

inline constexpr const char* kSettingsOlventSetLocalPasswordIdentifier = "SettingsOlventSetLocalPasswordIdentifier";

// The receiver's picture in the preview of the wireless display screens.
void SettingsShowOlventIcon(SettingsPreviewView& preview);

// How a device sending to the box must prove itself: nothing, a code shown on screen, or a
// password; and whether new devices must be verified. The password goes straight to the settings
// facade, which keeps it in the keychain: this screen never shows, keeps or logs it. Main thread.
class SettingsOlventSecurityController : public GXViewController,
                                         public GXListViewDataSource,
                                         public GXListViewDelegate,
                                         public GXTextFieldDelegate {
public:
    enum Section : int32_t { kAccessSection = 0, kVerifySection, kSectionCount };
    enum AccessRow : int32_t { kNoneRow = 0, kOnscreenCodeRow, kPasswordRow, kAccessRowCount };

    static pf::Ref<SettingsOlventSecurityController> init();
    SettingsOlventSecurityController();

    GXMediaMenuView* menuView() const { return _menuView.get(); }
    SettingsPreviewView* previewView() const { return _preview.get(); }
    GXTextEntryController* localPasswordEntryController() const { return _localPasswordEntryController.get(); }

    pf::Ref<GXTextEntryController> _localPasswordEntryControllerWithIdentifier(const std::string& identifier);

    std::optional<int32_t> numberOfSectionsInList(GXListView& list) override;
    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listSectionHeaderForSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    void wasExhumed() override;
    std::string accessibilityLabel() const override;
    void textDidChange(GXTextFieldControl& field) override;
    void textDidEndEditing(GXTextFieldControl& field) override;

protected:
    ~SettingsOlventSecurityController() override;

private:
    void _setUp();
    void _reload();
    void _selectRow(int32_t section, int32_t row);

    pf::Ref<GXMediaMenuView> _menuView;
    pf::Ref<SettingsPreviewView> _preview;
    pf::Ref<GXTextEntryController> _localPasswordEntryController;
};
