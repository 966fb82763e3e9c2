/*
 * Ties one sharing server to the life of an AppContext. serverCreate builds the adapter, the
 * server, the event handlers and the message receiver in that order. Server events then go through
 * serverEventHandler to ShEventDispatch, while context messages go to contextMessage, which ends
 * sessions or refreshes TXT records. Closing is a sequence: stopListening, then shutdown repeated
 * until it returns true, with forceShutdown for a server that stays busy.
 */
#include "mediacore/sharing/ShCoreSharingServices.h"

#include "mediacore/discovery/ShAdvertisement.h"
#include "mediacore/library/AppContext.h"
#include "mediacore/runtime/LMMessageBroadcast.h"
#include "mediacore/runtime/YBAppEvent.h"
#include "mediacore/sharing/KRXServerRequest.h"
#include "mediacore/sharing/KRXSharingAdapter.h"
#include "mediacore/sharing/ShAppEvents.h"
#include "mediacore/sharing/ShParsedRequest.h"

#include <new>

namespace {

// The count 4 is written out where this table is installed and where it is removed, so a new row
// needs both calls changed.
const YBAppEventPair kServerEvents[] = {{kShServerEventClass, kShServerEventRequest},
                                        {kShServerEventClass, kShServerEventEnded},
                                        {kShServerEventClass, kShServerEventSessionEnds},
                                        {kShServerEventClass, kShServerEventOther}};

void serverEventHandler(LMFourCharCode, LMFourCharCode eventID, void* refCon, size_t length, const void* data) {
    ShConnectionHandle event = ShServerEventFromAppEvent(length, data);
    (void)ShEventDispatch(static_cast<ShAppAdapter*>(refCon), eventID, event);  // no one to tell of a failure
}

// The refcon is the context given to LMMessageReceiverInit. The server is looked up for each
// message, so one that finds no server, or a stopping one, does nothing.
void contextMessage(LMFourCharCode code, uintptr_t, uintptr_t, uintptr_t, void* refcon) {
    ShServer* server = ShCurrentSharingServices().contextServer(static_cast<AppContext*>(refcon));
    if (!server || server->isStopping()) return;
    switch (code) {
    case LMFourCC("hsda"):  // the Lanshare group is gone: its members' sessions go with it
        server->endSessionsMatching(kShClientRemote, 3);
        // Asked again because the state may have changed during the first sweep.
        if (!server->isStopping()) server->endSessionsMatching(kShClientRemote, 4);
        break;
    case LMFourCC("pmes"):
    case LMFourCC("pmls"): server->endSessionsMatching(0, -1); break;
    case LMFourCC("avnm"):  // the device name is in these TXT records
        for (uint32_t service : {kShServiceBox, kShServiceBoxRecord, kShServiceRemoteControl})
            (void)ShServerUpdateServiceTXT(static_cast<AppContext*>(refcon), service);
        break;
    default: break;
    }
}

}  // namespace

// Allocated once and never deleted, so the pointer given to ShSetSharingServices stays valid
// through static destruction at exit.
ShCoreSharingServices& ShCoreSharingServices::shared() {
    static auto* services = new ShCoreSharingServices();
    return *services;
}

OSStatus ShCoreSharingServices::serverCreate(AppContext* context) {
    if (!context) return kLMParamErr;
    // With a server already there nothing is built: a stopping one gives kLMNoErr, a running one
    // kLMParamErr.
    if (ShServer* existing = contextServer(context)) return existing->isStopping() ? kLMNoErr : kLMParamErr;
    KRXSharingAdapter* adapter = KRXSharingAdapterCreate(context);
    if (!adapter) return kLMMemFullErr;
    auto* server = new (std::nothrow) ShServer(adapter, _settings);
    if (!server) {
        KRXSharingAdapterDelete(adapter);
        return kLMMemFullErr;
    }
    // A failure from here on returns with adapter and server still in place. tearDown can undo
    // that half-built state, since it checks the receiver before disposing of it.
    OSStatus status = YBAppEventInstallHandler(kServerEvents, 4, serverEventHandler, adapter);
    if (status != kLMNoErr) return status;
    if ((status = server->start()) != kLMNoErr) return status;
    if ((status = LMMessageReceiverInit(&context->serverReceiver, contextMessage, context)) != kLMNoErr) return status;
    return LMMessageSenderAddReceiver(&context->sender, &context->serverReceiver);
}

ShServer* ShCoreSharingServices::contextServer(AppContext* context) {
    KRXSharingAdapter* adapter = KRXSharingAdapterOfContext(context);
    return adapter ? adapter->server() : nullptr;
}

void ShCoreSharingServices::stopListening(AppContext* context) {
    if (ShServer* server = contextServer(context)) server->stop();
}

// The event handlers hold the adapter and contextMessage finds the server through it, so both are
// unhooked before anything is deleted. The server goes before the adapter, being reached through
// it.
void ShCoreSharingServices::tearDown(AppContext* context) {
    KRXSharingAdapter* adapter = KRXSharingAdapterOfContext(context);
    if (!adapter) return;
    (void)YBAppEventRemoveHandlers(kServerEvents, 4);  // those that were installed
    if (LMMessageReceiverIsValid(&context->serverReceiver)) LMMessageReceiverDispose(&context->serverReceiver);
    delete adapter->server();
    KRXSharingAdapterDelete(adapter);
}

// False means call again. A server that is not stopping is purged of dead sessions but never torn
// down here.
bool ShCoreSharingServices::shutdown(AppContext* context) {
    ShServer* server = contextServer(context);
    if (!server) {
        tearDown(context);  // an adapter whose server never came
        return true;
    }
    if (!server->isStopping()) {
        server->purgeDeadSessions();
        return false;
    }
    // A server with a connection still busy stays; the caller's last resort is forceShutdown.
    if (!server->allConnectionHandlersFree()) return false;
    tearDown(context);
    return true;
}

// Unlike shutdown, this does not ask whether the connection handlers are free.
void ShCoreSharingServices::forceShutdown(AppContext* context) {
    ShServer* server = contextServer(context);
    if (server) server->forceClose();
    tearDown(context);
}

void ShCoreSharingServices::bumpSourcesRevision(ShServer* server, bool reset) {
    if (server) server->bumpSourcesRevision(reset);
}

void ShCoreSharingServices::bumpPlayStatusRevision(ShServer* server, bool reset) {
    if (server) server->bumpPlayStatusRevision(reset);
}

OSStatus ShCoreSharingServices::serverRequestCreate(AppContext* context, ShParsedRequest* request,
                                                    const ShConnectionHandle& connection,
                                                    std::shared_ptr<KRXServerRequest>* out) {
    if (out) out->reset();
    if (!context || !request || !connection || !out) return kLMParamErr;
    std::shared_ptr<KRXServerRequest> made(new (std::nothrow) KRXServerRequest(context, request, connection));
    if (!made) return kKRXServerRequestCannotBeMade;
    // Done here and not in the constructor, where no shared pointer to the object exists yet.
    made->setSelfReference(made);
    *out = std::move(made);
    return kLMNoErr;
}

void ShInstallCoreSharingServices() {
    if (!ShSharingServicesInstalled()) ShSetSharingServices(&ShCoreSharingServices::shared());
}
