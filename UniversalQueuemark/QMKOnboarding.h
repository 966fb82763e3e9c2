#pragma once

#include <functional>

// Opts the user in to the watch-list service when a channel asks for it: only when no opt-in
// choice was ever stored and the user says yes to the installed confirmation.
class QMKOnboarding final {
public:
    // The completion gets true when the user is opted in afterwards.
    static void optInUserIfNeeded(std::function<void(bool)> completion);
    static bool isOptedIn();
};
