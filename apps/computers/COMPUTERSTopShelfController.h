#pragma once

#include "ui/controls/GXTopShelfPanelView.h"
#include "ui/controls/GXTopShelfView.h"
#include "ui/core/appliances/GXTopShelfController.h"
#include "ui/core/controls/GXControl.h"
#include "ui/lists/GXMediaShelfViewDataSource.h"
#include "ui/lists/GXMediaShelfViewDelegate.h"

#include <optional>
#include <string>
#include <vector>

class GXControlFactory;
class GXImageControl;
class GXNowPlayingProvider;
class GXTextControl;
class KRXBackgroundTask;
class KRXDataClient;
class KRXDataItem;
class KRXDataQuery;
class KRXDataServer;
class KRXDataType;
namespace pf {
class Notification;
class Timer;
}  // namespace pf

// The panel the Computers top shelf shows when it has nothing to show: the Lanshare picture, a
// title and why.
class COMPUTERSTopShelfSharingView final : public GXTopShelfPanelView {
public:
    COMPUTERSTopShelfSharingView() : GXTopShelfPanelView("LanshareMM") {}
    void setTitleAndDescription(const std::string& title, const std::string& description) {
        setTitle(title);
        setMessage(description);
    }

private:
    ~COMPUTERSTopShelfSharingView() override = default;
    pf::Rect imageFrame() const override;
};

