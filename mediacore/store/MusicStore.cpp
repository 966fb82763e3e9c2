/*
 * Fetches store URLs for the media core and answers from a small memory cache where it can.
 * enqueueURLRequest() tries the cache, else starts a connection whose reply is checked, offered to
 * the cache and passed to finish(), which fills in the request and runs its completion on the main
 * thread. A reply with a "dialog" dictionary also goes to the installed dialog hook.
 * MusicStoreCreate() makes the shared store, installs the services and observes store-front
 * changes; MusicStoreDestroy() undoes this. Separate mutexes guard the shared instance, the hooks
 * and the cache, and none is held while a hook, performer or completion runs.
 */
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

#include "mediacore/net/LMCookies.h"
#include "mediacore/net/LMURLCacheEntry.h"
#include "mediacore/runtime/LMDeferredCall.h"
#include "mediacore/runtime/LMString.h"
#include "mediacore/runtime/LMUpTime.h"
#include "platform/base/Strings.h"
#include "platform/foundation/HTTPURLResponse.h"

#include <mutex>
#include <new>
#include <vector>

namespace {

// Guards the shared instance and the observer that lives and dies with it.
std::mutex storeMutex;
MusicStore* sharedStoreInstance = nullptr;
pf::Ref<pf::Object> storeFrontObserver;

// Guards the two function objects below. They are allocated once and never freed, so they can
// still be used while static objects are destroyed at exit.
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
        // sharedStore() takes storeMutex, so this must not be called with that mutex held. The
        // broadcast follows the base call, so its receivers run after the base class has dealt
        // with the change.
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

// Ends a request and uses up one reference, the one enqueueURLRequest() took. Status and result
// are set on the main thread just before the completion, so the completion finds both in place.
void finish(MusicStoreRequest* request, int32_t status, pf::Value result) {
    KRXPerformBlockOnMainThread([request, status, result] {
        request->status = status;
        request->result = result;
        if (request->completion) request->completion(request);
        MusicStoreRequestRelease(request);
    });
}

// The value of the session cookie for this URL, or an empty string when there is none;
// copyCachedResponse() compares it with the one kept in an entry.
std::string currentSessionCookie(const std::string& url) {
    LMString cookie;
    LMCookieCopyValue(&cookie, MusicStoreCopySessionCookieName(), url);
    return cookie.getUTF8CString() ? cookie.getUTF8CString() : "";
}

// Only "Accept-Encoding" and "User-Agent" may vary: the store's requests for one URL send the
// same of both, and the cache does not keep the other request fields a body may depend on.
bool varyAllowsCaching(const LMURLCacheEntry* entry) {
    pf::Value vary = LMURLCacheEntryGetHeader(entry, "Vary");
    if (!vary.isString()) return true;
    // "Accept-Encoding, User-Agent" passes, while "Accept-Encoding, Cookie" fails at its second
    // name. "*" fails as well, being neither of the two. A reply without the header passes.
    for (const std::string& part : pf::split(vary.stringValue(), ",")) {
        std::string name = pf::lowercase(pf::trim(part));
        if (!name.empty() && name != "accept-encoding" && name != "user-agent") return false;
    }
    return true;
}

pf::Value resultOfBody(const pf::Value& body) {
    pf::Value plist = pf::propertyListWithData(body.isData() ? body.dataValue() : pf::Bytes());
    // Bytes that do not parse as a property list are handed on as they are, just as for a reply
    // fresh from the network.
    return plist.isNull() ? body : plist;
}

}  // namespace

