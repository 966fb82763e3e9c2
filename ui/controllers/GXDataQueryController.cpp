/*
 * Drives a list screen whose rows come from data queries. A push settles on a connected client,
 * then runs an optional preliminary query and the main query, whose results fill the list or give
 * way to an error alert. Each kind of query has its own slot, and a completion is acted on only
 * while its query still occupies that slot, so a query goes into its slot before it is submitted.
 * Server and client notifications restart the chain, take the screen off, or set flags that are
 * worked off when the screen is uncovered. Preview, play and queue queries branch off the list's
 * focus and play events.
 */
#include "ui/controllers/GXDataQueryController.h"

#include "media/model/GXKRXDataImageProxy.h"
#include "platform/base/Error.h"
#include "platform/base/Format.h"
#include "platform/base/Strings.h"
#include "platform/foundation/Notification.h"
#include "platform/graphics/AttributedString.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/URLError.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXLNSDataServerID.h"
#include "platform/services/KRXLNSManagerInterface.h"
#include "platform/services/KRXLog.h"
#include "ui/controllers/GXTypeaheadTitledItem.h"
#include "ui/core/accessibility/GXAXFocusContext.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/KRXPlayQueueInterface.h"
#include "ui/core/controls/GXControlLookup.h"
#include "ui/core/foundation/ErrorGXAdditions.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMediaPreviewControlFactory.h"
#include "ui/lists/GXMenuItem.h"

#include <algorithm>
#include <random>

namespace {

constexpr const char* kLog = "GXLog";
constexpr int kQueryPriority = 1;
constexpr int32_t kFailureAlertType = 2;
constexpr int64_t kTimedOutCode = -1001;
// The key under which a query keeps the screen's completion context alive.
constexpr const char* kCompletionContextKey = "GXDataQueryControllerCompletionContext";

// Both the domain and the code must match, because the same number in another error domain means
// something else. The answer selects the connection wording of the alert and bypasses the
// preliminary query's hook.
bool timedOut(const KRXDataQuery& query) {
    pf::Ref<pf::Error> error = query.error();
    return error && error->domain() == pf::PFURLErrorDomain && error->code() == kTimedOutCode;
}

// Results that are not an array, a null value included, count as empty, so callers need no
// separate test for a query that produced nothing.
bool resultsEmpty(const KRXDataQuery& query) {
    pf::Value results = query.results();
    return !results.isArray() || results.count() == 0;
}

}  // namespace

// What a query's completion function is given: the screen, weakly, so that a query completing
// after the screen went away does nothing.
class GXDataQueryController::CompletionContext final : public pf::Object {
public:
    explicit CompletionContext(GXDataQueryController* controller) : controller(controller) {}
    pf::Weak<GXDataQueryController> controller;
};

// The list's data source and delegate and the notification observer are set up even without a
// client, since the other constructor comes through here with a null one. The early return then
// leaves the server identifier and the client types at their initial values.
GXDataQueryController::GXDataQueryController(pf::Ref<KRXDataClient> dataClient, uint32_t dataClientType)
    : _mediaMenuView(pf::make<GXMediaMenuView>()), _completionContext(pf::make<CompletionContext>(this)) {
    pf::Ref<GXDataQueryController> self(this);
    _mediaMenuView->list()->setDataSource(pf::IWeak<GXListViewDataSource>(self));
    _mediaMenuView->list()->setDelegate(pf::IWeak<GXListViewDelegate>(self));
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &GXDataQueryController::_mediaItemPropertySetNotification, kKRXDataItemPropertySetNotification, nullptr);
    if (!dataClient) return;
    _dataClientType = dataClientType;
    _updateDataClientTypes = dataClientType;
    if (pf::Ref<KRXDataServer> server = dataClient->dataServer()) _serverID = server->serverID();
    _setDataClient(std::move(dataClient));
}

// The delegated constructor returns before it stores the type, so _setServerIDDataClientType
// compares against the initial fields and can recognise the new pair as a change.
GXDataQueryController::GXDataQueryController(pf::Value serverID, uint32_t dataClientType)
    : GXDataQueryController(pf::Ref<KRXDataClient>(), dataClientType) {
    _setServerIDDataClientType(std::move(serverID), dataClientType);
}

// Observers and the spinner timer are dropped first, then every slot is emptied through _replace,
// which cancels whatever query is still in it.
GXDataQueryController::~GXDataQueryController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    if (_spinnerTimer) _spinnerTimer->invalidate();
    for (pf::Ref<KRXDataQuery>* slot : {&_preDataQuery, &_dataQuery, &_previewQuery, &_playQuery, &_queueQuery})
        _replace(*slot, nullptr);
}

// MARK: Accessors

std::optional<std::string> GXDataQueryController::dataClientName() const {
    if (!_dataClient) return std::nullopt;
    return _dataClient->name();
}

// A null identifier stands for the active server. Otherwise the server is looked up again on each
// call, so the result can change between calls and can be null, which callers have to test.
pf::Ref<KRXDataServer> GXDataQueryController::dataServer() const {
    if (_serverID.isNull()) return KRXDataServer::activeServer();
    return KRXDataServer::findServerWithServerIDComparator(_serverID);
}

void GXDataQueryController::setDataItemToSelect(pf::Ref<KRXDataItem> item) { _dataItemToSelect = std::move(item); }

