/*
 * Declares a controller that stands between the stations view and its data source, taking the
 * observer, data source and delegate roles itself. It owns the view and holds a reference to the
 * data source, while it hands itself to both as a weak reference. The view exists only from the
 * first push onward, so the observer callbacks and the binding have to work without it.
 */
#pragma once

#include "radio/screens/KRXRadioStationsView.h"
#include "radio/service/KRXRadioStationsChangeObserver.h"
#include "ui/controllers/GXViewController.h"

#include <functional>

namespace pf {
class Timer;
}
class KRXBindingAdaptor;
class KRXDataCollection;
class KRXRadioStationsDataSource;

// The radio's Stations tab: the featured and the user's own stations from the shared stations
// data source, a wait prompt while they load (after 1.5 s), an alert when they cannot be had.
// Choosing a station plays it; the create tile opens the add-station screen.
class KRXRadioStationsController final : public GXViewController,
                                         public KRXRadioStationsChangeObserver,
                                         public KRXRadioStationsViewDataSource,
                                         public KRXRadioStationsViewDelegate {
public:
    // In seconds, counted again from each start of the timer. A load that finishes sooner shows no
    // prompt.
    static constexpr double kSpinnerDelay = 1.5;

    KRXRadioStationsController();

    static const char* FeaturedStationsDividerHiddenBinding() { return "FeaturedStationsDividerHiddenBinding"; }
    // The featured divider's label shows while the bound value is true.
    void bindFeaturedStationsDividerHiddenBindingToObjectWithKeyPathOptions(pf::Object& object, const std::string& keyPath,
                                                                           const pf::Value& options);
    // Reads the bound value again and passes it to the view; does nothing before the first push.
    void updateBoundFeaturedStationsDividerHidden();

    // Null until wasPushed has run once.
    KRXRadioStationsView* stationsView() const { return _stationsView.get(); }
    const pf::Ref<KRXRadioStationsDataSource>& dataSource() const { return _dataSource; }
    // Null when no prompt is pending, including after the timer has fired.
    pf::Ref<pf::Timer> spinnerTimer() const;

    void wasPushed() override;
    // Every showing of the tab.
    void controlWasActivated() override;

    // KRXRadioStationsChangeObserver.
    void radioStationsDataSourceWillChangeStations(KRXRadioStationsDataSource& dataSource) override;
    // Comes after the matching WillChange call, which saved the selection that this one restores.
    void radioStationsDataSourceDidChangeStations(KRXRadioStationsDataSource& dataSource) override;
    void radioStationsDataSourceDidChangeStatus(KRXRadioStationsDataSource& dataSource) override;

    // KRXRadioStationsViewDataSource.
    size_t numberOfFeaturedStationsForRadioStationsView(KRXRadioStationsView&) override;
    size_t numberOfPersonalStationsForRadioStationsView(KRXRadioStationsView&) override;
    // Returns a new tile on each call, or null when the index is out of range.
    pf::Ref<KRXRadioStationControl> radioStationsViewItemForFeaturedStationAtIndex(KRXRadioStationsView&, size_t index) override;
    pf::Ref<KRXRadioStationControl> radioStationsViewItemForPersonalStationAtIndex(KRXRadioStationsView&, size_t index) override;
    // Returns nullopt when no station in the current list has the identifier.
    std::optional<size_t> radioStationsViewIndexForFeatuedStationWithIdentifier(KRXRadioStationsView&, const std::string& identifier) override;
    std::optional<size_t> radioStationsViewIndexForPersonalStationWithIdentifier(KRXRadioStationsView&, const std::string& identifier) override;
    // Returns an empty string when the index is out of range.
    std::string radioStationsViewIdentifierForFeaturedStationAtIndex(KRXRadioStationsView&, size_t index) override;
    std::string radioStationsViewIdentifierForPersonalStationAtIndex(KRXRadioStationsView&, size_t index) override;

    // KRXRadioStationsViewDelegate.
    void radioStationsViewDidSelectFeaturedStationAtIndex(KRXRadioStationsView&, size_t index) override;
    void radioStationsViewDidSelectPersonalStationAtIndex(KRXRadioStationsView&, size_t index) override;
    void didSelectStationCreationButtonForRadioStationsView(KRXRadioStationsView&) override;
    void radioStationsViewDidMovePersonalStationAtIndexToIndex(KRXRadioStationsView&, size_t from, size_t to) override;
    void radioStationsViewDidBeginEditing(KRXRadioStationsView&) override;
    void radioStationsViewDidEndEditing(KRXRadioStationsView&) override;

private:
    // Private, so code outside the class cannot delete the controller directly; its lifetime is
    // left to reference counting.
    ~KRXRadioStationsController() override;

    std::vector<pf::Ref<KRXDataCollection>> personalStations() const;
    std::vector<pf::Ref<KRXDataCollection>> featuredStations() const;
    bool _shouldHideFeaturedStationsDivider() const;
    void _startSpinnerTimer();
    void _stopSpinnerTimer();
    void _showSpinner();
    void _showStationsView();

    pf::Ref<KRXRadioStationsView> _stationsView;
    pf::Ref<KRXRadioStationsDataSource> _dataSource;
    // Weak, so it empties by itself once the timer is gone.
    pf::Weak<pf::Timer> _spinnerTimer;
    // Null until a binding is made; the destructor releases it explicitly.
    pf::Ref<KRXBindingAdaptor> _bindingAdaptor;
    // Keeps later pushes from building a second view and losing the state of the first.
    bool _pushedOnce = false;
};
