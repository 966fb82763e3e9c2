#pragma once

#include "ui/controllers/GXViewController.h"

#include <cstdint>
#include <mutex>

class KRXNavigationBarController;
namespace pf {
class Notification;
}

// The root screen of the podcasts channel: a navigation bar of the store front's podcast menus
// (the store's pages, the search, My Podcasts and the stations), rebuilt when the store's menus
// change, which keeps the screens of unchanged entries and My Podcasts. The chosen menu is
// remembered between visits.
class PodcastsMainController final : public GXViewController {
public:
    static constexpr const char* kSavedStateOwnerKey = "internet-podcasts";
    static constexpr const char* kHistoryClient = "com.zelto.vimmera.podcasts";
    static constexpr const char* kHistoryBehavior = "search";
    static constexpr int kHistoryMaxItems = 20;
    static constexpr const char* kUsageKey = "com.zelto.vimmera.visit.podcast";

    PodcastsMainController();

    KRXNavigationBarController* navigationBarController() const { return _navigationBarController.get(); }
    // Called whenever the store front's menus may have changed, from any thread: one reload on
    // the main thread however many changes come before it runs.
    void updateBoundRootCollection();
    void reloadIfNeeded();
    void reload();
    // How many reloads have run, for whoever must know the menus are in.
    uint64_t reloadCount() const { return _reloadCount; }

    void wasPushed() override;
    void wasPopped() override;

    pf::Ref<GXController> _newFavoritesController();
    pf::Ref<GXController> _newSearchControllerForItem(const pf::Value& entry);

private:
    ~PodcastsMainController() override;

    pf::Ref<KRXNavigationBarController> _navigationBarController;
    std::mutex _lock;
    bool _needsReload = false;
    uint64_t _reloadCount = 0;
    pf::Ref<pf::Object> _menusObserver;
};
