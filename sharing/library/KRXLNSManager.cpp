#include "sharing/library/KRXLNSManager.h"

#include "accounts/GXAccount.h"
#include "accounts/GXAccountManager.h"
#include "accounts/GXAccountType.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerManagerInterface.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXStreamingMediaAsset.h"
#include "mediacore/runtime/LMContextInterface.h"
#include "mediacore/sharing/ShServer.h"
#include "mediacore/sharing/ShSharingServices.h"
#include "platform/base/Error.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXLNSDataClient.h"
#include "platform/services/KRXLNSDataServer.h"
#include "platform/services/KRXLNSDataServerConfiguration.h"
#include "platform/services/KRXLNSDataServerID.h"
#include "platform/services/KRXLNSDNSSDDiscovery.h"
#include "platform/services/KRXLNSDataServerManager.h"
#include "platform/services/KRXLNSStandaloneDataClient.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMainThread.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/store/QVErrors.h"
#include "platform/store/QVLockdown.h"
#include "platform/store/QVURLBag.h"
#include "platform/store/QVURLConnectionRequest.h"
#include "platform/store/QVURLRequestProperties.h"
#include "sharing/library/VQLumoraContext.h"
#include "ui/core/foundation/GXUsageReporter.h"
#include "ui/core/theme/GXColors.h"
#include "ui/textentry/GXTextEntryButtonsDialogInterface.h"
#include "ui/widgets/KRXImageUtilities.h"
#include "ui/widgets/KRXVersionInfo.h"

#include <mutex>

#include <unistd.h>

namespace {

constexpr const char* kLog = "LNSManager";
constexpr int32_t kCodeEntryStyle = 3;
constexpr int64_t kPlaybackTimeoutErrorCode = 361;
constexpr int64_t kURLTimedOutCode = -1001;

std::mutex& photoFactoryLock() {
    static auto* lock = new std::mutex;
    return *lock;
}
KRXLNSManager::PhotoDataClientFactory& photoFactorySlot() {
    static auto* slot = new KRXLNSManager::PhotoDataClientFactory;
    return *slot;
}

// The code prompt's one button submits what was typed.
class CodeEntryButtons final : public GXTextEntryButtonsDialogDelegate {
public:
    std::optional<std::string> textEntryTitleForButton(int64_t index) override {
        if (index == 0) return localizedStoreString("Submit");
        return std::nullopt;
    }
    // Left empty on the box: its one button, Submit, closes the prompt.
    bool textEntryShouldDismissOnButton(int64_t) override { return true; }
    // Left empty on the box: the code is taken as the prompt closes, not at the button.
    void textEntryDidSelectButton(int64_t) override {}
};

std::optional<std::string> mediaCoreStoredGroupID() {
    pf::Value stored;
    if (LMContextCopyLanshareGroupID(VQLumoraContext::lumoraContext(), &stored) != 0 || !stored.isString())
        return std::nullopt;
    return stored.stringValue();
}

// The box's own library as the media core advertises it, so that the box never lists itself.
KRXLNSDNSSDDiscovery::OwnLibrary ownLibrary() {
    KRXLNSDNSSDDiscovery::OwnLibrary own;
    auto* handle = VQLumoraContext::existingInstance();
    AppContext* context = handle ? handle->context() : nullptr;
    if (!context) return own;
    own.machineID = LMContextGetMachineID(context);
    if (ShServer* server = ShServerGetContextServer(context)) own.port = server->port();
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0 && host[0]) own.hostName = std::string(host) + ".local.";
    return own;
}

}  // namespace

pf::Ref<KRXLNSManager> KRXLNSManager::sharedInstance() {
    static auto* instance = new pf::Ref<KRXLNSManager>(
        pf::make<KRXLNSManager>(pf::IRef<KRXLNSDiscovery>(pf::make<KRXLNSDNSSDDiscovery>(ownLibrary))));
    return *instance;
}

void KRXLNSManager::install() {
    auto manager = sharedInstance();
    KRXLNSManagerInterface::setShared(manager.get());
    KRXLanshareEnablingInterface::setShared(manager.get());
}

