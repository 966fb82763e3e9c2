#pragma once

#include <cstdint>

// What happened to the history list the now-playing view hands its sub-views with each change,
// so that each can tell a slide to the next track from a reload.
enum KRXRadioNPHistoryEvent : uint32_t {
    // Only the current track: the view was activated without history, or the station changed.
    KRXRadioNPHistoryEventStart = 0,
    // The last entry gave way to the new current track (an intro dropped, an outro held back).
    KRXRadioNPHistoryEventTrackReplaced = 1,
    KRXRadioNPHistoryEventTrackAdded = 2,
    // Earlier played tracks, oldest first, were put in front.
    KRXRadioNPHistoryEventHistoryLoaded = 3,
    // Only the current track is left.
    KRXRadioNPHistoryEventHistoryCleared = 4,
};
