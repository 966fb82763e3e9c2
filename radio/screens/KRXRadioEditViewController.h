/*
 * Joins a list of stations to a stations data source: the controller is the list's data source and
 * delegate, and also observes the stations source for changes. Stations reach the list through
 * path and identifier lookups, so a row is found again by its identifier after its position has
 * changed. Two timers, one for the spinner and one for the explicit-content setting, are held
 * weakly beside the data they concern. The public accessors expose this state for reading and do
 * not change it.
 */
#pragma once

#include "radio/service/KRXRadioStationsChangeObserver.h"
#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"

#include <string>

// Forward declarations are enough because the members hold these types through references. The
// constructor and destructor are therefore declared without bodies here and need the full types
// where they are defined.
class GXMediaMenuView;
class KRXDataCollection;
class KRXImage;
class KRXRadioStationsDataSource;
namespace pf {
class Notification;
class Timer;
}  // namespace pf

// The radio's Edit tab: the switch that allows or forbids explicit content on the radio, then
// the user's own stations. A station row opens its settings; the trash can beside it deletes the
// station after a confirmation. The stations come from the shared stations data source, in its
// order. Main thread.
class KRXRadioEditViewController final : public GXViewController,
                                         public GXListViewDataSource,
                                         public GXListViewDelegate,
                                         public KRXRadioStationsChangeObserver {
public:
    static constexpr double kSpinnerDelay = 1.5;
    static constexpr double kExplicitCommitDelay = 15.0;
    static constexpr double kTrashCanFadeDuration = 0.25;
    static constexpr const char* kExplicitItemIdentifier = "KRXRadioEditExplicitItemIdentifier";
    static constexpr const char* kListIdentifier = "RadioEditStationsMenu";

    KRXRadioEditViewController();

    // Returns the member itself by reference, so a caller that needs the data source for longer
    // than this controller lives must copy the Ref.
    const pf::Ref<KRXRadioStationsDataSource>& dataSource() const { return _dataSource; }
    // A borrowed pointer, valid while the controller keeps its own reference to the view.
    GXMediaMenuView* mediaMenuView() const { return _mediaMenuView.get(); }
    // True for as long as the timer object is alive. There is no separate flag to keep in step
    // with it.
    bool hasSpinnerTimer() const { return bool(_spinnerTimer.strongRef()); }
    bool hasExplicitSettingTimer() const { return bool(_explicitSettingChangedTimer.strongRef()); }
    bool lastExplicitContentSetting() const { return _lastExplicitContentSetting; }
    // Whether section 0 holds the explicit-content row.
    bool showsExplicitRow() const;

    void wasPushed() override;
    void controlWasActivated() override;
    void controlWasDeactivated() override;
    void windowMaxBoundsChanged() override;

    void radioStationsDataSourceWillChangeStations(KRXRadioStationsDataSource& dataSource) override;
    void radioStationsDataSourceDidChangeStations(KRXRadioStationsDataSource& dataSource) override;
    void radioStationsDataSourceDidChangeStatus(KRXRadioStationsDataSource& dataSource) override;

    std::optional<int32_t> numberOfSectionsInList(GXListView& list) override;
    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listSectionHeaderForSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    std::optional<std::string> listItemIDForIndexPath(GXListView& list, const pf::IndexPath& path) override;
    std::optional<pf::Ref<pf::IndexPath>> listIndexPathForItemID(GXListView& list, const std::string& itemID) override;
    bool listWasActivated(GXListView& list) override;
    std::optional<float> listHeightForSectionHeader(GXListView& list, int32_t section) override;
    std::optional<float> listHeightForItemAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    // The focus, select and play callbacks take the path as a pointer, so unlike the row methods
    // above they have to deal with null.
    bool listWillFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidPlayItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;

private:
    // Private, so the controller cannot be placed on the stack or deleted directly through this
    // type.
    ~KRXRadioEditViewController() override;
    void _loadImages();
    void _buildMediaMenuView();
    void _startSpinnerTimer();
    void _stopSpinnerTimer();
    void _showSpinner();
    size_t _numberOfStations() const;
    pf::Ref<KRXDataCollection> _stationForRowAtIndexPath(const pf::IndexPath& path) const;
    pf::Ref<pf::IndexPath> _indexPathForStationWithIdentifier(const std::string& identifier) const;
    pf::Ref<GXControl> _explicitRow() const;
    pf::Ref<GXControl> _menuItemForStation(const KRXDataCollection& station) const;
    std::string _stringValueForCurrentExplicitnessOption() const;
    void _toggleExplicitContentAllowed();
    void _updatePreviewForItemAtIndexPath(const pf::IndexPath* path);
    void _explicitSettingChanged(pf::Notification* notification);
    void _reloadExplicitRow();
    void _updateExplicitSetting();

    pf::Ref<KRXRadioStationsDataSource> _dataSource;
    // Weak, so this member does not keep the timer alive; something else has to own it while it
    // runs.
    pf::Weak<pf::Timer> _spinnerTimer;
    pf::Ref<GXMediaMenuView> _mediaMenuView;
    pf::Ref<KRXImage> _trashCanImage;
    pf::Ref<KRXImage> _menuDefaultImage;
    pf::Weak<pf::Timer> _explicitSettingChangedTimer;
    bool _lastExplicitContentSetting = false;
};
