#pragma once

#include <string>
#include <string_view>

// Times the steps of an activity that runs through several parts of the box, such as the start
// of a playback: each line of the activity carries the seconds since its first line, so a log
// read afterwards shows where the time went. An activity is named by its log component; its lines
// are written at level 6 and only when that component logs at that level (nothing is measured
// otherwise). Stopping an activity ends it; its next line begins it again from 0. The monotonic
// clock counts, so a change of the box's date moves nothing. Callable from any thread.
class KRXTimeProfiler {
public:
    static void logActivity(std::string_view activity, const std::string& message);
    static void stopProfilingActivity(std::string_view activity);
};
