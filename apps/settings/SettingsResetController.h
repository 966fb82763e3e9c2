#pragma once

#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"

#include <cstdint>
#include <optional>

class GXMenuView;

// General's reset screen: go back, erase the box's data (every setting with it) or restore its
// software afresh, each of the last two after a confirmation. The factory puts the screen behind
// the passcode while restrictions are on. Main thread.
class SettingsResetController : public GXViewController, public GXListViewDataSource, public GXListViewDelegate {
public:
    enum Row : int32_t { kCancelRow = 0, kResetAllRow, kRestoreRow, kRowCount };

    SettingsResetController();
    // The screen General opens: the reset screen, or the passcode screen guarding it while
    // restrictions are on (null when no passcode screen can be made, so nothing opens).
    static pf::Ref<GXController> makeGuarded();

    GXMenuView* menuView() const { return _menuView.get(); }

    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    std::string accessibilityLabel() const override;

    void _resetAllSettings();
    void _restore();

protected:
    ~SettingsResetController() override;

private:
    void _languageSelected();

    pf::Ref<GXMenuView> _menuView;
    pf::Ref<pf::Object> _languageObserver;
};