KRXLNSManager::KRXLNSManager(pf::IRef<KRXLNSDiscovery> discovery)
    : _lnsDataServerManager(pf::make<KRXLNSDataServerManager>(std::move(discovery))),
      _mediaCoreGroupID(mediaCoreStoredGroupID) {
    _lnsDataServerManager->setDelegate(pf::IWeak<KRXLNSDataServerManagerDelegate>(this));
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &KRXLNSManager::_playerPlaybackErrorHandler, GXMediaPlayerPlaybackError, nullptr);
}

KRXLNSManager::~KRXLNSManager() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    if (KRXLNSManagerInterface::shared() == this) KRXLNSManagerInterface::setShared(nullptr);
    if (KRXLanshareEnablingInterface::shared() == this) KRXLanshareEnablingInterface::setShared(nullptr);
}

void KRXLNSManager::setPhotoDataClientFactory(PhotoDataClientFactory factory) {
    std::lock_guard guard(photoFactoryLock());
    photoFactorySlot() = std::move(factory);
}

// MARK: - The group

void KRXLNSManager::enableLanshareWithAccountNameAndPassword(const std::string& accountName,
                                                             const std::string& password) {
    enableLanshareWithAccountNameAndPasswordDecoration(accountName, password, std::nullopt);
}

void KRXLNSManager::enableLanshareWithAccountNameAndPasswordDecoration(const std::string& accountName,
                                                                       const std::string& password,
                                                                       const std::optional<std::string>& decoration) {
    GXUsageReporter::incrementScalarKey("com.zelto.vimmera.share.lanshare.enable");
    _KRXLog(5, kLog, "LNS GroupID requested.");
    sendGroupIDRequest(accountName, password, decoration);
}

void KRXLNSManager::sendGroupIDRequest(const std::string& accountName, const std::string& password,
                                       const std::optional<std::string>& decoration) {
    pf::Ref<KRXLNSManager> protectedThis(this);
    auto finish = [protectedThis, accountName, password, decoration](Reply reply) {
        KRXPerformBlockOnMainThread([protectedThis, reply = std::move(reply), accountName, password, decoration] {
            protectedThis->groupIDRequestFinished(reply, accountName, password, decoration);
        });
    };
    // The bag is read off the main thread; the credentials go only to an https host the verified
    // bag names.
    pf::DispatchQueue::global()->async([accountName, password, decoration, finish] {
        pf::Ref<pf::Error> error;
        auto bag = QVURLBag::URLBagForContext();
        pf::URL url = bag->urlForKey("getShareIdentifiers", &error);
        if (!url || url.scheme() != "https" || !bag->isTrustedStoreURL(url)) {
            if (!error)
                error = pf::Error::withDescription(JWErrorDomain, JWErrorCodeURLError,
                                                   "The Lanshare group is asked for over https from the store only.");
            return finish({0, {}, error});
        }
        auto properties = pf::make<QVMutableURLRequestProperties>(url);
        properties->setHTTPMethod("POST");
        properties->setRequestParameters(
            pf::Value::dictionary({{"zeltoId", accountName},
                                   {"password", password + decoration.value_or(std::string())},
                                   {"guid", QVLockdown::sharedInstance()->copyDeviceGUID()}}));
        pf::make<QVURLConnectionRequest>(properties)->startWithConnectionResponseBlock(
            [finish](pf::Bytes data, pf::Ref<pf::HTTPURLResponse> response, pf::Ref<pf::Error> error) {
                Reply reply{response ? response->statusCode() : 0, {}, error};
                if (reply.httpStatus >= 200 && reply.httpStatus <= 299 && !data.empty())
                    reply.body = pf::propertyListWithData(data);
                finish(std::move(reply));
            });
    });
}

void KRXLNSManager::groupIDRequestFinished(const Reply& reply, const std::string& accountName,
                                           const std::string& password, const std::optional<std::string>& decoration) {
    _KRXLog(5, kLog, "LNS GroupID request finished with status [%ld] error [%@].", long(reply.httpStatus), reply.error);
    int64_t status = 0;
    std::string groupID;
    if (reply.body.isDictionary()) {
        status = reply.body["status"].intValue();
        if (reply.body["sgid"].isString()) groupID = reply.body["sgid"].stringValue();
        if (status != 0) _KRXLog(5, kLog, "LNS GroupID request returned status [%@]", reply.body["status"]);
    }
    const bool codeRequired = status == kKRXLanshareCodeRequiredStatus;
    // A code-required answer to the first request only asks for the code: what else it carries
    // is not the group yet. To the request with the code, it counts when it names the group, and
    // asks for the code again when it does not.
    if (codeRequired && (!decoration || groupID.empty())) {
        pf::Ref<KRXLNSManager> protectedThis(this);
        KRXPerformBlockOnMainThread([protectedThis, accountName, password] {
            protectedThis->enableLanshareWithLNSA2AccountNameAndPassword(accountName, password);
        });
        return;
    }
    if ((status == 0 || codeRequired) && !groupID.empty()) {
        sharedDorvanePreferences()->setObjectForKey(pf::Value(groupID), kKRXLanshareGroupIDPreference);
        enableLintroBrowseWithLNSGroupID(groupID);
    } else {
        disableAndResetAccount();
    }
    postRequestFinished(decoration.has_value());
}

