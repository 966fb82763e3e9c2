#include "mediacore/runtime/LMContextInterface.h"

#include "mediacore/discovery/TapdeckServices.h"
#include "mediacore/library/AppContext.h"
#include "mediacore/library/LMContext.h"
#include "mediacore/library/LMDatabase.h"
#include "mediacore/library/LMLibraryIdentifiers.h"
#include "mediacore/library/LMLibraryServices.h"
#include "mediacore/net/LMHTTPClient.h"
#include "mediacore/players/LMPlayerPlugins.h"
#include "mediacore/radiotuner/RadioTunerServices.h"
#include "mediacore/runtime/LMCompletion.h"
#include "mediacore/runtime/LMCoopManager.h"
#include "mediacore/runtime/LMDeferredCall.h"
#include "mediacore/runtime/LMFileRef.h"
#include "mediacore/runtime/LMMemory.h"
#include "mediacore/runtime/LMMessageBroadcast.h"
#include "mediacore/runtime/LMPluginHost.h"
#include "mediacore/runtime/LMPreferences.h"
#include "mediacore/runtime/LMQueue.h"
#include "mediacore/runtime/LMRunLoopTimer.h"
#include "mediacore/runtime/LMRuntime.h"
#include "mediacore/runtime/LMServerInterface.h"
#include "mediacore/runtime/LMStrCopy.h"
#include "mediacore/runtime/LMSystemInfo.h"
#include "mediacore/runtime/LMThread.h"
#include "mediacore/runtime/LMURLUtilities.h"
#include "mediacore/runtime/LMUpTime.h"
#include "mediacore/runtime/YBAppEvent.h"
#include "mediacore/sharing/KRXServerRequest.h"
#include "mediacore/sharing/ShCoreSharingServices.h"
#include "mediacore/sharing/ShServer.h"
#include "mediacore/sharing/ShSharingServices.h"
#include "mediacore/store/MusicStore.h"
#include "mediacore/store/MusicStoreServices.h"

#include "platform/base/Strings.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>

namespace {

struct LMAppNotificationEntry {
    LMAppNotificationEntry* next;
    LMAppNotification notification;
    LMCoopCompletion* completion;
};

// Process-wide state of the interface; touched on the main thread, except the queue (under the
// global queue mutex) and the callback, which posting threads read.
struct InterfaceState {
    std::atomic<LMAppNotificationCallback> callback{nullptr};
    std::atomic<AppContext*> createdContext{nullptr};
    std::string deviceNameNotification;
    pf::Value softwareVersion;
    pf::Value systemBuildVersion;
    bool receiverLinked = false;
    bool serverStarted = false;
    bool draining = false;
    LMLockedQueue queue{};
    LMMessageReceiverRecord receiver{};
    int16_t logFlag = 0;
    LMPlugin* databasePlugin = nullptr;
    LMContextPauseProc pause = nullptr;
};

InterfaceState& state() {
    static auto* s = new InterfaceState();
    return *s;
}

constexpr uint32_t kStoreCommandMark = LMFourCC("cmnd");

void pauseBetweenShutdowns(uint32_t milliseconds) {
    LMContextPauseProc pause = state().pause;
    if (pause)
        pause(milliseconds);
    else
        LMSleepMilliseconds(milliseconds);
}

void utilEvent(LMFourCharCode eventClass, LMFourCharCode eventID, void* refCon, size_t, const void*) {
    (void)LMContextUtilEventHandler(eventClass, eventID, refCon);  // events have no answer
}

const YBAppEventPair kUtilPairs[] = {
    {kYBAppEventClassUtility, kYBAppEventRunDeferredCalls},
    {kYBAppEventClassUtility, kYBAppEventLetCoopThreadsRun},
};

void disposeReceiver() {
    InterfaceState& s = state();
    if (!s.receiverLinked) return;
    LMMessageReceiverDispose(&s.receiver);
    s.receiverLinked = false;
}

// What a creation started beyond the runtime's clean-up table.
struct Started {
    AppContext* context = nullptr;
    bool networkState = false;
    bool deviceInfo = false;
};

// Ends what a failed creation started: its plug-ins, databases, the sharing state and the
// context itself, then the runtime.
void undoCreation(const Started& started) {
    AppContext* context = started.context;
    disposeReceiver();
    if (started.deviceInfo) ShDeviceInfoClear(context);
    if (started.networkState) ShNetworkStateCleanUp();
    if (context) {
        LMPluginsUnload(true);
        while (LMDatabase* database = LMContextGetFirstDatabase(context)) LMDatabaseDispose(database);
        LMLibrarySettingsDispose(&context->librarySettings);
        LMContextFree(context);
    }
    state().softwareVersion = pf::Value();
    state().systemBuildVersion = pf::Value();
    state().databasePlugin = nullptr;
    (void)LMRuntimeTerminate();  // ends every module started so far, newest first
    LMWaitNodePoolCleanup();
}

void storeDialogHook(MusicStore* store, MusicStoreRequest* request, const pf::Value& dialog) {
    (void)LMContextStoreShowServerDialog(store, request, dialog);  // it always answers 0
}

void setDeviceName(AppContext* context, const pf::Value& name) {
    UStr255 ustr = {0};
    (void)LMPFStringToUStr(name, ustr, kUStr255Units);  // a name that cannot be converted stays empty
    context->deviceName = LMString(ustr);
}

}  // namespace