// MARK: Hook defaults

bool GXDataQueryController::preDataQueryComplete(const pf::Value&) { return true; }

bool GXDataQueryController::isQueryResultValid(KRXDataQuery& query) { return !resultsEmpty(query); }

// Items that are not data objects, or that yield no image proxy, are left out. The factory is
// called even when the list of proxies ends up empty, for example when the results are not an
// array.
pf::Ref<GXControl> GXDataQueryController::previewForItems(const pf::Value& items) {
    GXMediaPreviewControlFactory::ProxyList proxies;
    if (items.isArray())
        for (const pf::Value& item : items.arrayValue())
            if (auto object = item.objectValueAs<KRXDataObject>())
                if (auto proxy = GXKRXDataImageProxy::imageProxyWithMediaObject(object)) proxies.emplace_back(proxy);
    return GXMediaPreviewControlFactory::factory()->previewControlForImageProxies(proxies);
}

pf::Ref<pf::Error> GXDataQueryController::errorForNoContent() { return errorWithGXError(300); }

std::string GXDataQueryController::typeaheadPropertyName() const { return kKRXDataPropertyName; }

// Gives nothing while the screen is on no stack, and also when it is not the last controller
// there, because the stack has a path for its last one only.
std::optional<std::string> GXDataQueryController::controllerIdentifier() const {
    GXControllerStack* controllers = stack();
    return controllers ? controllers->stackPathForController(*this) : std::nullopt;
}

// MARK: Queries

void GXDataQueryController::_replace(pf::Ref<KRXDataQuery>& slot, pf::Ref<KRXDataQuery> query) {
    if (slot == query) return;
    pf::Ref<KRXDataQuery> old = std::move(slot);
    slot = std::move(query);
    if (old) old->cancelProcessing();
}

void GXDataQueryController::_setPreDataQuery(pf::Ref<KRXDataQuery> query) { _replace(_preDataQuery, std::move(query)); }
void GXDataQueryController::_setDataQuery(pf::Ref<KRXDataQuery> query) { _replace(_dataQuery, std::move(query)); }
void GXDataQueryController::_setPreviewQuery(pf::Ref<KRXDataQuery> query) { _replace(_previewQuery, std::move(query)); }
void GXDataQueryController::_setPlayQuery(pf::Ref<KRXDataQuery> query) { _replace(_playQuery, std::move(query)); }
void GXDataQueryController::_setQueueQuery(pf::Ref<KRXDataQuery> query) { _replace(_queueQuery, std::move(query)); }

// Maps the role stored in a query back to its slot. The queue case leaves the switch to reach the
// final return, which also gives the function a result for a value outside the enumeration.
pf::Ref<KRXDataQuery>& GXDataQueryController::_queryOfRole(Role role) {
    switch (role) {
    case Role::preData: return _preDataQuery;
    case Role::data: return _dataQuery;
    case Role::preview: return _previewQuery;
    case Role::play: return _playQuery;
    case Role::queue: break;
    }
    return _queueQuery;
}

// The query must already be in the slot for its role, because the completion compares the two and
// may run before this call returns. The role travels as an integer on the query itself, which lets
// one completion function serve all five slots.
void GXDataQueryController::_submit(const pf::Ref<KRXDataQuery>& query, Role role) {
    query->setObjectForKey(pf::Value(int64_t(role)), "GXDataQueryControllerRole");
    query->setObjectForKey(pf::Value(pf::Ref<pf::Object>(_completionContext)), kCompletionContextKey);
    query->setCompletionFnContext(&GXDataQueryController::_queryCompleted, _completionContext.get());
    if (_dataClient) {
        _dataClient->submitDataQueryPriorityWithCompletionQueueCompletionHandler(query, kQueryPriority, nullptr, nullptr);
        return;
    }
    // Without a client nothing can answer: the query fails as a client without a library fails it.
    query->setError(pf::Error::withDescription(pf::PFFoundationErrorDomain, 0, "no data client"));
    query->cancelProcessing();
}

void GXDataQueryController::_queryCompleted(KRXDataQuery* query, void* context) {
    auto* completion = static_cast<CompletionContext*>(context);
    // The screen stays alive to the end of the completion, even when it leaves its stack in it.
    pf::Ref<GXDataQueryController> controller = completion->controller.strongRef();
    if (!controller) return;
    auto role = Role(query->objectForKey("GXDataQueryControllerRole").intValue());
    // A replaced or cancelled query's answer is not this screen's any more.
    if (controller->_queryOfRole(role).get() != query) return;
    // A plain cancellation ends here without a word. A cancelled query that carries an error goes
    // on to its handler, and this is how the error set in _submit for a missing client can reach
    // the screen as an alert.
    if (query->status() == kKRXDataQueryStatusCancelled && query->error() == nullptr) return;
    switch (role) {
    case Role::preData: return controller->_preDataQueryComplete();
    case Role::data: return controller->_dataQueryComplete();
    case Role::preview: return controller->_previewQueryComplete();
    case Role::play: return controller->_playQueryComplete();
    case Role::queue: return controller->_queueQueryComplete();
    }
}

// MARK: Push and the load chain

