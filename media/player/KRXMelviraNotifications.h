#pragma once

// Posted by the speaker manager (the shared instance as sender) when the user picks a speaker.
inline constexpr const char* KRXMelviraSpeakerWasSelectedNotification = "KRXMelviraSpeakerWasSelectedNotification";
// Posted by the speaker manager (the shared instance as sender) when its speakers or their
// state changed.
inline constexpr const char* KRXMelviraSpeakerUpdateNotification = "KRXMelviraSpeakerUpdateNotification";
// Posted by the speaker manager before it connects a speaker other than the box's own output;
// user info: the route description being connected.
inline constexpr const char* KRXMelviraSpeakerWillBeSelectedNotification = "KRXMelviraSpeakerWillBeSelectedNotification";
// For the speaker settings screen; the manager does not post it.
inline constexpr const char* KRXMelviraSpeakerUserCanceledSelectionNotification =
    "KRXMelviraSpeakerUserCanceledSelectionNotification";
// Posted by software update and power management; the streamed-audio player follows it. While
// an update applies the receiver switches off (the user info's KRXMelviraTemporaryEnableStateKey
// false) and on again (true) without its setting changing.
inline constexpr const char* KRXMelviraTemporaryEnableStateChangeNotification =
    "KRXMelviraTemporaryEnableStateChangeNotification";
inline constexpr const char* KRXMelviraTemporaryEnableStateKey = "KRXMelviraTemporaryEnableStateKey";
// User-info key of the speaker-selection notification: the route now in use, or the null object.
inline constexpr const char* KRXMelviraSpeakerWasSelectedNewSpeakerKey = "KRXMelviraSpeakerWasSelectedNewSpeakerKey";
