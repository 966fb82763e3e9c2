#include "vaz/app/zud/ZUDZadoHandler.h"

#include "vaz/app/zud/DzObject.h"
#include "vaz/app/zud/bridge/RegistrationBridge.h"

namespace duzuraz::zud {

namespace {

Variant errorEvent(const char* origin, uint32_t actionId, uint32_t reasonCode, const std::string& message,
                   const std::string& bcp47) {
    return Variant(Variant::VariantMap{{"origin", Variant(origin)},
                                       {"actionId", Variant(static_cast<int32_t>(actionId))},
                                       {"reasonCode", Variant(static_cast<int32_t>(reasonCode))},
                                       {"message", Variant(message)},
                                       {"bcp47", Variant(bcp47)}});
}

}  // namespace

void ZUDZadoHandler::startTransaction(zado::IZado*) { mActionReported = false; }

void ZUDZadoHandler::updateRegistration(DzObject* target) {
    if (auto* registration = dynamic_cast<RegistrationBridge*>(target->findObject("vizo.registration")))
        registration->updateRegProperties();
}

void ZUDZadoHandler::stopTransaction(uint32_t actionId, uint32_t reasonCode, const std::string& message,
                                     const std::string& bcp47) {
    DzObject* target = mTarget;
    if (!target) return;
    if (actionId != 0 && !mActionReported) {
        updateRegistration(target);
        (void)target->sendEvent(mEventName, errorEvent("stopTransaction", actionId, reasonCode, message, bcp47));
    }
    (void)target->sendEvent(mEventName, Variant("origin", Variant("complete")));
}

int ZUDZadoHandler::handleActionId(zado::IZado*, uint32_t actionId, uint32_t reasonCode, const std::string& message,
                                   const std::string& bcp47, uint32_t maxRetries, uint32_t retryCount) {
    if (mEventName == "cache.zado") return 0;
    const bool retryable = actionId == 2 || actionId == 4 || actionId == 5 || actionId == 6 || actionId == 8 ||
                           actionId == 12;
    if (retryable && retryCount < maxRetries) return 1;
    DzObject* target = mTarget;
    if (!target) return 0;
    updateRegistration(target);
    (void)target->sendEvent(mEventName, errorEvent("handleActionId", actionId, reasonCode, message, bcp47));
    mActionReported = true;
    return 0;
}

void ZUDZadoHandler::reportNetworkingError() {
    if (DzObject* target = mTarget) (void)target->sendEvent(mEventName, Variant("origin", Variant("reportNetworkingError")));
}

}  // namespace duzuraz::zud
