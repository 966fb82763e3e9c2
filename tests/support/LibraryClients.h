#pragma once

// Data clients over in-memory libraries for the tests of screens and players: a client that
// connects as the test says, and the Lanshare manager's connection of a computer's library.

#include "platform/services/KRXDataLibrary.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXLNSManagerInterface.h"
#include "platform/services/KRXLibraryDataClient.h"

#include <optional>
#include <string>
#include <vector>

namespace vtest {

// Connects at once, fails to, or never finishes connecting (until the test says how it ended).
class ConnectingLibraryClient : public KRXLibraryDataClient {
public:
    enum class Connect { now, fails, never };
    ConnectingLibraryClient(std::string name, uint32_t type, pf::Ref<KRXDataLibrary> library, Connect connect)
        : KRXLibraryDataClient(std::move(name), type, std::move(library)), _connect(connect) {}

protected:
    ~ConnectingLibraryClient() override = default;
    void concreteDataClientConnect() override {
        if (_connect == Connect::now) connectionCompletedWithStatus(kKRXDataClientStatusConnected);
        if (_connect == Connect::fails) connectionCompletedWithStatus(kKRXDataClientStatusFailed);
    }

private:
    const Connect _connect;
};

// Connects a computer's library the way the Lanshare manager does: through its shared-library
// client; a server without one cannot be connected.
class LanshareConnector final : public KRXLNSManagerInterface {
public:
    std::optional<std::string> lnsGroupID() override { return "group"; }
    void cleanUpOrEnableLanshareState() override {}
    bool connectToServer(KRXDataServer* server) override {
        ++connects;
        auto client = server->dataClientOfType(kKRXDataClientTypeSharedLibrary);
        if (client) client->connect();
        return bool(client);
    }
    std::vector<pf::Ref<KRXDataServer>> lansharesOfTypes(uint32_t typeMask) override {
        askedTypes.push_back(typeMask);
        return computers;
    }
    int connects = 0;
    std::vector<pf::Ref<KRXDataServer>> computers;
    std::vector<uint32_t> askedTypes;
};

}  // namespace vtest
