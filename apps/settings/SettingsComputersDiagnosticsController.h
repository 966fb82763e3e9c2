#pragma once

#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"

#include <cstdint>
#include <optional>

class GXMediaMenuView;
class SettingsPreviewView;

// The Lanshare service screen: three tests (browse every computer, browse the box's group, the
// shared libraries' connection states) and the box's Lanshare group and account. Main thread.
class SettingsComputersDiagnosticsController : public GXViewController,
                                               public GXListViewDataSource,
                                               public GXListViewDelegate {
public:
    enum Section : int32_t { kTestsSection = 0, kInfoSection, kSectionCount };

    SettingsComputersDiagnosticsController();

    GXMediaMenuView* menuView() const { return _menuView.get(); }
    SettingsPreviewView* previewView() const { return _preview.get(); }

    std::optional<int32_t> numberOfSectionsInList(GXListView& list) override;
    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listSectionHeaderForSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    std::string accessibilityLabel() const override;

protected:
    ~SettingsComputersDiagnosticsController() override;

private:
    pf::Ref<GXMediaMenuView> _menuView;
    pf::Ref<SettingsPreviewView> _preview;
};
