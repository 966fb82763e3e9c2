/*
 * Lets the user choose the music library whose album covers the screen saver shows: the cloud
 * library or a computer sharing its music. A caller enters through handleSelectionUsingStack(),
 * where a rule table decides whether to refuse, show the list or take a library directly. Each
 * choice ends in _handleSelectionWithConnectedDataClient(), which stores the covers, calls the
 * completion and returns to the screen-saver screen. A library that is not connected yet first
 * goes through a connector screen, and wasExhumed() picks up its result. The lists of computers
 * are cached until a server status notification, a failed connection or, for the merged list, a
 * pop.
 */
#include "apps/settings/SettingsChooseAlbumArtworkController.h"

#include "apps/settings/SettingsAlbumArtworkConnectorController.h"
#include "apps/settings/SettingsPreviewView.h"
#include "apps/settings/SettingsScreenSaverController.h"
#include "apps/settings/SettingsStrings.h"
#include "media/model/GXParentalControlManagerInterface.h"
#include "merchants/KRXMerchantCoordinator.h"
#include "music/KRXMusicCoversCollection.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXCloudDataClient.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXLNSManagerInterface.h"
#include "platform/services/KRXLog.h"
#include "platform/services/NetworkUtilities.h"
#include "settings/store/KRXSettingsFacade.h"
#include "system/screensaver/KRXMerchantCoordinatorScreenSaverAdditions.h"
#include "system/screensaver/KRXScreenSaverArchiver.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"
#include "ui/widgets/KRXImageUtilities.h"
#include "ui/widgets/KRXResourceImageProxy.h"

#include <algorithm>

namespace {

constexpr int32_t kSelectionSound = 1;
constexpr int32_t kCloudLibrarySection = 0;
constexpr int32_t kComputersSection = 1;
constexpr uint32_t kSharedLibraryTypes = 10;
constexpr int32_t kHiddenAccessMode = 1;
constexpr const char* kMusicAppliance = "com.zelto.dorvane.appliance.music";
constexpr const char* kCloudLibraryCategory = "krx-parvel-library";
constexpr const char* kAlbumArtworkSource = "KRXNativeScreensaverAlbumArtworks";
constexpr const char* kCloudLibraryTitleKey = "LumoraMatchTitle";
constexpr const char* kLogComponent = "settings";

KRXSettingsFacade& facade() { return *KRXSettingsFacade::sharedInstance(); }

std::string storedType(const pf::Value& archive) { return KRXScreenSaverArchiver::screenSaverTypeFromArchive(archive); }

bool isStoredComputer(const pf::Value& archive) {
    return storedType(archive) == KRXScreenSaverArchiverTypeAlbumArtLanshare;
}

bool isStoredCloudLibrary(const pf::Value& archive) {
    return storedType(archive) == KRXScreenSaverArchiverTypeLumoraMatch;
}

// The stored computer's name is the archive's collection identifier.
bool namesStoredComputer(const pf::Value& archive, const std::string& name) {
    // An archive whose identifier is not a string matches no name, not even an empty one.
    const pf::Value identifier = KRXScreenSaverArchiver::screenSaverCollectionIDFromArchive(archive);
    return identifier.isString() && identifier.stringValue() == name;
}

pf::Ref<KRXDataClient> cloudLibraryClient() {
    pf::Ref<KRXDataServer> server = KRXDataServer::defaultServer();
    return server ? server->dataClientOfType(SettingsChooseAlbumArtworkController::kCloudLibraryClientType) : nullptr;
}

// The hand-over, first matching rule wins. `computers`: how many computers are listed (with the
// stored one while it is offline); `online`: whether any of them is shared now.
enum class Count { any, none, notOne, notNone };
// One row of the decision table. An empty optional accepts both values, so a row states just the
// conditions it cares about and relies on earlier rows having removed the rest.
struct HandOverRule {
    std::optional<bool> lumoraMatch;
    Count computers;
    std::optional<bool> selectDefault;
    std::optional<bool> online;
    SettingsChooseAlbumArtworkController::HandOver action;
};
using HandOver = SettingsChooseAlbumArtworkController::HandOver;
// Order matters. Without the cloud library, one online computer and selectDefault false pass over
// the first four rows and reach takeFirstComputer; three computers stop at the second row and show
// the list. Both offline rows stand before takeFirstComputer, so that action implies a computer
// shared now, and handleSelectionUsingStack() depends on this when it takes the front server.
constexpr HandOverRule kHandOverRules[] = {
    {false, Count::none, std::nullopt, std::nullopt, HandOver::decline},
    {false, Count::notOne, false, std::nullopt, HandOver::showList},
    // Only the stored computer, offline: a default cannot be taken, and the theme stays as it was.
    {false, Count::any, true, false, HandOver::decline},
    {false, Count::any, std::nullopt, false, HandOver::acknowledge},
    {false, Count::any, std::nullopt, std::nullopt, HandOver::takeFirstComputer},
    {true, Count::notNone, false, std::nullopt, HandOver::showList},
    {true, Count::any, std::nullopt, std::nullopt, HandOver::takeCloudLibrary},
};

bool countMatches(Count rule, int64_t count) {
    switch (rule) {
    case Count::any: return true;
    case Count::none: return count == 0;
    case Count::notOne: return count != 1;
    case Count::notNone: return count != 0;
    }
    return false;
}

}  // namespace