void GXDataQueryController::wasPushed() {
    GXViewController::wasPushed();
    if (std::optional<std::string> identifier = controllerIdentifier(); identifier && !identifier->empty())
        _mediaMenuView->list()->setIdentifier(*identifier);
    pf::Ref<KRXDataServer> server = dataServer();
    if (!server) return _displayFailedToConnect();
    pf::Ref<KRXDataClient> client = _dataClient;
    if (server->serverStatus() != kKRXDataServerStatusGone && (_dataClientType & kLanshareClientTypes)) {
        if (!client) return _connectToLanshare(server);
        (void)dataServerConnectionChanged(server.get());
        return _executePreDataQuery();
    }
    if (_dataClientType == kKRXDataClientTypeInternetRadio || _dataClientType == kKRXDataClientTypeCloudMusic) {
        if (!client) client = server->dataClientOfType(_dataClientType);
        if (!client) return _displayFailedToConnect();
        if (client->status() == kKRXDataClientStatusConnected) {
            _setDataClient(client);
            return _executePreDataQuery();
        }
        auto* center = pf::NotificationCenter::defaultCenter().get();
        // _setDataClient may already have registered this handler for a client that was not yet
        // connected. Removing it first keeps one status change from being handled twice, which
        // would start the load twice.
        center->removeObserverNameObject(this, kKRXDataClientStatusDidChangeNotification, _dataClient.get());
        center->addObserverSelectorNameObject(this, &GXDataQueryController::_dataClientConnectionHandlerWithObject,
                                              kKRXDataClientStatusDidChangeNotification, client.get());
        // The spinner first: a client may answer while it is asked, and its failure replaces it.
        _showSpinnerDelayDisplayLoadingText(true, _dataClientType == kKRXDataClientTypeInternetRadio, true);
        // A client that is already connecting is not asked again; the observer added above reports
        // how that attempt ends.
        if (client->status() != kKRXDataClientStatusConnecting) client->connect();
        return;
    }
    _executePreDataQuery();
}

// First link of the load chain. The new query is stored even when it is null, which cancels a
// preliminary query left from an earlier load, and a null one passes control directly to the main
// query.
void GXDataQueryController::_executePreDataQuery() {
    pf::Ref<KRXDataQuery> query = newPreDataQuery();
    _setPreDataQuery(query);
    if (!query) return _executeDataQuery();
    // During an update the current list stays visible while the new data loads, since showing the
    // spinner would clear the view.
    if (!_handlingDataClientUpdate) _showSpinnerDelayDisplayLoadingText(true, true, true);
    _submit(query, Role::preData);
}

// The local reference keeps the query alive while hooks run. The hook decides whether the main
// query may follow: true continues the chain, false ends in the error alert, or in the screen's
// removal when an update was being handled. A timeout skips the hook and goes to the alert.
void GXDataQueryController::_preDataQueryComplete() {
    pf::Ref<KRXDataQuery> query = _preDataQuery;
    if (!timedOut(*query)) {
        if (preDataQueryComplete(query->results())) {
            _executeDataQuery();
            // Starting the main query can lead to another load that puts a new preliminary query
            // in the slot, so the slot is cleared only if it still holds the one that completed
            // here.
            if (_preDataQuery == query) _preDataQuery = nullptr;
            return;
        }
        if (_handlingDataClientUpdate) {
            _removeFromStack();
            _handlingDataClientUpdate = false;
            if (_preDataQuery == query) _preDataQuery = nullptr;
            return;
        }
    }
    _showSpinnerDelayDisplayLoadingText(false, false, false);
    _displayErrorForQuery(*query);
    if (_preDataQuery == query) _preDataQuery = nullptr;
}

// Second link of the chain. A subclass that returns no query has rows that do not come from
// results: the spinner goes, the data is reset to null and the list is reloaded and shown
// immediately.
void GXDataQueryController::_executeDataQuery() {
    pf::Ref<KRXDataQuery> query = newDataQuery();
    _setDataQuery(query);
    if (query) {
        if (!_handlingDataClientUpdate) _showSpinnerDelayDisplayLoadingText(true, true, true);
        _submit(query, Role::data);
        return;
    }
    _showSpinnerDelayDisplayLoadingText(false, false, false);
    setView(_mediaMenuView);
    _data = pf::Value();
    _mediaMenuView->list()->reload();
    if (_dataItemToSelect) _selectRow(indexPathForDataItem(*_dataItemToSelect));
}

// A true result from the hook means the subclass has dealt with the results itself. The update
// flag is cleared only afterwards, because _handleDataQueryCompletion reads it to choose between
// alert and removal and to decide about the selection.
void GXDataQueryController::_dataQueryComplete() {
    pf::Ref<KRXDataQuery> query = _dataQuery;
    if (!dataQueryComplete(*query)) _handleDataQueryCompletion();
    _handlingDataClientUpdate = false;
    if (_dataQuery == query) _dataQuery = nullptr;
}

