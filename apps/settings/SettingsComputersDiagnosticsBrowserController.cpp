/*
 * Runs one Lanshare test and lists what it finds, in one of two ways. The browse states start a
 * network service browser and fill _foundServices from its callbacks, at once or after resolving
 * each service and comparing its group. The state test fills _foundServers in one pass, connects
 * each library and then reloads whenever a server or client status changes. Both paths share
 * _isSearching, which reload turns into the spinner's visibility. A pop stops the browsing and
 * resolving and, for the state test, closes library connections.
 */
#include "apps/settings/SettingsComputersDiagnosticsBrowserController.h"

#include "media/model/GXKRXMediaItem.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerManagerInterface.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataServer.h"
#include "apps/settings/SettingsComputersDiagnosticsView.h"
#include "platform/services/KRXImage.h"
#include "apps/settings/SettingsStrings.h"
#include "sharing/library/KRXLNSManager.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuView.h"
#include "ui/widgets/KRXResourceImageProxy.h"

#include <algorithm>

namespace {

constexpr uint32_t kSharedLibraryTypes = 10;
constexpr uint32_t kSharedComputerServerType = 2;
constexpr uint32_t kLibraryClientType = 2;
// The one server status at which imageNameForStatus looks at the client's status as well.
constexpr int32_t kServerUp = 3;

struct StateTexts {
    const char* title;
    const char* description;
};
// Indexed by State, so the order must follow the enum: kBrowseGroup (1) takes the BrowseSpecific
// texts. A new state needs its entry here and a wider clamp in the constructor.
constexpr StateTexts kTexts[] = {
    {"WQUComputersDiagnosticsBrowseAll", "WQUComputersDiagnosticsBrowseAllDescription"},
    {"WQUComputersDiagnosticsBrowseSpecific", "WQUComputersDiagnosticsBrowseSpecificDescription"},
    {"WQUComputersDiagnosticsShowStates", "WQUComputersDiagnosticsShowStatesDescription"},
};

}  // namespace

// Listing starts only after construction, when a counted reference already holds the screen,
// because it hands out weak references and reloads the list. A screen built through the
// constructor alone lists nothing.
pf::Ref<SettingsComputersDiagnosticsBrowserController> SettingsComputersDiagnosticsBrowserController::initWithDiagnosticState(
    State state) {
    auto screen = pf::make<SettingsComputersDiagnosticsBrowserController>(state);
    screen->_startLanshareListing();
    return screen;
}

SettingsComputersDiagnosticsBrowserController::SettingsComputersDiagnosticsBrowserController(State state)
    : _state(state) {
    _diagnosticsBrowserView = pf::make<SettingsComputersDiagnosticsView>();
    GXMenuView* menu = _diagnosticsBrowserView->menuView();
    // The clamp keeps the index inside the table: a value of 7 would take the third entry, -1 the
    // first.
    const StateTexts& texts = kTexts[std::clamp<int32_t>(state, kBrowseAll, kShowStates)];
    menu->setTitle(SettingsLocalizedString(texts.title));
    menu->setMenuDescription(SettingsLocalizedString(texts.description));
    pf::Ref<SettingsComputersDiagnosticsBrowserController> self(this);
    menu->list()->setDataSource(pf::IWeak<GXListViewDataSource>(self));
    menu->list()->setDelegate(pf::IWeak<GXListViewDelegate>(self));
    setView(_diagnosticsBrowserView);
}

// Repeats the stops of wasPopped because a screen can be released without ever being popped. The
// browser and the services hold this object as their delegate and are told to stop before it goes.
SettingsComputersDiagnosticsBrowserController::~SettingsComputersDiagnosticsBrowserController() {
    _stopObserving();
    if (_netServiceBrowser) _netServiceBrowser->stop();
    for (auto& service : _resolvingServices) service->stop();
    GXListView* list = _diagnosticsBrowserView->menuView()->list();
    list->setDataSource(nullptr);
    list->setDelegate(nullptr);
}

// Example: server 3 with client 2 gives HarbexBars5, server 3 without a client HarbexBars3, and
// server 1 gives HarbexBars2 whatever the client says. An unknown client status falls back to the
// picture for no client; an unknown server status, negative ones included, gives no picture.
std::optional<std::string> SettingsComputersDiagnosticsBrowserController::imageNameForStatus(
    int32_t serverStatus, std::optional<int32_t> clientStatus) {
    if (serverStatus == 0) return "HarbexBars0";
    if (serverStatus == 1 || serverStatus == 2) return "HarbexBars2";
    if (serverStatus != kServerUp) return std::nullopt;
    if (!clientStatus) return "HarbexBars3";
    switch (*clientStatus) {
        case 0:
        case 4: return "HarbexBars1";
        case 1: return "HarbexBars4";
        case 2: return "HarbexBars5";
        case 3: return "Alert!";
        default: return "HarbexBars3";
    }
}

