#pragma once

#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"

#include <functional>

class GXMenuView;

// Offered when an update takes too long: one row that restarts the box, and no way back (only
// Select and Play/Pause-Select reach the screen). A press made before the screen was pushed does
// not choose the row. Carries kKRXSWUSlowUpdateRebootLabel. Main thread.
class KRXSWUSlowUpdateRebootController final : public GXViewController,
                                               public GXListViewDataSource,
                                               public GXListViewDelegate {
public:
    using RebootBlock = std::function<void()>;
    static pf::Ref<KRXSWUSlowUpdateRebootController> initWithRebootBlock(RebootBlock block);
    explicit KRXSWUSlowUpdateRebootController(RebootBlock block);

    bool attemptingToReboot() const { return _attemptingToReboot; }
    GXMenuView* menuView() const { return _menuView.get(); }

    void wasPushed() override;
    bool gxEventAction(GXEvent& event) override;
    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;

protected:
    ~KRXSWUSlowUpdateRebootController() override;

private:
    RebootBlock _rebootBlock;
    bool _attemptingToReboot = false;
    // Event-clock seconds of the push; earlier presses were queued before the screen showed.
    double _pushedAt = 0;
    pf::Ref<GXMenuView> _menuView;
};
