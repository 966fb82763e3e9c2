#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// Posted on the main thread when another application's process ends; the user info holds its
// bundle identifier under kKRXProcessManagerProcessKey.
inline constexpr const char* kKRXProcessManagerProcessDidExitNotification =
    "KRXProcessManagerProcessDidExitNotification";
inline constexpr const char* kKRXProcessManagerProcessKey = "KRXProcessManagerProcessKey";

// A keyboard-style HID event as it is sent to the application in front.
struct KRXHIDKeyboardEvent {
    uint64_t hostTime = 0;
    uint16_t usagePage = 0;
    uint16_t usage = 0;
    bool down = false;
    bool operator==(const KRXHIDKeyboardEvent&) const = default;
};

// The box's process manager: which application is in front, and the shell's way of reaching it.
// On this machine the shell is the only application, so nothing is ever in front of it unless a
// test (or a future launcher) says so through the hooks below; what would be sent to it goes to
// the top application's receiver, and without one it is logged and dropped. Any thread.
class KRXProcessManager {
public:
    using Completion = std::function<void(bool activated)>;
    using HIDReceiver = std::function<void(const KRXHIDKeyboardEvent& event)>;

    static KRXProcessManager& sharedInstance();

    void setupProcessManagement();
    bool isProcessManagementSetUp() const;

    bool isAnotherApplicationActive() const;
    // The bundle identifier of the application in front; none while the shell is.
    std::optional<std::string> frontApplicationBundleIdentifier() const;
    // Newest last.
    std::vector<std::string> recentlyActiveApplicationBundleIdentifiers() const;
    void sendHIDEventToTopApplication(const KRXHIDKeyboardEvent& event);
    // No identifier brings the shell itself to the front. The completion runs on the main thread.
    void activateApplication(const std::optional<std::string>& bundleIdentifier,
                             const std::optional<std::string>& url, bool suspended, Completion completion);

    // What stands in for other applications: one put in front (empty: none), the receiver of the
    // events sent to it, and its end (which posts the exit notification on the main thread).
    void setFrontApplicationForTesting(const std::string& bundleIdentifier);
    void setTopApplicationHIDReceiver(HIDReceiver receiver);
    void applicationDidExit(const std::string& bundleIdentifier);
    // The activations asked for, as "<identifier or shell> <url or ->".
    std::vector<std::string> activationsForTesting() const;
    void resetForTesting();

private:
    KRXProcessManager() = default;

    mutable std::mutex _lock;
    bool _setUp = false;
    std::string _front;
    std::vector<std::string> _recent;
    HIDReceiver _receiver;
    std::vector<std::string> _activations;
};
