/*
 * Connects the stations data source to the stations view and decides which of three views is on
 * screen: the stations, a loading prompt or an alert. Status changes from the data source drive
 * that choice, and being pushed or activated covers a status reached earlier. The view asks this
 * class for counts, tiles and identifiers, and each answer is read from the data source's current
 * lists, with no copy kept here. Selections, moves and editing go the other way, from the view
 * through this class to playback, navigation or the data source.
 */
#include "radio/screens/KRXRadioStationsController.h"

#include "platform/foundation/Timer.h"
#include "platform/services/KRXBindingAdaptor.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataProperties.h"
#include "radio/screens/KRXRadioScreenParts.h"
#include "radio/screens/KRXRadioStationControl.h"
#include "radio/screens/KRXRadioSubScreens.h"
#include "radio/service/KRXRadioDataClient.h"
#include "radio/service/KRXRadioMetricsController.h"
#include "radio/service/KRXRadioStationsDataSource.h"
#include "radio/service/KRXRadioUtilites.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/widgets/KRXImageUtilities.h"

namespace {

// Personal stations are identified by their numeric ID as text, featured ones by their station
// hash. An identifier therefore has meaning only within its own list, and the lookups further down
// must use the same helper that produced it.
std::string personalIdentifier(const KRXDataCollection& station) {
    return std::to_string(station.valueForProperty(kKRXDataPropertyID).intValue());
}

std::string featuredIdentifier(const KRXDataCollection& station) {
    return station.valueForProperty(kKRXDataPropertyStationHash).stringValue();
}

}  // namespace

KRXRadioStationsController::KRXRadioStationsController() {
    setTitle(localizedStoreString("RadioStations"));
    setIdentifier("RadioStations");
    setShowsHeader(true);
    // The observer is passed as a weak reference, so the data source does not keep this controller
    // alive.
    _dataSource = KRXRadioStationsDataSource::stationsDataSourceWithObserver(pf::IWeak<KRXRadioStationsChangeObserver>(this));
}

KRXRadioStationsController::~KRXRadioStationsController() {
    _stopSpinnerTimer();
    if (_bindingAdaptor) _bindingAdaptor->releaseBindingAdaptor();
}

pf::Ref<pf::Timer> KRXRadioStationsController::spinnerTimer() const { return _spinnerTimer.strongRef(); }

// A list the data source does not have yet reads as empty, so callers need no separate case for
// it. The result is a vector of the caller's own, which stays valid if the data source changes its
// list meanwhile.
std::vector<pf::Ref<KRXDataCollection>> KRXRadioStationsController::personalStations() const {
    return _dataSource->personalStations().value_or(KRXRadioStationsDataSource::Stations{});
}

std::vector<pf::Ref<KRXDataCollection>> KRXRadioStationsController::featuredStations() const {
    return _dataSource->featuredStations().value_or(KRXRadioStationsDataSource::Stations{});
}

// The binding.

void KRXRadioStationsController::bindFeaturedStationsDividerHiddenBindingToObjectWithKeyPathOptions(
    pf::Object& object, const std::string& keyPath, const pf::Value& options) {
    // One adaptor serves all calls and is created by the first. Until then
    // _shouldHideFeaturedStationsDivider answers false and the divider stays visible.
    if (!_bindingAdaptor) _bindingAdaptor = KRXBindingAdaptor::bindingAdaptorForObject(*this);
    // The change block holds the controller weakly, since the controller owns the adaptor that is
    // given the block; a strong capture could keep both alive.
    pf::Weak<KRXRadioStationsController> weak(this);
    _bindingAdaptor->establishBinding(FeaturedStationsDividerHiddenBinding(), object, keyPath, options, [weak] {
        if (auto self = weak.strongRef()) self->updateBoundFeaturedStationsDividerHidden();
    });
    // Applies the present value at once instead of waiting for its first change.
    updateBoundFeaturedStationsDividerHidden();
}

bool KRXRadioStationsController::_shouldHideFeaturedStationsDivider() const {
    if (!_bindingAdaptor) return false;
    // The bound value is inverted here: true means the divider is shown, in spite of the binding's
    // name.
    return !_bindingAdaptor->valueForBinding(FeaturedStationsDividerHiddenBinding()).boolValue();
}

void KRXRadioStationsController::updateBoundFeaturedStationsDividerHidden() {
    // Before the first push there is no view to update; wasPushed reads the same value when it
    // creates one, so an early binding is not lost.
    if (_stationsView) _stationsView->setFeaturedStationsDividerHidden(_shouldHideFeaturedStationsDivider());
}