OSStatus MusicStoreRequestInit(MusicStoreRequest* request) {
    if (!request) return kLMParamErr;
    // The first reference belongs to the caller, who gives it up with MusicStoreRequestRelease().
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

MusicStore::~MusicStore() {
    // The cache holds plain pointers with a reference each, so the list's own destructor would not
    // release them.
    removeAllCachedResponses();
    LMMessageSenderDispose(&_broadcaster);
}

LMURLCacheEntry* MusicStore::copyCachedResponse(const std::string& url) {
    // Read before the cache mutex is taken, so the cookie lookup does not hold up other users of
    // the cache.
    std::string session = currentSessionCookie(url);
    std::lock_guard lock(_cacheMutex);
    for (auto it = _cache.begin(); it != _cache.end(); ++it) {
        LMURLCacheEntry* entry = *it;
        if (entry->key != url) continue;
        // A stale answer, or one given to another session (another account's purchases), goes.
        if (entry->expiry < 0 || entry->expiry <= LMUpTimeSeconds() || entry->sessionCookie != session) {
            _cacheCost -= LMURLCacheEntryGetCost(entry);
            _cache.erase(it);
            LMURLCacheEntryRelease(entry);
            // The search can end here, since cacheResponse() keeps at most one entry for a URL.
            return nullptr;
        }
        // Retained while the mutex is held, because another thread could otherwise drop the last
        // reference before the caller has its own. The caller releases it.
        LMURLCacheEntryRetain(entry);
        return entry;
    }
    return nullptr;
}

void MusicStore::cacheResponse(LMURLCacheEntry* entry) {
    if (!entry || entry->statusCode != 200 || entry->maxAge <= 0 || !varyAllowsCaching(entry)) return;
    uint32_t cost = LMURLCacheEntryGetCost(entry);
    // An entry larger than the whole limit would push out all the others and still not fit.
    if (cost > kResponseCacheCostLimit) return;
    std::vector<LMURLCacheEntry*> dropped;
    {
        std::lock_guard lock(_cacheMutex);
        // Older answers for the same URL go first, so that their cost is off the total before room
        // is made below.
        for (auto it = _cache.begin(); it != _cache.end();) {
            if ((*it)->key != entry->key) {
                ++it;
                continue;
            }
            _cacheCost -= LMURLCacheEntryGetCost(*it);
            dropped.push_back(*it);
            it = _cache.erase(it);
        }
        // The limit is 2,097,152. With 1,500,000 held and 800,000 to add, the sum is 2,300,000, so
        // the oldest goes; if that one cost 600,000, the new sum of 1,700,000 fits and the loop
        // ends.
        while (!_cache.empty() && _cacheCost + cost > kResponseCacheCostLimit) {
            _cacheCost -= LMURLCacheEntryGetCost(_cache.front());
            dropped.push_back(_cache.front());
            _cache.pop_front();
        }
        // The cache takes a reference of its own; the caller keeps its own and still has to
        // release it.
        LMURLCacheEntryRetain(entry);
        _cache.push_back(entry);
        _cacheCost += cost;
    }
    // Released after the mutex is let go, so freeing large bodies does not block lookups.
    for (LMURLCacheEntry* old : dropped) LMURLCacheEntryRelease(old);
}

void MusicStore::removeAllCachedResponses() {
    std::list<LMURLCacheEntry*> entries;
    {
        std::lock_guard lock(_cacheMutex);
        // The swap empties the cache at once under the mutex; the releases follow outside it.
        entries.swap(_cache);
        _cacheCost = 0;
    }
    for (LMURLCacheEntry* entry : entries) LMURLCacheEntryRelease(entry);
}

MusicStore* MusicStore::sharedStore() {
    {
        // Held only for the look at the instance and let go before the services are asked.
        std::lock_guard lock(storeMutex);
        if (sharedStoreInstance) return sharedStoreInstance;
    }
    // Before the client starts, the installed services may stand in for it (tests do).
    return MusicStoreCurrentServices().sharedStore();
}

// The change goes through the client services, whose broadcast comes from sharedStore() and not
// from this object.
void MusicStore::setStoreFront(const pf::Value& storeFrontID, int32_t flag) { clientServices().setStoreFront(storeFrontID, flag); }

// A return of 0 means that the completion will run, not that the fetch worked: network and HTTP
// errors arrive in the request's status. On a parameter error no reference is taken and no
// completion runs.
OSStatus MusicStore::enqueueURLRequest(MusicStore* store, const char* url, const char* referrer, MusicStoreRequest* request) {
    if (!store || !url || !*url || !request) return kLMParamErr;
    pf::URL parsed = pf::URL::URLWithString(url);
    if (!parsed) return kLMParamErr;
    auto properties = pf::make<QVMutableURLRequestProperties>(parsed);
    if (referrer && *referrer) properties->setValueForHTTPHeaderField(referrer, "Referer");
    properties->setLumoraStoreRequest(true);
    request->context = store->context();
    MusicStoreRequestRetain(request);  // until its completion has run
    // The parsed URL's absolute string is the key both here and when the reply is cached, so the
    // two agree however the caller wrote the URL.
    std::string key = parsed.absoluteString();
    // A hit takes the same way out as a network reply, so the completion is still queued for the
    // main thread and never called from here.
    if (LMURLCacheEntry* cached = store->copyCachedResponse(key)) {
        pf::Value result = resultOfBody(cached->body);
        LMURLCacheEntryRelease(cached);
        finish(request, kLMNoErr, result);
        return kLMNoErr;
    }
    pf::make<QVURLConnectionRequest>(properties)->startWithConnectionResponseBlock(
        [request, key](pf::Bytes data, pf::Ref<pf::HTTPURLResponse> response, pf::Ref<pf::Error> error) {
            if (error) return finish(request, statusForError(error), {});
            // Any status outside 200 to 299 fails: 404 / 100 is 4. A reply without an HTTP
            // response is let through but is not cached.
            if (response && response->statusCode() / 100 != 2) return finish(request, kLMIOErr, {});
            pf::Value plist = pf::propertyListWithData(data);
            // Looked up anew instead of captured, since the store that sent the request may have
            // been destroyed while the reply was on its way.
            MusicStore* client = MusicStore::sharedStore();
            bool hasDialog = plist.isDictionary() && plist["dialog"].isDictionary();
            // A dialog asks the user each time; its answer is never replayed from the cache.
            if (client && response && !hasDialog) {
                LMURLCacheEntry* entry = LMURLCacheEntryCreate(nullptr, key, key, response->statusCode(), pf::Value(data),
                                                               response->allHeaderFields().dictionary());
                client->cacheResponse(entry);
                // Drops the creator's reference; if cacheResponse() kept the entry, it lives on
                // with the cache's own.
                LMURLCacheEntryRelease(entry);
            }
            if (plist.isDictionary() && plist["dialog"].isDictionary()) {
                // The dialog waits for the shell's answer, which only the main context can give;
                // it runs there before the request's completion.
                pf::Value dialog = plist["dialog"];
                // A second reference for the dialog block, apart from the one that finish() uses
                // up, so each block can release its own.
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
    // A later call gets the existing store, and its context argument is not used.
    if (sharedStoreInstance) return sharedStoreInstance;
    // Asked of the services installed so far; the client's own take their place only once the
    // store exists.
    if (!MusicStoreCurrentServices().storeClientAvailable()) return nullptr;
    sharedStoreInstance = new (std::nothrow) MusicStore(context);
    if (!sharedStoreInstance) return nullptr;
    MusicStoreSetServices(&clientServices());
    storeFrontObserver = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        QVDeviceStoreFrontChangedNotification, nullptr, nullptr, [](pf::Notification*) {
            // A device without a store-front identifier causes no change and no broadcast.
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
        // Cleared under the mutex first, so sharedStore() no longer hands out this store while it
        // is being taken down.
        store = std::exchange(sharedStoreInstance, nullptr);
        observer = std::move(storeFrontObserver);
    }
    // Done without storeMutex: the observer's block reaches sharedStore(), which locks it. The
    // observer and the services go before the store is deleted.
    if (observer) pf::NotificationCenter::defaultCenter()->removeObserver(observer.get());
    MusicStoreSetServices(nullptr);
    delete store;
}

int32_t MusicStoreGetSiteMode(AppContext* context) { return MusicStoreCurrentServices().siteMode(context); }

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
        // Copied out so that the hook runs without the mutex; it may then install another hook or
        // show a further dialog without locking up.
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
    // The performer is looked up when the call runs, not when it is queued, so one installed in
    // between is the one used.
    call.function = [store, request, action] {
        LMStoreDialogActionPerformer performer;
        {
            std::lock_guard lock(hookMutex);
            performer = actionPerformer();
        }
        if (performer) performer(store, request, action);
        MusicStoreRequestRelease(request);
    };
    // When the call cannot be queued its function never runs, so the reference taken above is
    // given back here.
    if (!LMDeferredCallPost(call)) MusicStoreRequestRelease(request);
}
