/*
 * Declares a controller that is its own list's data source and delegate. The lifecycle overrides
 * start and stop the load, the private helpers turn its answer into a view, and the list overrides
 * read the loaded groups. The loading state is spread over three fields, the pending query, the
 * spinner timer and the genre groups, which have to be changed together.
 */
#pragma once

#include "platform/base/Value.h"
#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMediaMenuView.h"

class GXMediaMenuView;
class KRXDataClient;
class KRXDataCollection;
class KRXDataQuery;
namespace pf {
class Timer;
}

// The screen the user adds a station from: a first row that opens the station search, then the
// radio service's top-level genres in sections; a genre opens its stations. Main thread.
class KRXRadioAddController final : public GXViewController, public GXListViewDataSource, public GXListViewDelegate {
public:
    // Seconds a load may take before the loading prompt appears.
    static constexpr double kSpinnerDelay = 1.5;
    // Item ID of the fixed first row. Genre IDs are written as decimal numbers, so the two kinds
    // cannot collide.
    static constexpr const char* kCreationItemIdentifier = "KRXRadioStoreCreationItemIdentifier";

    KRXRadioAddController();

    const pf::Ref<KRXDataQuery>& pendingQuery() const { return _pendingQuery; }
    bool hasSpinnerTimer() const { return bool(_spinnerTimer.strongRef()); }
    // Null until loaded: the genre groups, each an array of genres.
    const pf::Value& genreSections() const { return _genreSections; }
    // Null before the menu is built and after it is released. The pointer does not keep the menu
    // alive, so use it at once and do not store it.
    GXMediaMenuView* mediaMenuView() const { return _mediaMenuView.strongRef().get(); }

    void wasPushed() override;
    void controlWasActivated() override;
    void controlWasDeactivated() override;
    void windowMaxBoundsChanged() override;

    std::optional<int32_t> numberOfSectionsInList(GXListView& list) override;
    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listSectionHeaderForSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    std::optional<std::string> listItemIDForIndexPath(GXListView& list, const pf::IndexPath& path) override;
    std::optional<pf::Ref<pf::IndexPath>> listIndexPathForItemID(GXListView& list, const std::string& itemID) override;
    bool listWasActivated(GXListView& list) override;
    std::optional<float> listHeightForSectionHeader(GXListView& list, int32_t section) override;
    std::optional<float> listHeightForItemAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidPlayItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;

private:
    // Private because the object is reference counted: the last pf::Ref ends its life, not a
    // direct delete.
    ~KRXRadioAddController() override;
    void _startQueryThenShowSpinnerIfNeeded();
    void _showSpinner();
    void _executeDataQuery();
    pf::Value _genresForSectionAtIndex(int32_t section) const;
    // Gives the genre shown in the row, or null if there is none.
    pf::Ref<KRXDataCollection> _stationForRowAtIndexPath(const pf::IndexPath& path) const;
    std::string _titleForRowAtIndexPath(const pf::IndexPath& path) const;
    void _setupStoreView();
    void _showPreviewForIndexPath(const pf::IndexPath* path);

    pf::Ref<KRXDataClient> _dataClient;
    // The query whose answer is still wanted; the completion drops the answer of any other.
    pf::Ref<KRXDataQuery> _pendingQuery;
    pf::Weak<pf::Timer> _spinnerTimer;
    // Null means not loaded, while an empty array means the service had no genres. wasPushed loads
    // only in the first case.
    pf::Value _genreSections;
    pf::Weak<GXMediaMenuView> _mediaMenuView;
};