void GXDataQueryController::_handleDataQueryCompletion() {
    pf::Ref<KRXDataQuery> query = _dataQuery;
    _showSpinnerDelayDisplayLoadingText(false, false, false);
    // Validity is a virtual question, so a subclass can accept an empty answer. On a rejected one,
    // a screen being refreshed leaves the stack, as what it showed no longer exists, while a
    // screen loading for the first time explains itself with an alert.
    if (!isQueryResultValid(*query)) {
        if (_handlingDataClientUpdate) return _removeFromStack();
        return _displayErrorForQuery(*query);
    }
    // The data is stored before the list reloads, since the reload makes the list ask its data
    // source for rows again.
    _data = query->results();
    setView(_mediaMenuView);
    _mediaMenuView->list()->reload();
    // After an update no row is selected from here, so the user is not moved back to the initial
    // row while browsing. On a first load the subclass's default path takes precedence over the
    // item that was asked for.
    if (_handlingDataClientUpdate) return;
    pf::Ref<pf::IndexPath> path = defaultIndexPathToSelect();
    if (!path && _dataItemToSelect) path = indexPathForDataItem(*_dataItemToSelect);
    _selectRow(path);
}

void GXDataQueryController::_selectRow(const pf::Ref<pf::IndexPath>& path) {
    if (path) _mediaMenuView->list()->selectRowAtIndexPath(*path);
}

// The stack queues the removal and may carry it out during this call, dropping its own reference.
// The local reference keeps the screen alive until the method returns.
void GXDataQueryController::_removeFromStack() {
    pf::Ref<GXDataQueryController> protectedThis(this);
    if (GXControllerStack* controllers = stack()) controllers->removeController(protectedThis);
}

// MARK: Spinner

void GXDataQueryController::_showSpinnerDelayDisplayLoadingText(bool show, bool delay, bool displayLoadingText) {
    if (show == _showingSpinner) return;
    if (_spinnerTimer) _spinnerTimer->invalidate();
    _spinnerTimer = nullptr;
    if (show) {
        setView(nullptr);
        if (delay) {
            pf::Weak<GXDataQueryController> weakThis(this);
            _spinnerTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
                kSpinnerDelay, false, [weakThis, displayLoadingText](pf::Timer*) {
                    if (auto controller = weakThis.strongRef()) controller->_showSpinner(displayLoadingText);
                });
        } else {
            _showSpinner(displayLoadingText);
        }
    }
    _showingSpinner = show;
}

// Builds the control at the moment it is shown, so the text uses the names known by then. A
// subclass's own wait control wins. Otherwise the name is taken from the explicit loading text,
// then the client, then a server whose type is not kKRXDataServerTypeNotServed, and stays empty if
// none of these applies.
void GXDataQueryController::_showSpinner(bool displayLoadingText) {
    _spinnerTimer = nullptr;
    pf::Ref<GXControl> control = waitControl();
    if (!control) {
        auto prompt = pf::make<GXWaitPromptControl>();
        if (displayLoadingText) {
            std::string name;
            pf::Ref<KRXDataServer> server = dataServer();
            if (_spinnerLoadingText) name = *_spinnerLoadingText;
            else if (std::optional<std::string> clientName = dataClientName()) name = *clientName;
            else if (server && server->serverType() != kKRXDataServerTypeNotServed) name = server->name();
            prompt->setPrompt(pf::AttributedString::withString(
                pf::format(GXLocalizedString("LoadingLibraryNamed"), name),
                GXThemeInfo::sharedTheme()->waitSpinnerPromptAttributes()));
        }
        control = prompt;
    }
    setView(control);
}

void GXDataQueryController::_showMediaView() {
    _showSpinnerDelayDisplayLoadingText(false, false, false);
    setView(_mediaMenuView);
}

// MARK: Errors

void GXDataQueryController::_showAlert(pf::Ref<GXControl> alert) {
    setView(alert);
    GXAXPostFocusContextChange(alert.get());
}

// Timeouts get fixed wording that depends on the client type, and name the server for local
// sharing. For other failures the subclass may supply a control; without one, the no-content error
// is shown, with a built-in error in reserve for an override of errorForNoContent that returns
// null.
void GXDataQueryController::_displayErrorForQuery(KRXDataQuery& query) {
    if (timedOut(query)) {
        std::string title;
        std::optional<std::string> text;
        if (_dataClientType & kLanshareClientTypes) {
            pf::Ref<KRXDataServer> server = dataServer();
            title = pf::format(GXLocalizedString("LanshareFailedToConnectTitle"), server ? server->name() : "");
            text = GXLocalizedString("LanshareFailedToConnectDesc");
        } else {
            title = GXLocalizedString("GenericError");
        }
        return _showAlert(
            GXAlertControl::alertOfTypeTitledPrimaryTextSecondaryText(kFailureAlertType, std::nullopt, title, text));
    }
    pf::Ref<GXControl> control = errorControlForQuery(query);
    if (!control) {
        pf::Ref<pf::Error> error = errorForNoContent();
        control = GXAlertControl::alertForError(error ? *error : *errorWithGXError(300));
    }
    _showAlert(control);
}

// Hides the spinner itself, so connection handlers can call it at any point of an attempt. Cloud
// music has its own text; the other types name the server.
void GXDataQueryController::_displayFailedToConnect() {
    _showSpinnerDelayDisplayLoadingText(false, false, false);
    std::string title, text;
    if (_dataClientType == kKRXDataClientTypeCloudMusic) {
        title = GXLocalizedString("LumoraMatchTitle");
        text = GXLocalizedString("LumoraMatchConnectionFailure");
    } else {
        pf::Ref<KRXDataServer> server = dataServer();
        std::string name = server ? server->name() : "";
        // A computer that stopped sharing is no longer listed; its identifier still carries the
        // name it was found under.
        if (name.empty())
            if (auto lanshareID = _serverID.objectValueAs<KRXLNSDataServerID>()) name = lanshareID->serviceName();
        title = pf::format(GXLocalizedString("LanshareFailedToConnectTitle"), name);
        text = GXLocalizedString("LanshareFailedToConnectDesc");
    }
    _showAlert(GXAlertControl::alertOfTypeTitledPrimaryTextSecondaryText(kFailureAlertType, std::nullopt, title, text));
}