void KRXLNSManager::postRequestFinished(std::optional<bool> withCode) {
    auto center = pf::NotificationCenter::defaultCenter();
    if (withCode)
        // The sign-in reads the second key.
        center->postNotificationNameObjectUserInfo(
            LNSGroupIDRequestFinishedNotification, nullptr,
            pf::Value::dictionary({{"isLNSA2Account", *withCode}, {"isZVA2Account", *withCode}}));
    else
        center->postNotificationNameObject(LNSGroupIDRequestFinishedNotification, nullptr);
    center->postNotificationNameObject(LNSAccountsChangedNotification, nullptr);
}

void KRXLNSManager::disableAndResetAccount() {
    disableLanshare();
    if (auto account = GXAccountManager::sharedInstance()->preferredAccountForType(GXAccountType::lanshare().get()))
        account->resetAccountOptions();
}

void KRXLNSManager::enableLanshareWithLNSA2AccountNameAndPassword(const std::string& accountName,
                                                                  const std::string& password) {
    GXTextEntryButtonsDialogSettings settings;
    settings.textEntryStyle = kCodeEntryStyle;
    settings.displayTextEntryHistory = false;
    settings.title = localizedStoreString("LNSA2_CodeEntryTitle");
    settings.primaryText = localizedStoreString("LNSA2_CodeEntryMessage");
    settings.backgroundColor = GXColorBlack();
    settings.allowAutoDismiss = false;
    settings.autoDismissResult = -1;
    CodeEntryButtons buttons;
    pf::Ref<KRXLNSManager> protectedThis(this);
    std::optional<std::string> code = GXTextEntryButtonsDialogInterface::runModalDialog(settings, buttons);
    if (code && !code->empty()) {
        enableLanshareWithAccountNameAndPasswordDecoration(accountName, password, code);
        return;
    }
    disableAndResetAccount();
    postRequestFinished(std::nullopt);
}

void KRXLNSManager::disableLanshare() {
    sharedDorvanePreferences()->setObjectForKey(pf::Value(), kKRXLanshareGroupIDPreference);
    GXUsageReporter::incrementScalarKey("com.zelto.vimmera.share.lanshare.disable");
    _lnsDataServerManager->disableDiscovery();
}

void KRXLNSManager::enableLintroBrowseWithLNSGroupID(const std::string& groupID) {
    _lnsDataServerManager->enableDiscoveryWithGroupIDIncludePhotoAppServers(groupID, false);
}

std::optional<std::string> KRXLNSManager::lnsGroupID() {
    if (auto browsing = _lnsDataServerManager->lanshareGroupID(); browsing && !browsing->empty()) return browsing;
    auto stored = sharedDorvanePreferences()->stringForKey(kKRXLanshareGroupIDPreference);
    if (stored && !stored->empty()) return stored;
    return std::nullopt;
}

pf::Ref<GXAccount> KRXLNSManager::lnsAccount() const {
    auto account = GXAccountManager::sharedInstance()->preferredAccountForType(GXAccountType::lanshare().get());
    return account && account->accountOptionsSet() ? account : nullptr;
}

std::optional<std::string> KRXLNSManager::lnsAccountName() {
    auto account = lnsAccount();
    return account ? std::optional<std::string>(account->accountName()) : std::nullopt;
}

std::vector<pf::Ref<KRXDataServer>> KRXLNSManager::lansharesOfTypes(uint32_t typeMask) {
    // Mask 0 asks for every shared library, whatever its type (the Computers list asks so).
    return _lnsDataServerManager->lansharesOfTypes(typeMask ? typeMask : ~0u);
}

