#pragma once

#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"

#include <vector>

class GXAccount;
class WQUYTCenteredMenuView;

// The stored accounts as they were when the menu opened; choosing one removes it at once and
// closes the menu.
class WQUYTRemoveAccountMenuController final : public GXViewController,
                                               public GXListViewDataSource,
                                               public GXListViewDelegate {
public:
    WQUYTRemoveAccountMenuController();

    const pf::Ref<WQUYTCenteredMenuView>& menuView() const { return _menuView; }

    std::optional<int32_t> listNumberOfRowsInSection(GXListView&, int32_t) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView&, const pf::IndexPath& path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;

private:
    ~WQUYTRemoveAccountMenuController() override;

    std::vector<pf::Ref<GXAccount>> _accounts;
    pf::Ref<WQUYTCenteredMenuView> _menuView;
};
