#pragma once

#include "platform/base/Value.h"
#include "radio/service/KRXRadioStationsChangeObserver.h"
#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"
#include "ui/textentry/GXTextField.h"

#include <string>
#include <vector>

class GXMediaMenuView;
class GXHeaderControl;
class GXTextEntryController;
class KRXBindingAdaptor;
class KRXDataCollection;
class KRXDataQuery;
class KRXImage;
class KRXRadioStationsDataSource;
namespace pf {
class Timer;
}

// The settings screen of one of the user's stations: rename it, step its song mix, see and edit
// what it plays more of and never plays, add to those through the station search, delete it.
// Every change goes to the radio data client as a query. Main thread.
class KRXRadioStationEditController final : public GXViewController,
                                            public GXListViewDataSource,
                                            public GXListViewDelegate,
                                            public KRXRadioStationsChangeObserver,
                                            public GXTextFieldDelegate {
public:
    enum SectionType { kSectionStation = 0, kSectionPlayMore = 1, kSectionNeverPlay = 2, kSectionDelete = 3 };
    enum RowType { kRowName = 0, kRowMix = 1 };
    static constexpr double kSpinnerDelay = 1.5;
    static constexpr double kMixCommitDelay = 15.0;
    static constexpr double kReloadAfterAddDelay = 1.0;
    static constexpr int32_t kNameLengthLimit = 50;
    static constexpr const char* kNameHistoryClient = "com.zelto.dorvane.stationName";
    static constexpr const char* kNameHistoryBehavior = "com.zelto.dorvane.behaviour.statioName";

    explicit KRXRadioStationEditController(pf::Ref<KRXDataCollection> station);

    const pf::Ref<KRXDataCollection>& station() const { return _station; }
    const std::string& stationName() const { return _stationName; }
    const pf::Value& stationMixType() const { return _stationMixType; }
    // Null until loaded; then the likes and the bans, each an array of item dictionaries.
    const pf::Value& stationLikesBans() const { return _stationLikesBans; }
    const pf::Ref<KRXDataQuery>& likesQuery() const { return _likesQuery; }
    GXMediaMenuView* mediaMenuView() const { return _mediaMenuView.get(); }
    GXTextEntryController* stationNameController() const { return _stationNameController.get(); }
    bool hasSpinnerTimer() const { return bool(_spinnerTimer.strongRef()); }
    bool hasMixTimer() const { return bool(_mixTypeChangedTimer.strongRef()); }
    std::vector<SectionType> sectionTypes() const;

    void wasPushed() override;
    void wasPopped() override;
    void controlWasActivated() override;
    void controlWasDeactivated() override;

    std::optional<int32_t> numberOfSectionsInList(GXListView& list) override;
    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listSectionHeaderForSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    std::optional<float> listHeightForSectionHeader(GXListView& list, int32_t section) override;
    std::optional<float> listHeightForItemAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidPlayItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;

    // Left empty on the box: the station name is sent once editing ends, so a keystroke asks nothing.
    void textDidChange(GXTextFieldControl&) override {}
    void textDidEndEditing(GXTextFieldControl& field) override;

    void radioStationsDataSourceDidChangeStations(KRXRadioStationsDataSource& dataSource) override;

    // The seed item a chosen search result adds to the lists; null without seeds.
    static pf::Value seedTrackFromStationDict(const pf::Ref<KRXDataCollection>& result);
    static std::optional<std::string> stringForMixType(const pf::Value& mixType);

private:
    ~KRXRadioStationEditController() override;
    std::vector<RowType> _stationSectionRowTypes() const;
    SectionType _sectionTypeForSectionAtIndex(int32_t section) const;
    int32_t _numberOfRowsInSectionWithType(SectionType type) const;
    pf::Value _itemsForSectionType(SectionType type) const;
    pf::Ref<GXControl> _menuItemForTrack(const pf::Value& item);
    pf::Ref<GXControl> _nameRow();
    pf::Ref<GXControl> _mixRow();
    void _openSearch(SectionType type);
    void _addSearchResult(const pf::Ref<KRXDataCollection>& result, int64_t likeValue);
    void _removeItem(SectionType type, size_t index);
    void _executeQuery();
    void _scheduleReload();
    void _updateMixType();
    void _setupMediaMenuView();
    void _showSpinner();
    void _didDeleteStation();
    void _reloadList();

    pf::Ref<KRXDataCollection> _station;
    pf::Ref<KRXRadioStationsDataSource> _stationsDataSource;
    std::string _stationName;
    pf::Value _stationMixType;
    pf::Value _requestedMixType;  // the last mix asked of the service, null before any
    bool _canEditName = false;
    bool _canEditMixType = false;
    bool _canLikeOrBanItems = false;
    pf::Ref<GXMediaMenuView> _mediaMenuView;
    pf::Ref<GXHeaderControl> _header;
    pf::Weak<pf::Timer> _spinnerTimer;
    pf::Weak<pf::Timer> _mixTypeChangedTimer;
    pf::Weak<pf::Timer> _reloadTimer;
    pf::Ref<KRXDataQuery> _likesQuery;
    pf::Value _stationLikesBans;
    pf::Ref<KRXImage> _trashCanImage;
    pf::Ref<KRXImage> _menuDefaultImage;
    pf::Ref<GXTextEntryController> _stationNameController;
    std::vector<pf::Ref<KRXBindingAdaptor>> _rowBindings;
};
