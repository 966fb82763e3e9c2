#pragma once

#include "platform/base/Object.h"
#include "ui/controllers/GXViewController.h"
#include "youtube/WQUYTListSection.h"

#include <vector>

class GXMediaMenuView;
class GXTextEntryHistory;
class WQUYTCollectionListSectionHandler;
class WQUYTHistoryManager;
class WQUYTListDataSourceAspect;
namespace pf {
class Notification;
}

// The rows below the feeds on the channel's root: history, search, and signing in (or the
// signed-in account's own screen).
class VQYTControllerSectionHandler final : public pf::Object, public WQUYTListSectionHandling {
public:
    static constexpr int32_t kHistoryRow = 0;
    static constexpr int32_t kSearchRow = 1;
    static constexpr int32_t kAccountRow = 2;
    static constexpr int32_t kRowCount = 3;

    VQYTControllerSectionHandler();

    pf::Ref<GXControl> itemForIndex(const pf::IndexPath& path) override;
    bool itemSelectedAtIndexActionDefer(const pf::IndexPath& path, int32_t action, bool* deferred) override;
    // Nothing in store demo mode; the account's screen when signed in, else the accounts menu.
    static pf::Ref<GXController> _accountController();
    const pf::Ref<WQUYTHistoryManager>& historyManager() const { return _historyManager; }

private:
    pf::Ref<WQUYTHistoryManager> _historyManager;
};

// The channel's root screen: the four standard feeds, then history, search and the account row.
// The account row follows sign-in and sign-out of the preferred account. Main thread.
class VQYTController final : public GXViewController {
public:
    static constexpr const char* kVisitCounterKey = "com.zelto.vimmera.visit.youtube";
    static constexpr const char* kMerchantIdentifier = "internet-youtube";

    // Once per process, by the first root made: the channel's typing histories, with the stored
    // accounts' names offered when typing a user name.
    static void initialize();
    static void registerTextEntryHistory(GXTextEntryHistory& history);

    VQYTController();

    void wasPushed() override;
    void wasPopped() override;
    std::string accessibilityLabel() const override;

    GXMediaMenuView* menuView() const { return _menuView.get(); }
    const pf::Ref<WQUYTListDataSourceAspect>& listDataSourceAspect() const { return _listDataSourceAspect; }

    void _preferredAccountEstablished(pf::Notification* notification);
    void _preferredAccountRemoved(pf::Notification* notification);
    void _userLoggedInOrOut(pf::Notification* notification);

private:
    ~VQYTController() override;
    static std::vector<pf::Ref<WQUYTListSection>> _sections();

    pf::Ref<GXMediaMenuView> _menuView;
    pf::Ref<WQUYTListDataSourceAspect> _listDataSourceAspect;
    pf::Ref<WQUYTCollectionListSectionHandler> _collectionHandler;
    pf::Ref<VQYTControllerSectionHandler> _sectionHandler;
};

// What the root and the account screen share: the view (a media menu with the channel's header)
// and the list set-up when pushed.
namespace ytroot {
pf::Ref<GXMediaMenuView> makeMenuView(const std::optional<std::string>& title);
pf::Ref<WQUYTListDataSourceAspect> setUpList(GXMediaMenuView& view, GXControllerStack* stack,
                                             pf::Ref<WQUYTCollectionListSectionHandler>& collectionHandler,
                                             pf::IRef<WQUYTListSectionHandling> secondHandler,
                                             const std::optional<std::string>& listIdentifier,
                                             std::vector<pf::Ref<WQUYTListSection>> sections);
// An assets section of feed rows over the specs, counted as all there are.
pf::Ref<WQUYTAssetsListSection> feedsSection(std::vector<pf::Ref<pf::Object>> specs);
}  // namespace ytroot
