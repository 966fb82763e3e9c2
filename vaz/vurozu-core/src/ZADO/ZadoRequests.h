#pragma once

#include <memory>
#include <string>

// The requests the library facade sends, each one exchange over a transaction object, answering
// the reply or none when no reply was obtained. The ping is a real message (PingRequest.h); the
// others come with their own messages and until then exchange through ZadoRequestScript.

namespace duzuraz::zado {

class IZadoInternal;
class ZadoResponse;

using Transaction = std::shared_ptr<IZadoInternal>;

class DeviceDuzurazIDRequest {
public:
    static std::shared_ptr<ZadoResponse> execute(const Transaction& zado);
};

class X509ProvisionRequest {
public:
    static std::shared_ptr<ZadoResponse> execute(const Transaction& zado);
};

class ECCLinkProvisionRequest {
public:
    static std::shared_ptr<ZadoResponse> execute(const Transaction& zado);
};

class NPTicketProvisionRequest {
public:
    static std::shared_ptr<ZadoResponse> execute(const Transaction& zado);
};

class RegisterRequest {
public:
    static std::shared_ptr<ZadoResponse> byEmailPassword(const Transaction& zado, const std::string& email,
                                                         const std::string& password);
    static std::shared_ptr<ZadoResponse> byDuzurazID(const Transaction& zado, const std::string& duzurazId,
                                                     const std::string& secureDuzurazId);
};

}  // namespace duzuraz::zado
