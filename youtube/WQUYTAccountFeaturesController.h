#pragma once

#include "platform/base/Object.h"
#include "ui/controllers/GXViewController.h"
#include "youtube/WQUYTListSection.h"

class GXMediaMenuView;
class WQUYTAccountFeaturesController;
class WQUYTCollectionListSectionHandler;
class WQUYTListDataSourceAspect;

// The one row below the account's feeds: signing out.
class WQUYTAccountFeaturesCustomSectionHandler final : public pf::Object, public WQUYTListSectionHandling {
public:
    explicit WQUYTAccountFeaturesCustomSectionHandler(const pf::Ref<WQUYTAccountFeaturesController>& controller);

    pf::Ref<GXControl> itemForIndex(const pf::IndexPath& path) override;
    std::optional<std::string> itemIDForIndex(const pf::IndexPath& path) override;
    bool itemSelectedAtIndexActionDefer(const pf::IndexPath& path, int32_t action, bool* deferred) override;

private:
    pf::Weak<WQUYTAccountFeaturesController> _accountFeaturesController;
};

// The signed-in account's screen: its own videos, favourites, watch later, subscriptions and
// playlists, and signing out, after which the accounts menu takes this screen's place. Its list
// keeps its selection per account. Main thread.
class WQUYTAccountFeaturesController final : public GXViewController {
public:
    WQUYTAccountFeaturesController();

    void wasPushed() override;
    void _didLogout();

    GXMediaMenuView* menuView() const { return _menuView.get(); }
    const pf::Ref<WQUYTListDataSourceAspect>& listDataSourceAspect() const { return _listDataSourceAspect; }

private:
    ~WQUYTAccountFeaturesController() override;
    static std::vector<pf::Ref<WQUYTListSection>> _sections();

    pf::Ref<GXMediaMenuView> _menuView;
    pf::Ref<WQUYTListDataSourceAspect> _listDataSourceAspect;
    pf::Ref<WQUYTCollectionListSectionHandler> _collectionHandler;
    pf::Ref<WQUYTAccountFeaturesCustomSectionHandler> _sectionHandler;
};