std::string SettingsComputersDiagnosticsBrowserController::accessibilityLabel() const {
    return _diagnosticsBrowserView->menuView()->accessibilityLabel();
}

// Keeps the order of the found vector, so a row number is also an index into it;
// listMenuItemForRowAtIndexPath relies on that to find the server behind a text.
std::vector<std::string> SettingsComputersDiagnosticsBrowserController::rowTexts() const {
    std::vector<std::string> texts;
    if (_state == kShowStates)
        for (const auto& server : _foundServers) texts.push_back(server->name());
    else
        for (const auto& service : _foundServices) texts.push_back(service->name());
    return texts;
}

// Call it after changing _isSearching or a found vector; neither shows on the screen until then.
// The layout is asked for again because the spinner may have appeared or gone.
void SettingsComputersDiagnosticsBrowserController::reload() {
    GXWaitSpinnerControl* spinner = _diagnosticsBrowserView->progressSpinner();
    spinner->setHidden(!_isSearching);
    _diagnosticsBrowserView->setNeedsLayout();
    _diagnosticsBrowserView->menuView()->list()->reload();
}

void SettingsComputersDiagnosticsBrowserController::_startLanshareListing() {
    if (_state == kShowStates) {
        _isSearching = true;
        reload();
        auto manager = KRXLNSManager::sharedInstance();
        auto libraries = manager->lansharesOfTypes(kSharedLibraryTypes);
        if (!libraries.empty()) {
            pf::Weak<SettingsComputersDiagnosticsBrowserController> weak(this);
            // Observing starts before the connections below, so a status change that happens while
            // connecting is not missed. The object is null, so a change of any server or client
            // reloads the rows, and the weak capture keeps the notification centre from holding
            // the screen.
            for (const char* name : {kKRXDataServerStatusDidChangeNotification, kKRXDataClientStatusDidChangeNotification})
                _observers.push_back(pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
                    name, nullptr, nullptr, [weak](pf::Notification*) {
                        if (auto screen = weak.strongRef()) screen->reload();
                    }));
        }
        for (const auto& library : libraries) {
            _foundServers.push_back(library);
            (void)manager->connectToServer(library.get());
        }
        _isSearching = false;
        reload();
        return;
    }
    // A second start would otherwise leave the earlier browser reporting to this screen as well.
    if (_netServiceBrowser) _netServiceBrowser->stop();
    _netServiceBrowser = pf::make<pf::NetServiceBrowser>();
    _netServiceBrowser->setDelegate(
        pf::IWeak<pf::NetServiceBrowserDelegate>(pf::Ref<SettingsComputersDiagnosticsBrowserController>(this)));
    _netServiceBrowser->searchForServicesOfTypeInDomain(kLanshareServiceType, "");
}

// Clearing the tokens makes a second call harmless: the destructor calls this again after
// wasPopped has done so.
void SettingsComputersDiagnosticsBrowserController::_stopObserving() {
    for (auto& observer : _observers) pf::NotificationCenter::defaultCenter()->removeObserver(observer.get());
    _observers.clear();
}

// The local reference keeps the screen alive while the calls below run. Observing ends before the
// clients are disconnected; the other way round, each disconnect could reload the list of a screen
// that is already gone.
void SettingsComputersDiagnosticsBrowserController::wasPopped() {
    pf::Ref<SettingsComputersDiagnosticsBrowserController> protectedThis(this);
    if (_netServiceBrowser) _netServiceBrowser->stop();
    for (auto& service : _resolvingServices) service->stop();
    if (_state == kShowStates) {
        _stopObserving();
        _disconnectAllActiveClients();
    }
    GXViewController::wasPopped();
}

// Follows the active player to its media item and on to that item's data client, and spares that
// client so playback goes on. If a link in the chain is missing, playing stays null and spares no
// client. The loop asks KRXDataServer for its servers instead of using _foundServers, so it also
// reaches library clients that this screen did not connect.
void SettingsComputersDiagnosticsBrowserController::_disconnectAllActiveClients() {
    pf::Ref<KRXDataClient> playing;
    if (auto* players = GXMediaPlayerManagerInterface::shared())
        if (auto player = players->activePlayer())
            if (auto media = player->media())
                if (auto* item = dynamic_cast<GXKRXMediaItem*>(media.get()))
                    if (auto ref = item->mediaItemRef()) playing = ref->dataClient();
    for (const auto& server : KRXDataServer::serversOfTypes(kSharedComputerServerType))
        for (const auto& client : server->registeredDataClients())
            if ((client->clientType() & kLibraryClientType) && client != playing) client->disconnect();
}

std::optional<int32_t> SettingsComputersDiagnosticsBrowserController::listNumberOfRowsInSection(GXListView&,
                                                                                              int32_t section) {
    if (section != 0) return 0;
    return int32_t(_state == kShowStates ? _foundServers.size() : _foundServices.size());
}