// Showing.

void KRXRadioStationsController::wasPushed() {
    // The view is built on the first push and kept for later ones. It has its titles and divider
    // state before it gets its data source and delegate.
    if (!_pushedOnce) {
        _pushedOnce = true;
        _stationsView = pf::make<KRXRadioStationsView>();
        _stationsView->setTitle(title());
        _stationsView->setFeaturedStationsDividerHidden(_shouldHideFeaturedStationsDivider());
        _stationsView->setFeaturedStationsTitle(localizedStoreString("RadioFeaturedStations"));
        _stationsView->setPersonalStationsTitle(localizedStoreString("RadioPersonalizedStationsTitle"));
        _stationsView->setDataSource(pf::IWeak<KRXRadioStationsViewDataSource>(this));
        _stationsView->setDelegate(pf::IWeak<KRXRadioStationsViewDelegate>(this));
    }
    // The data source may have finished before this push, in which case no status change will
    // follow, so the status is checked here. A failed load is left to controlWasActivated, which
    // retries it.
    switch (_dataSource->status()) {
        case KRXRadioStationsDataSource::kStatusLoaded: _showStationsView(); break;
        case KRXRadioStationsDataSource::kStatusIdle:
        case KRXRadioStationsDataSource::kStatusLoading: _startSpinnerTimer(); break;
        default: break;
    }
    GXViewController::wasPushed();
}

void KRXRadioStationsController::controlWasActivated() {
    GXViewController::controlWasActivated();
    if (_dataSource->status() == KRXRadioStationsDataSource::kStatusFailed) {
        // The timer starts before the reload, so a status change delivered during reloadData can
        // still cancel it. In the reverse order, a timer started after a quick result would cover
        // that result with the prompt 1.5 seconds later.
        _startSpinnerTimer();
        _dataSource->reloadData();
    }
    if (auto metrics = KRXRadioDataClient::radioDataClient()->metricsController()) metrics->reportViewedStationsPage();
}

void KRXRadioStationsController::_showStationsView() {
    // Data is reloaded only when the stations view is about to replace another view. When it is
    // already showing, radioStationsDataSourceDidChangeStations keeps it current.
    if (view() != _stationsView.get()) _stationsView->reloadData();
    setView(_stationsView);
}

void KRXRadioStationsController::_startSpinnerTimer() {
    // Cancels any pending timer first, so at most one can fire for this controller.
    _stopSpinnerTimer();
    pf::Weak<KRXRadioStationsController> weak(this);
    auto timer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kSpinnerDelay, false, [weak](pf::Timer*) {
        if (auto self = weak.strongRef()) self->_showSpinner();
    });
    _spinnerTimer = pf::Weak<pf::Timer>(timer.get());
}

void KRXRadioStationsController::_stopSpinnerTimer() {
    // Invalidating matters as much as dropping the reference: a load that ends after 0.8 seconds
    // must stop the prompt due at 1.5.
    if (auto timer = _spinnerTimer.strongRef()) timer->invalidate();
    _spinnerTimer = pf::Weak<pf::Timer>();
}

void KRXRadioStationsController::_showSpinner() {
    // The one-shot timer has fired, so spinnerTimer should no longer report it as pending.
    _spinnerTimer = pf::Weak<pf::Timer>();
    setView(KRXRadioLoadingPrompt());
}

// The data source.

void KRXRadioStationsController::radioStationsDataSourceWillChangeStations(KRXRadioStationsDataSource&) {
    // The view's identifier callbacks read the live lists, so the selection has to be saved while
    // the old lists are still in place.
    if (_stationsView) _stationsView->updatePersistentSavedSelection();
}

void KRXRadioStationsController::radioStationsDataSourceDidChangeStations(KRXRadioStationsDataSource&) {
    if (!_stationsView) return;
    // Reload comes before restore, so that the saved selection is looked up among the new items.
    _stationsView->reloadData();
    _stationsView->restorePersistentSelection();
}

void KRXRadioStationsController::radioStationsDataSourceDidChangeStatus(KRXRadioStationsDataSource& dataSource) {
    switch (dataSource.status()) {
        case KRXRadioStationsDataSource::kStatusLoaded:
            _stopSpinnerTimer();
            // If loading ends before the first push, nothing is shown yet; wasPushed then finds
            // the loaded status.
            if (_stationsView) _showStationsView();
            break;
        case KRXRadioStationsDataSource::kStatusFailed:
            _stopSpinnerTimer();
            // The alert replaces whatever was showing. It stays until a load succeeds or the
            // loading prompt takes its place on a retry.
            setView(GXAlertControl::alertOfTypeTitledPrimaryTextSecondaryText(
                2, std::nullopt, localizedStoreString("RadioUnavailable"), localizedStoreString("RadioUnavailableDescription")));
            break;
        default:
            break;
    }
}