int32_t KRXLNSManager::sharingState() {
    switch (_lnsDataServerManager->discoveryState()) {
    case KRXLNSDataServerManager::kDiscoveryOff: return 1;
    case KRXLNSDataServerManager::kDiscoveryNoNetwork: return 0;
    case KRXLNSDataServerManager::kDiscoveryLibrariesAvailable: return 2;
    case KRXLNSDataServerManager::kDiscoveryNoLibraries: return 3;
    default: return 1;
    }
}

// MARK: - Start-up and migration

void KRXLNSManager::cleanUpOrEnableLanshareState() {
    auto groupID = lnsGroupID();
    auto account = lnsAccount();
    if (groupID && !account) {
        _KRXLog(5, kLog, "LNS: Lanshare is enabled, but we have no lanshare account entered. Disabling lanshare.");
        disableLanshare();
    } else if (account && !groupID) {
        _KRXLog(5, kLog, "LNS: A lanshare account is saved, but we have no lanshare group ID. Removing the account.");
        GXAccountManager::sharedInstance()->removeAccount(account.get());
    } else if (account && groupID) {
        enableLintroBrowseWithLNSGroupID(*groupID);
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(LNSEnabledNotification, nullptr);
    }
}

void KRXLNSManager::migrateFromTo(const std::string& fromVersion, const std::string&) {
    // KRXVersionInfo's answers 4 to 6: the first version is the older.
    const int32_t order = KRXVersionInfo::compare3PartVersionWith3PartVersion(fromVersion, "5.1.0");
    if (order < 4 || order > 6) return;
    auto stored = _mediaCoreGroupID ? _mediaCoreGroupID() : std::nullopt;
    if (!stored || stored->empty() || !lnsAccount() || stored == lnsGroupID()) return;
    _KRXLog(5, kLog, "Migrating LNS state");
    sharedDorvanePreferences()->setObjectForKey(pf::Value(*stored), kKRXLanshareGroupIDPreference);
}

// MARK: - Servers and clients

pf::Ref<KRXDataServer> KRXLNSManager::lanshareDataServerManagerDataServerWithConfiguration(
    KRXLNSDataServerManager* manager, const pf::Ref<KRXLNSDataServerConfiguration>& configuration) {
    switch (configuration->serverType()) {
    case kKRXDataServerTypeNotServed: return nullptr;
    case kKRXDataServerTypeLibrary:
        if (configuration->sharingVersion() < KRXLNSSharingVersion(3, 6))
            configuration->setServerType(kKRXDataServerTypeOlderLibrary);
        break;
    case kKRXDataServerTypePhotoApp:
        if (configuration->sharingVersion() < KRXLNSSharingVersion(2, 0)) return nullptr;
        break;
    default: break;
    }
    return pf::make<KRXLNSDataServer>(configuration, pf::Ref<KRXLNSDataServerManager>(manager));
}

std::vector<pf::Ref<KRXDataClient>> KRXLNSManager::lanshareDataServerManagerDataClientsWithServer(
    KRXLNSDataServerManager*, const pf::Ref<KRXDataServer>& server) {
    if (server->serverType() == kKRXDataServerTypePhotoApp) return _photoAppDataClientsWithServer(server);
    return _lumoraDataClientsWithServer(server);
}

std::vector<pf::Ref<KRXDataClient>> KRXLNSManager::_photoAppDataClientsWithServer(const pf::Ref<KRXDataServer>& server) {
    return {pf::make<KRXLNSStandaloneDataClient>(0, lnsGroupID().value_or(std::string()), 0, server->name(), 4)};
}

std::vector<pf::Ref<KRXDataClient>> KRXLNSManager::_lumoraDataClientsWithServer(const pf::Ref<KRXDataServer>& server) {
    auto lanshare = pf::dynamicCast<KRXLNSDataServer>(server);
    if (!lanshare) return {};
    const auto& configuration = lanshare->configuration();
    const uint32_t version = configuration->sharingVersion();
    const bool modern = version > KRXLNSSharingVersion(3, 7);
    std::vector<pf::Ref<KRXDataClient>> clients{pf::make<KRXLNSStandaloneDataClient>(
        lanshare->lanshareServerID()->machineID(), lnsGroupID().value_or(std::string()), version,
        configuration->displayName(), modern ? 6 : 2)};
    if (!modern) {
        PhotoDataClientFactory factory;
        {
            std::lock_guard guard(photoFactoryLock());
            factory = photoFactorySlot();
        }
        if (auto photos = factory ? factory(configuration->displayName()) : nullptr) clients.push_back(photos);
    }
    return clients;
}

