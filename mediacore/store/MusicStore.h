#pragma once

#include "mediacore/runtime/LMMessageBroadcast.h"
#include "mediacore/runtime/LMTypes.h"
#include "platform/base/Value.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <string>

struct AppContext;
struct LMURLCacheEntry;
class QVURLBagVerifier;

// The store-front change the store client broadcasts.
inline constexpr LMFourCharCode kMusicStoreStoreFrontChanged = LMFourCC("sfch");

struct MusicStoreRequest;
using MusicStoreRequestCompletion = void (*)(MusicStoreRequest* request);

// One store request: reference counted; when it finishes `status` and `result` are set and
// `completion` is called with it (on the main thread).
struct MusicStoreRequest {
    std::atomic<int32_t> referenceCount;
    MusicStoreRequestCompletion completion;
    AppContext* context;
    int32_t status;
    pf::Value result;
    void* refcon;
};

OSStatus MusicStoreRequestInit(MusicStoreRequest* request);
void MusicStoreRequestRetain(MusicStoreRequest* request);
// Drops one reference; the record's contents are released at 0 (the memory stays the caller's).
void MusicStoreRequestRelease(MusicStoreRequest* request);

// The media core's store client. One per process, made by MusicStoreCreate.
class MusicStore {
public:
    static MusicStore* sharedStore();

    AppContext* context() const { return _context; }
    // Sends 'sfch' when the store front changes.
    LMMessageSenderRecord* broadcaster() { return &_broadcaster; }

    // Stores the identifier in the "storefront" preference and broadcasts the change.
    void setStoreFront(const pf::Value& storeFrontID, int32_t flag);

    // Queues a GET of `url` (with `referrer`, may be null) for the store; 0 when queued, -50 for
    // a missing argument. The answer (a property list, else the bytes) becomes the result.
    static OSStatus enqueueURLRequest(MusicStore* store, const char* url, const char* referrer, MusicStoreRequest* request);
    // Waits until the store URL bag answers; the URL string for the key, or null.
    static pf::Value createURLRequest(MusicStore* store, const char* bagKey);

    explicit MusicStore(AppContext* context);
    ~MusicStore();

    // The memory cache of store responses, filed by URL. A copy of the entry (retained) while it
    // is fresh and was made under the store session the box has now, else null.
    LMURLCacheEntry* copyCachedResponse(const std::string& url);
    // Keeps a response that allows it (a 200 with a maximum age above 0, no "Vary" that would
    // make its body depend on the request), dropping the oldest entries beyond the cost limit.
    void cacheResponse(LMURLCacheEntry* entry);
    void removeAllCachedResponses();
    static constexpr uint32_t kResponseCacheCostLimit = 2 * 1024 * 1024;

private:
    AppContext* _context;
    LMMessageSenderRecord _broadcaster;
    std::mutex _cacheMutex;
    std::list<LMURLCacheEntry*> _cache;  // oldest first
    uint64_t _cacheCost = 0;
};

// Creates the process-wide store client once (a second call returns it); null on failure.
MusicStore* MusicStoreCreate(AppContext* context);
void MusicStoreDestroy();

// 100 normal; 101 and 102 the education settings, as the store services answer.
inline constexpr int32_t kMusicStoreSiteModeNormal = 100;
int32_t MusicStoreGetSiteMode(AppContext* context);

// The store's URL-bag verifier: the one the program installed for the store services. -50 for a
// null out pointer, -108 when there is none.
OSStatus SecurityFrameworkMusicStoreSecurityCreate(QVURLBagVerifier** outVerifier);
OSStatus LMStoreSecurityCreate(QVURLBagVerifier** outVerifier);

// Shows a server dialog of a store reply; the media core context installs the real one. Without
// one the dialog is not shown and no action follows.
using LMStoreServerDialogHook = std::function<void(MusicStore* store, MusicStoreRequest* request, const pf::Value& dialog)>;
void LMStoreSetServerDialogHook(LMStoreServerDialogHook hook);
void LMStoreShowServerDialog(MusicStore* store, MusicStoreRequest* request, const pf::Value& dialog);

// The store client's action performer: a button action of a server dialog is queued as a deferred
// call and then performed by the installed performer (none in this stand-in: nothing follows).
using LMStoreDialogActionPerformer =
    std::function<void(MusicStore* store, MusicStoreRequest* request, const pf::Value& action)>;
void MusicStoreSetDialogActionPerformer(LMStoreDialogActionPerformer performer);
void MusicStorePerformDialogAction(MusicStore* store, MusicStoreRequest* request, const pf::Value& action);