// The view's data source.

size_t KRXRadioStationsController::numberOfFeaturedStationsForRadioStationsView(KRXRadioStationsView&) {
    return featuredStations().size();
}

size_t KRXRadioStationsController::numberOfPersonalStationsForRadioStationsView(KRXRadioStationsView&) {
    return personalStations().size();
}

pf::Ref<KRXRadioStationControl> KRXRadioStationsController::radioStationsViewItemForFeaturedStationAtIndex(KRXRadioStationsView&,
                                                                                                          size_t index) {
    auto stations = featuredStations();
    // The list may have shrunk since the view took its count, so a stale index gives a null tile.
    if (index >= stations.size()) return nullptr;
    return pf::make<KRXRadioStationControl>(stations[index], KRXStackAttributes::kStyleFeatured);
}

pf::Ref<KRXRadioStationControl> KRXRadioStationsController::radioStationsViewItemForPersonalStationAtIndex(KRXRadioStationsView&,
                                                                                                          size_t index) {
    auto stations = personalStations();
    if (index >= stations.size()) return nullptr;
    return pf::make<KRXRadioStationControl>(stations[index], KRXStackAttributes::kStylePersonal);
}

std::optional<size_t> KRXRadioStationsController::radioStationsViewIndexForFeatuedStationWithIdentifier(
    KRXRadioStationsView&, const std::string& identifier) {
    auto stations = featuredStations();
    // A linear search that returns the first match, so if two stations shared a hash the earlier
    // one would be found.
    for (size_t index = 0; index < stations.size(); ++index)
        if (featuredIdentifier(*stations[index]) == identifier) return index;
    return std::nullopt;
}

std::optional<size_t> KRXRadioStationsController::radioStationsViewIndexForPersonalStationWithIdentifier(
    KRXRadioStationsView&, const std::string& identifier) {
    auto stations = personalStations();
    for (size_t index = 0; index < stations.size(); ++index)
        if (personalIdentifier(*stations[index]) == identifier) return index;
    return std::nullopt;
}

std::string KRXRadioStationsController::radioStationsViewIdentifierForFeaturedStationAtIndex(KRXRadioStationsView&, size_t index) {
    auto stations = featuredStations();
    // An index past the end gives an empty identifier.
    return index < stations.size() ? featuredIdentifier(*stations[index]) : std::string();
}

std::string KRXRadioStationsController::radioStationsViewIdentifierForPersonalStationAtIndex(KRXRadioStationsView&, size_t index) {
    auto stations = personalStations();
    return index < stations.size() ? personalIdentifier(*stations[index]) : std::string();
}

// The view's delegate.

void KRXRadioStationsController::radioStationsViewDidSelectFeaturedStationAtIndex(KRXRadioStationsView&, size_t index) {
    auto stations = featuredStations();
    // The index is checked against the current list, and a stale one plays nothing.
    if (index < stations.size()) KRXRadioUtilites::playbackStationInitialTracks(stations[index], std::nullopt);
}

void KRXRadioStationsController::radioStationsViewDidSelectPersonalStationAtIndex(KRXRadioStationsView&, size_t index) {
    auto stations = personalStations();
    if (index < stations.size()) KRXRadioUtilites::playbackStationInitialTracks(stations[index], std::nullopt);
}

void KRXRadioStationsController::didSelectStationCreationButtonForRadioStationsView(KRXRadioStationsView&) {
    // Without a controller stack there is nowhere to push the screen, and the press has no effect.
    if (GXControllerStack* stack = GXApplicationStackManager::sharedInstance()->stack())
        stack->pushController(KRXRadioSubScreens::makeAddController());
}

void KRXRadioStationsController::radioStationsViewDidMovePersonalStationAtIndexToIndex(KRXRadioStationsView&, size_t from,
                                                                                     size_t to) {
    // Both values are station indexes, not grid indexes; the view has already converted them and
    // ruled out the create tile.
    _dataSource->movePersonalStationAtIndexToIndex(from, to);
}

void KRXRadioStationsController::radioStationsViewDidBeginEditing(KRXRadioStationsView&) { _dataSource->beginEditing(); }

void KRXRadioStationsController::radioStationsViewDidEndEditing(KRXRadioStationsView&) { _dataSource->endEditing(); }
