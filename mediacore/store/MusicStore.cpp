#include "mediacore/store/MusicStore.h"

#include "mediacore/store/MusicStoreServices.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/KRXMainThread.h"
#include "platform/store/QVDevice.h"
#include "platform/store/QVErrors.h"
#include "platform/store/QVLockdown.h"
#include "platform/store/QVURLBag.h"
#include "platform/store/QVURLConnectionRequest.h"
#include "platform/store/QVURLRequestProperties.h"

#include "mediacore/runtime/LMDeferredCall.h"

#include <mutex>
#include <new>

namespace {

std::mutex storeMutex;
MusicStore* sharedStoreInstance = nullptr;
pf::Ref<pf::Object> storeFrontObserver;

std::mutex hookMutex;
LMStoreServerDialogHook& dialogHook() {
    static auto* hook = new LMStoreServerDialogHook;
    return *hook;
}
LMStoreDialogActionPerformer& actionPerformer() {
    static auto* performer = new LMStoreDialogActionPerformer;
    return *performer;
}

// The services the runtime asks while the store client runs: the device identifier of the store
// services and store-front changes broadcast to the context.
class StoreClientServices final : public MusicStoreServices {
public:
    pf::Value copyUniqueDeviceID() override { return QVLockdown::sharedInstance()->copyDeviceGUID(); }
    void setStoreFront(const pf::Value& storeFrontID, int32_t flag) override {
        MusicStoreServices::setStoreFront(storeFrontID, flag);
        if (MusicStore* store = MusicStore::sharedStore()) LMMessageBroadcast(store->broadcaster(), kMusicStoreStoreFrontChanged);
    }
};

StoreClientServices& clientServices() {
    static auto* services = new StoreClientServices;
    return *services;
}

int32_t statusForError(const pf::Ref<pf::Error>& error) {
    if (!error) return kLMNoErr;
    if (error->domain() == QVErrorDomain && error->code() == QVErrorCodeNotAvailable) return kLMNotOpenErr;
    return kLMIOErr;
}

void finish(MusicStoreRequest* request, int32_t status, pf::Value result) {
    KRXPerformBlockOnMainThread([request, status, result] {
        request->status = status;
        request->result = result;
        if (request->completion) request->completion(request);
        MusicStoreRequestRelease(request);
    });
}

}  // namespace

OSStatus MusicStoreRequestInit(MusicStoreRequest* request) {
    if (!request) return kLMParamErr;
    request->referenceCount = 1;
    request->completion = nullptr;
    request->context = nullptr;
    request->status = kLMNoErr;
    request->result = pf::Value();
    request->refcon = nullptr;
    return kLMNoErr;
}

void MusicStoreRequestRetain(MusicStoreRequest* request) {
    if (request) ++request->referenceCount;
}

void MusicStoreRequestRelease(MusicStoreRequest* request) {
    if (request && --request->referenceCount == 0) request->result = pf::Value();
}

MusicStore::MusicStore(AppContext* context) : _context(context) { (void)LMMessageSenderInit(&_broadcaster); }

MusicStore::~MusicStore() { LMMessageSenderDispose(&_broadcaster); }

MusicStore* MusicStore::sharedStore() {
    {
        std::lock_guard lock(storeMutex);
        if (sharedStoreInstance) return sharedStoreInstance;
    }
    // Before the client starts, the installed services may stand in for it (tests do).
    return MusicStoreCurrentServices().sharedStore();
}

void MusicStore::setStoreFront(const pf::Value& storeFrontID, int32_t flag) { clientServices().setStoreFront(storeFrontID, flag); }