// MARK: Connections

void GXDataQueryController::_connectToLanshare(const pf::Ref<KRXDataServer>& server) {
    auto* center = pf::NotificationCenter::defaultCenter().get();
    if (server) {
        // The starting status is remembered because the server handler acts on the transition away
        // from available, not on the new status alone.
        _lastServerStatus = server->serverStatus();
        center->addObserverSelectorNameObject(this, &GXDataQueryController::_dataServerConnectionHandler,
                                              kKRXDataServerStatusDidChangeNotification, server.get());
        // When the server already has the client, that one object is observed. Otherwise the
        // client may appear only while connecting, so status changes of all clients are observed
        // and _dataClientConnectionHandler picks out the right one.
        if (pf::Ref<KRXDataClient> client = server->dataClientOfType(_dataClientType))
            center->addObserverSelectorNameObject(this, &GXDataQueryController::_dataClientConnectionHandlerWithObject,
                                                  kKRXDataClientStatusDidChangeNotification, client.get());
        else
            center->addObserverSelectorNameObject(this, &GXDataQueryController::_dataClientConnectionHandler,
                                                  kKRXDataClientStatusDidChangeNotification, nullptr);
        // The spinner first: the manager may connect (or fail) while it is asked.
        _showSpinnerDelayDisplayLoadingText(true, true, true);
        KRXLNSManagerInterface* lanshare = KRXLNSManagerInterface::shared();
        if (lanshare && lanshare->connectToServer(server.get())) return;
    }
    _stopObservingConnection();
    _displayFailedToConnect();
}

// The null object removes this screen's status observers for every client and server, including
// the one _setDataClient registered. After a successful connection _setDataClient therefore has to
// run again to watch the client.
void GXDataQueryController::_stopObservingConnection() {
    auto* center = pf::NotificationCenter::defaultCenter().get();
    center->removeObserverNameObject(this, kKRXDataClientStatusDidChangeNotification, nullptr);
    center->removeObserverNameObject(this, kKRXDataServerStatusDidChangeNotification, nullptr);
}

// Filters the unrestricted observation. The client must have every bit of the wanted type: with a
// wanted type of 6, a client of type 2 gives 2 & 6 = 2 and is ignored, while one of type 7 gives 6
// and passes. It must also belong to the server this screen was opened for.
void GXDataQueryController::_dataClientConnectionHandler(pf::Notification* notification) {
    auto* client = dynamic_cast<KRXDataClient*>(notification->object());
    if (!client || (client->clientType() & _dataClientType) != _dataClientType) return;
    pf::Ref<KRXDataServer> server = client->dataServer();
    if (!server || !(server->serverID() == _serverID)) return;
    _dataClientConnectionHandlerWithObject(notification);
}

void GXDataQueryController::_dataClientConnectionHandlerWithObject(pf::Notification* notification) {
    pf::Ref<KRXDataClient> client(dynamic_cast<KRXDataClient*>(notification->object()));
    if (!client) return;
    const pf::Value& info = notification->userInfo();
    pf::Ref<KRXDataServer> server = info[kKRXDataClientStatusDataServer].objectValueAs<KRXDataServer>();
    int64_t status = info[kKRXDataClientStatusChangeToInfo].intValue();
    // Intermediate states leave the observers in place, so the screen goes on waiting. The
    // statuses that get past this line end the attempt, and observation stops before they are
    // acted on.
    if (status == kKRXDataClientStatusConnecting || status > kKRXDataClientStatusFailed) return;
    _stopObservingConnection();
    if (status == kKRXDataClientStatusNotConnected || status == kKRXDataClientStatusFailed) {
        bool recovered = server && server->isRecovered();
        _KRXLog(5, kLog, "Client [%@] connection %@ (Server (%p) Recovered: %@)", client->name(),
                status == kKRXDataClientStatusFailed ? "Failed" : "Disconnected", server.get(),
                recovered ? "YES" : "NO");
        // The flag is cleared before reconnecting, so a server that drops the connection again
        // leads to the alert and not to an endless series of attempts. A status of failed does not
        // use up the attempt.
        if (status == kKRXDataClientStatusNotConnected && _attemptConnectionOnRecoveredServer) {
            _attemptConnectionOnRecoveredServer = false;
            if (recovered) {
                _KRXLog(5, kLog, "Server was recovered. Reconnecting client [%@]", client->name());
                // A recovered server may have a different identifier. It is stored first because
                // _dataClientConnectionHandler compares against it and dataServer looks the server
                // up by it.
                _serverID = server->serverID();
                return _connectToLanshare(server);
            }
        }
        return _displayFailedToConnect();
    }
    _setDataClient(client);
    // A true answer from the hook means the subclass takes over from here; otherwise the load
    // chain starts as it does after a push.
    if (!dataServerConnectionChanged(dataServer().get())) _executePreDataQuery();
}