SettingsChooseAlbumArtworkController::HandOver SettingsChooseAlbumArtworkController::handOverFor(
    bool lumoraMatch, int64_t computers, bool selectDefault, bool computersOnline) {
    for (const HandOverRule& rule : kHandOverRules) {
        if (rule.lumoraMatch && *rule.lumoraMatch != lumoraMatch) continue;
        if (!countMatches(rule.computers, computers)) continue;
        if (rule.selectDefault && *rule.selectDefault != selectDefault) continue;
        if (rule.online && *rule.online != computersOnline) continue;
        return rule.action;
    }
    // The last row for each lumoraMatch value accepts everything else, so the present table
    // answers before this point.
    return HandOver::decline;
}

pf::Ref<SettingsChooseAlbumArtworkController> SettingsChooseAlbumArtworkController::init() {
    auto chooser = pf::make<SettingsChooseAlbumArtworkController>();
    // Kept out of the constructor because _setUp() makes counted references to this object, which
    // should already be held by one when they are released.
    chooser->_setUp();
    return chooser;
}

SettingsChooseAlbumArtworkController::SettingsChooseAlbumArtworkController() = default;

SettingsChooseAlbumArtworkController::~SettingsChooseAlbumArtworkController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    // The menu view is reference counted and may outlive the chooser, so its list must stop asking
    // this object for rows.
    if (_menuView && _menuView->list()) {
        _menuView->list()->setDataSource(nullptr);
        _menuView->list()->setDelegate(nullptr);
    }
}

void SettingsChooseAlbumArtworkController::_setUp() {
    _menuView = pf::make<GXMediaMenuView>();
    pf::Ref<SettingsChooseAlbumArtworkController> self(this);
    // Weak, because the chooser holds the menu view and the view its list; a strong reference back
    // would keep all three alive for good.
    _menuView->list()->setDataSource(pf::IWeak<GXListViewDataSource>(self));
    _menuView->list()->setDelegate(pf::IWeak<GXListViewDelegate>(self));
    _menuView->setTitle(SettingsLocalizedString("WQUSettingScreenSaverChooseAlbumArtwork"));
    _showPreview();
    setView(_menuView);
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &SettingsChooseAlbumArtworkController::_dataServersChanged, kKRXDataServerStatusDidChangeNotification,
        nullptr);
}

std::string SettingsChooseAlbumArtworkController::accessibilityLabel() const {
    return _menuView ? _menuView->accessibilityLabel() : GXViewController::accessibilityLabel();
}

// MARK: Lifecycle

void SettingsChooseAlbumArtworkController::wasPushed() {
    GXViewController::wasPushed();
    _reloadList();
}

void SettingsChooseAlbumArtworkController::wasPopped() {
    GXViewController::wasPopped();
    // Leaving without a choice drops the completion uncalled, so a later visit cannot fire a
    // handler from this one.
    _completionHandler = nullptr;
    // The merged list depends on the stored archive, which may change before the next push. The
    // shared servers do not, so they stay cached.
    _augmentedServers.reset();
}

