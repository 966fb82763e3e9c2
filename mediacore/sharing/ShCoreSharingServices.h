#pragma once

#include "mediacore/sharing/ShServer.h"
#include "mediacore/sharing/ShSharingServices.h"

// The sharing server core's services: the context's server with its adapter, its shut-down,
// revisions and control prompt, and the request objects handed to the application. DNS-SD,
// the network state, the device information and the advertisement keep their built-in answers
// until discovery comes.
class ShCoreSharingServices : public ShSharingServices {
public:
    static ShCoreSharingServices& shared();

    // What the next server is made with; tests listen on loopback and port 0.
    ShServerSettings& settings() { return _settings; }

    OSStatus serverCreate(AppContext* context) override;
    ShServer* contextServer(AppContext* context) override;
    void stopListening(AppContext* context) override;
    bool shutdown(AppContext* context) override;
    void forceShutdown(AppContext* context) override;
    void bumpSourcesRevision(ShServer* server, bool reset) override;
    void bumpPlayStatusRevision(ShServer* server, bool reset) override;
    OSStatus serverRequestCreate(AppContext* context, ShParsedRequest* request, const ShConnectionHandle& connection,
                                 std::shared_ptr<KRXServerRequest>* out) override;

private:
    void tearDown(AppContext* context);

    ShServerSettings _settings;
};

// Installs the core's services unless services are installed already.
void ShInstallCoreSharingServices();
