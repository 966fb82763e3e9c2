#include "sharing/server/KRXServerDAAPRequestHandler.h"

#include "sharing/server/KRXServerRequestHandler.h"
#include "sharing/server/SharedHandlerSlot.h"

namespace {
SharedHandlerSlot<KRXServerDAAPRequestHandler>& slot() {
    static auto* s = new SharedHandlerSlot<KRXServerDAAPRequestHandler>;
    return *s;
}
}  // namespace

pf::Ref<KRXServerDAAPRequestHandler> KRXServerDAAPRequestHandler::sharedInstance() { return slot().get(); }

void KRXServerDAAPRequestHandler::setSharedInstance(pf::Ref<KRXServerDAAPRequestHandler> handler) {
    slot().set(std::move(handler));
}

void KRXServerDAAPRequestHandler::handleDAAPRequest(KRXServerRequest* request) {
    KRXServerRequestHandler::sharedInstance()->respondToRequestHttpCodeBodyMimeTypeForceEncryption(request, 404, {}, {},
                                                                                                  false);
}
