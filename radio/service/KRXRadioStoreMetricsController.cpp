/*
 * Builds the metrics events of the radio screens, for page views, account changes, searches,
 * impressions and clicks, and hands them to one metrics controller. A report method makes an event
 * of its kind, fills in what is special to it and passes it to _insertEvent, which adds the common
 * fields. The configuration from the store's URL bag names the dictionary keys that serve as
 * target and impression identifiers, so those lookups depend on the bag values loaded last. Clicks
 * also carry a chain of locations, from the chosen row out to the results list.
 */
#include "radio/service/KRXRadioStoreMetricsController.h"

#include "settings/network/GXIPConfiguration.h"

#include "platform/base/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMainThread.h"
#include "platform/services/KRXStoreURLBag.h"
#include "platform/store/QVDevice.h"
#include "platform/store/QVMetricsConfiguration.h"
#include "platform/store/QVMetricsController.h"
#include "platform/store/QVMetricsEvent.h"
#include "radio/service/KRXRadioDataClient.h"
#include "radio/service/KRXRadioMetricsEventFieldProvider.h"
#include "radio/service/KRXRadioSearchResultsSection.h"
#include "radio/service/KRXStoreRadioStation.h"

namespace {

constexpr const char* kLog = kKRXRadioLogComponent;
constexpr int64_t kWiredInterface = 0;
constexpr int64_t kWirelessInterface = 1;

// Account event identifiers.
constexpr int64_t kSignIn = 0;
constexpr int64_t kSignOut = 1;

// Identifiers may arrive as text or as numbers, while the callers need text. Text passes unchanged
// and the integer 42 becomes "42"; real numbers and other kinds go through the formatter, so a
// fraction is not forced through the integer path.
std::string textOf(const pf::Value& value) {
    if (value.isString()) return value.stringValue();
    if (value.isNumber()) return value.isReal() ? pf::format("%@", value) : std::to_string(value.intValue());
    return pf::format("%@", value);
}

// A store station's dictionary; none for other kinds.
pf::Value storeDictionary(const pf::Ref<KRXDataCollection>& station) {
    // The cast gives null both for a null station and for one of another kind, so callers need to
    // test only the returned value.
    auto* store = dynamic_cast<KRXStoreRadioStation*>(station.get());
    return store ? store->radioStation() : pf::Value();
}

}  // namespace

KRXRadioStoreMetricsController::KRXRadioStoreMetricsController() : _metricsController(pf::make<QVMetricsController>()) {
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &KRXRadioStoreMetricsController::_urlBagDidLoad, KRXURLBagDidLoadNotification, nullptr);
    // The bag's present values are used at once; the notification registered above brings in later
    // ones.
    _reloadValuesFromBag();
}

KRXRadioStoreMetricsController::~KRXRadioStoreMetricsController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

void KRXRadioStoreMetricsController::_reloadValuesFromBag() {
    pf::Value values = KRXStoreURLBag::sharedInstance()->valueForKey(QVMetricsURLBagKey);
    // Kept in a member as well as given to the controller, because the identifier lookups below
    // read their key lists from it. A reload replaces the whole object, so key lists from the
    // earlier bag do not linger.
    _globalConfiguration = pf::make<QVMetricsConfiguration>(values);
    _metricsController->setGlobalConfiguration(_globalConfiguration);
    _metricsController->setFlushTimerEnabled(true);
}

void KRXRadioStoreMetricsController::_urlBagDidLoad(pf::Notification*) {
    // The block may run after the controller is gone. A weak reference lets it do nothing then,
    // instead of prolonging the controller's life or using a dangling pointer.
    pf::Weak<KRXRadioStoreMetricsController> weakThis(this);
    KRXPerformBlockOnMainThread([weakThis] {
        if (auto self = weakThis.strongRef()) self->_reloadValuesFromBag();
    });
}

std::optional<std::string> KRXRadioStoreMetricsController::_preferredConnectionName() {
    // The wire wins over the air when both are up, as the box's routing prefers it.
    pf::Ref<GXIPConfiguration> network = GXIPConfiguration::currentConfiguration();
    if (!network) return std::nullopt;
    if (network->isActiveForInterface(kWiredInterface)) return std::string("Ethernet");
    if (network->isActiveForInterface(kWirelessInterface)) return std::string("WiFi");
    // With neither interface active there is no name, and _insertEvent leaves the connection field
    // out rather than sending an empty one.
    return std::nullopt;
}

