#pragma once

namespace pf {

// Posted on the main thread by the program just before it exits, so caches that live only for one
// run can remove their folders.
inline constexpr const char* kApplicationWillTerminateNotification =
    "PFApplicationWillTerminateNotification";

}  // namespace pf
