#pragma once

#include "platform/dnssd/DNSServiceEngine.h"
#include "platform/foundation/Clock.h"

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace vtest {

// A scripted DNS-SD world installed as the engine while it lives: the process's own
// registrations (seen by its own browses), remote instances that come, change and go, names
// already taken on the network, and a daemon that can fail and come back. Replies reach the
// layer's queues at once, so tests see them at the next DNSServiceProcessResult.
class FakeDNSSD final : public pf::dnssd::Engine, private pf::ClockSleeper {
public:
    using Family = pf::dnssd::AddressFamily;
    struct Sighting {
        uint32_t interfaceIndex;
        Family family;
    };
    struct Instance {
        std::string name;
        std::string type;  // "_x._tcp", no final dot
        std::vector<std::string> subtypes;
        std::vector<Sighting> sightings;
        std::string host;  // with its final dot
        uint16_t port = 0;  // host order
        std::vector<uint8_t> txt{0};
        std::vector<uint8_t> ipv4;  // 4 bytes or none
        std::vector<uint8_t> ipv6;  // 16 bytes or none
    };

    // What the process's own registrations are seen on and resolve to.
    static constexpr uint32_t kLocalInterface = 2;
    static constexpr const char* kHostName = "vimmera-fake.local.";
    static constexpr uint8_t kLocalIPv4[4] = {10, 77, 0, 1};
    static constexpr uint8_t kLocalIPv6[16] = {0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};

    FakeDNSSD();
    ~FakeDNSSD() override;
    FakeDNSSD(const FakeDNSSD&) = delete;
    FakeDNSSD& operator=(const FakeDNSSD&) = delete;

    void addRemote(Instance instance);
    void setRemoteTXT(const std::string& name, const std::string& type, std::vector<uint8_t> txt);
    // New host, port, TXT or addresses for the instance of that name and type; its sightings stay.
    void updateRemote(Instance instance);
    // Ends one sighting; the instance goes when its last one does.
    void removeRemoteSighting(const std::string& name, const std::string& type, Sighting sighting);
    void removeRemote(const std::string& name, const std::string& type);
    void takeName(const std::string& name, const std::string& type);
    // Replies made from now on wait this long on the current clock (a manual clock's advance
    // delivers them); 0 delivers at once again.
    void setReplyDelay(double seconds);
    // Every client hears that the daemon went; new connections fail until restartDaemon().
    void failDaemon();
    void restartDaemon();

    DNSServiceErrorType connect(pf::dnssd::EngineClientSink& sink, std::unique_ptr<pf::dnssd::EngineClient>* out) override;

    class Client;
    class Operation;

private:
    friend class Client;
    friend class Operation;
    const Instance* findLocked(const std::string& name, const std::string& type) const;
    std::vector<const Instance*> instancesLocked() const;
    void announceLocked(const Instance& instance, const std::vector<Sighting>& sightings, bool add);
    void changedLocked(const Instance& now, const Instance& before);
    void updateRemoteLocked(Instance& remote, Instance changed);
    void deliverInitialLocked(Operation& operation);
    std::string registerLocked(Operation& registration);
    void clockDidChange() override;

    struct Pending {
        Operation* operation;
        pf::dnssd::EngineReply reply;
        double due;
    };

    mutable std::recursive_mutex _mutex;
    bool _running = true;
    double _delay = 0;
    std::vector<Pending> _pending;
    std::vector<Instance> _remotes;
    std::set<std::pair<std::string, std::string>> _takenNames;
    std::vector<Client*> _clients;
    std::vector<Operation*> _operations;
};

}  // namespace vtest