OSStatus MusicStore::enqueueURLRequest(MusicStore* store, const char* url, const char* referrer, MusicStoreRequest* request) {
    if (!store || !url || !*url || !request) return kLMParamErr;
    pf::URL parsed = pf::URL::URLWithString(url);
    if (!parsed) return kLMParamErr;
    auto properties = pf::make<QVMutableURLRequestProperties>(parsed);
    if (referrer && *referrer) properties->setValueForHTTPHeaderField(referrer, "Referer");
    properties->setLumoraStoreRequest(true);
    request->context = store->context();
    MusicStoreRequestRetain(request);  // until its completion has run
    pf::make<QVURLConnectionRequest>(properties)->startWithConnectionResponseBlock(
        [request](pf::Bytes data, pf::Ref<pf::HTTPURLResponse> response, pf::Ref<pf::Error> error) {
            if (error) return finish(request, statusForError(error), {});
            if (response && response->statusCode() / 100 != 2) return finish(request, kLMIOErr, {});
            pf::Value plist = pf::propertyListWithData(data);
            if (plist.isDictionary() && plist["dialog"].isDictionary()) {
                // The dialog waits for the shell's answer, which only the main context can give;
                // it runs there before the request's completion.
                pf::Value dialog = plist["dialog"];
                MusicStoreRequestRetain(request);
                KRXPerformBlockOnMainThread([request, dialog] {
                    LMStoreShowServerDialog(MusicStore::sharedStore(), request, dialog);
                    MusicStoreRequestRelease(request);
                });
            }
            finish(request, kLMNoErr, plist.isNull() ? pf::Value(data) : plist);
        });
    return kLMNoErr;
}

pf::Value MusicStore::createURLRequest(MusicStore* store, const char* bagKey) {
    if (!store || !bagKey || !*bagKey) return {};
    pf::Value value = QVURLBag::URLBagForContext()->valueForKeyError(bagKey);
    return value.isString() ? value : pf::Value();
}

MusicStore* MusicStoreCreate(AppContext* context) {
    std::lock_guard lock(storeMutex);
    if (sharedStoreInstance) return sharedStoreInstance;
    if (!MusicStoreCurrentServices().storeClientAvailable()) return nullptr;
    sharedStoreInstance = new (std::nothrow) MusicStore(context);
    if (!sharedStoreInstance) return nullptr;
    MusicStoreSetServices(&clientServices());
    storeFrontObserver = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        QVDeviceStoreFrontChangedNotification, nullptr, nullptr, [](pf::Notification*) {
            auto identifier = QVDevice::currentDevice()->storeFrontIdentifier();
            if (identifier) clientServices().setStoreFront(*identifier, 0);
        });
    return sharedStoreInstance;
}

void MusicStoreDestroy() {
    MusicStore* store;
    pf::Ref<pf::Object> observer;
    {
        std::lock_guard lock(storeMutex);
        store = std::exchange(sharedStoreInstance, nullptr);
        observer = std::move(storeFrontObserver);
    }
    if (observer) pf::NotificationCenter::defaultCenter()->removeObserver(observer.get());
    MusicStoreSetServices(nullptr);
    delete store;
}

int32_t MusicStoreGetSiteMode(AppContext*) { return kMusicStoreSiteModeNormal; }

OSStatus SecurityFrameworkMusicStoreSecurityCreate(QVURLBagVerifier** outVerifier) {
    if (!outVerifier) return kLMParamErr;
    *outVerifier = QVURLBag::verifier();
    return *outVerifier ? kLMNoErr : kLMMemFullErr;
}

OSStatus LMStoreSecurityCreate(QVURLBagVerifier** outVerifier) { return SecurityFrameworkMusicStoreSecurityCreate(outVerifier); }

void LMStoreSetServerDialogHook(LMStoreServerDialogHook hook) {
    std::lock_guard lock(hookMutex);
    dialogHook() = std::move(hook);
}

void LMStoreShowServerDialog(MusicStore* store, MusicStoreRequest* request, const pf::Value& dialog) {
    LMStoreServerDialogHook hook;
    {
        std::lock_guard lock(hookMutex);
        hook = dialogHook();
    }
    if (hook) hook(store, request, dialog);
}

void MusicStoreSetDialogActionPerformer(LMStoreDialogActionPerformer performer) {
    std::lock_guard lock(hookMutex);
    actionPerformer() = std::move(performer);
}

void MusicStorePerformDialogAction(MusicStore* store, MusicStoreRequest* request, const pf::Value& action) {
    if (!action.isDictionary()) return;
    MusicStoreRequestRetain(request);  // until the action has run
    LMDeferredCallDescriptor call;
    call.function = [store, request, action] {
        LMStoreDialogActionPerformer performer;
        {
            std::lock_guard lock(hookMutex);
            performer = actionPerformer();
        }
        if (performer) performer(store, request, action);
        MusicStoreRequestRelease(request);
    };
    if (!LMDeferredCallPost(call)) MusicStoreRequestRelease(request);
}
