#include "sharing/library/VQLumoraContext.h"

#include "sharing/server/KRXServerRequestHandler.h"

#include "mediacore/runtime/LMContextInterface.h"
#include "platform/base/Check.h"
#include "mediacore/runtime/LMServerInterface.h"
#include "mediacore/store/MusicStoreServices.h"
#include "platform/foundation/ApplicationNotifications.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/URL.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataObject.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXMainThread.h"
#include "platform/services/KRXStoreFront.h"
#include "platform/store/QVDevice.h"
#include "sharing/library/KRXLNSManagerInterface.h"
#include "sharing/library/VQLumoraCoreMessageCallback.h"
#include "sharing/library/VQLumoraDataClientFactories.h"
#include "sharing/library/VQLumoraNotifications.h"
#include "sharing/library/VQLumoraPhotoDatabase.h"
#include "radio/service/PFDeviceInterface.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"
#include "ui/core/foundation/TimerGXAdditions.h"
#include "ui/widgets/KRXVersionInfo.h"

#include <atomic>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Set once a media core context was made in this process; never cleared, so that no second one
// is made after clean-up.
std::atomic<bool> contextCreated{false};

constexpr const char* kPreferenceApplicationID = "com.zelto.dorvane.Lumora";
constexpr const char* kDeviceNameNotification = "UserDeviceName";
constexpr int32_t kPhotoDatabaseQueryType = 12;
constexpr uint32_t kServedServerTypes = 1 | 2 | 8;
constexpr int32_t kLibraryServerType = 2;
constexpr uint32_t kLibraryClientType = 2;
constexpr int32_t kConnected = 2;

// Replaces whatever stands at `path` by a directory, unless a directory is there already. A
// symbolic link counts as something else: it is removed, never followed.
void makeDirectoryLevel(const std::string& path) {
    struct stat info;
    if (::lstat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return;
        (void)::unlink(path.c_str());  // what cannot be removed makes the mkdir below fail
    }
    (void)::mkdir(path.c_str(), 0700);  // the media core judges the folder it is given
}

void photoDBQueryCompleted(KRXDataQuery* query, void*) {
    VQLumoraContext::sharedInstance()->_photoDBQueryHandler(query);
}

// A database answers in the user info, beside its requester; a failure names its requester as
// the notification's object, so that only that library gives up.
void postPhotoDatabaseAnswer(pf::Ref<pf::Object> requester, pf::Value userInfo = {}) {
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        GXNewPhotoDatabaseAvailable, userInfo.isNull() ? requester.get() : nullptr, std::move(userInfo));
}

}  // namespace

void VQLumoraContext::makeMediaFolder(const std::string& path) {
    std::string root = pf::boxRoot();
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    if (root.empty() || path.compare(0, root.size() + 1, root + "/") != 0) {
        (void)pf::createDirectory(path, true);  // outside the root there is nothing of ours to mend
        return;
    }
    if (::access(root.c_str(), F_OK) != 0) (void)pf::createDirectory(root, true);
    size_t position = root.size();
    while (position < path.size()) {
        size_t next = path.find('/', position + 1);
        if (next == std::string::npos) next = path.size();
        if (next > position + 1) makeDirectoryLevel(path.substr(0, next));
        position = next;
    }
}

