#pragma once

#include <string>
#include <vector>

namespace vtest {

// Puts the calling thread (the test's, the main thread) into a network namespace of its own
// for the object's lifetime: the kernel's interfaces, addresses, routes and /proc/net seen from
// it are the test's alone, and nothing it does reaches the machine's network. Threads started
// meanwhile from this thread stay in it.
//
//     vtest::NetworkNamespaceScope sandbox;
//     VTEST_ENTER_NETWORK_NAMESPACE(sandbox);   // skips with the reason when the kernel refuses
class NetworkNamespaceScope {
public:
    NetworkNamespaceScope() = default;
    ~NetworkNamespaceScope();
    NetworkNamespaceScope(const NetworkNamespaceScope&) = delete;
    NetworkNamespaceScope& operator=(const NetworkNamespaceScope&) = delete;

    [[nodiscard]] bool enter(std::string* reason);
    // Runs `ip` with the arguments inside the namespace; false with its output in `output`.
    bool ip(const std::vector<std::string>& arguments, std::string* output = nullptr);

private:
    int _previous = -1;
};

}  // namespace vtest

#define VTEST_ENTER_NETWORK_NAMESPACE(scope)                                       \
    do {                                                                           \
        std::string vtestReason_;                                                  \
        if (!(scope).enter(&vtestReason_)) GTEST_SKIP() << vtestReason_;           \
    } while (0)