void SettingsChooseAlbumArtworkController::wasExhumed() {
    GXViewController::wasExhumed();
    // Takes its own reference to the client before the connector is let go on the next line, since
    // the connector may be what keeps it alive.
    pf::Ref<KRXDataClient> client(_connectionController ? _connectionController->dataClient() : nullptr);
    _connectionController = nullptr;
    // The connector screen has just left the top of the stack. A connected client means it
    // succeeded, and the choice is completed as if the client had been ready from the start.
    if (client && client->status() == kKRXDataClientStatusConnected) {
        _handleSelectionWithConnectedDataClient(client);
        return;
    }
    // The connection failed or the user left it: nothing is stored, the list shows what is there now.
    _forgetServers();
    _reloadList();
}

void SettingsChooseAlbumArtworkController::_reloadList() {
    if (_menuView) _menuView->list()->reload();
}

void SettingsChooseAlbumArtworkController::_forgetServers() {
    // Both caches go together: the merged list is a copy made from _servers, and keeping it would
    // go on showing the old computers.
    _servers.reset();
    _augmentedServers.reset();
}

void SettingsChooseAlbumArtworkController::_dataServersChanged(pf::Notification*) {
    _forgetServers();
    _reloadList();
}

// MARK: The libraries

const std::vector<pf::Ref<KRXDataServer>>& SettingsChooseAlbumArtworkController::servers() {
    // An unset optional means not asked yet. An empty vector is a real answer and is kept, so
    // having no manager or no computers is not asked about again until _forgetServers().
    if (!_servers) {
        KRXLNSManagerInterface* manager = KRXLNSManagerInterface::shared();
        _servers = manager ? manager->lansharesOfTypes(kSharedLibraryTypes) : std::vector<pf::Ref<KRXDataServer>>{};
    }
    return *_servers;
}

bool SettingsChooseAlbumArtworkController::_storedComputerIsMissing(const pf::Value& archive) {
    if (!isStoredComputer(archive)) return false;
    pf::Ref<KRXDataServer> stored = KRXScreenSaverArchiver::screenSaverServerFromArchive(archive);
    // The archive says a computer is stored but yields no server for it: that counts as missing,
    // and the computer is listed from its archived name and ID.
    if (!stored) return true;
    const auto& shared = servers();
    return std::none_of(shared.begin(), shared.end(), [&](const pf::Ref<KRXDataServer>& server) {
        // The archive may yield a different object for the same computer, so equal server IDs
        // count as a match too.
        return server == stored || server->serverID() == stored->serverID();
    });
}

const std::vector<pf::Ref<KRXDataServer>>& SettingsChooseAlbumArtworkController::augmentedServers() {
    if (_augmentedServers) return *_augmentedServers;
    // A copy, so that adding the offline computer leaves servers() alone;
    // handleSelectionUsingStack() reads an empty servers() as no computer being online.
    std::vector<pf::Ref<KRXDataServer>> listed = servers();
    pf::Value archive = facade().screenSaverCollectionArchive();
    // Sorting happens only when the stored computer is added; otherwise the manager's order
    // stands. With "Attic" and "Study" shared and "Den" stored but offline, the rows read Attic,
    // Den, Study.
    if (_storedComputerIsMissing(archive)) {
        // The stored computer stays listed, and marked, while it is offline.
        const pf::Value name = KRXScreenSaverArchiver::screenSaverCollectionIDFromArchive(archive);
        listed.push_back(pf::make<KRXDataServer>(name.isString() ? name.stringValue() : std::string(),
                                                 KRXScreenSaverArchiver::screenSaverServerIDFromArchive(archive),
                                                 kComputerLibraryClientType));
        // Equal names keep one order from one build to the next.
        std::stable_sort(listed.begin(), listed.end(), [](const pf::Ref<KRXDataServer>& a, const pf::Ref<KRXDataServer>& b) {
            // Names compare byte by byte, so capitals sort before small letters: "Study" comes
            // ahead of "attic".
            const std::string nameA = a->name(), nameB = b->name();
            if (nameA != nameB) return nameA < nameB;
            return a->serverID().description() < b->serverID().description();
        });
    }
    _augmentedServers = std::move(listed);
    return *_augmentedServers;
}