VQLumoraContext::VQLumoraContext(SingletonKey) {
    PF_DCHECK(KRXIsMainThread());  // the media core is made, pumped and cleaned up on the main thread
    if (contextCreated.load()) return;  // a second media core context must never be made

    const std::string folder = mediaFolderPath();
    makeMediaFolder(folder);

    std::string version = KRXVersionInfo::versionSoftware();
    AppContext* created = nullptr;
    LMContextParams params{};
    params.outContext = &created;
    params.preferenceApplicationID = kPreferenceApplicationID;
    params.callback = VQLumoraCoreMessageCallback;
    params.mediaFolder = pf::URL::fileURLWithPath(folder);
    params.softwareVersion = version.empty() ? pf::Value() : pf::Value(version);
    params.storeUserAgent = QVDevice::currentDevice()->userAgent();
    params.deviceName = PFDeviceInterface::currentHWDeviceName();
    params.deviceNameNotification = kDeviceNameNotification;
    if (LMContextCreate(&params) != 0 || !created) return;

    pf::Ref<KRXDataServer> server = KRXDataServer::defaultServer();
    if (pf::Ref<KRXDataClient> radio = VQLumoraDataClientFactories::internetRadioDataClientWithAppContext(created))
        server->registerDataClient(radio);
    if (pf::Ref<KRXDataClient> photos = VQLumoraDataClientFactories::cachedPhotoDataClient())
        server->registerDataClient(photos);

    contextCreated.store(true);
    _lumoraContext = created;
    auto center = pf::NotificationCenter::defaultCenter();
    center->addObserverSelectorNameObject(this, &VQLumoraContext::_cleanupContext,
                                          pf::kApplicationWillTerminateNotification, nullptr);
    center->addObserverSelectorNameObject(this, &VQLumoraContext::_setStoreFront,
                                          QVDeviceStoreFrontChangedNotification, nullptr);
    center->addObserverSelectorNameObject(this, &VQLumoraContext::_photoDBRequested,
                                          VQLumoraPhotoClientPhotoDBRequestedNotifiation, nullptr);
    center->addObserverSelectorNameObject(this, &VQLumoraContext::_lanshareAccountChanged,
                                          LNSAccountsChangedNotification, nullptr);
    center->addObserverSelectorNameObject(this, &VQLumoraContext::_lanshareAccountChanged, LNSEnabledNotification,
                                          nullptr);
    center->addObserverSelectorNameObject(this, &VQLumoraContext::_userActivity, GXUserActionNotification, nullptr);
    _startIdleTimer();
}

VQLumoraContext::~VQLumoraContext() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    _cleanupContext(nullptr);
    if (_idleTimer) _idleTimer->invalidate();
}

AppContext* VQLumoraContext::lumoraContext() { return sharedInstance()->context(); }

void VQLumoraContext::initializeServer() {
    (void)LMContextInitializeServer(lumoraContext());  // a server that cannot start leaves the shell running
    // The request handlers watch library changes from now on, not from the first request.
    (void)KRXServerRequestHandler::sharedInstance();
}

void VQLumoraContext::_startIdleTimer() {
    _idleTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalTargetSelectorUserInfoRepeats(
        1.0, this, &VQLumoraContext::_idleTimerFired, {}, true);
}

void VQLumoraContext::_idleTimerFired(pf::Timer*) {
    if (_lumoraContext) LMContextIdle(_lumoraContext);
}

void VQLumoraContext::_userActivity(pf::Notification*) {
    if (!_idleTimer) return;
    invalidateWithObject(_idleTimer.get(), pf::Ref<pf::Object>(this));
    _startIdleTimer();
}

void VQLumoraContext::_setStoreFront(pf::Notification*) {
    std::optional<std::string> storeFront = QVDevice::currentDevice()->storeFrontIdentifier();
    if (!storeFront) return;
    (void)LMContextSetStoreFront(_lumoraContext, *storeFront);  // the store client keeps it
}

void VQLumoraContext::restoreStoreFront() {
    pf::Value kept = pf::PreferenceStore::sharedInstance()->copyAppValue(kMusicStoreFrontPreference, kPreferenceApplicationID);
    if (kept.isString()) KRXStoreFront::sharedInstance()->restoreStoreFrontIdentifier(kept.stringValue());
}

void VQLumoraContext::_lanshareAccountChanged(pf::Notification*) {
    std::optional<std::string> groupID = KRXLNSManagerInterface::sharedLNSGroupID();
    // With Lanshare off the media core is given no group, which clears its Lanshare state.
    (void)LMContextSetLanshareGroupID(_lumoraContext, groupID ? pf::Value(*groupID) : pf::Value());
}

