#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class KRXDataLibrary;
class KRXLNSDataClient;

// Where Lanshare clients find the libraries of the computers they connect to, by machine ID:
// the seam in front of the remote library protocol, filled with in-memory libraries. A computer
// may be busy importing photos, which its clients report with their queries and updates.
class KRXLNSLibraryDirectory final : public pf::Object {
public:
    static pf::Ref<KRXLNSLibraryDirectory> sharedInstance();

    // Null takes the computer off the network: its clients' connections fail.
    void setLibraryForMachineID(pf::Ref<KRXDataLibrary> library, uint64_t machineID);
    pf::Ref<KRXDataLibrary> libraryForMachineID(uint64_t machineID) const;
    void setImportInProgressForMachineID(bool importing, uint64_t machineID);
    bool isImportInProgressForMachineID(uint64_t machineID) const;

    // The network test file a computer offers (its URL and the header fields to send with it) and
    // the host the computer was reached at; none, and an empty host, by default.
    struct NetworkTest {
        std::string urlString;
        pf::Value headers = pf::Value::dictionary();
    };
    void setNetworkTestForMachineID(std::optional<NetworkTest> test, uint64_t machineID);
    std::optional<NetworkTest> networkTestForMachineID(uint64_t machineID) const;
    void setEndpointHostForMachineID(std::string host, uint64_t machineID);
    std::string endpointHostForMachineID(uint64_t machineID) const;
    // Where the computer's library answers DAAP (the resolved host and port): a client of a
    // computer with an endpoint and no library reads the library from there when it connects.
    void setEndpointForMachineID(std::string host, uint16_t port, uint64_t machineID);
    uint16_t endpointPortForMachineID(uint64_t machineID) const;

    KRXLNSLibraryDirectory();

private:
    friend class KRXLNSDataClient;
    ~KRXLNSLibraryDirectory() override;
    void addClient(KRXLNSDataClient* client);

    struct Computer {
        pf::Ref<KRXDataLibrary> library;
        bool importing = false;
        std::optional<NetworkTest> networkTest;
        std::string endpointHost;
        uint16_t endpointPort = 0;
    };
    mutable std::mutex _lock;
    std::map<uint64_t, Computer> _computers;
    std::vector<pf::Weak<KRXLNSDataClient>> _clients;
};