int64_t SettingsChooseAlbumArtworkController::_augmentedServerCount() {
    // Works out the size of the merged list without building or caching it, from the archive as it
    // is now: two shared computers and a stored one that is offline make 3.
    return int64_t(servers().size()) + (_storedComputerIsMissing(facade().screenSaverCollectionArchive()) ? 1 : 0);
}

bool SettingsChooseAlbumArtworkController::_isLumoraMatchAvailable() {
    // Each check can rule the cloud library out by itself. Without a parental control manager, or
    // with access control off, nothing is restricted here and the remaining checks decide.
    if (GXParentalControlManagerInterface* parental = GXParentalControlManagerInterface::shared();
        parental && parental->accessControlEnabled() &&
        parental->accessModeForApplianceCategoryIdentifier(kMusicAppliance, kCloudLibraryCategory) == kHiddenAccessMode)
        return false;
    pf::Ref<KRXCloudDataClient> cloud = KRXCloudDataClient::cloudDataClient();
    if (!cloud || !cloud->isFennickEnabled()) return false;
    return pf::NetworkUtilities::isInternetAvailable();
}

bool SettingsChooseAlbumArtworkController::isAlbumArtAvailable() {
    pf::Ref<KRXMerchantCoordinator> coordinator = KRXMerchantCoordinator::sharedInstance();
    if (!coordinator) return false;
    const pf::Value sources = screensaverDictionaries(*coordinator);
    const auto& entries = sources.arrayValue();
    bool offered = std::any_of(entries.begin(), entries.end(), [](const pf::Value& entry) {
        return entry["canonical-name"].isString() && entry["canonical-name"].stringValue() == kAlbumArtworkSource;
    });
    // Takes both a matching source entry and a library to draw from. The count includes a stored
    // computer that is offline, so the choice does not vanish when that computer is switched off.
    return offered && (_isLumoraMatchAvailable() || _augmentedServerCount() > 0);
}

bool SettingsChooseAlbumArtworkController::hasMultipleOptions(std::string* title) {
    const bool lumoraMatch = _isLumoraMatchAvailable();
    // Filled in whatever the result, so a caller can name the single library when this returns
    // false. It is left untouched when there is neither a cloud library nor a computer shared now,
    // even if an offline one is stored.
    if (title) {
        if (lumoraMatch)
            *title = localizedStoreString(kCloudLibraryTitleKey);
        else if (!servers().empty())
            *title = servers().front()->name();
    }
    const int64_t count = _augmentedServerCount();
    // The cloud library adds one option to the count. One computer alone gives false, one computer
    // with the cloud library gives true, and so do two computers without it; the cloud library
    // alone has count 0 and gives false.
    return count >= 1 && (count >= 2 || lumoraMatch);
}

bool SettingsChooseAlbumArtworkController::handleSelectionUsingStack(GXControllerStack* stack, bool selectDefault,
                                                                     Completion completion) {
    const bool lumoraMatch = _isLumoraMatchAvailable();
    pf::Ref<SettingsAlbumArtworkConnectorController> connector;
    // The count includes an offline stored computer while the last argument does not; that
    // difference is how the rules recognise a stored computer that cannot be reached.
    switch (handOverFor(lumoraMatch, _augmentedServerCount(), selectDefault, !servers().empty())) {
    case HandOver::decline:
        return false;
    case HandOver::acknowledge:
        // Reported as handled, but nothing is pushed or stored and the completion is not called.
        return true;
    case HandOver::showList:
        _completionHandler = std::move(completion);
        if (stack) stack->pushController(pf::Ref<GXController>(this));
        return true;
    case HandOver::takeFirstComputer:
        // Stored before the selection starts, because a client that is already connected finishes
        // inside the next call and runs the completion there.
        _completionHandler = std::move(completion);
        // front() has an element here: the rules give this action only while servers() is not
        // empty. It is the first shared computer, not the first row of the merged list, which
        // could be offline.
        connector = _handleSelectionWithDataServer(servers().front(), kComputerLibraryClientType);
        break;
    case HandOver::takeCloudLibrary: {
        pf::Ref<KRXDataClient> client = cloudLibraryClient();
        // Checked before the completion is stored, so a refusal leaves no handler behind.
        if (!client) {
            _KRXLog(3, kLogComponent, "The cloud music library has no data client to take album covers from.");
            return false;
        }
        _completionHandler = std::move(completion);
        connector = _handleSelectionWithDataClient(client, kCloudLibraryClientType);
        break;
    }
    }
    // No connector means the selection has already run its course, and the chooser need not appear
    // at all.
    if (connector) _pushConnector(stack, std::move(connector), true);
    return true;
}

