/*
 * Gives callers plain functions for the sharing server and sends each call to whichever
 * ShSharingServices object is current. The free functions look that object up at call time, so
 * services installed with ShSetSharingServices take over from the next call on. Until then one
 * built-in object answers: it forwards advertising and device info, passes calls that carry a
 * server on to that server, and makes no server or request object itself. The installed pointer
 * and the network set-up flag are shared by all threads, hence atomic.
 */
#include "mediacore/sharing/ShSharingServices.h"

#include "mediacore/discovery/ShAdvertisement.h"
#include "mediacore/runtime/LMThread.h"
#include "mediacore/sharing/KRXServerRequest.h"
#include "mediacore/sharing/ShServer.h"

#include <atomic>

namespace {
// Not owned: replacing the pointer deletes nothing, and null selects the built-in object.
std::atomic<ShSharingServices*> installed{nullptr};
// One flag for the process, not one per object, so every services object that keeps the base
// networkStateSetUp shares it.
std::atomic<bool> networkStateReady{false};
}  // namespace

// Matches exact values, not bit sets: 3 (DAAP and DACP together) is unknown, so services are named
// one per call.
bool ShIsKnownService(uint32_t service) {
    switch (service) {
    case kShServiceDAAP:
    case kShServiceDACP:
    case kShServiceBox:
    case kShServiceBoxRecord:
    case kShServiceLibrary:
    case kShServiceRemoteControl:
    case kShServiceServerInfo: return true;
    default: return false;
    }
}

void ShSharingServices::dnssdInitialize() { ShAdvertisementInitialize(); }

OSStatus ShSharingServices::networkStateSetUp() {
    // The thread test comes first so that a call off the main thread fails without setting the
    // flag. The exchange sets the flag and returns its old value in one step: the first call gets
    // false and succeeds, a second gets true and fails until networkStateCleanUp runs.
    if (!LMThreadIsMainThread() || networkStateReady.exchange(true)) return kLMParamErr;
    return kLMNoErr;
}

void ShSharingServices::networkStateCleanUp() { networkStateReady.store(false); }

void ShSharingServices::deviceInfoSetUp(AppContext* context) { ShAdvertisementDeviceInfoSetUp(context); }

void ShSharingServices::deviceInfoClear(AppContext* context) { ShAdvertisementDeviceInfoClear(context); }

OSStatus ShSharingServices::serverCreate(AppContext*) { return kLMUnimplementedErr; }

ShServer* ShSharingServices::contextServer(AppContext*) { return nullptr; }

// An unknown number is refused before it reaches ShServerAdvertise; isServiceAdvertised makes no
// such test and passes the number on as it is.
OSStatus ShSharingServices::setServiceAdvertised(AppContext* context, uint32_t service, bool on) {
    return ShIsKnownService(service) ? ShServerAdvertise(context, service, on) : kLMParamErr;
}

bool ShSharingServices::isServiceAdvertised(AppContext* context, uint32_t service) {
    return ShServerAdvertised(context, service);
}

void ShSharingServices::stopListening(AppContext*) {}

// Asks the virtual contextServer, so services that override only that method already get a
// matching answer here: false while it returns a server.
bool ShSharingServices::shutdown(AppContext* context) { return !contextServer(context); }

void ShSharingServices::forceShutdown(AppContext*) {}

// A null server is ignored here and in the calls below, so the result of contextServer can be
// passed without a test.
void ShSharingServices::setDatabaseRevision(ShServer* server, bool reset, uint32_t revision) {
    if (server) server->setDatabaseRevision(reset, revision);
}

// The long-poll bookkeeping of these two revisions comes with the sharing server core.
void ShSharingServices::bumpSourcesRevision(ShServer*, bool) {}
void ShSharingServices::bumpPlayStatusRevision(ShServer*, bool) {}

void ShSharingServices::setControlPrompt(ShServer* server, const pf::Value& prompt) {
    if (server) server->setControlPrompt(prompt);
}

// With a null server the answer is false and neither output is written.
bool ShSharingServices::getControlPrompt(ShServer* server, uint32_t* revision, pf::Value* prompt) {
    return server && server->getControlPrompt(revision, prompt);
}

void ShSharingServices::clearControlPrompt(ShServer* server) {
    if (server) server->clearControlPrompt();
}

