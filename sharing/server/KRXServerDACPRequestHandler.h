#pragma once

#include "platform/base/Object.h"

class KRXServerRequest;

// Answers the DACP requests of remote-control apps (control interface, properties, playback,
// cues, the play queue, status updates). The DACP handler installs its subclass as the shared instance at
// start-up; the base answers every request 404.
class KRXServerDACPRequestHandler : public pf::Object {
public:
    // The installed handler, else a base one made on first use.
    static pf::Ref<KRXServerDACPRequestHandler> sharedInstance();
    // Null goes back to the base handler.
    static void setSharedInstance(pf::Ref<KRXServerDACPRequestHandler> handler);

    virtual void handleDACPRequest(KRXServerRequest* request);

    KRXServerDACPRequestHandler() = default;

protected:
    ~KRXServerDACPRequestHandler() override = default;
};