void SettingsChooseAlbumArtworkController::_pushConnector(GXControllerStack* stack,
                                                          pf::Ref<SettingsAlbumArtworkConnectorController> connector,
                                                          bool pushChooser) {
    // Remembered for wasExhumed(), which asks it for the client once the connector screen is gone.
    _connectionController = connector;
    if (!stack) return;
    // The chooser goes beneath the connector, so that popping the connector uncovers the chooser
    // and wasExhumed() can finish the choice. A chooser that is already showing its list must not
    // be pushed twice, hence the flag.
    if (pushChooser) stack->pushController(pf::Ref<GXController>(this));
    stack->pushController(pf::Ref<GXController>(std::move(connector)));
}

pf::Ref<SettingsAlbumArtworkConnectorController> SettingsChooseAlbumArtworkController::_handleSelectionWithDataServer(
    const pf::Ref<KRXDataServer>& server, uint32_t dataClientType) {
    // A server that has a client may finish at once. Without one, the connector gets the server's
    // ID and the wanted client type instead.
    if (pf::Ref<KRXDataClient> client = server->dataClientOfType(dataClientType))
        return _handleSelectionWithDataClient(client, dataClientType);
    return SettingsAlbumArtworkConnectorController::initWithServerID(server->serverID(), dataClientType);
}

pf::Ref<SettingsAlbumArtworkConnectorController> SettingsChooseAlbumArtworkController::_handleSelectionWithDataClient(
    const pf::Ref<KRXDataClient>& client, uint32_t dataClientType) {
    if (client->status() == kKRXDataClientStatusConnected) {
        _handleSelectionWithConnectedDataClient(client);
        // Null tells the callers there is nothing to connect, not that the selection failed.
        return nullptr;
    }
    return SettingsAlbumArtworkConnectorController::initWithDataClient(client, dataClientType);
}

void SettingsChooseAlbumArtworkController::_handleSelectionWithConnectedDataClient(const pf::Ref<KRXDataClient>& client) {
    pf::Ref<pf::Object> covers = KRXMusicCoversCollection::initWithDataClient(client);
    if (covers) {
        // Stored before the completion runs, so the handler already finds the new collection in
        // the settings.
        facade().setScreenSaverMusicCoverCollection(covers);
        // Called once; the handler may drop the last reference to this chooser's owner.
        pf::Ref<SettingsChooseAlbumArtworkController> self(this);
        Completion completion = std::move(_completionHandler);
        // A moved-from function may still hold something; clearing it makes sure that a handler
        // which comes back into this chooser cannot be called a second time.
        _completionHandler = nullptr;
        if (completion) completion(*this);
    } else {
        _KRXLog(3, kLogComponent, "No album-cover collection can be made for the chosen library.");
    }
    // Reached with or without covers. Without them the settings keep the earlier collection and
    // the completion is not called.
    _returnToScreenSaverScreen();
}

void SettingsChooseAlbumArtworkController::_returnToScreenSaverScreen() {
    // Never pushed: the screen-saver screen is on top already.
    if (GXControllerStack* controllers = stack()) controllers->popToControllerWithLabel(kSettingsScreenSaverControllerLabel);
}

// MARK: The list

std::optional<int32_t> SettingsChooseAlbumArtworkController::numberOfSectionsInList(GXListView&) { return 2; }

std::optional<int32_t> SettingsChooseAlbumArtworkController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    // An unavailable cloud library leaves its section empty instead of removing it, so the
    // computers keep section 1 whatever the network or the parental controls say.
    if (section == kCloudLibrarySection) return _isLumoraMatchAvailable() ? 1 : 0;
    if (section == kComputersSection) return int32_t(augmentedServers().size());
    return 0;
}

