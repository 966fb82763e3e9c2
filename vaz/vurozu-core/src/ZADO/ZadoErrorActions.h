#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace duzuraz::zado {

class IZadoHandler;
class IZadoInternal;
class ZadoResponse;

// Where the transaction reaches the parts that carry out some of the service's error actions:
// dropping the stored authentication, renewing it on the same transaction, and reauthorizing a
// title. Their owners install them; an empty slot does nothing (and does not lead to a retry).
struct ZadoErrorActions {
    std::function<void(bool)> clearAuth;
    std::function<std::shared_ptr<ZadoResponse>(IZadoInternal&, const std::string&)> renewAuthentication;
    std::function<int(const std::shared_ptr<IZadoHandler>&, uint32_t)> reauthorize;

    static ZadoErrorActions get();
    static void set(ZadoErrorActions actions);
};

}  // namespace duzuraz::zado
