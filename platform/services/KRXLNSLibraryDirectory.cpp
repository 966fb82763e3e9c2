/*
 * Keeps one record per machine ID and a weak list of clients, both behind a single lock. Setters
 * create a missing record on demand, except the import flag, which needs an existing one; getters
 * answer a default for an unknown computer. A change of the import flag is passed on to the live
 * clients of that computer, after the lock is released.
 */
#include "platform/services/KRXLNSLibraryDirectory.h"

#include "platform/services/KRXDataLibrary.h"
#include "platform/services/KRXLNSDataClient.h"

pf::Ref<KRXLNSLibraryDirectory> KRXLNSLibraryDirectory::sharedInstance() {
    // The reference is allocated and not deleted, so the directory outlives static destruction and
    // late callers at exit still find it.
    static auto* directory = new pf::Ref<KRXLNSLibraryDirectory>(pf::make<KRXLNSLibraryDirectory>());
    return *directory;
}

KRXLNSLibraryDirectory::KRXLNSLibraryDirectory() = default;

KRXLNSLibraryDirectory::~KRXLNSLibraryDirectory() = default;

void KRXLNSLibraryDirectory::setLibraryForMachineID(pf::Ref<KRXDataLibrary> library,
                                                    uint64_t machineID) {
    std::lock_guard<std::mutex> guard(_lock);
    if (library) {
        _computers[machineID].library = std::move(library);
    } else {
        // The whole record goes, so the import flag, network test and endpoint are forgotten with
        // the library.
        _computers.erase(machineID);
    }
}

pf::Ref<KRXDataLibrary> KRXLNSLibraryDirectory::libraryForMachineID(uint64_t machineID) const {
    std::lock_guard<std::mutex> guard(_lock);
    auto it = _computers.find(machineID);
    return it == _computers.end() ? nullptr : it->second.library;
}

bool KRXLNSLibraryDirectory::isImportInProgressForMachineID(uint64_t machineID) const {
    std::lock_guard<std::mutex> guard(_lock);
    auto it = _computers.find(machineID);
    return it != _computers.end() && it->second.importing;
}

void KRXLNSLibraryDirectory::setImportInProgressForMachineID(bool importing, uint64_t machineID) {
    // Strong references gathered under the lock keep the clients alive until they have been told.
    std::vector<pf::Ref<KRXLNSDataClient>> told;
    {
        std::lock_guard<std::mutex> guard(_lock);
        auto it = _computers.find(machineID);
        // An unchanged flag tells nobody, so clients hear of real changes only.
        if (it == _computers.end() || it->second.importing == importing) return;
        it->second.importing = importing;
        // Dead clients are swept out here and nowhere else; the list otherwise just grows with
        // addClient.
        std::erase_if(_clients, [](const pf::Weak<KRXLNSDataClient>& weak) { return !weak.strongRef(); });
        for (const auto& weak : _clients) {
            auto client = weak.strongRef();
            if (client && client->machineID() == machineID) told.push_back(client);
        }
    }
    // Outside the lock: the mutex is not recursive, so a client that asked the directory something
    // from this call would deadlock.
    for (const auto& client : told) client->importStateChanged(importing);
}

void KRXLNSLibraryDirectory::setNetworkTestForMachineID(std::optional<NetworkTest> test, uint64_t machineID) {
    std::lock_guard<std::mutex> guard(_lock);
    // May create a record without a library; libraryForMachineID still answers null for it.
    _computers[machineID].networkTest = std::move(test);
}

std::optional<KRXLNSLibraryDirectory::NetworkTest> KRXLNSLibraryDirectory::networkTestForMachineID(
    uint64_t machineID) const {
    std::lock_guard<std::mutex> guard(_lock);
    auto it = _computers.find(machineID);
    return it == _computers.end() ? std::nullopt : it->second.networkTest;
}

void KRXLNSLibraryDirectory::setEndpointHostForMachineID(std::string host, uint64_t machineID) {
    std::lock_guard<std::mutex> guard(_lock);
    _computers[machineID].endpointHost = std::move(host);
}

std::string KRXLNSLibraryDirectory::endpointHostForMachineID(uint64_t machineID) const {
    std::lock_guard<std::mutex> guard(_lock);
    auto it = _computers.find(machineID);
    return it == _computers.end() ? std::string() : it->second.endpointHost;
}

void KRXLNSLibraryDirectory::addClient(KRXLNSDataClient* client) {
    std::lock_guard<std::mutex> guard(_lock);
    _clients.emplace_back(client);
}

// Host and port change under one lock, but readers fetch them in two calls and may see a change in
// between.
void KRXLNSLibraryDirectory::setEndpointForMachineID(std::string host, uint16_t port, uint64_t machineID) {
    std::lock_guard<std::mutex> guard(_lock);
    _computers[machineID].endpointHost = std::move(host);
    _computers[machineID].endpointPort = port;
}

uint16_t KRXLNSLibraryDirectory::endpointPortForMachineID(uint64_t machineID) const {
    std::lock_guard<std::mutex> guard(_lock);
    auto it = _computers.find(machineID);
    return it == _computers.end() ? 0 : it->second.endpointPort;
}