uintptr_t LMAppNotificationMakeValue(const pf::Value& value) {
    return reinterpret_cast<uintptr_t>(new (std::nothrow) pf::Value(value));
}

pf::Value LMAppNotificationTakeValue(uintptr_t word) {
    auto* value = reinterpret_cast<pf::Value*>(word);
    if (!value) return {};
    pf::Value taken = std::move(*value);
    delete value;
    return taken;
}

OSStatus LMContextCreate(const LMContextParams* params) {
    if (!params || !params->outContext || !params->preferenceApplicationID || !params->callback ||
        params->softwareVersion.isNull() || params->storeUserAgent.isNull() || params->deviceName.isNull() ||
        !params->deviceNameNotification.isString())
        return kLMParamErr;
    *params->outContext = nullptr;
    InterfaceState& s = state();

    LMPrefSetApplicationID(params->preferenceApplicationID);
    LMTimebaseInitialize();
    OSStatus status = LMRuntimeInitialize();
    if (status != kLMNoErr) {
        LMWaitNodePoolCleanup();
        return status;
    }
    // The manager, not the built-in one-thread services, is what threading starts.
    LMCoopManagerInstall();
    (void)LMThreadingInitialize();  // a second start in one process keeps the first

    Started started;
    auto fail = [&](OSStatus failure) {
        undoCreation(started);
        return failure;
    };
    if ((status = LMVolumeListInitialize()) != kLMNoErr) return fail(status);
    if ((status = LMRunLoopTimerServiceInit()) != kLMNoErr) return fail(status);
    if ((status = LMHTTPInitialize()) != kLMNoErr) return fail(status);

    ShInstallCoreSharingServices();
    ShDNSSDInitialize();
    AppContext* context = started.context = LMContextAlloc();
    if (!context) return fail(kLMMemFullErr);

    s.softwareVersion = params->softwareVersion;
    s.systemBuildVersion = LMCopySystemBuildVersion();
    context->userAgent = LMString(params->storeUserAgent);
    setDeviceName(context, params->deviceName);

    if (!params->mediaFolder || !LMPFURLGetFileRef(params->mediaFolder, &context->mediaFolder) ||
        !LMFileRefIsDirectory(&context->mediaFolder))
        return fail(kLMParamErr);
    context->libraryRevision = 3;
    s.deviceNameNotification = params->deviceNameNotification.stringValue();

    // A refused set-up (one is already in place) is not ours to end.
    started.networkState = ShNetworkStateSetUp() == kLMNoErr;

    s.logFlag = int16_t(LMPrefGetInt("log-lumorakrxlib", 0));
    LMContextLoadSortPrefixes(context);
    if ((status = LMPrefInitialize(params->preferenceApplicationID)) != kLMNoErr) return fail(status);
    LMLibrarySettingsInit(&context->librarySettings);
    if ((status = LMContextLoadPreferences(context)) != kLMNoErr) return fail(status);
    context->preferenceBlock = context->userPreferences;
    ShDeviceInfoSetUp(context);
    started.deviceInfo = true;

    (void)LMPluginRegisterBuiltIn(context, LMPlaylistHandlerPluginMain, nullptr, true);  // optional
    if ((status = LMPluginRegisterBuiltIn(context, LMDatabasePluginMain, &s.databasePlugin, false)) != kLMNoErr)
        return fail(status);
    (void)LMPluginRegisterBuiltIn(context, TapdeckRemotePluginMain, nullptr, false);  // optional

    (void)RadioTunerInstallSource(context);  // the library runs without its radio source
    MusicStore* store = MusicStoreCreate(context);
    if (!store) return fail(kLMMemFullErr);

    context->initialised = 1;
    LMLockedQueueInit(&s.queue, nullptr);

    if ((status = LMMessageReceiverInit(&s.receiver, LMContextMessageHandler, context)) != kLMNoErr) {
        MusicStoreDestroy();
        return fail(status);
    }
    s.receiverLinked = true;
    (void)LMMessageSenderAddReceiver(&context->sender, &s.receiver);
    (void)LMMessageSenderAddReceiver(store->broadcaster(), &s.receiver);

    if (LMDatabase* main = LMContextGetMainDatabase(context)) {
        (void)LMMessageSenderAddReceiver(&main->sender, &s.receiver);
        for (LMFourCharCode kind : {LMFourCC("KRXR"), LMFourCC("KRXS")}) {
            if (LMDatabase* database = LMContextFindDatabaseByID(context, kind))
                (void)LMMessageSenderAddReceiver(&database->sender, &s.receiver);
        }
    }
    // With or without a main database: deferred calls and woken threads post their event once
    // and wait for its handler.
    (void)YBAppEventInstallHandler(kUtilPairs, 2, utilEvent, context);
    // A wake-up of the deferred calls posted before this handler was there went with an event
    // queue ended since (an earlier context's), or was dropped for want of a handler: its mark
    // would keep every later call from waking the queue. Cleared, the next call posts its own and
    // the calls still queued run with it.
    LMDeferredCallClearPending();
    LMStoreSetServerDialogHook(storeDialogHook);

    s.createdContext.store(context);
    s.callback.store(params->callback);
    *params->outContext = context;
    return kLMNoErr;
}

