/*
 * Lets the same DNS-SD test cases run against a fake or a private avahi daemon, and collects the
 * replies for checking. A test starts a backend, passes a recorder as the callback context and
 * calls pumpUntil, which processes replies until the recorder holds what is awaited. The callbacks
 * write through that context pointer, so a recorder must outlive the service reference it was
 * given to.
 */
#pragma once

#include "platform/dnssd/DNSServiceDiscovery.h"
#include "tests/support/dnssd/FakeDNSSD.h"
#include "tests/support/dnssd/PrivateAvahiDaemon.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <poll.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dnssdtest {

// Long enough for avahi's probing and announcing on a busy machine; a step that needs more has failed.
constexpr int kWaitMilliseconds = 15000;

// A hang-up or error on the descriptor also counts as readable, which lets the caller go on and
// meet the failure when processing. A timeout and an interrupted wait both answer false.
inline bool isReadable(int fd, int milliseconds) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, milliseconds) == 1;
}

// Processes the connection's replies until `done` holds or the wait runs out.
inline bool pumpUntil(DNSServiceRef ref, const std::function<bool()>& done, int milliseconds = kWaitMilliseconds) {
    // The steady clock keeps the wait unaffected by changes to the system time.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!done()) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        // A false answer may come from an interrupted wait, so the loop works out the time left
        // again and does not give up yet.
        if (!isReadable(DNSServiceRefSockFD(ref), int(left.count()))) continue;
        // Replies handled before the failure may already have met the condition, so it is asked
        // one last time.
        if (DNSServiceProcessResult(ref) != kDNSServiceErr_NoError) return done();
    }
    return true;
}

// Builds TXT record data, where a length byte precedes each entry: "a=1" becomes 03 61 3D 31. An
// entry may have at most 255 bytes, since its length is cut to one byte.
inline std::vector<uint8_t> txt(std::initializer_list<std::string> entries) {
    std::vector<uint8_t> bytes;
    for (const auto& e : entries) {
        bytes.push_back(uint8_t(e.size()));
        bytes.insert(bytes.end(), e.begin(), e.end());
    }
    return bytes;
}

struct BrowseEvent {
    DNSServiceFlags flags;
    uint32_t interfaceIndex;
    std::string name, type, domain;
    bool add() const { return flags & kDNSServiceFlagsAdd; }
};

struct BrowseRecorder {
    std::vector<BrowseEvent> events;
    // Searches the whole history, so it stays true after the service has been removed again.
    bool sawAdd(const std::string& name) const {
        for (auto& e : events)
            if (e.add() && e.name == name) return true;
        return false;
    }
    bool sawRemove(const std::string& name) const {
        for (auto& e : events)
            if (!e.add() && e.name == name) return true;
        return false;
    }
    static void reply(DNSServiceRef, DNSServiceFlags flags, uint32_t interfaceIndex, DNSServiceErrorType error,
                      const char* name, const char* type, const char* domain, void* context) {
        // Errors are dropped before the names are turned into strings, which must not be built
        // from null pointers.
        if (error == kDNSServiceErr_NoError)
            static_cast<BrowseRecorder*>(context)->events.push_back({flags, interfaceIndex, name, type, domain});
    }
};

struct RegisterResult {
    bool answered = false;
    DNSServiceFlags flags = 0;
    // Starts as a nonzero value, so a registration that was never answered cannot pass for a
    // success, which is 0.
    DNSServiceErrorType error = 1;
    std::string name;
    // Keeps errors as well, unlike the two recorders, and a later answer replaces an earlier one.
    // The name may be null and is then stored as empty.
    static void reply(DNSServiceRef, DNSServiceFlags flags, DNSServiceErrorType error, const char* name, const char*,
                      const char*, void* context) {
        auto* self = static_cast<RegisterResult*>(context);
        *self = {true, flags, error, name ? name : ""};
    }
};

struct QueryEvent {
    bool add;
    uint32_t interfaceIndex;
    std::vector<uint8_t> data;
};

struct QueryRecorder {
    std::vector<QueryEvent> events;
    static void reply(DNSServiceRef, DNSServiceFlags flags, uint32_t interfaceIndex, DNSServiceErrorType error,
                      const char*, uint16_t, uint16_t, uint16_t length, const void* data, uint32_t, void* context) {
        if (error != kDNSServiceErr_NoError) return;
        auto* bytes = static_cast<const uint8_t*>(data);
        // The data is copied because the pointer is good only during the callback.
        static_cast<QueryRecorder*>(context)->events.push_back(
            {bool(flags & kDNSServiceFlagsAdd), interfaceIndex, std::vector<uint8_t>(bytes, bytes + length)});
    }
};

// The two DNS-SD worlds the same cases run against.
class Backend {
public:
    virtual ~Backend() = default;
    virtual bool start(std::string* reason) = 0;
    virtual void stopDaemon() = 0;
    virtual bool restartDaemon(std::string* reason) = 0;
};

// Starting cannot report failure here, so the reason is left untouched. The fake does not exist
// before start, which must therefore come before stopping or restarting.
class FakeBackend final : public Backend {
public:
    bool start(std::string*) override {
        fake = std::make_unique<vtest::FakeDNSSD>();
        return true;
    }
    void stopDaemon() override { fake->failDaemon(); }
    bool restartDaemon(std::string*) override {
        fake->restartDaemon();
        return true;
    }
    std::unique_ptr<vtest::FakeDNSSD> fake;
};

class AvahiBackend final : public Backend {
public:
    bool start(std::string* reason) override { return daemon.start(reason); }
    void stopDaemon() override { daemon.stopAvahi(); }
    bool restartDaemon(std::string* reason) override { return daemon.startAvahi(reason); }
    vtest::PrivateAvahiDaemon daemon;
};

}  // namespace dnssdtest