std::optional<pf::Ref<GXControl>> SettingsChooseAlbumArtworkController::listSectionHeaderForSection(GXListView&,
                                                                                                   int32_t section) {
    // No header without computers, or a divider would stand over an empty section.
    if (section != kComputersSection || augmentedServers().empty()) return std::nullopt;
    auto divider = pf::make<GXHorizontalDividerControl>();
    divider->setLabel(GXLocalizedString("Computers"));
    divider->setDrawsLine(true);
    return pf::Ref<GXControl>(divider);
}

std::optional<pf::Ref<GXControl>> SettingsChooseAlbumArtworkController::listMenuItemForRowAtIndexPath(
    GXListView&, const pf::IndexPath& path) {
    const pf::Value archive = facade().screenSaverCollectionArchive();
    auto item = GXMenuItem::control();
    // Asked again for the row, because the network or the access settings may have changed since
    // the rows were counted. If so, the path falls through to the checks below and gets no item.
    if (path.section() == kCloudLibrarySection && path.row() == 0 && _isLumoraMatchAvailable()) {
        item->setText(localizedStoreString(kCloudLibraryTitleKey));
        if (isStoredCloudLibrary(archive)) item->addAccessoryOfType(kGXMenuItemAccessoryCheckMark);
        return pf::Ref<GXControl>(item);
    }
    const auto& listed = augmentedServers();
    if (path.section() != kComputersSection || path.row() < 0 || size_t(path.row()) >= listed.size()) return std::nullopt;
    const std::string name = listed[size_t(path.row())]->name();
    item->setText(name);
    if (namesStoredComputer(archive, name)) item->addAccessoryOfType(kGXMenuItemAccessoryCheckMark);
    return pf::Ref<GXControl>(item);
}

void SettingsChooseAlbumArtworkController::_showPreview() {
    auto preview = pf::make<SettingsPreviewView>();
    auto icon = KRXResourceImageProxy::imageProxyWithImageNameImageType("LumoraMatchAppIcon", "png");
    preview->setImageProxyWithOffsetScale(pf::IRef<GXImageProxy>(icon, icon.get()), {0, 50}, {0.68, 0.68});
    preview->setImageReflectionAmount(0.25f);
    _menuView->setPreview(preview);
}

bool SettingsChooseAlbumArtworkController::listDidFocusItemAtIndexPath(GXListView&, const pf::IndexPath*) {
    // Every row shows the same picture: the pane made with the screen stays.
    if (!_menuView->preview()) _showPreview();
    return true;
}

bool SettingsChooseAlbumArtworkController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path || path->row() < 0) return false;
    const pf::Value archive = facade().screenSaverCollectionArchive();
    pf::Ref<SettingsAlbumArtworkConnectorController> connector;
    if (path->section() == kComputersSection) {
        const auto& listed = augmentedServers();
        if (size_t(path->row()) >= listed.size()) return false;
        // Holds its own reference: `listed` refers to the cache, which a status notification can
        // reset while the selection is under way.
        pf::Ref<KRXDataServer> server = listed[size_t(path->row())];
        // Played once the row is known to exist, so a refused tap stays silent.
        GXSoundHandler::playSound(kSelectionSound);
        // The computer is in use already, so nothing is stored again and no connection is tried.
        // The completion is not called on this path either.
        if (isStoredComputer(archive) && namesStoredComputer(archive, server->name())) {
            _returnToScreenSaverScreen();
            return true;
        }
        connector = _handleSelectionWithDataServer(server, kComputerLibraryClientType);
    } else if (path->section() == kCloudLibrarySection && path->row() == 0 && _isLumoraMatchAvailable()) {
        GXSoundHandler::playSound(kSelectionSound);
        if (isStoredCloudLibrary(archive)) {
            _returnToScreenSaverScreen();
            return true;
        }
        pf::Ref<KRXDataClient> client = cloudLibraryClient();
        if (!client) {
            _KRXLog(3, kLogComponent, "The cloud music library has no data client to take album covers from.");
            // The tap counts as handled although no library was taken; the list stays open for
            // another choice.
            return true;
        }
        connector = _handleSelectionWithDataClient(client, kCloudLibraryClientType);
    } else {
        return false;
    }
    // The list is on the stack already, so only the connector is pushed. With no connector the
    // selection has been dealt with above.
    if (connector) _pushConnector(stack(), std::move(connector), false);
    return true;
}