void LMContextIdle(AppContext* context) {
    if (!context) return;
    LMPluginsSendIdle();
    LMContextRunQueuedUnregisters(context);
    LMDatabasePluginsSendNull();
    LMContextIdleDatabases(context);
    LMMessageBroadcast(&context->sender, LMFourCC("idle"));
    (void)LMCoopYieldToReadyThreads();  // nothing to do when no thread is ready
    (void)LMContextDrainAppNotifications(context);
    LMDeferredCallRunPending(0);
    LMRuntimeIdle();
}

void LMContextCleanup(AppContext* context) {
    InterfaceState& s = state();
    if (!context || s.createdContext.load() != context) return;

    if (s.serverStarted) {
        (void)ShServerSetServiceAdvertised(context, kShServiceBox, false);  // the server goes anyway
        LMContextRemoveDeviceNameObserver();
        ShServerStopListening(context);
        bool gone = false;
        for (int attempt = 0; attempt < 5 && !gone; ++attempt) {
            gone = ShServerShutdown(context);
            if (!gone) pauseBetweenShutdowns(2000);
        }
        // Busy sessions must not outlive the databases they read.
        if (!gone) ShServerForceShutdown(context);
        s.serverStarted = false;
    }
    disposeReceiver();

    MusicStoreDestroy();
    LMStoreSetServerDialogHook(nullptr);
    LMPluginsSendPrequit();
    delete[] context->sortPrefixes;
    context->sortPrefixes = nullptr;
    context->sortPrefixCount = 0;
    LMPluginsUnload(true);
    s.databasePlugin = nullptr;
    LMRuntimeIdle();

    (void)LMContextDrainAppNotifications(context);

    while (LMDatabase* database = LMContextGetFirstDatabase(context)) LMDatabaseDispose(database);
    LMContextCloseAllSources(context);

    (void)LMContextSavePreferences(context);  // nothing more can be done about a failed save here
    ShNetworkStateCleanUp();
    s.softwareVersion = pf::Value();
    s.systemBuildVersion = pf::Value();
    context->userAgent.clear();
    context->deviceName.clear();
    s.deviceNameNotification.clear();
    ShDeviceInfoClear(context);
    LMLibrarySettingsDispose(&context->librarySettings);
    LMUserAgentReleaseCaches();

    s.createdContext.store(nullptr);
    s.callback.store(nullptr);
    LMContextFree(context);
    (void)LMRuntimeTerminate();
    LMWaitNodePoolCleanup();
}

