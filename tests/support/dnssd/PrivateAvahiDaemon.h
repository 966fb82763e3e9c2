#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace vtest {

// An avahi-daemon of the test's own, in a user, network, mount and UTS namespace of its own with
// one veth pair (eth0 10.77.0.1/24 first, eth1: named and ordered as a box's wired interface, so
// that a box run inside sees a physical network), on a dbus-daemon of its own whose socket lies in
// a folder of mode 0700. Multicast never leaves the namespace. While it lives the process's
// DBUS_SYSTEM_BUS_ADDRESS, and that of every peer it starts, points at that socket.
//
//     vtest::PrivateAvahiDaemon daemon;
//     VTEST_START_PRIVATE_AVAHI(daemon);   // skips the test, with the step and the reason, when refused
class PrivateAvahiDaemon {
public:
    static constexpr const char* kHostName = "vimmera-test";
    static constexpr const char* kAddress = "10.77.0.1";

    PrivateAvahiDaemon();
    ~PrivateAvahiDaemon();
    PrivateAvahiDaemon(const PrivateAvahiDaemon&) = delete;
    PrivateAvahiDaemon& operator=(const PrivateAvahiDaemon&) = delete;

    // False with the refused step and the system's reason in `reason`; nothing of the machine's
    // own bus, daemon or network namespace is used instead.
    [[nodiscard]] bool start(std::string* reason);
    void stopAvahi();
    [[nodiscard]] bool startAvahi(std::string* reason);

    const std::string& folder() const { return _folder; }
    std::string busAddress() const;
    // The index of eth0 inside the namespace, as the daemon reports it.
    unsigned interfaceIndex() const { return _interfaceIndex; }

    // A peer (avahi-publish, avahi-browse …) on the private bus; its output goes to a file.
    pid_t startPeer(const std::vector<std::string>& argv);
    void endPeer(pid_t pid);
    // Runs a peer to its end and gives what it printed; empty when it ran past `seconds`.
    std::string runPeer(const std::vector<std::string>& argv, double seconds, int* status = nullptr);
    std::string peerOutput(pid_t pid) const;
    // `argv` run inside the daemon's namespaces, where the address the daemon answers for its
    // host (kAddress) is a local one: what a peer there publishes can be reached at it.
    std::vector<std::string> commandInside(const std::vector<std::string>& argv) const;

private:
    pid_t spawn(const std::vector<std::string>& argv, const std::string& output, bool inNamespace);
    bool waitFor(const std::string& what, pid_t pid, const std::string& log, std::string* reason,
                 bool (*ready)(const PrivateAvahiDaemon&));
    void end(pid_t& pid);

    std::string _folder;
    std::string _previousBus;
    bool _hadPreviousBus = false;
    pid_t _bus = -1;
    pid_t _holder = -1;
    pid_t _avahi = -1;
    unsigned _interfaceIndex = 0;
    std::vector<pid_t> _peers;
};

}  // namespace vtest

#define VTEST_START_PRIVATE_AVAHI(daemon)                                   \
    do {                                                                    \
        std::string vtestReason_;                                           \
        if (!(daemon).start(&vtestReason_)) GTEST_SKIP() << vtestReason_;   \
    } while (0)
