#pragma once

#include "platform/network/NetworkConfigurationStore.h"

#include <memory>
#include <string>

namespace pf {

class DBusClient;

// Writes an interface's set-up values into NetworkManager's connection for that interface (a
// new one when it has none) and activates it again, so that they are committed and applied
// together. Main thread.
class NetworkManagerSetupWriter {
public:
    NetworkManagerSetupWriter();
    ~NetworkManagerSetupWriter();
    [[nodiscard]] bool write(const std::string& interfaceName, const NetworkSetup& setup, Ref<Error>* error);

private:
    std::string connectionForInterface(const std::string& interfaceName);
    std::unique_ptr<DBusClient> _bus;
};

}  // namespace pf