// The Computers appliance's one top shelf: what the audio player plays now, and the items of the
// library the user used last most recently added or played, of the kind of media browsed last
// (songs by album, movies, TV shows, rentals ...); without either, the sharing panel saying why
// (Lanshare off, nothing shared, no network). Library updates refresh it once, 5 s after the last
// of a burst, when background work is allowed. Made by the appliance; lives for the process.
// Main thread.
class COMPUTERSTopShelfController final : public pf::Object,
                                          public GXTopShelfController,
                                          public GXMediaShelfViewDataSource,
                                          public GXMediaShelfViewDelegate {
public:
    static constexpr int32_t kSectionNowPlaying = 0;
    static constexpr int32_t kSectionLibrary = 1;
    static constexpr size_t kMostShownItems = 25;

    // The shared instance, made for the appliance on the first call (later appliances are ignored).
    static pf::Ref<COMPUTERSTopShelfController> initWithAppliance(pf::IRef<GXAppliance> appliance);
    static pf::Ref<COMPUTERSTopShelfController> singleton();
    // Tests start afresh.
    static void setSingleton(pf::Ref<COMPUTERSTopShelfController> controller);
    // Through initWithAppliance only.
    explicit COMPUTERSTopShelfController(pf::IRef<GXAppliance> appliance);

    // GXTopShelfController.
    GXTopShelfView* mainMenuShelfView() override;
    void refresh() override { requeryLanshare(); }
    pf::IRef<GXAppliance> appliance() const override { return _appliance; }

    // The kind the user browsed in a library; none keeps the kind for the same library, else songs.
    void setLastAccessedMediaTypeFromDataServer(const pf::Ref<KRXDataType>& type, const pf::Ref<KRXDataServer>& server);
    pf::Ref<KRXDataType> lastAccessedMediaType() const;
    KRXDataServer* lastAccessedDataServer() const { return _lastAccessedDataServer.get(); }
    void requeryLanshare();

    const std::vector<pf::Ref<KRXDataItem>>& lanshareItems() const { return _lanshareItems; }
    const std::string& lanshareTitle() const { return _lanshareTitle; }
    // Both date queries of the last reload have been answered and their items taken.
    bool queryResultsParsed() const { return _queryResultsParsed; }
    // The items query of a kind (songs when none), its first 100.
    static pf::Ref<KRXDataQuery> newBaseQuery(const pf::Ref<KRXDataType>& type);
    // The shelf's rentals from the movie and the TV-show rentals: 25 at most, shared fairly.
    static std::vector<pf::Ref<KRXDataItem>> rentalsToShow(const std::vector<pf::Ref<KRXDataItem>>& movieRentals,
                                                          const std::vector<pf::Ref<KRXDataItem>>& showRentals);

    // GXMediaShelfViewDataSource / GXMediaShelfViewDelegate.
    std::optional<int32_t> numberOfSectionsInMediaShelf(GXMediaShelfView&) override { return 2; }
    std::optional<int32_t> numberOfFlatColumnsInMediaShelf(GXMediaShelfView&) override;
    std::optional<double> horizontalGapForMediaShelf(GXMediaShelfView&) override;
    std::optional<double> coverflowMarginForMediaShelf(GXMediaShelfView&) override { return 0.05; }
    std::optional<int32_t> mediaShelfNumberOfColumnsInSection(GXMediaShelfView&, int32_t section) override;
    std::optional<pf::Ref<GXControl>> mediaShelfItemAtIndexPath(GXMediaShelfView&, const pf::IndexPath& path) override;
    std::optional<pf::Ref<GXControl>> mediaShelfSectionHeaderForSection(GXMediaShelfView&, int32_t section) override;
    std::optional<pf::Ref<GXControl>> mediaShelfTitleForSectionAtIndex(GXMediaShelfView&, int32_t section) override;
    std::optional<bool> mediaShelfDidSelectItemAtIndexPath(GXMediaShelfView&, const pf::IndexPath& path) override;
    std::optional<bool> mediaShelfDidPlayItemAtIndexPath(GXMediaShelfView&, const pf::IndexPath& path) override;
    // Left empty on the box: the shelf draws its own focus, and the row shows nothing more for it.
    void mediaShelfDidFocusItemAtIndexPath(GXMediaShelfView&, const pf::IndexPath&) override {}

    void _validateTopShelf();

private:
    class QueryContext;
    ~COMPUTERSTopShelfController() override;

    void _setLastAccessedMediaTypeFromDataServer(const pf::Ref<KRXDataType>& type, const pf::Ref<KRXDataServer>& server);
    void _reloadLanshareItems();
    void _submit(pf::Ref<KRXDataQuery>& slot, pf::Ref<KRXDataQuery> query, KRXDataClient& client);
    void _lanshareQueryComplete();
    void _songsToAlbumsQueryComplete();
    void _play(const pf::Value& object);
    void _reloadShelf();
    void _lanshareServersChanged(pf::Notification* notification);
    void _dataServerStatusChanged(pf::Notification* notification);
    void _dataClientStatusChanged(pf::Notification* notification);
    void _dataClientDataUpdated(pf::Notification* notification);
    void _preferredAccountStateChanged(pf::Notification* notification);
    void _validateTopShelfOn(pf::Notification* notification);
    void _willWakeFromSleep(pf::Notification* notification);
    void _nowPlayingProviderUpdated(pf::Notification* notification);
    void _handleWindowMaxBoundsChanged(pf::Notification* notification);
    void _lanshareRefreshDelayTimerFired();
    void _scheduleLanshareRefreshTask();
    void _cancelLanshareRefreshTask();
    static void _queryCompleted(KRXDataQuery* query, void* context);

    pf::IRef<GXAppliance> _appliance;
    pf::Ref<GXNowPlayingProvider> _nowPlayingProvider;
    pf::Ref<KRXDataQuery> _lanshareDateAddedQuery, _lanshareDatePlayedQuery, _lanshareSongsToAlbumQuery;
    bool _queryResultsParsed = false;
    std::string _lanshareTitle;
    std::vector<pf::Ref<KRXDataItem>> _lanshareItems;
    int32_t _numOfRentalsOnShelf = 6;
    pf::IRef<GXControlFactory> _lanshareFactory;
    pf::Ref<GXTopShelfView> _topShelf;
    pf::Ref<KRXDataType> _lastAccessedMediaType;
    pf::Ref<KRXDataServer> _lastAccessedDataServer;
    pf::Ref<KRXDataClient> _observedClient;
    pf::Ref<pf::Timer> _lanshareRefreshDelayTimer;
    pf::Ref<KRXBackgroundTask> _lanshareRefreshTask;
    pf::Ref<QueryContext> _queryContext;
};