// Reacts when a server stops being available. From available to gone, the stack returns to its
// root; from available to another status, the failure alert appears. A change between two other
// statuses, as can happen while connecting, is only recorded.
void GXDataQueryController::_dataServerConnectionHandler(pf::Notification* notification) {
    auto* server = dynamic_cast<KRXDataServer*>(notification->object());
    if (!server) return;
    int32_t old = _lastServerStatus;
    int32_t status = server->serverStatus();
    _lastServerStatus = status;
    if (status == kKRXDataServerStatusAvailable) {
        if (server->isRecovered() && _attemptConnectionOnRecoveredServer)
            _KRXLog(5, kLog,
                    "Server (%p) [%@] is marked as available AND is a recovered server. Ignoring status change and "
                    "waiting for client conneciton handler to start reconnection.",
                    server, server->name());
        return;
    }
    if (old != kKRXDataServerStatusAvailable) return;
    if (status == kKRXDataServerStatusGone) return _popToRoot();
    _displayFailedToConnect();
}

// Does nothing when both values are unchanged. A client is adopted only if it is connected or
// connecting; otherwise _dataClient keeps its value and wasPushed decides how to connect.
void GXDataQueryController::_setServerIDDataClientType(pf::Value serverID, uint32_t dataClientType) {
    if (serverID == _serverID && dataClientType == _dataClientType) return;
    _serverID = std::move(serverID);
    _dataClientType = dataClientType;
    _updateDataClientTypes = dataClientType;
    pf::Ref<KRXDataServer> server = dataServer();
    if (!server) return;
    pf::Ref<KRXDataClient> client = server->dataClientOfType(dataClientType);
    if (client && (client->status() == kKRXDataClientStatusConnected ||
                   client->status() == kKRXDataClientStatusConnecting))
        _setDataClient(client);
}

// Observers on the previous client go first, so its later notifications no longer arrive through
// them. Which handler is attached depends on the status: a connected client is watched for data
// updates and for loss of the connection, another one for the end of its connection attempt.
void GXDataQueryController::_setDataClient(pf::Ref<KRXDataClient> client) {
    auto* center = pf::NotificationCenter::defaultCenter().get();
    if (_dataClient) {
        center->removeObserverNameObject(this, kKRXDataClientDataUpdateNotification, _dataClient.get());
        center->removeObserverNameObject(this, kKRXDataClientStatusDidChangeNotification, _dataClient.get());
    }
    _dataClient = std::move(client);
    if (!_dataClient) return;
    if (_dataClient->status() == kKRXDataClientStatusConnected) {
        center->addObserverSelectorNameObject(this, &GXDataQueryController::_dataClientDataUpdated,
                                              kKRXDataClientDataUpdateNotification, _dataClient.get());
        center->addObserverSelectorNameObject(this, &GXDataQueryController::_dataClientStatusChanged,
                                              kKRXDataClientStatusDidChangeNotification, _dataClient.get());
        // Once a client is connected, a later loss is handled by _dataClientStatusChanged, so the
        // single reconnection attempt is no longer on offer.
        _attemptConnectionOnRecoveredServer = false;
    } else {
        center->addObserverSelectorNameObject(this, &GXDataQueryController::_dataClientConnectionHandlerWithObject,
                                              kKRXDataClientStatusDidChangeNotification, _dataClient.get());
    }
}

// MARK: Updates and refresh

void GXDataQueryController::_popToRoot() {
    GXControllerStack* controllers = stack();
    if (!controllers) return;
    if (GXController* root = controllers->rootController()) controllers->popToController(pf::Ref<GXController>(root));
}

void GXDataQueryController::_dataClientStatusChanged(pf::Notification*) {
    if (!_dataClient || _dataClient->status() == kKRXDataClientStatusConnected) return;
    // Returning to the root from a covered screen would also take down the screens above it. The
    // wish is therefore recorded and carried out by wasExhumed.
    if (topOfStack()) _popToRoot();
    else _popToRootWhenExhumed = true;
}

// The subclass is asked twice: before filtering, where it can claim any notification, and after
// it, where it can claim one that concerns this screen. A notification with a type is matched by
// shared bits, so types 4 and 6 match through 4; one without a type must come from a client of
// exactly this screen's type.
void GXDataQueryController::_dataClientDataUpdated(pf::Notification* notification) {
    if (handleUpdateNotification(notification)) return;
    const pf::Value& kind = notification->userInfo()[kKRXDataClientDataUpdateClientType];
    if (!kind.isNull()) {
        if (!(uint32_t(kind.intValue()) & _updateDataClientTypes)) return;
    } else {
        auto* client = dynamic_cast<KRXDataClient*>(notification->object());
        if (!client || client->clientType() != _dataClientType) return;
    }
    if (dataClientUpdated(notification)) return;
    if (topOfStack()) {
        // The flag has to be set before the chain starts, because each step reads it to keep the
        // list in view and the selection untouched. A covered screen does no work now and reloads
        // once when it is uncovered, however many updates arrived.
        _handlingDataClientUpdate = true;
        _executePreDataQuery();
    } else {
        _refreshNeeded = true;
    }
}

