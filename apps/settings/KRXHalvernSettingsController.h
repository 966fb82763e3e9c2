#pragma once

#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"

#include <cstdint>

class GXMediaMenuView;
namespace pf {
class Notification;
}

// The cloud photo settings: one row per feature (the personal stream, shared albums) that turns
// it off, or on (the personal stream through its screen-saver question). Rows are dimmed while no
// cloud account is signed in, the shared-albums row also while its state is locked; signing out
// closes the screen. Opened from the cloud account's settings page. Main thread.
class KRXHalvernSettingsController : public GXViewController, public GXListViewDataSource, public GXListViewDelegate {
public:
    static constexpr const char* kScreenName = "KRXHalvernSettingsController";
    static void registerScreen();

    KRXHalvernSettingsController();
    GXMediaMenuView* menuView() const { return _menuView.get(); }

    std::optional<int32_t> numberOfSectionsInList(GXListView&) override { return 1; }
    std::optional<int32_t> listNumberOfRowsInSection(GXListView&, int32_t section) override { return section == 0 ? 2 : 0; }
    std::optional<pf::Ref<GXControl>> listSectionHeaderForSection(GXListView&, int32_t) override { return pf::Ref<GXControl>(); }
    std::optional<std::string> listItemIDForIndexPath(GXListView&, const pf::IndexPath&) override { return std::nullopt; }
    std::optional<pf::Ref<pf::IndexPath>> listIndexPathForItemID(GXListView&, const std::string&) override {
        return pf::Ref<pf::IndexPath>();
    }
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView&, const pf::IndexPath& path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;

    void _parvelPhotosSettingsDidChange(pf::Notification* notification);
    void _parvelPhotosSettingsLockDidChange(pf::Notification* notification);
    void _accountActivity(pf::Notification* notification);

protected:
    ~KRXHalvernSettingsController() override;

private:
    pf::Ref<GXMediaMenuView> _menuView;
};