bool KRXLNSManager::connectToServer(KRXDataServer* server) {
    auto lanshare = pf::dynamicCast<KRXLNSDataServer>(pf::Ref<KRXDataServer>(server));
    if (!lanshare) return false;
    _lnsDataServerManager->resolveServer(lanshare);
    switch (lanshare->serverStatus()) {
    case kKRXDataServerStatusResolving:
        pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
            this, &KRXLNSManager::_serverAvailableForConnection, kKRXDataServerStatusDidChangeNotification,
            lanshare.get());
        return true;
    case kKRXDataServerStatusAvailable: return _connectAvailableDataClientsForServer(lanshare.get());
    default: return false;
    }
}

void KRXLNSManager::_serverAvailableForConnection(pf::Notification* notification) {
    auto* server = dynamic_cast<KRXDataServer*>(notification->object());
    if (!server) return;
    pf::NotificationCenter::defaultCenter()->removeObserverNameObject(this, kKRXDataServerStatusDidChangeNotification,
                                                                      server);
    if (server->serverStatus() == kKRXDataServerStatusAvailable) (void)_connectAvailableDataClientsForServer(server);
}

bool KRXLNSManager::_connectAvailableDataClientsForServer(KRXDataServer* server) {
    const bool photoApp = server->serverType() == kKRXDataServerTypePhotoApp;
    const uint32_t type = photoApp ? 4 : 2;
    auto client = server->dataClientOfType(type);
    if (!client || client->status() == kKRXDataClientStatusConnecting ||
        client->status() == kKRXDataClientStatusConnected)
        return false;
    _KRXLog(5, kLog, "LNS: Data client of type [%lu] not already connected, initiating connection for [%@] with client status [%ld]",
            static_cast<unsigned long>(type), server->name(), long(client->status()));
    if (!photoApp)
        pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
            this, &KRXLNSManager::_dataClientConnectionHandlerWithObject, kKRXDataClientStatusDidChangeNotification,
            client.get());
    client->connect();
    return true;
}

void KRXLNSManager::_dataClientConnectionHandlerWithObject(pf::Notification* notification) {
    auto* client = dynamic_cast<KRXDataClient*>(notification->object());
    if (!client) return;
    const int32_t status = client->status();
    if (status != kKRXDataClientStatusConnected && status != kKRXDataClientStatusFailed) return;
    pf::NotificationCenter::defaultCenter()->removeObserverNameObject(this, kKRXDataClientStatusDidChangeNotification,
                                                                      client);
    auto server = client->dataServer();
    if (!server) return;
    auto photos = server->dataClientOfType(4);
    if (!photos) {
        _KRXLog(5, kLog, "Connection completed for %@, no photo client to connect.", server->name());
        return;
    }
    if (photos.get() != client && photos->status() != kKRXDataClientStatusConnecting &&
        photos->status() != kKRXDataClientStatusConnected)
        photos->connect();
}

// MARK: - Playback

void KRXLNSManager::_playerPlaybackErrorHandler(pf::Notification* notification) {
    auto error = notification->userInfo()[GXMediaPlayerPlaybackErrorErrorKey].objectValueAs<pf::Error>();
    if (!error || error->code() != kPlaybackTimeoutErrorCode) return;
    auto underlying = error->userInfo()[pf::PFUnderlyingErrorKey].objectValueAs<pf::Error>();
    if (!underlying || underlying->domain() != pf::PFURLErrorDomain || underlying->code() != kURLTimedOutCode) return;
    auto* players = GXMediaPlayerManagerInterface::shared();
    auto player = players ? players->activePlayer() : nullptr;
    auto asset = player ? pf::dynamicCast<GXStreamingMediaAsset>(player->media().object()) : nullptr;
    auto item = asset ? asset->mediaItemRef() : nullptr;
    if (auto client = item ? pf::dynamicCast<KRXLNSDataClient>(item->dataClient()) : nullptr)
        client->handlePlaybackTimeout();
}
