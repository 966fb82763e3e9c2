#pragma once

#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"

#include <mutex>
#include <vector>

class GXAccount;
class GXMediaMenuView;

// The channel's sign-in menu: sign in to a new account or a stored one, or remove stored ones.
// Without stored accounts it goes straight to the sign-in screen and leaves with it; with them
// it stays after a cancelled sign-in. A sign-in brings in the account's screen in its place.
class WQUYTAccountsMenuController final : public GXViewController,
                                          public GXListViewDataSource,
                                          public GXListViewDelegate {
public:
    WQUYTAccountsMenuController();

    bool isNetworkDependent() override { return true; }
    void wasPushed() override;
    void wasExhumed() override;

    // Where the menu goes after a sign-in or its end: popped to the parent, or the swapping
    // controller swapped in after a sign-in.
    pf::Ref<GXController> parentController() const;
    void setParentController(pf::Ref<GXController> controller);
    pf::Ref<GXController> swappingController() const;
    void setSwappingController(pf::Ref<GXController> controller);

    const std::vector<pf::Ref<GXAccount>>& accounts() const { return _accounts; }
    const pf::Ref<GXMediaMenuView>& menuView() const { return _menuView; }

    std::optional<int32_t> numberOfSectionsInList(GXListView&) override { return 2; }
    std::optional<pf::Ref<GXControl>> listSectionHeaderForSection(GXListView&, int32_t section) override;
    std::optional<int32_t> listNumberOfRowsInSection(GXListView&, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView&, const pf::IndexPath& path) override;
    std::optional<std::string> listItemIDForIndexPath(GXListView&, const pf::IndexPath& path) override;
    std::optional<pf::Ref<pf::IndexPath>> listIndexPathForItemID(GXListView&, const std::string& itemID) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;

private:
    ~WQUYTAccountsMenuController() override;
    // Hides the menu behind the sign-in screen of the account (null: a new one).
    void _pushAuthenticationControllerWithAccount(GXAccount* account);
    void _reloadItems();

    std::vector<pf::Ref<GXAccount>> _accounts;
    bool _lingerOn = false;
    mutable std::mutex _lock;
    pf::Ref<GXController> _parentController;
    pf::Ref<GXController> _swappingController;
    pf::Ref<GXMediaMenuView> _menuView;
};
