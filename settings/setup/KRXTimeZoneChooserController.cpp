/*
 * Shows the cities found by a search agent and is itself the provider, row factory and selection
 * handler of the result list. The agent first stores its matches through setMatchedCities and then
 * reports the chooser as provider, so the rows asked for by index belong to the new matches. What
 * travels from the data to the row and on to the selection is the city's identifier string, not a
 * pointer into the matches. Two one-shot timers, for the opening search and for leaving, hold the
 * chooser weakly.
 */
#include "settings/setup/KRXTimeZoneChooserController.h"

#include "platform/base/Date.h"
#include "platform/foundation/Timer.h"
#include "platform/services/Internationalization.h"
#include "settings/setup/KRXTimeZoneSearchAgent.h"
#include "settings/setup/KRXTimeZoneUtility.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/lists/GXListControl.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/textentry/GXTextEntryHistoryInterface.h"
#include "ui/widgets/KRXImageUtilities.h"

namespace {

// The history store keeps its clients for the life of the process: one registration serves
// every chooser.
void registerHistoryClientOnce() {
    // Set only after a registration went through, so a chooser made while there is no history
    // store leaves the task to the next one.
    static bool registered = false;
    if (registered) return;
    auto* history = GXTextEntryHistoryInterface::shared();
    if (!history) return;
    history->registerClientWithTextEntryBehaviorsMaxItemsPerBehavior(kKRXTimeZoneChooserHistoryClient,
                                                                      {kKRXTimeZoneChooserHistoryBehavior}, 0);
    registered = true;
}

}  // namespace

// The base class needs its agent before this object is complete, so the agent starts without a
// controller and is given one in the body. The cast there relies on searchAgent() being the agent
// passed here.
KRXTimeZoneChooserController::KRXTimeZoneChooserController()
    : KRXSearchController(KRXTimeZoneSearchAgent::agentForController(nullptr)) {
    registerHistoryClientOnce();
    static_cast<KRXTimeZoneSearchAgent*>(searchAgent())->setController(this);
    setHeaderTitle(localizedStoreString("TimeZoneChooserTitle"));
    setSearchFieldLabel(localizedStoreString("TimeZoneChooserSearchPrompt"));
    setTextEntryHistoryClientTextEntryBehavior(std::string(kKRXTimeZoneChooserHistoryClient),
                                               std::string(kKRXTimeZoneChooserHistoryBehavior));
    displayTextEntryHistoryForClientsTextEntryBehaviors({kKRXTimeZoneChooserHistoryClient},
                                                        {kKRXTimeZoneChooserHistoryBehavior});
}

KRXTimeZoneChooserController::~KRXTimeZoneChooserController() {
    if (_openingSearch) _openingSearch->invalidate();
    if (_pop) _pop->invalidate();
}

void KRXTimeZoneChooserController::setMatchedCities(std::vector<pf::City> cities) { _matchedCities = std::move(cities); }

void KRXTimeZoneChooserController::wasPushed() {
    KRXSearchController::wasPushed();
    pf::Weak<KRXTimeZoneChooserController> weakThis(this);
    // A second push within the delay replaces the pending search instead of adding another.
    if (_openingSearch) _openingSearch->invalidate();
    _openingSearch = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kOpeningSearchDelay, false, [weakThis](pf::Timer*) {
        auto self = weakThis.strongRef();
        if (!self) return;
        // The term leaves the country out, as the agent matches it against city names. Without a
        // current city no search is started.
        if (auto city = KRXTimeZoneUtility::timeZoneCityDisplayNameIncludingCountry(false)) self->searchWithString(*city);
    });
}

void KRXTimeZoneChooserController::wasPopped() {
    KRXSearchController::wasPopped();
    if (_openingSearch) _openingSearch->invalidate();
    // The agent hands this chooser over as a counted provider; emptying the list lets go of it, so
    // that the chooser is not kept alive by its own list.
    list()->setProviders({});
}

// The pointer aims into _matchedCities and is good only until the next setMatchedCities. It is
// null when the identifier is not among the present matches.
const pf::City* KRXTimeZoneChooserController::cityWithIdentifier(const std::string& identifier) const {
    for (const pf::City& city : _matchedCities)
        if (city.classicIdentifier == identifier) return &city;
    return nullptr;
}

pf::Value KRXTimeZoneChooserController::dataAtIndex(int32_t index) const {
    // With three matches the indexes 0 to 2 give an identifier, while -1 and 3 give an empty
    // value.
    if (index < 0 || index >= dataCount()) return pf::Value();
    return pf::Value(_matchedCities[size_t(index)].classicIdentifier);
}

std::optional<std::string> KRXTimeZoneChooserController::hashForDataAtIndex(int32_t index) const {
    if (index < 0 || index >= dataCount()) return std::nullopt;
    return _matchedCities[size_t(index)].displayNameIncludingCountry(true);
}

pf::IRef<GXControlFactory> KRXTimeZoneChooserController::controlFactory() const {
    // The interface method is const but the factory reference is not, hence the cast.
    return pf::IRef<GXControlFactory>(pf::Ref<KRXTimeZoneChooserController>(const_cast<KRXTimeZoneChooserController*>(this)));
}

pf::Ref<GXControl> KRXTimeZoneChooserController::controlForData(const pf::Value& datum, GXControl*, GXControl*) {
    // A row may still be asked for with an identifier from an earlier search; it then gets a
    // placeholder.
    const pf::City* city = datum.isString() ? cityWithIdentifier(datum.stringValue()) : nullptr;
    if (!city) return placeholderControl();
    auto item = GXMenuItem::control();
    item->setText(city->displayNameIncludingCountry(true));
    item->setDetailedText(pf::timeZoneDisplayName(city->timeZoneName, pf::Date::now(), pf::systemLanguage()));
    // The row carries the identifier, so choosing it works even after the matches have been
    // replaced.
    item->setObject(pf::Value::dictionary({{kKRXTimeZoneChooserCityIDKey, city->classicIdentifier}}));
    item->setSelectionHandler(pf::IRef<GXSelectionHandler>(pf::Ref<KRXTimeZoneChooserController>(this)));
    return item;
}

bool KRXTimeZoneChooserController::handleSelectionForControl(GXControl& control) {
    const pf::Value& cityID = control.object()[kKRXTimeZoneChooserCityIDKey];
    // A control without a city counts as handled: no zone is set and the screen stays.
    if (!cityID.isString()) return true;
    // A refusal is logged by the utility; the screen leaves either way, as the General screen
    // shows the zone that holds.
    (void)KRXTimeZoneUtility::setTimeZoneFromCityID(cityID.stringValue());
    pf::Weak<KRXTimeZoneChooserController> weakThis(this);
    // Another choice within the delay starts it afresh, so one removal follows the last choice.
    if (_pop) _pop->invalidate();
    _pop = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kPopDelay, false, [weakThis](pf::Timer*) {
        auto self = weakThis.strongRef();
        if (!self) return;
        // Removes this very controller and not whatever is on top, so a screen pushed during the
        // delay is not taken away in its place.
        if (GXControllerStack* stack = self->stack()) stack->removeController(pf::Ref<GXController>(self));
    });
    return true;
}
