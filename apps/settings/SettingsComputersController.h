#pragma once

#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"

#include <cstdint>
#include <optional>
#include <vector>

class GXMediaMenuView;
class GXOptionDialog;
class SettingsPreviewView;

// The root list's Computers entry: Lanshare (browsing the shared libraries of the network's
// computers) on and off with the store account, and, when the preference asks for it, a service
// screen of Lanshare tests. Re-reads the account and group on every row. Main thread.
class SettingsComputersController : public GXViewController, public GXListViewDataSource, public GXListViewDelegate {
public:
    enum Row : int32_t { kLanshareRow = 0, kDiagnosticsRow };
    static constexpr const char* kInspectDialogTag = "GXInspectLanshareAccountDialog";

    SettingsComputersController();
    // The preview both Lanshare settings screens show: the Lanshare picture.
    static pf::Ref<SettingsPreviewView> makeLansharePreview();

    bool isDiagnosticsItemEnabled() const { return _isDiagnosticsItemEnabled; }
    GXMediaMenuView* menuView() const { return _menuView.get(); }
    SettingsPreviewView* previewView() const { return _preview.get(); }

    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    std::string accessibilityLabel() const override;

    void _lumoraConnectForLanshare();
    void _diagnoseLanshare();
    void _inspectLanshareAccount();
    void _existingLanshareOptionSelected(GXOptionDialog& dialog);

protected:
    ~SettingsComputersController() override;

private:
    void observe(const char* name, bool onlyLanshareAccounts);
    void _reload();

    bool _isDiagnosticsItemEnabled = false;
    pf::Ref<GXMediaMenuView> _menuView;
    pf::Ref<SettingsPreviewView> _preview;
    std::vector<pf::Ref<pf::Object>> _observers;
};
