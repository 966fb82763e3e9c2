#include "sharing/server/KRXServerDACPRequestHandler.h"

#include "sharing/server/KRXServerRequestHandler.h"
#include "sharing/server/SharedHandlerSlot.h"

namespace {
SharedHandlerSlot<KRXServerDACPRequestHandler>& slot() {
    static auto* s = new SharedHandlerSlot<KRXServerDACPRequestHandler>;
    return *s;
}
}  // namespace

pf::Ref<KRXServerDACPRequestHandler> KRXServerDACPRequestHandler::sharedInstance() { return slot().get(); }

void KRXServerDACPRequestHandler::setSharedInstance(pf::Ref<KRXServerDACPRequestHandler> handler) {
    slot().set(std::move(handler));
}

void KRXServerDACPRequestHandler::handleDACPRequest(KRXServerRequest* request) {
    KRXServerRequestHandler::sharedInstance()->respondToRequestHttpCodeBodyMimeTypeForceEncryption(request, 404, {}, {},
                                                                                                  false);
}
