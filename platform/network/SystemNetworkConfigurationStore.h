#pragma once

#include "platform/base/Object.h"
#include "platform/network/NetworkConfigurationStore.h"

#include <map>
#include <memory>
#include <mutex>

namespace pf {

class FileDescriptorSource;

// The live state from the kernel (interface addresses and links, the routing table, the
// resolver's servers) with changes heard over rtnetlink on the main run loop. Set-up values
// are kept here and, with a writer, handed to the system's network manager; without one they
// stay in the program and each save is logged. Make and destroy it on the main thread.
class SystemNetworkConfigurationStore final : public NetworkConfigurationStore {
public:
    using SetupWriter = std::function<bool(const std::string& interfaceName, const NetworkSetup& setup, Ref<Error>* error)>;

    explicit SystemNetworkConfigurationStore(SetupWriter writer = {});
    ~SystemNetworkConfigurationStore() override;

    // False when the kernel refused the rtnetlink socket (no change callbacks then).
    bool isWatching() const { return _source != nullptr; }

    NetworkInterfaceState interfaceState(int interface) override;
    NetworkProxies proxies() override;
    std::optional<NetworkSetup> setup(int interface) override;
    bool saveSetup(int interface, const NetworkSetup& setup, Ref<Error>* error) override;

private:
    void readNetlink(int fd);
    void noticeChange();

    int _socket = -1;
    Ref<FileDescriptorSource> _source;
    SetupWriter _writer;
    std::mutex _lock;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    std::map<int, NetworkSetup> _setups;
    NetworkInterfaceState _last[2];
    bool _checkQueued = false;
};

}  // namespace pf
