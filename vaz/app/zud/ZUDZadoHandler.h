#pragma once

#include "vaz/vurozu-core/src/ZADO/IZadoHandler.h"

#include <atomic>
#include <string>

namespace duzuraz::zud {

class DzObject;

// Turns the progress of control-protocol transactions into events of one bridge object, all
// under one event name; the value's "origin" names the callback. A handler without a target
// sends nothing.
class ZUDZadoHandler final : public zado::IZadoHandler {
public:
    ZUDZadoHandler(DzObject* target, std::string eventName) : mTarget(target), mEventName(std::move(eventName)) {}

    void setTarget(DzObject* target) { mTarget = target; }
    DzObject* target() const { return mTarget; }
    const std::string& eventName() const { return mEventName; }

    void startTransaction(zado::IZado* zado) override;
    void stopTransaction(uint32_t actionId, uint32_t reasonCode, const std::string& message,
                         const std::string& bcp47) override;
    int handleActionId(zado::IZado* zado, uint32_t actionId, uint32_t reasonCode, const std::string& message,
                       const std::string& bcp47, uint32_t maxRetries, uint32_t retryCount) override;
    void reportNetworkingError() override;

private:
    void updateRegistration(DzObject* target);

    std::atomic<DzObject*> mTarget;
    const std::string mEventName;
    bool mActionReported = false;
};

}  // namespace duzuraz::zud