// The common last step of the reports. It writes into the event it is given, which must not be
// null, and a caller's value under one of the keys set here is replaced. Fields special to an
// event therefore have to be set under other keys before this call.
void KRXRadioStoreMetricsController::_insertEvent(const pf::Ref<QVMetricsEvent>& event) {
    event->setPropertyForBodyKey("xp_radio_main", "topic");
    event->setPropertyForBodyKey(QVDevice::softwareVersion(), "clientVersion");
    event->setPropertyForBodyKey(QVDevice::currentDevice()->userAgent(), kUserAgentBodyKey);
    // The account field is added only when the server's radio client has the expected type and
    // knows an account; otherwise the event goes out without it.
    if (auto client = pf::dynamicCast<KRXRadioDataClient>(KRXDataServer::defaultServer()->dataClientOfType(kKRXDataClientTypeRadio)))
        if (std::optional<int64_t> dsid = client->accountDSID()) event->setPropertyForBodyKey(std::to_string(*dsid), kAccountBodyKey);
    event->setPropertyForBodyKey("true", "isSignedIn");
    event->setPropertyForBodyKey(KRXRadioDataClient::_clientBundleID(), "app");
    if (std::optional<std::string> connection = _preferredConnectionName()) event->setPropertyForBodyKey(*connection, "connection");
    // The log line names the event without the identity fields.
    pf::Value logged = event->dictionary();
    logged.removeObjectForKey(kUserAgentBodyKey);
    logged.removeObjectForKey(kAccountBodyKey);
    // The completion captures the reduced dictionary and not this controller, so it can run after
    // the controller is freed. A failed insertion is logged and not tried again here.
    _metricsController->insertEventWithCompletionHandler(event, [logged](pf::Ref<pf::Error> error) {
        if (error) _KRXLog(3, kLog, "Error (%@) inserting metrics event: %@", error, logged);
    });
}

// ---- Pages ------------------------------------------------------------------------------------

void KRXRadioStoreMetricsController::_reportViewedPageWithTypeNamePageIdentifierPageDetails(
    const std::string& type, const std::string& name, const pf::Value& pageIdentifier, const std::string& details) {
    auto event = pf::make<QVMetricsEvent>("page");
    event->setPropertyForBodyKey(type, "pageType");
    event->setPropertyForBodyKey(name, "page");
    // Optional fields are left out rather than sent empty: a null identifier gives no pageId, and
    // empty details give no pageDetails.
    if (!pageIdentifier.isNull()) event->setPropertyForBodyKey(pageIdentifier, "pageId");
    if (!details.empty()) event->setPropertyForBodyKey(details, "pageDetails");
    _insertEvent(event);
}

// Collects just the identifiers the station really has. A hash of "abc", an ID of 12 and a store
// ID of 0 give stationFingerprint "abc" and stationId 12, with no stationAdamId. A null station
// gives an empty dictionary, not a null value.
pf::Value KRXRadioStoreMetricsController::_pageIdentifierForStation(const pf::Ref<KRXDataCollection>& station) {
    pf::Value identifier = pf::Value::dictionary();
    if (!station) return identifier;
    pf::Value hash = station->valueForProperty(kKRXDataPropertyStationHash);
    if (hash.isString() && !hash.stringValue().empty()) identifier.setObjectForKey(hash, "stationFingerprint");
    pf::Value stationID = station->valueForProperty(kKRXDataPropertyID);
    // Zero counts as no identifier, here and for the store ID below.
    if (stationID.intValue() != 0) identifier.setObjectForKey(stationID.intValue(), "stationId");
    pf::Value adamID = station->valueForProperty(kKRXDataPropertyStationAdamID);
    if (adamID.intValue() != 0) identifier.setObjectForKey(adamID.intValue(), "stationAdamId");
    return identifier;
}

void KRXRadioStoreMetricsController::_reportViewedPageForStation(const std::string& type, const char* nameFormat,
                                                                 const pf::Ref<KRXDataCollection>& station) {
    // The same dictionary is used twice: as text in place of the format's %@ in the page name, and
    // as the pageId itself. The format must therefore hold exactly one object placeholder. The
    // station's name goes into the details, which stay empty without a station.
    pf::Value identifier = _pageIdentifierForStation(station);
    std::string details = station ? station->valueForProperty(kKRXDataPropertyName).stringValue() : std::string();
    _reportViewedPageWithTypeNamePageIdentifierPageDetails(type, pf::format(nameFormat, identifier), identifier, details);
}

