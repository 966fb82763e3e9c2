/*
 * Judges a host reachable by resolving its name, and remembers the last answer for each host. On
 * the main thread flagsForHost() returns that answer without waiting and starts a look-up on a
 * detached thread; on other threads it resolves in place. The mutex guards the shared state and is
 * not held while a name is resolved. Flags set for testing come before everything else.
 */
#include "platform/services/HostReachability.h"

#include "platform/foundation/RunLoop.h"
#include "platform/services/NetworkUtilities.h"

#include <map>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <set>
#include <thread>

namespace pf::HostReachability {
namespace {

std::mutex lock;
std::optional<uint32_t> testFlags;
bool serviceInstalled = false;
std::function<bool(const std::string&, bool*)> testResolver;
std::set<std::string, std::less<>>& checking() {
    // Never freed, because a detached look-up may still be running while the process exits.
    static auto* hosts = new std::set<std::string, std::less<>>;
    return *hosts;
}
std::map<std::string, uint32_t, std::less<>>& lastAnswers() {
    static auto* answers = new std::map<std::string, uint32_t, std::less<>>;
    return *answers;
}

bool systemResolve(const std::string& host, bool* isLocal) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
    *isLocal = true;
    for (addrinfo* entry = found; entry; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET) {
            auto* address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
            *isLocal = *isLocal && (ntohl(address->sin_addr.s_addr) >> 24) == 127;
        } else if (entry->ai_family == AF_INET6) {
            auto* address = reinterpret_cast<const sockaddr_in6*>(entry->ai_addr);
            *isLocal = *isLocal && IN6_IS_ADDR_LOOPBACK(&address->sin6_addr);
        }
    }
    freeaddrinfo(found);
    return true;
}

// Runs off the main thread.
uint32_t lookUp(const std::string& host) {
    std::function<bool(const std::string&, bool*)> resolver;
    {
        std::lock_guard guard(lock);
        // Copied so that it can run without the lock, which a slow resolver would otherwise keep
        // from the main thread.
        resolver = testResolver;
    }
    bool isLocal = false;
    bool resolved = resolver ? resolver(host, &isLocal) : systemResolve(host, &isLocal);
    // A loopback host needs no internet connection to count as reachable; any other needs both a
    // resolved name and a connection.
    uint32_t flags = resolved && (isLocal || NetworkUtilities::isInternetAvailable()) ? kReachable : 0;
    std::lock_guard guard(lock);
    lastAnswers()[host] = flags;
    return flags;
}

}  // namespace

std::optional<uint32_t> flagsForHost(std::string_view host) {
    {
        std::lock_guard guard(lock);
        if (testFlags) return testFlags;
        if (!serviceInstalled) return std::nullopt;
    }
    if (!RunLoop::main()->isCurrent()) return lookUp(std::string(host));
    // Stays empty until a first look-up has finished, so the first call for a host on the main
    // thread returns nullopt.
    std::optional<uint32_t> last;
    bool start = false;
    {
        std::lock_guard guard(lock);
        if (auto found = lastAnswers().find(host); found != lastAnswers().end()) last = found->second;
        // One look-up at a time per host, however often callers ask.
        start = checking().emplace(host).second;
    }
    if (start) {
        // The host is copied into the callback, since the caller's view may be gone by then.
        // lookUp() has stored its answer before the mark is erased, and a later call starts a
        // fresh look-up.
        checkHost(std::string(host), [host = std::string(host)](uint32_t) {
            std::lock_guard guard(lock);
            checking().erase(host);
        });
    }
    return last;
}

void checkHost(const std::string& host, std::function<void(uint32_t flags)> done) {
    // A thread made here looks the name up in the caller's network namespace.
    std::thread([host, done = std::move(done)] {
        uint32_t flags = lookUp(host);
        // The callback is handed to the main thread, so it need not cope with running on the
        // look-up thread.
        RunLoop::performOnMainThread([done, flags] { done(flags); });
    }).detach();
}

void setServiceInstalled(bool installed) {
    std::lock_guard guard(lock);
    serviceInstalled = installed;
}

void setFlagsForTesting(std::optional<uint32_t> flags) {
    std::lock_guard guard(lock);
    testFlags = flags;
}

void setResolverForTesting(std::function<bool(const std::string& host, bool* isLocal)> resolver) {
    std::lock_guard guard(lock);
    testResolver = std::move(resolver);
}

}  // namespace pf::HostReachability
