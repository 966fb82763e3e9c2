#pragma once

#include "mediacore/runtime/LMTypes.h"
#include "mediacore/sharing/Forward.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <memory>

struct AppContext;
class KRXServerRequest;

// Services the sharing server can advertise.
enum : uint32_t {
    kShServiceDAAP = 1,
    kShServiceDACP = 2,
    kShServiceBox = 4,  // the box's own service, with its Lanshare subtype
    kShServiceBoxRecord = 8,  // the box service's record and TXT (not registered)
    kShServiceLibrary = 16,
    kShServiceRemoteControl = 32,
    kShServiceServerInfo = 64,  // not registered
};
bool ShIsKnownService(uint32_t service);

// What the media core's interface asks of the sharing server core: its set-up and clean-up, the
// server of the context with its advertisement, revisions and control prompt, and the request
// objects handed to the application. The sharing server core installs its own services when it
// starts; until then the built-in ones answer, and no server can be made.
class ShSharingServices {
public:
    virtual ~ShSharingServices() = default;

    virtual void dnssdInitialize();
    // -50 when not on the main thread or already set up.
    virtual OSStatus networkStateSetUp();
    virtual void networkStateCleanUp();
    virtual void deviceInfoSetUp(AppContext* context);
    virtual void deviceInfoClear(AppContext* context);

    // Built-in: -4, nothing made.
    virtual OSStatus serverCreate(AppContext* context);
    // The context's server, null when there is none.
    virtual ShServer* contextServer(AppContext* context);
    // 0, or -50 for a service number not listed above.
    virtual OSStatus setServiceAdvertised(AppContext* context, uint32_t service, bool on);
    virtual bool isServiceAdvertised(AppContext* context, uint32_t service);
    virtual void stopListening(AppContext* context);
    // True when no server remains (also for a null context).
    virtual bool shutdown(AppContext* context);
    // Closes every socket, joins the workers and deletes the server, busy or not.
    virtual void forceShutdown(AppContext* context);

    virtual void setDatabaseRevision(ShServer* server, bool reset, uint32_t revision);
    virtual void bumpSourcesRevision(ShServer* server, bool reset);
    virtual void bumpPlayStatusRevision(ShServer* server, bool reset);
    virtual void setControlPrompt(ShServer* server, const pf::Value& prompt);
    virtual bool getControlPrompt(ShServer* server, uint32_t* revision, pf::Value* prompt);
    virtual void clearControlPrompt(ShServer* server);
    // 150 update, 350 play status, 351 sources; 0 for other kinds.
    virtual uint32_t currentRevision(ShServer* server, uint32_t kind);

    // -50 for a missing argument, 148 when the object cannot be made (the built-in answer).
    virtual OSStatus serverRequestCreate(AppContext* context, ShParsedRequest* request,
                                         const ShConnectionHandle& connection,
                                         std::shared_ptr<KRXServerRequest>* out);
};

// Installs services (null restores the built-in ones); the caller keeps them alive.
void ShSetSharingServices(ShSharingServices* services);
ShSharingServices& ShCurrentSharingServices();
bool ShSharingServicesInstalled();

void ShDNSSDInitialize();
OSStatus ShNetworkStateSetUp();
void ShNetworkStateCleanUp();
void ShDeviceInfoSetUp(AppContext* context);
void ShDeviceInfoClear(AppContext* context);
OSStatus ShServerCreate(AppContext* context);
ShServer* ShServerGetContextServer(AppContext* context);
OSStatus ShServerSetServiceAdvertised(AppContext* context, uint32_t service, bool on);
bool ShServerIsServiceAdvertised(AppContext* context, uint32_t service);
void ShServerStopListening(AppContext* context);
bool ShServerShutdown(AppContext* context);
void ShServerForceShutdown(AppContext* context);
void ShServerSetDatabaseRevision(ShServer* server, bool reset, uint32_t revision);
void ShServerBumpSourcesRevision(ShServer* server, bool reset);
void ShServerBumpPlayStatusRevision(ShServer* server, bool reset);
void ShServerSetControlPrompt(ShServer* server, const pf::Value& prompt);
bool ShServerGetControlPrompt(ShServer* server, uint32_t* revision, pf::Value* prompt);
void ShServerClearControlPrompt(ShServer* server);
uint32_t ShServerGetCurrentRevision(ShServer* server, uint32_t kind);
OSStatus KRXServerRequestCreate(AppContext* context, ShParsedRequest* request, const ShConnectionHandle& connection,
                                std::shared_ptr<KRXServerRequest>* out);