void KRXRadioStoreMetricsController::reportViewedTopShelfWelcomePage() {
    _reportViewedPageWithTypeNamePageIdentifierPageDetails("MainMenu", "MainMenu_Welcome", {}, {});
}
void KRXRadioStoreMetricsController::reportViewedTopShelfPostersPage() {
    _reportViewedPageWithTypeNamePageIdentifierPageDetails("MainMenu", "MainMenu_Shelf", {}, {});
}
void KRXRadioStoreMetricsController::reportViewedNowPlayingTrackPageForStation(const pf::Ref<KRXDataCollection>& station) {
    _reportViewedPageForStation("NowPlaying", "NowPlaying_%@", station);
}
void KRXRadioStoreMetricsController::reportViewedNowPlayingHistoryPageForStation(const pf::Ref<KRXDataCollection>& station) {
    _reportViewedPageForStation("NowPlaying", "NowPlaying_History_%@", station);
}
void KRXRadioStoreMetricsController::reportViewedStationsPage() {
    _reportViewedPageWithTypeNamePageIdentifierPageDetails("Stations", "Stations", {}, {});
}
void KRXRadioStoreMetricsController::reportViewedAddStationPage() {
    _reportViewedPageWithTypeNamePageIdentifierPageDetails("AddStation", "AddStation", {}, {});
}
void KRXRadioStoreMetricsController::reportViewedGenrePageForGenre(const pf::Ref<KRXDataCollection>& genre) {
    // A genre page shares its page type with the plain add-station page and differs by the ID in
    // its name. Without a genre the identifier is null, so pageId is left out.
    pf::Value identifier = genre ? genre->valueForProperty(kKRXDataPropertyID) : pf::Value();
    _reportViewedPageWithTypeNamePageIdentifierPageDetails("AddStation", pf::format("AddStation_%@", identifier), identifier, {});
}
void KRXRadioStoreMetricsController::reportViewedEditStationsPage() {
    _reportViewedPageWithTypeNamePageIdentifierPageDetails("EditStations", "EditStations", {}, {});
}
void KRXRadioStoreMetricsController::reportViewedEditStationDetailPageForStation(const pf::Ref<KRXDataCollection>& station) {
    // The page type is the one of the edit list, while the name begins with the singular
    // EditStation_, which keeps a station's detail page apart from the list.
    _reportViewedPageForStation("EditStations", "EditStation_%@", station);
}
void KRXRadioStoreMetricsController::reportViewedHistoryPlayedPage() {
    _reportViewedPageWithTypeNamePageIdentifierPageDetails("History", "History_Played", {}, {});
}
void KRXRadioStoreMetricsController::reportViewedHistoryWishListPage() {
    _reportViewedPageWithTypeNamePageIdentifierPageDetails("History", "History_WishList", {}, {});
}

// The blank search pages share one name and type, and pageDetails alone tells which kind of search
// was opened. The same Search_Blank name marks a search started from a blank page and a cancelled
// search, so a change of it has to be made in all three places.
pf::Ref<QVMetricsEvent> KRXRadioStoreMetricsController::_blankPageEventWithDetails(const std::string& details) {
    auto event = pf::make<QVMetricsEvent>("page");
    event->setPropertyForBodyKey("Search_Blank", "page");
    event->setPropertyForBodyKey("Search", "pageType");
    event->setPropertyForBodyKey(details, "pageDetails");
    return event;
}
void KRXRadioStoreMetricsController::reportViewedBlankCreateStationSearchResultsPage() {
    _insertEvent(_blankPageEventWithDetails("CreateStation"));
}
void KRXRadioStoreMetricsController::reportViewedBlankPlayMoreSearchResultsPage() {
    _insertEvent(_blankPageEventWithDetails("PlayMore"));
}
void KRXRadioStoreMetricsController::reportViewedBlankNeverPlaySearchResultsPage() {
    _insertEvent(_blankPageEventWithDetails("NeverPlay"));
}

// ---- Account and search -------------------------------------------------------------------------

pf::Ref<QVMetricsEvent> KRXRadioStoreMetricsController::_accountEvent(int64_t identifier) {
    auto event = pf::make<QVMetricsEvent>("account");
    event->setPropertyForBodyKey(identifier, "accountEventType");
    return event;
}
void KRXRadioStoreMetricsController::reportSignedIn() { _insertEvent(_accountEvent(kSignIn)); }
void KRXRadioStoreMetricsController::reportSignedOut() { _insertEvent(_accountEvent(kSignOut)); }

void KRXRadioStoreMetricsController::reportStartedSearchWithTermForBlankPage(const std::string& term, bool blankPage) {
    auto event = pf::make<QVMetricsEvent>("search");
    event->setSearchTerm(term);
    // The page field is set just for a search begun on the blank page; otherwise the event names
    // no page here.
    if (blankPage) event->setPropertyForBodyKey("Search_Blank", "page");
    _insertEvent(event);
}

