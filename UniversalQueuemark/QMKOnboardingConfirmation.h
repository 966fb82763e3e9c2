#pragma once

#include <atomic>
#include <functional>

// Asks the user whether play activity may be shared with the watch-list service before an opt-in
// that no earlier choice of theirs covers. The channel that asks installs its dialog; without one
// nobody is opted in.
class QMKOnboardingConfirmation {
public:
    virtual ~QMKOnboardingConfirmation() = default;
    // Calls `answer` once with the user's yes or no, on any thread.
    virtual void confirmOptIn(std::function<void(bool yes)> answer) = 0;

    static QMKOnboardingConfirmation* shared() { return slot().load(); }
    // Not owned; null removes it.
    static void setShared(QMKOnboardingConfirmation* confirmation) { slot().store(confirmation); }

private:
    static std::atomic<QMKOnboardingConfirmation*>& slot() {
        static std::atomic<QMKOnboardingConfirmation*> confirmation{nullptr};
        return confirmation;
    }
};
