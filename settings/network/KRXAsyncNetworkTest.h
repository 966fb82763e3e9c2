#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <optional>
#include <string>

namespace pf {
class Notification;
}

// Object: the test; user info {kKRXAsyncNetworkReachable: boolean}, none when the check gave
// no result.
inline constexpr const char* kKRXAsyncNetworkTest = "kKRXAsyncNetworkTest";
inline constexpr const char* kKRXAsyncNetworkReachable = "kKRXAsyncNetworkReachable";
// The maker's public web server whose reachability stands for the internet's.
inline constexpr const char* kKRXAsyncNetworkTestHost = "www.zelto.com";

// Whether the internet can be reached: up to three reachability checks on a worker thread, at
// 5, 15 and 25 s of the clock after the start, stopping at the first that succeeds. The answer
// is posted on the main thread.
class KRXAsyncNetworkTest final : public pf::Object {
public:
    static constexpr double kFirstCheck = 5;
    static constexpr double kRetryInterval = 10;
    static constexpr int kChecks = 3;

    KRXAsyncNetworkTest();
    // Main thread; returns at once.
    static void performAsyncTest();
    // The host checked (null restores the maker's).
    static void setHostForTesting(std::optional<std::string> host);

    // Worker thread: the checks, timed from `startUptime`.
    pf::Value _performTest(double startUptime);

private:
    ~KRXAsyncNetworkTest() override = default;
    void taskCompleted(pf::Notification* notification);
    pf::Ref<pf::Object> _observer;
};