void KRXRadioStoreMetricsController::reportReceivedResponseForSearchWithTermWithRequestStartDateResponseEndDateCached(
    const pf::Value& response, const std::string& term, pf::Date requestStart, pf::Date responseEnd, bool cached) {
    // Set before the event is inserted, so the metrics controller already has the configuration of
    // this response when the page event reaches it.
    _metricsController->setPageConfiguration(QVMetricsConfiguration::configurationWithStorePlatformData(response));
    auto event = pf::make<QVMetricsEvent>("page");
    event->setCachedResponse(cached);
    event->setSearchTerm(term);
    // Both times are sent as seconds since 1970, so their difference is the duration of the
    // request in seconds.
    event->setRequestStartTime(requestStart.timeIntervalSince1970());
    event->setResponseEndTime(responseEnd.timeIntervalSince1970());
    _insertEvent(event);
}

// ---- Identifiers --------------------------------------------------------------------------------

std::optional<pf::Value> KRXRadioStoreMetricsController::_targetIdentifierForDictionary(const pf::Value& dictionary) const {
    pf::Value keys = _globalConfiguration ? _globalConfiguration->fieldsMapValueForKey("single")["targetId"] : pf::Value();
    // The order of the keys is their priority: the first one with a value in the dictionary wins.
    // With keys "a", "b" and a dictionary holding just "b" as 7, the result is 7. Keys that are
    // not strings are skipped.
    for (const pf::Value& key : keys.arrayValue()) {
        if (!key.isString()) continue;
        const pf::Value& value = dictionary[key.stringValue()];
        if (!value.isNull()) return value;
    }
    // A miss is logged because it leaves a click without its target identifier; the event itself
    // is still sent.
    _KRXLog(3, kLog, "Unable to find target identifier for dictionary: %@", dictionary);
    return std::nullopt;
}

std::optional<pf::Value> KRXRadioStoreMetricsController::_impressionsIdentifierForStationDictionary(
    const pf::Value& dictionary) const {
    pf::Value keys = _globalConfiguration ? _globalConfiguration->fieldsMapValueForKey("custom")["impressions"] : pf::Value();
    for (const pf::Value& key : keys.arrayValue()) {
        if (!key.isString()) continue;
        const pf::Value& value = dictionary[key.stringValue()];
        // Stricter than the target lookup: the value must be a string. A number under the first
        // key is passed over and the next key is tried. A miss is not logged.
        if (value.isString()) return value;
    }
    return std::nullopt;
}

std::vector<pf::Value> KRXRadioStoreMetricsController::_impressionIdentifiersForStations(const Stations& stations) const {
    std::vector<pf::Value> identifiers;
    for (const auto& station : stations) {
        pf::Value dictionary = storeDictionary(station);
        // Stations that are not store stations, and those without a usable identifier, are
        // skipped. Three stations of which one is skipped give two identifiers, so positions in
        // the result do not match positions in the input.
        if (!dictionary.isDictionary()) continue;
        if (auto identifier = _impressionsIdentifierForStationDictionary(dictionary)) identifiers.push_back(*identifier);
    }
    return identifiers;
}

void KRXRadioStoreMetricsController::reportVisibleSearchResultStations(const Stations& stations) {
    // No visible stations means no event at all. Stations that yield no identifiers still produce
    // one, with an empty identifier list.
    if (stations.empty()) return;
    auto event = pf::make<QVMetricsEvent>("impressions");
    event->setImpressionIdentifiers(_impressionIdentifiersForStations(stations));
    _insertEvent(event);
}

// ---- Clicks -------------------------------------------------------------------------------------

pf::Value KRXRadioStoreMetricsController::_eventLocationWithTypePositionFieldData(const std::string& type, int64_t position,
                                                                                 const pf::Value& fieldData) {
    // Without field data the provider stays null and the location is built from position and type
    // alone. The local reference keeps the provider alive during the call, which gets a bare
    // pointer.
    pf::Ref<KRXRadioMetricsEventFieldProvider> provider;
    if (!fieldData.isNull()) provider = pf::make<KRXRadioMetricsEventFieldProvider>(fieldData);
    return _metricsController->locationWithPositionTypeFieldData(position, type, provider.get());
}