uint32_t ShSharingServices::currentRevision(ShServer* server, uint32_t kind) {
    return server ? server->currentRevision(kind) : 0;
}

OSStatus ShSharingServices::serverRequestCreate(AppContext* context, ShParsedRequest* request,
                                                const ShConnectionHandle& connection,
                                                std::shared_ptr<KRXServerRequest>* out) {
    // Cleared before the arguments are checked, so a caller that reuses its pointer never finds an
    // earlier request in it after a failure.
    if (out) out->reset();
    if (!context || !request || !connection || !out) return kLMParamErr;
    return kKRXServerRequestCannotBeMade;
}

void ShSetSharingServices(ShSharingServices* services) { installed.store(services); }

bool ShSharingServicesInstalled() { return installed.load() != nullptr; }

ShSharingServices& ShCurrentSharingServices() {
    // Built on first use, which the language makes thread-safe, and never deleted, so it still
    // answers while other static objects are being destroyed.
    static auto* builtIn = new ShSharingServices();
    // Loaded once into a local: with a second load, another thread could set the pointer to null
    // between the test and the use. The returned reference is used after this load, so replaced
    // services must outlive calls already under way.
    ShSharingServices* services = installed.load();
    return services ? *services : *builtIn;
}

void ShDNSSDInitialize() { ShCurrentSharingServices().dnssdInitialize(); }
OSStatus ShNetworkStateSetUp() { return ShCurrentSharingServices().networkStateSetUp(); }
void ShNetworkStateCleanUp() { ShCurrentSharingServices().networkStateCleanUp(); }
void ShDeviceInfoSetUp(AppContext* context) { ShCurrentSharingServices().deviceInfoSetUp(context); }
void ShDeviceInfoClear(AppContext* context) { ShCurrentSharingServices().deviceInfoClear(context); }
OSStatus ShServerCreate(AppContext* context) { return ShCurrentSharingServices().serverCreate(context); }
ShServer* ShServerGetContextServer(AppContext* context) {
    // A null context is answered here, so the services' contextServer is not asked about one
    // through this function.
    return context ? ShCurrentSharingServices().contextServer(context) : nullptr;
}
// The service number is not checked here; that is left to the setServiceAdvertised of the current
// services.
OSStatus ShServerSetServiceAdvertised(AppContext* context, uint32_t service, bool on) {
    return ShCurrentSharingServices().setServiceAdvertised(context, service, on);
}
bool ShServerIsServiceAdvertised(AppContext* context, uint32_t service) {
    return ShCurrentSharingServices().isServiceAdvertised(context, service);
}
void ShServerStopListening(AppContext* context) { ShCurrentSharingServices().stopListening(context); }
// With no context there is nothing to shut down, which counts as done.
bool ShServerShutdown(AppContext* context) { return !context || ShCurrentSharingServices().shutdown(context); }
void ShServerForceShutdown(AppContext* context) { ShCurrentSharingServices().forceShutdown(context); }
void ShServerSetDatabaseRevision(ShServer* server, bool reset, uint32_t revision) {
    ShCurrentSharingServices().setDatabaseRevision(server, reset, revision);
}
void ShServerBumpSourcesRevision(ShServer* server, bool reset) {
    ShCurrentSharingServices().bumpSourcesRevision(server, reset);
}
void ShServerBumpPlayStatusRevision(ShServer* server, bool reset) {
    ShCurrentSharingServices().bumpPlayStatusRevision(server, reset);
}
void ShServerSetControlPrompt(ShServer* server, const pf::Value& prompt) {
    ShCurrentSharingServices().setControlPrompt(server, prompt);
}
bool ShServerGetControlPrompt(ShServer* server, uint32_t* revision, pf::Value* prompt) {
    return ShCurrentSharingServices().getControlPrompt(server, revision, prompt);
}
void ShServerClearControlPrompt(ShServer* server) { ShCurrentSharingServices().clearControlPrompt(server); }
uint32_t ShServerGetCurrentRevision(ShServer* server, uint32_t kind) {
    return ShCurrentSharingServices().currentRevision(server, kind);
}
OSStatus KRXServerRequestCreate(AppContext* context, ShParsedRequest* request, const ShConnectionHandle& connection,
                                std::shared_ptr<KRXServerRequest>* out) {
    return ShCurrentSharingServices().serverRequestCreate(context, request, connection, out);
}
