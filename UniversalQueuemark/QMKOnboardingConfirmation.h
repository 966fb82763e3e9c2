#pragma once

#include <atomic>
#include <functional>

// Asks the user whether play activity may be shared with the watch-list service before an opt-in
// that no earlier choice of theirs covers. Without one nobody is opted in by a channel's asking.
class QMKOnboardingConfirmation {
public:
    virtual ~QMKOnboardingConfirmation() = default;
    // Calls `answer` once with the user's yes or no, on any thread.
    virtual void confirmOptIn(std::function<void(bool yes)> answer) = 0;

    static QMKOnboardingConfirmation* shared() { return slot().load(); }
    // Not owned; null removes it.
    // Left empty on the box: no screen of the box puts this question to the user, so a channel's
    // asking opts nobody in; the user's own choice is the only way in.
    static void setShared(QMKOnboardingConfirmation* confirmation) { slot().store(confirmation); }

private:
    static std::atomic<QMKOnboardingConfirmation*>& slot() {
        static std::atomic<QMKOnboardingConfirmation*> confirmation{nullptr};
        return confirmation;
    }
};