// The client's status is read anew for each row built, which is why a plain reload is enough after
// a status notification. A server without a library client passes no status, and a status without
// a picture leaves the row with its text alone.
std::optional<pf::Ref<GXControl>> SettingsComputersDiagnosticsBrowserController::listMenuItemForRowAtIndexPath(
    GXListView&, const pf::IndexPath& path) {
    std::vector<std::string> texts = rowTexts();
    if (path.row() < 0 || size_t(path.row()) >= texts.size()) return std::nullopt;
    auto item = pf::make<GXMenuItem>();
    item->setText(texts[size_t(path.row())]);
    if (_state == kShowStates) {
        const auto& server = _foundServers[size_t(path.row())];
        std::optional<int32_t> clientStatus;
        if (auto client = server->dataClientOfType(kLibraryClientType)) clientStatus = client->status();
        if (auto name = imageNameForStatus(server->serverStatus(), clientStatus))
            item->setImage(KRXResourceImageProxy::imageProxyWithImageNameImageType(*name, "png")->imageForImageSize(GXImageSize(0)));
    }
    return pf::Ref<GXControl>(item);
}

void SettingsComputersDiagnosticsBrowserController::netServiceBrowserWillSearch(pf::NetServiceBrowser&) {
    _isSearching = true;
    reload();
}

// A search that could not start ends like a finished one: the spinner goes, the rows stay and the
// error code is not shown.
void SettingsComputersDiagnosticsBrowserController::netServiceBrowserDidNotSearch(pf::NetServiceBrowser&, int32_t) {
    _isSearching = false;
    reload();
}

void SettingsComputersDiagnosticsBrowserController::netServiceBrowserDidStopSearch(pf::NetServiceBrowser&) {
    _isSearching = false;
    reload();
}

// Browsing all adds the row at once, and moreComing drives the spinner: three services reported
// with true, true, false hide it at the third. Browsing the group adds no row yet, because the TXT
// record it compares is read after resolving. Until then _resolvingServices holds the service,
// which would otherwise lose its last reference here.
void SettingsComputersDiagnosticsBrowserController::netServiceBrowserDidFindServiceMoreComing(pf::NetServiceBrowser&,
                                                                                             pf::NetService& service,
                                                                                             bool moreComing) {
    pf::Ref<pf::NetService> found(&service);
    if (_state == kBrowseAll) {
        _foundServices.push_back(found);
        _isSearching = moreComing;
        reload();
        return;
    }
    _isSearching = true;
    service.setDelegate(pf::IWeak<pf::NetServiceDelegate>(pf::Ref<SettingsComputersDiagnosticsBrowserController>(this)));
    _resolvingServices.push_back(found);
    service.resolveWithTimeout(kResolveTimeout);
}

void SettingsComputersDiagnosticsBrowserController::netServiceBrowserDidRemoveServiceMoreComing(
    pf::NetServiceBrowser&, pf::NetService& service, bool moreComing) {
    _isSearching = moreComing;
    // Only the row of that service object goes: an equal name on another interface stays.
    std::erase_if(_foundServices, [&](const pf::Ref<pf::NetService>& found) { return found.get() == &service; });
    reload();
}

// The local reference matters for a service of another group: _finishedResolving drops it from
// _resolvingServices, which may be the last other holder. Without a group on the box, or without
// an "hG" entry, nothing matches and no row is added.
void SettingsComputersDiagnosticsBrowserController::netServiceDidResolveAddress(pf::NetService& service) {
    pf::Ref<pf::NetService> resolved(&service);
    pf::Value::Dictionary txt = pf::NetService::dictionaryFromTXTRecordData(service.TXTRecordData());
    std::optional<std::string> group = KRXLNSManager::sharedInstance()->lnsGroupID();
    auto entry = txt.find("hG");
    if (group && entry != txt.end()) {
        const pf::Bytes& value = entry->second.dataValue();
        std::string text(value.begin(), value.end());
        // The whole value must be equal: a group "abc" does not match a record of "abcd". A match
        // hides the spinner even while other services are resolving; their rows are added as they
        // match.
        if (text == *group) {
            _foundServices.push_back(resolved);
            _isSearching = false;
            reload();
        }
    }
    _finishedResolving(service);
}

// A service that fails or runs out of time adds no row, but it must still leave the pending list,
// or that list would never become empty.
void SettingsComputersDiagnosticsBrowserController::netServiceDidNotResolve(pf::NetService& service, int32_t) {
    _isSearching = false;
    _finishedResolving(service);
}

// Every resolve ends here, matched or not. With three pending, the first two calls just shorten
// the list and the third clears the spinner and reloads, so a search without a match also comes to
// an end.
void SettingsComputersDiagnosticsBrowserController::_finishedResolving(pf::NetService& service) {
    std::erase_if(_resolvingServices, [&](const pf::Ref<pf::NetService>& s) { return s.get() == &service; });
    if (!_resolvingServices.empty()) return;
    _isSearching = false;
    reload();
}
