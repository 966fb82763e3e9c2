#pragma once

#include <memory>
#include <string>

// The requests the library facade sends, each one exchange over a transaction object, answering
// the reply or none when no reply was obtained. Registration by e-mail and password and by
// cookie pair comes with its own messages and until then exchanges through ZadoRequestScript;
// the others are real messages.

#include "vaz/vurozu-core/src/ZADO/DeviceDuzurazIDRequest.h"
#include "vaz/vurozu-core/src/ZADO/ProvisionRequest.h"

namespace duzuraz::zado {

class IZadoInternal;
class ZadoResponse;

using Transaction = std::shared_ptr<IZadoInternal>;

class RegisterRequest {
public:
    static std::shared_ptr<ZadoResponse> byEmailPassword(const Transaction& zado, const std::string& email,
                                                         const std::string& password);
    static std::shared_ptr<ZadoResponse> byDuzurazID(const Transaction& zado, const std::string& duzurazId,
                                                     const std::string& secureDuzurazId);
};

}  // namespace duzuraz::zado