void VQLumoraContext::_photoDBRequested(pf::Notification* notification) {
    const pf::Value& info = notification ? notification->userInfo() : pf::Value();
    pf::Value requester = info[VQLumoraPhotoClientPhotoDBRequestedClientKey];
    pf::Ref<KRXDataClient> client = requester.objectValueAs<KRXDataClient>();
    pf::Ref<KRXDataServer> server = client ? client->dataServer() : nullptr;
    if (!server || int32_t(server->serverType()) != kLibraryServerType) return;

    pf::Ref<KRXDataClient> library = server->dataClientOfType(kLibraryClientType);
    if (!library || library->status() != kConnected) {
        postPhotoDatabaseAnswer(client);
        return;
    }

    auto query = pf::make<KRXDataQuery>(kPhotoDatabaseQueryType);
    query->setCompletionFnContext(photoDBQueryCompleted, nullptr);
    const pf::Value& albumID = info[VQLumoraPhotoClientPhotoDBRequestedAlbumID];
    const pf::Value& maxCount = info[VQLumoraPhotoClientPhotoDBRequestedMaxPhotoCountKey];
    if (!albumID.isNull()) {
        query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyPhotoAlbumID, 0, albumID));
        query->addDataQueryFilter(
            KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyPhotoMaxPhotosPerAlbum, 0, maxCount));
    } else {
        query->addDataQueryFilter(
            KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyPhotoIncludeVideos, 0, pf::Value(int64_t(1))));
        query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyPhotoMaxCount, 0, maxCount));
    }
    if (info[VQLumoraPhotoClientPhotoDBRequestedSortOrder].stringValue() == kKRXDataPropertyPhotoShuffle) {
        query->setGroupingProperty(kKRXDataPropertyPhotoShuffle);
        query->setGroupingDirection(1);
    }
    // The answer names its requester, so that each shared library takes its own database.
    query->setObjectForKey(requester, VQLumoraPhotoClientPhotoDBRequestedClientKey);
    library->submitDataQueryPriorityWithCompletionQueueCompletionHandler(query, 1, nullptr, nullptr);
}

void VQLumoraContext::_photoDBQueryHandler(KRXDataQuery* query) {
    pf::Value results = query ? query->results() : pf::Value();
    pf::Value requester = query ? query->objectForKey(VQLumoraPhotoClientPhotoDBRequestedClientKey) : pf::Value();
    if (!results.isArray() || results.arrayValue().size() != 1) {
        postPhotoDatabaseAnswer(requester.objectValue());
        return;
    }
    pf::Value item = results.arrayValue()[0];
    pf::Value bytes;
    if (auto object = item.objectValueAs<KRXDataObject>())
        bytes = object->valueForProperty(kKRXDataPropertyPhotoDB);
    else
        bytes = item[kKRXDataPropertyPhotoDB];
    LMPhotoLibrary* library = nullptr;
    if (bytes.isNull() || LMContextHandlePhotoDBQuery(bytes, &library) != 0 || !library) {
        postPhotoDatabaseAnswer(requester.objectValue());
        return;
    }
    auto database = pf::make<VQLumoraPhotoDatabase>(library);
    postPhotoDatabaseAnswer(nullptr, pf::Value::dictionary({{GXPhotoDatabaseKey, pf::Value(database)},
                                                            {VQLumoraPhotoClientPhotoDBRequestedClientKey, requester}}));
}

void VQLumoraContext::_cleanupContext(pf::Notification*) {
    for (const auto& server : KRXDataServer::serversOfTypes(kServedServerTypes)) {
        for (const auto& client : server->registeredDataClients())
            if (client->status() == kConnected) client->disconnect();
    }
    if (!_lumoraContext) return;
    LMContextCleanup(_lumoraContext);
    _lumoraContext = nullptr;
}
