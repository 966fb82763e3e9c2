#pragma once

#include "platform/base/Object.h"

class KRXServerRequest;

// Answers the DAAP requests of remote apps and computers (server info, databases, items,
// containers, groups, artwork). The DAAP handler installs its subclass as the shared instance at
// start-up; the base answers every request 404.
class KRXServerDAAPRequestHandler : public pf::Object {
public:
    // The installed handler, else a base one made on first use.
    static pf::Ref<KRXServerDAAPRequestHandler> sharedInstance();
    // Null goes back to the base handler.
    static void setSharedInstance(pf::Ref<KRXServerDAAPRequestHandler> handler);

    virtual void handleDAAPRequest(KRXServerRequest* request);

    KRXServerDAAPRequestHandler() = default;

protected:
    ~KRXServerDAAPRequestHandler() override = default;
};
