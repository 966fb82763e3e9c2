#include "vaz/app/zud/bridge/RendezvousHandler.h"

#include "vaz/app/zud/bridge/RegistrationBridge.h"

namespace duzuraz::zud {

void RendezvousHandler::setRegCode(const std::string& code) {
    (void)mBridge->sendEvent("rendezvous", Variant(Variant::VariantMap{{"origin", Variant("setRegCode")},
                                                                       {"code", Variant(code)}}));
}

void RendezvousHandler::success() {
    (void)mBridge->sendEvent("rendezvous", Variant(Variant::VariantMap{{"origin", Variant("success")},
                                                                       {"cookies", mBridge->consumeDuzurazIdCookie()}}));
}

void RendezvousHandler::failure(uint32_t actionId, const std::string& message, const std::string& bcp47) {
    (void)mBridge->sendEvent("rendezvous", Variant(Variant::VariantMap{{"origin", Variant("failure")},
                                                                       {"actionId", Variant(static_cast<int32_t>(actionId))},
                                                                       {"message", Variant(message)},
                                                                       {"bcp47", Variant(bcp47)}}));
}

void RendezvousHandler::networkError() {
    (void)mBridge->sendEvent("rendezvous", Variant("origin", Variant("networkError")));
}

}  // namespace duzuraz::zud
