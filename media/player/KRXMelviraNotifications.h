#pragma once

// Posted by the speaker manager (the shared instance as sender) when the user picks a speaker.
inline constexpr const char* KRXMelviraSpeakerWasSelectedNotification = "KRXMelviraSpeakerWasSelectedNotification";
// Posted by the speaker manager (the shared instance as sender) when its speakers or their
// state changed.
inline constexpr const char* KRXMelviraSpeakerUpdateNotification = "KRXMelviraSpeakerUpdateNotification";
