#pragma once

#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class GXDisplayMode;
class GXMediaMenuView;
class SettingsPreviewView;
namespace pf {
class Notification;
}

inline constexpr const char* kSettingsResolutionChangeFailedIdentifier = "ResolutionChangeFailedModalIdentifier";
// What a trial of a mode reports (the display-recovery screen's results).
inline constexpr int64_t kSettingsResolutionTrialRefused = 2;

// The chooser of the TV resolution: automatic, then every mode the display offers (and the mode
// in use when the display no longer lists it), the one in use marked and focused. A mode is never
// simply applied: it goes through the trial screen, which switches, counts down and falls back
// unless the user confirms, so a mode the television cannot show never leaves it black. Main
// thread.
class SettingsTVResolutionController : public GXViewController,
                                       public GXListViewDataSource,
                                       public GXListViewDelegate {
public:
    using TrialCompletion = std::function<void(int64_t result, pf::Ref<GXDisplayMode> mode)>;
    // Tries the modes and reports once the trial has ended.
    using Trial = std::function<void(std::vector<pf::Ref<GXDisplayMode>> modes, TrialCompletion completion)>;

    static pf::Ref<SettingsTVResolutionController> init();
    SettingsTVResolutionController();

    // The trial screen of the display-recovery manager unless another is set; none restores it.
    static void setTrial(Trial trial);

    const std::vector<pf::Ref<GXDisplayMode>>& resolutionList() const { return _resolutionList; }
    int64_t currentSavedSelection() const { return _currentSavedSelection; }
    GXMediaMenuView* menuView() const { return _menuView.get(); }
    SettingsPreviewView* previewView() const { return _preview.get(); }

    void _buildSupportedResolutionList();
    void _refreshDisplaySettings(pf::Notification* notification = nullptr);
    void _handleResolutionChangeResultForMode(int64_t result, const pf::Ref<GXDisplayMode>& mode);

    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    std::string accessibilityLabel() const override;

protected:
    ~SettingsTVResolutionController() override;

private:
    void _setUp();

    pf::Ref<GXMediaMenuView> _menuView;
    pf::Ref<SettingsPreviewView> _preview;
    std::vector<pf::Ref<GXDisplayMode>> _resolutionList;
    int64_t _currentSavedSelection = 0;
};
