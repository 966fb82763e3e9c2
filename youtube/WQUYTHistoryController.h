#pragma once

#include "ui/controllers/GXViewController.h"
#include "youtube/WQUYTDocument.h"
#include "youtube/WQUYTListSection.h"

#include <optional>
#include <vector>

class GXListView;
class GXMediaMenuView;
class WQUYTHistoryControllerSectionHandler;
class WQUYTHistoryManager;
class WQUYTListDataSourceAspect;
class WQUYTMediaAsset;
namespace pf {
class Notification;
class Timer;
}

// The videos the current account (or the box) has played here, newest first, under a row that
// clears the history. Identifiers the service no longer knows leave the stored history; videos
// played while the screen exists come to the top of it.
class WQUYTHistoryController final : public GXViewController, public WQUYTDocumentLoaderDelegate {
public:
    // Without an answer by then, the screen shows that it waits.
    static constexpr double kWaitPromptDelay = 2.0;

    explicit WQUYTHistoryController(pf::Ref<WQUYTHistoryManager> historyManager);

    bool isNetworkDependent() override { return true; }
    void wasPushed() override;
    void documentLoaderDidLoadDocument(WQUYTDocumentLoader* loader, WQUYTDocument* document) override;

    // Null until the history has been loaded.
    const std::optional<std::vector<pf::Ref<WQUYTMediaAsset>>>& assets() const { return _assets; }
    void setAssets(std::optional<std::vector<pf::Ref<WQUYTMediaAsset>>> assets) { _assets = std::move(assets); }
    const pf::Ref<WQUYTDocumentLoader>& documentLoader() const { return _documentLoader; }
    void setDocumentLoader(pf::Ref<WQUYTDocumentLoader> loader) { _documentLoader = std::move(loader); }
    const pf::Ref<WQUYTListDataSourceAspect>& listDataSourceAspect() const { return _listDataSourceAspect; }
    const pf::Ref<GXMediaMenuView>& mediaMenuView() const { return _mediaMenuView; }

    void _clearHistory();
    void _reloadList(GXListView& list);
    void _setupView();
    std::vector<pf::Ref<WQUYTListSection>> _sections() const;
    void _assetWasPlayedNotification(pf::Notification* notification);

private:
    ~WQUYTHistoryController() override;
    void _showWaitPromptUnlessLoaded();

    pf::Ref<WQUYTHistoryManager> _historyManager;
    pf::Ref<WQUYTDocumentLoader> _documentLoader;
    pf::Ref<WQUYTListDataSourceAspect> _listDataSourceAspect;
    pf::Ref<WQUYTHistoryControllerSectionHandler> _clearHandler;
    pf::IRef<WQUYTListSectionHandling> _videoHandler;
    pf::Ref<GXMediaMenuView> _mediaMenuView;
    std::optional<std::vector<pf::Ref<WQUYTMediaAsset>>> _assets;
    pf::Ref<pf::Object> _playedObserver;
    pf::Ref<pf::Timer> _waitPromptTimer;
};

// The clear row of the history screen.
class WQUYTHistoryControllerSectionHandler final : public pf::Object, public WQUYTListSectionHandling {
public:
    explicit WQUYTHistoryControllerSectionHandler(WQUYTHistoryController* historyController)
        : _historyController(historyController) {}
    pf::Ref<GXControl> itemForIndex(const pf::IndexPath& path) override;
    bool itemSelectedAtIndexActionDefer(const pf::IndexPath& path, int32_t action, bool* deferred) override;

private:
    pf::Weak<WQUYTHistoryController> _historyController;
};
