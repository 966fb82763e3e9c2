/*
 * Tracks which application is in front and passes HID events to a replaceable receiver. One mutex
 * guards all fields, and getters return copies taken under it. Receivers, completions and exit
 * notifications are invoked after the lock is released, so they may call back into the manager.
 */
#include "platform/services/KRXProcessManager.h"

#include "platform/base/Value.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMainThread.h"

#include <algorithm>

KRXProcessManager& KRXProcessManager::sharedInstance() {
    static auto* manager = new KRXProcessManager;  // lives for the process, like the box's
    return *manager;
}

void KRXProcessManager::setupProcessManagement() {
    std::lock_guard lock(_lock);
    _setUp = true;
}

bool KRXProcessManager::isProcessManagementSetUp() const {
    std::lock_guard lock(_lock);
    return _setUp;
}

bool KRXProcessManager::isAnotherApplicationActive() const {
    std::lock_guard lock(_lock);
    return !_front.empty();
}

std::optional<std::string> KRXProcessManager::frontApplicationBundleIdentifier() const {
    std::lock_guard lock(_lock);
    if (_front.empty()) return std::nullopt;
    return _front;
}

std::vector<std::string> KRXProcessManager::recentlyActiveApplicationBundleIdentifiers() const {
    std::lock_guard lock(_lock);
    return _recent;
}

void KRXProcessManager::sendHIDEventToTopApplication(const KRXHIDKeyboardEvent& event) {
    HIDReceiver receiver;
    {
        std::lock_guard lock(_lock);
        // Copied out because _lock is not recursive: a receiver that called the manager while it
        // was held would deadlock. The receiver runs on the caller's thread.
        receiver = _receiver;
    }
    if (!receiver) {
        _KRXLog(6, kKRXSystemLog, "No application in front receives HID usage %d/%d", int(event.usagePage),
                int(event.usage));
        return;
    }
    receiver(event);
}

void KRXProcessManager::activateApplication(const std::optional<std::string>& bundleIdentifier,
                                            const std::optional<std::string>& url, bool suspended,
                                            Completion completion) {
    {
        std::lock_guard lock(_lock);
        // Each request is recorded, even one that fails; without identifier and URL the entry
        // reads "shell -".
        _activations.push_back(bundleIdentifier.value_or("shell") + " " + url.value_or("-"));
        // Only the shell can be brought forward here: any other identifier names an application
        // this box does not run.
        if (!bundleIdentifier && !suspended) _front.clear();
    }
    // Any identifier reports failure and leaves the front application as it was. An empty
    // completion is allowed and skipped.
    bool activated = !bundleIdentifier;
    if (completion) KRXPerformBlockOnMainThread([completion, activated] { completion(activated); });
}

void KRXProcessManager::setFrontApplicationForTesting(const std::string& bundleIdentifier) {
    std::lock_guard lock(_lock);
    _front = bundleIdentifier;
    // An empty identifier clears the front application but leaves the recent list alone.
    if (bundleIdentifier.empty()) return;
    // Erasing before appending keeps each identifier once, newest last: with A, B in the list,
    // putting A in front gives B, A.
    std::erase(_recent, bundleIdentifier);
    _recent.push_back(bundleIdentifier);
}

void KRXProcessManager::setTopApplicationHIDReceiver(HIDReceiver receiver) {
    std::lock_guard lock(_lock);
    _receiver = std::move(receiver);
}

void KRXProcessManager::applicationDidExit(const std::string& bundleIdentifier) {
    {
        std::lock_guard lock(_lock);
        // Only the application in front is cleared; the exit of another one leaves _front
        // untouched but is still announced. The recent list keeps the identifier in both cases.
        if (_front == bundleIdentifier) _front.clear();
    }
    pf::Value userInfo = pf::Value::dictionary();
    userInfo.setObjectForKey(bundleIdentifier, kKRXProcessManagerProcessKey);
    KRXPostNotificationOnMainThread(kKRXProcessManagerProcessDidExitNotification, nullptr, userInfo);
}

std::vector<std::string> KRXProcessManager::activationsForTesting() const {
    std::lock_guard lock(_lock);
    return _activations;
}

void KRXProcessManager::resetForTesting() {
    // Clears the state in place under the lock, since the manager itself lives on and references
    // to it stay valid.
    std::lock_guard lock(_lock);
    _setUp = false;
    _front.clear();
    _recent.clear();
    _receiver = nullptr;
    _activations.clear();
}