OSStatus LMContextPostAppNotification(AppContext* context, const LMAppNotification* notification) {
    if (!context || !notification || notification->words[1] == 0) return kLMParamErr;
    InterfaceState& s = state();
    LMAppNotificationCallback callback = s.callback.load();
    if (!callback) return kLMNoErr;
    if (notification->words[1] == kLMAppNotificationRemotePrompt) {
        LMAppNotification copy = *notification;
        callback(&copy);
        return kLMNoErr;
    }
    auto* entry = static_cast<LMAppNotificationEntry*>(LMMemAllocClear(sizeof(LMAppNotificationEntry)));
    if (!entry) return kLMMemFullErr;
    entry->notification = *notification;

    if (LMThreadIsMainThread()) {
        LMLockedQueueAppend(entry, &s.queue);
        if (!s.draining) (void)LMContextDrainAppNotifications(context);
        return kLMNoErr;
    }
    LMCoopCompletion completion;
    OSStatus status = LMCoopCompletionInit(&completion, 1, nullptr);
    if (status != kLMNoErr) {
        LMMemFree(entry);
        return status;
    }
    entry->completion = &completion;
    LMLockedQueueAppend(entry, &s.queue);
    // Every waiting poster shares one pending drain: an equal key is not queued twice.
    LMDeferredCallDescriptor drain;
    drain.function = [context] {
        if (state().createdContext.load() == context) (void)LMContextDrainAppNotifications(context);
    };
    drain.key = LMDeferredCallMakeKey1(reinterpret_cast<const void*>(&LMContextDrainAppNotifications), context);
    (void)LMDeferredCallPost(drain);
    status = LMCoopCompletionWait(&completion);
    (void)LMCoopCompletionDispose(&completion);
    return status;
}

int32_t LMContextDrainAppNotifications(AppContext*) {
    InterfaceState& s = state();
    if (s.draining) return 1;
    s.draining = true;
    while (auto* entry = static_cast<LMAppNotificationEntry*>(LMLockedQueueRemoveHead(&s.queue))) {
        if (LMAppNotificationCallback callback = s.callback.load()) callback(&entry->notification);
        // The poster may return and end its completion as soon as it is signalled.
        if (entry->completion) (void)LMCoopCompletionSignal(entry->completion);
        LMMemFree(entry);
    }
    s.draining = false;
    return 0;
}

namespace {

// `owned` has bit w set for each word w that holds a value made for the receiver.
OSStatus post(AppContext* context, uintptr_t kind, std::initializer_list<uintptr_t> payload, uint32_t owned = 0) {
    LMAppNotification notification;
    std::memset(&notification, 0, sizeof notification);
    notification.words[0] = reinterpret_cast<uintptr_t>(context);
    notification.words[1] = kind;
    size_t word = 2;
    for (uintptr_t value : payload) notification.words[word++] = value;
    OSStatus status = LMContextPostAppNotification(context, &notification);
    if (status == kLMNoErr) return status;
    // Nobody took the values; they are ours to drop.
    for (size_t w = 2; w < word; ++w)
        if (owned & (1u << w)) (void)LMAppNotificationTakeValue(notification.words[w]);
    return status;
}

void postAnnouncement(AppContext* context, uintptr_t kind, uintptr_t argument, bool full) {
    const auto* record = reinterpret_cast<const TapdeckAnnouncement*>(argument);
    if (!record) return;
    if (full)
        (void)post(context, kind,
                   {LMAppNotificationMakeValue(record->serviceName), LMAppNotificationMakeValue(record->displayName),
                    LMAppNotificationMakeValue(record->deviceType)},
                   0x1c);  // a notification that cannot be queued is dropped
    else
        (void)post(context, kind, {LMAppNotificationMakeValue(record->serviceName)}, 0x4);
}

void handleServerRequest(AppContext* context, uintptr_t argument1, uintptr_t argument2) {
    auto* parsed = reinterpret_cast<ShParsedRequest*>(argument1);
    auto* event = reinterpret_cast<ShServerEvent*>(argument2);
    if (!parsed || !event) return;
    ShConnectionHandle connection = event->weak_from_this().lock();
    std::shared_ptr<KRXServerRequest> request;
    if (KRXServerRequestCreate(context, parsed, connection, &request) != kLMNoErr || !request) return;
    LMServerRequestRetain(request.get());
    // Undelivered, the request has nobody to release it.
    if (post(context, kLMAppNotificationServerRequest, {reinterpret_cast<uintptr_t>(request.get())}) != kLMNoErr)
        LMServerRequestRelease(request.get());
}

}  // namespace