// Registered for no particular item, so it runs for changes to items that this screen may not
// show. A visible list is merely marked for reloading, and a covered one waits until it is
// uncovered. A pending refresh makes that unnecessary, as it reloads the list anyway.
void GXDataQueryController::_mediaItemPropertySetNotification(pf::Notification*) {
    if (_data.isNull()) return;
    if (topOfStack()) _mediaMenuView->list()->setNeedsReload();
    else if (!_refreshNeeded) _reloadListViewNeeded = true;
}

// Works off what was postponed while the screen was covered. A refresh comes before a plain reload
// because it fetches new data and ends by reloading the list, so the reload flag can be dropped in
// either case.
void GXDataQueryController::wasExhumed() {
    GXViewController::wasExhumed();
    if (_refreshNeeded) {
        _refreshNeeded = false;
        _handlingDataClientUpdate = true;
        _executePreDataQuery();
    } else if (_reloadListViewNeeded) {
        _mediaMenuView->list()->reload();
    } else if (_popToRootWhenExhumed) {
        _popToRoot();
    }
    _reloadListViewNeeded = false;
}

// Connection observers end with the pop, so an attempt still under way cannot put an alert or a
// new load on a screen that has left the stack.
void GXDataQueryController::wasPopped() {
    GXViewController::wasPopped();
    _stopObservingConnection();
    _handlingDataClientUpdate = false;
}

// The flag is raised only while the first query is being started, which keeps the list visible
// instead of the spinner. A query that answers after this method returns finds it lowered and is
// treated like a first load: the initial row is selected, and an invalid result shows an alert.
void GXDataQueryController::restartDataQueryProcess() {
    _handlingDataClientUpdate = true;
    _executePreDataQuery();
    _handlingDataClientUpdate = false;
}

// MARK: Preview and play

bool GXDataQueryController::listDidFocusItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    pf::Ref<KRXDataQuery> query = path ? newPreviewQueryForIndexPath(*path) : nullptr;
    _setPreviewQuery(query);
    if (query) _submit(query, Role::preview);
    else _mediaMenuView->setPreview(nullptr);
    return true;
}

void GXDataQueryController::_previewQueryComplete() {
    pf::Ref<KRXDataQuery> query = _previewQuery;
    if (previewQueryComplete(*query)) return;
    _mediaMenuView->setPreview(previewForItems(query->results()));
}

// When queueing is enabled and the queue accepts this client, the press becomes a queue request
// with action 0. Otherwise a play query is started; false tells the list that nothing could be
// played.
bool GXDataQueryController::listDidPlayItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    KRXPlayQueueInterface* queue = KRXPlayQueueInterface::shared();
    if (queue && queue->isQueueingEnabled() && queue->isQueueValidForDataClient(_dataClient.get())) {
        resolveQueueQueryForSelectedItemWithAction(0);
        return true;
    }
    pf::Ref<KRXDataQuery> query = path ? newPlayQueryForIndexPath(*path) : nullptr;
    _setPlayQuery(query);
    if (!query) return false;
    _submit(query, Role::play);
    // Shown without delay or text, as the user has just pressed play. Since this comes after the
    // submission, it also covers a query that completed at once; the timer set by
    // _playQueryComplete takes it down again.
    _showSpinnerDelayDisplayLoadingText(true, false, false);
    return true;
}

void GXDataQueryController::_playQueryComplete() {
    pf::Ref<KRXDataQuery> query = _playQuery;
    playQueryComplete(*query);
    pf::Weak<GXDataQueryController> weakThis(this);
    // The list returns after a delay, not immediately, and the weak reference lets the screen go
    // away in the meantime without being kept alive by the timer.
    pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kShowMediaViewDelay, false, [weakThis](pf::Timer*) {
        if (auto controller = weakThis.strongRef()) controller->_showMediaView();
    });
}

// The action is stored on the query and read back on completion, so it belongs to this request
// even if another one follows. With nothing selected, a queue query still running is cancelled and
// no new one starts.
void GXDataQueryController::resolveQueueQueryForSelectedItemWithAction(int32_t action) {
    pf::Ref<pf::IndexPath> path = _mediaMenuView->list()->selectedIndexPath();
    pf::Ref<KRXDataQuery> query = path ? newPlayQueryForIndexPath(*path) : nullptr;
    _setQueueQuery(query);
    if (!query) return;
    query->setObjectForKey(pf::Value(int64_t(action)), "action");
    _submit(query, Role::queue);
}

void GXDataQueryController::_queueQueryComplete() {
    pf::Ref<KRXDataQuery> query = _queueQuery;
    KRXPlayQueueInterface* queue = KRXPlayQueueInterface::shared();
    if (!queue) return;
    pf::Value results = query->results();
    bool valid = false;
    if (results.isArray() && results.count() > 0) {
        // The client of the last result stands for the whole set when the queue is asked whether
        // it can take the items. If it cannot, they are added only when the queue agrees to switch
        // its source.
        auto last = results.arrayValue().back().objectValueAs<KRXDataObject>();
        valid = queue->isQueueValidForDataClient(last ? last->dataClient().get() : nullptr);
    }
    if (!valid && !queue->shouldPlaybackSwitchToAnotherSource()) return;
    if (query->objectForKey("shuffle").boolValue() && results.isArray()) {
        // The array is copied before shuffling, so the order held by the query's own results stays
        // as it was.
        pf::Value::Array items = results.arrayValue();
        std::shuffle(items.begin(), items.end(), std::mt19937(std::random_device{}()));
        results = pf::Value(std::move(items));
    }
    queue->enqueueItemsActionAskUser(results, int32_t(query->objectForKey("action").intValue()), true);
}

