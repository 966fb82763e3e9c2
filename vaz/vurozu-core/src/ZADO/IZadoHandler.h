#pragma once

#include <cstdint>
#include <string>

namespace duzuraz::zado {

class IZado;

// Receives the progress of one owner's control-protocol transactions, on the owner's thread.
class IZadoHandler {
public:
    virtual ~IZadoHandler() = default;
    // Once per outermost run; the handler may keep the pointer to abort it from elsewhere.
    virtual void startTransaction(IZado* zado) = 0;
    virtual void stopTransaction(uint32_t actionId, uint32_t reasonCode, const std::string& userText,
                                 const std::string& language) = 0;
    // 1 carries out the error action the service named.
    virtual int handleActionId(IZado* zado, uint32_t actionId, uint32_t reasonCode, const std::string& userText,
                               const std::string& language, uint32_t retryControl, uint32_t retryCount) = 0;
    virtual void reportNetworkingError() = 0;
};

}  // namespace duzuraz::zado