void LMContextMessageHandler(LMFourCharCode code, uintptr_t argument1, uintptr_t argument2, uintptr_t,
                             void* refcon) {
    auto* context = static_cast<AppContext*>(refcon);
    if (!context || !state().callback.load()) return;
    switch (code) {
    case LMFourCC("63Tf"):
        LMContextUpdateAdvertisedServices(context);
        postAnnouncement(context, kLMAppNotificationRemoteAnnounced, argument1, true);
        break;
    case LMFourCC("63Tr"): postAnnouncement(context, kLMAppNotificationRemoteGone, argument1, false); break;
    case LMFourCC("avT1"): postAnnouncement(context, kLMAppNotificationRemotePaired, argument1, false); break;
    case LMFourCC("avT2"): postAnnouncement(context, kLMAppNotificationRemotePairingFailed, argument1, false); break;
    case LMFourCC("avTl"): (void)post(context, kLMAppNotificationRemoteLoggedIn, {argument1}); break;
    case LMFourCC("avTO"): (void)post(context, kLMAppNotificationRemoteLoggedOut, {argument1}); break;
    case LMFourCC("avTe"): {
        const auto* fields = reinterpret_cast<const pf::Value*>(argument2);
        (void)post(context, kLMAppNotificationRemotePrompt,
                   {argument1, LMAppNotificationMakeValue(fields ? *fields : pf::Value())}, 0x8);
        break;
    }
    case LMFourCC("avsq"): handleServerRequest(context, argument1, argument2); break;
    case LMFourCC("sfch"): (void)post(context, kLMAppNotificationStoreFrontChanged, {}); break;
    case LMFourCC("apat"):
        if (auto* database = reinterpret_cast<LMDatabase*>(argument1); LMDatabaseIsValid(database))
            (void)LMMessageSenderAddReceiver(&database->sender, &state().receiver);
        break;
    default: break;
    }
}

OSStatus LMContextUtilEventHandler(LMFourCharCode eventClass, LMFourCharCode eventID, void*) {
    if (eventClass != kYBAppEventClassUtility) return kLMEventNotHandledErr;
    switch (eventID) {
    case kYBAppEventLetCoopThreadsRun: (void)LMCoopYieldIfRequested(1); return kLMNoErr;
    case kYBAppEventRunDeferredCalls:
        LMDeferredCallClearPending();
        LMDeferredCallRunPending(0);
        return kLMNoErr;
    default: return kLMEventNotHandledErr;
    }
}

OSStatus LMContextHandlePhotoDBQuery(const pf::Value& data, LMPhotoLibrary** out) {
    return LMPhotoLibraryCreateFromData(data, out);
}

OSStatus LMContextCopyLanshareGroupID(AppContext* context, pf::Value* out) {
    if (!context || !out) return kLMParamErr;
    *out = LMPFStringCreateWithUStr(context->lanshareGroupID);
    return out->isString() ? kLMNoErr : kLMMemFullErr;
}

OSStatus LMContextSetStoreFront(AppContext*, const pf::Value& storeFrontID) {
    if (MusicStore* store = MusicStore::sharedStore())
        store->setStoreFront(storeFrontID, 0);
    else
        MusicStoreCurrentServices().setStoreFront(storeFrontID, 0);
    return kLMNoErr;
}

namespace {

// Queues a GET of `url` for the store; its completion posts kind 8.
OSStatus enqueueStoreCommand(AppContext* context, const char* url, const char* referrer) {
    auto* request = new (std::nothrow) MusicStoreRequest();
    if (!request || MusicStoreRequestInit(request) != kLMNoErr) {
        delete request;
        return kLMMemFullErr;
    }
    request->completion = LMContextStoreCommandFinished;
    request->context = context;
    request->refcon = reinterpret_cast<void*>(uintptr_t(kStoreCommandMark));
    OSStatus status = MusicStore::enqueueURLRequest(MusicStore::sharedStore(), url, referrer, request);
    MusicStoreRequestRelease(request);
    if (request->referenceCount.load() == 0) delete request;  // never queued
    return status;
}

}  // namespace

OSStatus LMContextRunStoreCommand(AppContext* context, const char* url, const char* referrer) {
    if (!context || !url || !referrer) return kLMParamErr;
    return enqueueStoreCommand(context, url, referrer);
}