// MARK: Typeahead

void GXDataQueryController::controlWasActivated() {
    GXViewController::controlWasActivated();
    pf::Ref<GXDataQueryController> self(this);
    GXTypeaheadPhraseAccumulator::sharedInstance()->setPhraseChangeHandler(
        pf::IRef<GXTypeaheadPhraseAccumulatorChangeHandler>(self));
}

// Another screen may have registered itself before this one is deactivated. The handler is cleared
// only while it is still this screen, so the newcomer keeps receiving phrases.
void GXDataQueryController::controlWasDeactivated() {
    GXViewController::controlWasDeactivated();
    auto accumulator = GXTypeaheadPhraseAccumulator::sharedInstance();
    if (accumulator->phraseChangeHandler().get() == this) accumulator->setPhraseChangeHandler(nullptr);
}

bool GXDataQueryController::typeaheadPhraseAccumulatorPhraseChanged(GXTypeaheadPhraseAccumulator&,
                                                                    const std::optional<std::string>& phrase) {
    const pf::Value& items = currentItems();
    if (!phrase || !items.isArray() || items.count() == 0) return false;
    int32_t index = itemIndexForPhraseInItems(*phrase, items);
    if (index == kItemNotFound) return false;
    // The index counts data items, while the list may have extra rows ahead of them. With an
    // offset of 1, a match at item 2 selects row 3.
    _mediaMenuView->list()->selectItemAtIndex(index + typeaheadSelectionOffset());
    return true;
}

// Returns the first item whose title begins with the phrase, ignoring case and accents. Items
// without text are skipped but still counted, which keeps the index in step with the data: for
// "Abba", an untitled dictionary and "Beck", the phrase "be" gives 2. An empty phrase finds
// nothing.
int32_t GXDataQueryController::itemIndexForPhraseInItems(const std::string& phrase, const pf::Value& items) const {
    if (!items.isArray() || phrase.empty()) return kItemNotFound;
    const std::string property = typeaheadPropertyName();
    const unsigned options = pf::kCompareCaseInsensitive | pf::kCompareAnchored | pf::kCompareDiacriticInsensitive;
    int32_t index = 0;
    for (const pf::Value& item : items.arrayValue()) {
        pf::Value text;
        if (item.isString()) text = item;
        else if (item.isDictionary()) text = item[property];
        else if (auto* titled = dynamic_cast<const GXTypeaheadTitledItem*>(item.objectValue().get()))
            text = pf::Value(titled->typeaheadTitle());
        else if (auto object = item.objectValueAs<KRXDataObject>()) text = object->valueForProperty(property);
        if (text.isString() && !text.stringValue().empty()) {
            // "The Beatles" is found by "beat": leading noise words are not typed.
            std::string name = GXControlLookup::substringStartingAtFirstNonNoiseWordFromString(text.stringValue());
            // The search is anchored, and a match must be at position 0, so "eck" does not find
            // "Beck".
            if (pf::findWithOptions(name, phrase, options) == 0) return index;
        }
        ++index;
    }
    return kItemNotFound;
}

// MARK: Dimming

void GXDataQueryController::_updateDisabledStateForMenusInList(GXListView& list) {
    int32_t selected = list.selection();
    bool keep = true;
    GXIndexRange range;
    const std::vector<pf::Ref<GXControl>>& rows = list.visibleRowsAndRange(&range);
    GXMenuItem* selectedItem = nullptr;
    for (size_t i = 0; i < rows.size(); ++i) {
        auto* menuItem = dynamic_cast<GXMenuItem*>(rows[i].get());
        if (!menuItem) continue;
        // Visible rows are numbered from the start of the visible range, while the selection
        // counts from the top of the list. With a range starting at 10, the row at i = 2 is list
        // row 12.
        bool isSelected = int32_t(range.location + i) == selected;
        if (isSelected) selectedItem = menuItem;
        auto item = menuItem->object().objectValueAs<KRXDataItem>();
        if (!item) continue;
        if (item->valueForProperty(kKRXDataPropertyIsItemDisabled).boolValue()) {
            menuItem->setDimmed(true);
            continue;
        }
        pf::Ref<KRXDataClient> client = item->dataClient();
        // Availability is read only from clients that support the property. For the others a
        // missing value would read as false and dim every row.
        if (client && client->supportsProperty(kKRXDataPropertyIsMediaAvailable) &&
            !item->valueForProperty(kKRXDataPropertyIsMediaAvailable).boolValue()) {
            menuItem->setDimmed(true);
            if (isSelected) keep = false;
        }
    }
    if (keep && selectedItem) selectedItem->setDimmed(false);
}

// The preview speaks for the screen; without one there is no extra content, and the string is
// empty.
std::string GXDataQueryController::accessibilityScreenContent() const {
    GXControl* preview = _mediaMenuView->preview();
    return preview ? preview->accessibilityScreenContent() : std::string();
}
