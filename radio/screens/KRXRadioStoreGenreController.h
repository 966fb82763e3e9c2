/*
 * Declares a screen that is both data source and delegate of a list, so the counts, rows, headers
 * and heights the list asks for and the focus, play and select events it sends arrive at one
 * object. The genre node, the query, the sections and the preview controller are kept here between
 * those callbacks. The preview controller and the query are held strongly, the spinner timer
 * weakly.
 */
#pragma once

#include "platform/base/Value.h"
#include "radio/screens/KRXRadioStationPreviewController.h"
#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"

class GXMediaMenuView;
class KRXActionButtonMenuItem;
class KRXDataClient;
class KRXDataCollection;
class KRXDataQuery;
namespace pf {
class Timer;
}

// The stations of one genre of the radio service, each row with an add button beside it.
// Choosing a row plays a short preview of its station inside the row (a progress ring, and the
// artwork and current track in the preview pane); choosing the add button adds the station and
// plays it. At most one preview runs. Main thread.
class KRXRadioStoreGenreController final : public GXViewController, public GXListViewDataSource, public GXListViewDelegate {
public:
    static constexpr double kSpinnerDelay = 2.0;
    static constexpr int32_t kAccessoryNowPlaying = 16;
    static constexpr int32_t kAccessoryProgress = 7;
    static constexpr double kAddButtonFadeDuration = 0.25;

    explicit KRXRadioStoreGenreController(pf::Ref<KRXDataCollection> genreNode);

    const pf::Ref<KRXDataCollection>& parentNode() const { return _parentNode; }
    const pf::Ref<KRXDataQuery>& subgenreQuery() const { return _subgenreQuery; }
    const pf::Value& sections() const { return _sections; }
    const pf::Ref<KRXRadioStationPreviewController>& stationPreviewController() const { return _stationPreviewController; }
    // Takes a strong reference for the length of the test, so the answer is false both before a
    // timer is set and once the timer object has gone.
    bool hasSpinnerTimer() const { return bool(_spinnerTimer.strongRef()); }
    GXMediaMenuView* mediaMenuView() const;

    void wasPushed() override;
    void wasPopped() override;
    void controlWasActivated() override;

    // An empty optional is a different answer from zero rows or a null control, so keep the two
    // apart when changing these callbacks.
    std::optional<int32_t> numberOfSectionsInList(GXListView& list) override;
    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listSectionHeaderForSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    std::optional<float> listHeightForItemAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    // The path comes as a pointer here and can be null, unlike the reference that the row and
    // height callbacks get; test it before use.
    bool listWillFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidPlayItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;

private:
    // Private, so an instance can't live on the stack or be deleted by its users; they hold it
    // through pf::Ref.
    ~KRXRadioStoreGenreController() override;
    int32_t _numberOfSections() const;
    pf::Value _stationsForSectionAtIndex(int32_t section) const;
    int32_t _numberOfStationsInSectionAtIndex(int32_t section) const;
    pf::Ref<KRXDataCollection> _stationForRowAtIndexPath(const pf::IndexPath& path) const;
    void _buildList();
    void _updatePreviewWithStation(const pf::Ref<KRXDataCollection>& station);
    void _updatePreviewStationMetadata();
    void _spinnerTimerHandler();
    void _loadNextTrackArtwork(KRXRadioStationPreviewController& controller);
    bool _previewsStation(const KRXDataCollection& station) const;
    void _releasePreview();

    pf::Ref<KRXDataCollection> _parentNode;
    pf::Ref<KRXDataClient> _dataClient;
    pf::Ref<KRXDataQuery> _subgenreQuery;
    // This field doesn't keep the timer alive. Take a strongRef() and test it before each use.
    pf::Weak<pf::Timer> _spinnerTimer;
    pf::Value _sections;
    pf::Ref<KRXRadioStationPreviewController> _stationPreviewController;
};
