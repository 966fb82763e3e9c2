#pragma once

#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"

#include <cstdint>
#include <optional>

class GXMediaMenuView;
class SettingsPreviewView;

// The chooser of the HDMI colour format: automatic, YCbCr and the two RGB ranges, the one in use
// marked. Choosing another applies it at once; the list follows every change of the display's
// configuration. Main thread.
class SettingsHDMIOutputController : public GXViewController,
                                     public GXListViewDataSource,
                                     public GXListViewDelegate {
public:
    static constexpr int32_t kRowCount = 4;

    static pf::Ref<SettingsHDMIOutputController> init();
    SettingsHDMIOutputController();

    // The colour mode a row stands for, and the key of its text.
    static int64_t colorModeForRow(int32_t row) { return row + 1; }
    static const char* textKeyForColorMode(int64_t mode);

    GXMediaMenuView* menuView() const { return _menuView.get(); }
    SettingsPreviewView* previewView() const { return _preview.get(); }

    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    std::string accessibilityLabel() const override;

protected:
    ~SettingsHDMIOutputController() override;

private:
    void _setUp();
    void _reload();

    pf::Ref<GXMediaMenuView> _menuView;
    pf::Ref<SettingsPreviewView> _preview;
    // The token of the block that follows the display's configuration.
    pf::Ref<pf::Object> _observer;
};
