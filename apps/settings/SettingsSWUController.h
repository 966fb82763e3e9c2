#pragma once

#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class GXMediaMenuView;
class SettingsPreviewView;
namespace pf {
class Notification;
}

// The software-update settings: a row that checks for an update (or offers to cancel a running
// download) and a row that switches automatic updates on and off, with the download's progress in
// the preview while the first row is selected. It only reflects what the update director reports.
// A hidden sequence on the first row opens the maker-internal update options before the check.
// Main thread.
class SettingsSWUController : public GXViewController, public GXListViewDataSource, public GXListViewDelegate {
public:
    enum Row : int32_t { kUpdateRow = 0, kAutoApplyRow, kRowCount };
    // The direction buttons that, pressed in this order on the update row, open the options.
    static const std::vector<int32_t>& seedOptionsSequence();

    static pf::Ref<SettingsSWUController> init();
    SettingsSWUController();
    // Makes the General screen's updates row open this screen (SettingsScreens); start-up calls it.
    static void registerScreen();

    GXMediaMenuView* menuView() const { return _menuView.get(); }
    SettingsPreviewView* previewView() const { return _preview.get(); }
    float updateDownloadPercentage() const { return _updateDownloadPercentage; }
    bool showingCancelDialog() const { return _showingCancelDialog; }

    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    std::string accessibilityLabel() const override;

    void _softwareUpdate(bool showOptions);
    void _seedSoftwareUpdateSettingSelected();
    void _showHideProgressUI();
    void _reloadList();

    // The progress label's text: remaining seconds (missing: 0), queued, and the amount so far.
    static std::string progressLabelText(double seconds, bool queued, float percentage);

protected:
    ~SettingsSWUController() override;

private:
    void _setUp();
    void observe(const char* name, void (SettingsSWUController::*handler)(pf::Notification*));
    void reloadLater();
    GXListView* _list() const;
    bool _updateRowSelected() const;

    void _updateCheckStarted(pf::Notification* notification);
    void _updateCheckFinished(pf::Notification* notification);
    void _updateDownloadStarted(pf::Notification* notification);
    void _updateDownloadFinished(pf::Notification* notification);
    void _updateApplyFailed(pf::Notification* notification);
    void _updateProgress(pf::Notification* notification);

    pf::Ref<GXMediaMenuView> _menuView;
    pf::Ref<SettingsPreviewView> _preview;
    float _updateDownloadPercentage = 0;
    bool _showingCancelDialog = false;
    std::vector<pf::Ref<pf::Object>> _observers;
};