// Innermost first: the given location, the section's, the results list's; none unless all three
// are there.
std::vector<pf::Value> KRXRadioStoreMetricsController::_sectionLocations(const pf::Ref<KRXRadioSearchResultsSection>& section,
                                                                         size_t sectionIndex, const pf::Value& innermost) {
    if (innermost.isNull() || !section || section->originalResponse().isNull()) return {};
    pf::Value sectionLocation = _eventLocationWithTypePositionFieldData("listGroup", int64_t(sectionIndex), section->originalResponse());
    pf::Value list = _eventLocationWithTypePositionFieldData("list", 0, {});
    list.setObjectForKey("Results", "name");
    // The order matters, since the chain is read from the row outward. For the third station of
    // the second section the positions are 2 for the row, 1 for the section and 0 for the list.
    return {innermost, sectionLocation, list};
}

pf::Ref<QVMetricsEvent> KRXRadioStoreMetricsController::_clickEventWithVisibleStations(const Stations& visibleStations) {
    auto event = pf::make<QVMetricsEvent>("click");
    // The stations on screen at the time of the click go along with it, so the caller must pass
    // those visible then and not the whole result.
    event->setImpressionIdentifiers(_impressionIdentifiersForStations(visibleStations));
    return event;
}

void KRXRadioStoreMetricsController::reportSelectedSearchResultStationAtIndexInSectionAtIndexWithVisibleStations(
    size_t stationIndex, const pf::Ref<KRXRadioSearchResultsSection>& section, size_t sectionIndex,
    const Stations& visibleStations) {
    auto event = _clickEventWithVisibleStations(visibleStations);
    event->setTargetType("listItem");
    event->setActionType("add");
    pf::Value stationDictionary;
    // The index is checked against the section's present stations. One out of range, or a null
    // section, leaves the dictionary null: the click is then sent with its action and impressions,
    // but without target identifier and location.
    if (section && stationIndex < section->stations().size()) stationDictionary = section->stations()[stationIndex]->radioStation();
    if (stationDictionary.isDictionary())
        if (auto target = _targetIdentifierForDictionary(stationDictionary)) event->setTargetIdentifier(textOf(*target));
    pf::Value stationLocation;
    if (stationDictionary.isDictionary())
        stationLocation = _eventLocationWithTypePositionFieldData("listItem", int64_t(stationIndex), stationDictionary);
    std::vector<pf::Value> locations = _sectionLocations(section, sectionIndex, stationLocation);
    // An incomplete chain comes back empty and is not set, so the event carries either all three
    // locations or none.
    if (!locations.empty()) event->setLocationWithEventLocations(locations);
    _insertEvent(event);
}

void KRXRadioStoreMetricsController::reportSelectedShowMoreResultsForSearchResultSectionAtIndexWithVisibleStations(
    const pf::Ref<KRXRadioSearchResultsSection>& section, size_t sectionIndex, const Stations& visibleStations) {
    auto event = _clickEventWithVisibleStations(visibleStations);
    event->setActionType("reveal");
    event->setTargetType("listItem");
    // There is no station behind this row, so the target identifier is looked up in the section's
    // own response.
    if (section && section->originalResponse().isDictionary())
        if (auto target = _targetIdentifierForDictionary(section->originalResponse())) event->setTargetIdentifier(textOf(*target));
    pf::Value more;
    if (section) {
        // The row sits just after the section's stations, so its position is their count: with
        // five stations at 0 to 4 it is 5. It has no field data and is told apart by its name.
        // Without a section it stays null, and no locations are set.
        more = _eventLocationWithTypePositionFieldData("listItem", int64_t(section->stations().size()), {});
        more.setObjectForKey("ViewMore", "name");
    }
    std::vector<pf::Value> locations = _sectionLocations(section, sectionIndex, more);
    if (!locations.empty()) event->setLocationWithEventLocations(locations);
    _insertEvent(event);
}

void KRXRadioStoreMetricsController::reportCancelledSearch() {
    auto event = pf::make<QVMetricsEvent>("click");
    event->setPropertyForBodyKey("Search_Blank", "page");
    // Cancelling is reported as a key press on the blank search page, whereas clearing the text
    // below is a button click that sets no page.
    event->setTargetType("key");
    event->setTargetIdentifier("Cancel");
    event->setActionType(QVMetricsActionTypeDismiss);
    _insertEvent(event);
}

void KRXRadioStoreMetricsController::reportClearedSearch() {
    auto event = pf::make<QVMetricsEvent>("click");
    event->setTargetType(QVMetricsTargetTypeButton);
    event->setTargetIdentifier("Clear");
    event->setActionType("delete");
    event->setActionDetails("text box cleared");
    _insertEvent(event);
}
