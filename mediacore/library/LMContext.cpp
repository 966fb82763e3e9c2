/*
 * Builds and tears down the library context and keeps an atomic pointer to the current one.
 * LMContextAlloc publishes a context only after its queues and sender are set up, so a failed call
 * leaves the earlier current pointer in place. The pointer carries no reference count: a caller of
 * LMContextGetCurrent must not use the result after LMContextFree.
 */
#include "mediacore/library/LMContext.h"

#include "mediacore/library/AppContext.h"
#include "mediacore/library/LMLibraryIdentifiers.h"
#include "mediacore/runtime/LMHandle.h"
#include "mediacore/runtime/LMMemory.h"

#include <atomic>
#include <cstring>
#include <new>

namespace {
std::atomic<AppContext*> current{nullptr};
}

AppContext* LMContextAlloc() {
    auto* context = new (std::nothrow) AppContext();
    if (!context) return nullptr;
    LMLockedQueueInit(&context->pendingEvents, nullptr);
    LMLockedQueueInit(&context->pendingReplies, nullptr);
    if (LMMessageSenderInit(&context->sender) != kLMNoErr) {
        delete context;
        return nullptr;
    }
    context->allocated = 1;
    context->valid = 1;
    current.store(context);
    return context;
}

void LMContextFree(AppContext* context) {
    if (!context) return;
    // The test lets a context with no valid sender pass through here.
    if (LMMessageSenderIsValid(&context->sender)) LMMessageSenderDispose(&context->sender);
    delete[] context->sortPrefixes;
    context->sortPrefixes = nullptr;
    context->sortPrefixCount = 0;
    context->deviceName.clear();
    context->userAgent.clear();
    context->serverObject = pf::Value();
    if (context->serverHandle) LMHandleDispose(context->serverHandle);
    context->serverHandle = nullptr;
    while (LMDeferredRequest* request = context->deferredRequests) {
        // The head moves on before the request is freed, because next lies inside it.
        context->deferredRequests = request->next;
        LMMemFree(request);
    }
    // Only the context that is current gives up the pointer; a replaced one leaves its successor.
    AppContext* expected = context;
    current.compare_exchange_strong(expected, nullptr);
    delete context;
}

AppContext* LMContextGetCurrent() { return current.load(); }

OSStatus LMContextGetMediaFolderRef(AppContext* context, LMFileRef* out) {
    if (!context || !out) return kLMParamErr;
    std::memcpy(out, &context->mediaFolder, sizeof(LMFileRef));
    return kLMNoErr;
}

int LMContextHonoursDisabledTracks(const AppContext* context) {
    // A null context also gives 1.
    return context && context->disabledTracksCountAsEnabled ? 0 : 1;
}