OSStatus LMContextSubmitVerificationCode(AppContext* context, const char* url, const char* code) {
    if (!context || state().createdContext.load() != context || !url || !*url || !code || !*code)
        return kLMParamErr;
    std::string target;
    try {
        target = url;
        target += std::strchr(url, '?') ? '&' : '?';
        target += "code=";
        target += pf::percentEncode(code);
    } catch (const std::bad_alloc&) {
        return kLMMemFullErr;
    }
    OSStatus status = enqueueStoreCommand(context, target.c_str(), nullptr);
    // The code is a secret: the copy in the URL text goes as soon as the request holds its own.
    std::fill(target.begin(), target.end(), '\0');
    return status;
}

void LMContextStoreCommandFinished(MusicStoreRequest* request) {
    if (!request) return;
    AppContext* context = request->context ? request->context : state().createdContext.load();
    uintptr_t result = LMAppNotificationMakeValue(request->result);
    LMAppNotification notification;
    std::memset(&notification, 0, sizeof notification);
    notification.words[0] = reinterpret_cast<uintptr_t>(context);
    notification.words[1] = kLMAppNotificationStoreCommandFinished;
    notification.words[2] = uintptr_t(uint32_t(request->status));
    notification.words[3] = result;
    if (LMContextPostAppNotification(context, &notification) != kLMNoErr) (void)LMAppNotificationTakeValue(result);
    if (request->refcon == reinterpret_cast<void*>(uintptr_t(kStoreCommandMark))) {
        // The store drops its last reference right after this call returns; the record is
        // ours to free once it has.
        LMDeferredCallDescriptor free;
        free.function = [request] { delete request; };
        (void)LMDeferredCallPost(free);
    }
}

OSStatus LMContextStoreShowServerDialog(MusicStore* store, MusicStoreRequest* request, const pf::Value& dialog) {
    if (dialog["kind"].stringValue() == "authorization") {
        MusicStorePerformDialogAction(store, request, dialog["cancelButtonAction"]);
        return kLMNoErr;
    }
    auto word = [&](const char* key) -> uintptr_t {
        const pf::Value& value = dialog[key];
        return value.isNull() ? 0 : reinterpret_cast<uintptr_t>(&value);
    };
    const std::string& defaultButton = dialog["defaultButton"].stringValue();
    int32_t answer = -1;
    LMAppNotification notification;
    std::memset(&notification, 0, sizeof notification);
    AppContext* context = state().createdContext.load();
    notification.words[0] = reinterpret_cast<uintptr_t>(context);
    notification.words[1] = kLMAppNotificationStoreDialog;
    notification.words[2] = word("protocol-dictionary");
    notification.words[3] = word("windowTitle");
    notification.words[4] = word("message");
    if (dialog["explanation"] != dialog["message"]) notification.words[5] = word("explanation");
    notification.words[6] = word("okButtonString");
    notification.words[7] = word("cancelButtonString");
    notification.words[8] = word("otherButtonString");
    notification.words[9] = defaultButton == "cancel" ? 1 : defaultButton == "other" ? 2 : 0;
    notification.words[10] = reinterpret_cast<uintptr_t>(&answer);
    if (context) (void)LMContextPostAppNotification(context, &notification);  // unanswered: cancel
    const char* selected = answer == 0 ? "okButtonAction" : answer == 2 ? "otherButtonAction" : "cancelButtonAction";
    MusicStorePerformDialogAction(store, request, dialog[selected]);
    return kLMNoErr;
}

bool LMContextIsCreated() { return state().createdContext.load() != nullptr; }
bool LMContextServerStarted() { return state().serverStarted; }
void LMContextSetServerStarted(bool started) { state().serverStarted = started; }
const std::string& LMContextDeviceNameNotification() { return state().deviceNameNotification; }
pf::Value LMContextSoftwareVersion() { return state().softwareVersion; }
pf::Value LMContextSystemBuildVersion() { return state().systemBuildVersion; }
int16_t LMContextLogFlag() { return state().logFlag; }
LMPlugin* LMContextDatabasePlugin() { return state().databasePlugin; }
LMMessageReceiverRecord* LMContextMessageReceiver() { return &state().receiver; }
void LMContextSetCleanupPause(LMContextPauseProc pause) { state().pause = pause; }
