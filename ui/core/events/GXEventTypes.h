#pragma once

#include <cstdint>

// Action codes: what the user asked for, whichever device it came from.
inline constexpr int32_t kGXRemoteMenuButton = 1;
inline constexpr int32_t kGXRemoteTopMenuButton = 2;
inline constexpr int32_t kGXRemoteUpButton = 3;
inline constexpr int32_t kGXRemoteDownButton = 4;
inline constexpr int32_t kGXRemotePlayPauseSelectButton = 5;
inline constexpr int32_t kGXRemoteLeftButton = 6;
inline constexpr int32_t kGXRemoteRightButton = 7;
inline constexpr int32_t kGXRemoteRewindButton = 8;
inline constexpr int32_t kGXRemoteFastForwardButton = 9;
inline constexpr int32_t kGXRemotePlayPauseButton = 10;
inline constexpr int32_t kGXRemotePlayPauseButtonHold = 11;
inline constexpr int32_t kGXRemoteSelectButton = 12;
inline constexpr int32_t kGXRemoteSkipAhead = 13;
inline constexpr int32_t kGXRemoteSkipBack = 14;
inline constexpr int32_t kGXRemotePause = 15;
inline constexpr int32_t kGXRemotePlay = 16;
inline constexpr int32_t kGXRemoteStop = 17;
inline constexpr int32_t kGXRemoteFastForward = 18;
inline constexpr int32_t kGXRemoteRewind = 19;
inline constexpr int32_t kGXRemoteChapterAhead = 20;
inline constexpr int32_t kGXRemoteChapterBack = 21;
inline constexpr int32_t kGXRemoteContextMenu = 22;
// The release of the centre button after a hold; it has no name of its own.
inline constexpr int32_t kGXRemoteContextMenuRelease = 23;
inline constexpr int32_t kGXRemoteNowPlaying = 24;
inline constexpr int32_t kGXRemoteVolumeUp = 25;
inline constexpr int32_t kGXRemoteVolumeDown = 26;
inline constexpr int32_t kGXRemoteVolumeMuteOn = 27;
inline constexpr int32_t kGXRemoteVolumeMuteOff = 28;
inline constexpr int32_t kGXRemoteVolumeMuteToggle = 29;
inline constexpr int32_t kGXRemoteQuitGracefully = 30;
inline constexpr int32_t kGXRemoteQuitImmediately = 31;
inline constexpr int32_t kGXRemoteTouchStart = 32;
inline constexpr int32_t kGXRemoteTouchMove = 33;
inline constexpr int32_t kGXRemoteTouchEnd = 34;
inline constexpr int32_t kGXRemoteTouchLeft = 35;
inline constexpr int32_t kGXRemoteTouchRight = 36;
inline constexpr int32_t kGXRemoteTouchUp = 37;
inline constexpr int32_t kGXRemoteTouchDown = 38;
inline constexpr int32_t kGXRemoteTouchSwipeLeft = 39;
inline constexpr int32_t kGXRemoteTouchSwipeRight = 40;
inline constexpr int32_t kGXRemoteTouchSwipeUp = 41;
inline constexpr int32_t kGXRemoteTouchSwipeDown = 42;
inline constexpr int32_t kGXRemoteTouchMultiSwipeLeft = 43;
inline constexpr int32_t kGXRemoteTouchMultiSwipeRight = 44;
inline constexpr int32_t kGXRemoteTouchMultiSwipeUp = 45;
inline constexpr int32_t kGXRemoteTouchMultiSwipeDown = 46;
inline constexpr int32_t kGXRemoteTouchSwipeInvalidated = 47;
inline constexpr int32_t kGXRemoteTouchTurbo = 48;
inline constexpr int32_t kGXKeyEvent = 49;
inline constexpr int32_t kGXKeyEventFlagsChanged = 50;
inline constexpr int32_t kGXKeyEventDeleteCharacter = 51;
inline constexpr int32_t kGXKeyEventClearDisplay = 52;
inline constexpr int32_t kGXLowBatteryWarningEvent = 53;
inline constexpr int32_t kGXUnpairRemoteEvent = 55;
inline constexpr int32_t kGXNextGroupKey = 56;
inline constexpr int32_t kGXPreviousGroupKey = 57;
inline constexpr int32_t kGXExecuteKey = 58;

// Phases of an action.
inline constexpr int32_t kGXEventValueButtonUp = 0;
inline constexpr int32_t kGXEventValueButtonDown = 1;
inline constexpr int32_t kGXEventValueRepeat = 2;
inline constexpr int32_t kGXEventValueEaseOut = 3;
inline constexpr int32_t kGXEventValueKeyHeld = 4;

// Kinds of source.
inline constexpr uint32_t kGXEventOriginatorUnknown = 0;
inline constexpr uint32_t kGXEventOriginatorRemote = 1;
inline constexpr uint32_t kGXEventOriginatorKeyboard = 2;
inline constexpr uint32_t kGXEventOriginatorNetworkRemote = 3;

// Keys of an event's dictionary.
inline constexpr const char* kGXEventValueRepeatCountKey = "kGXEventValueRepeatCountKey";
inline constexpr const char* kGXEventPressAndHoldKey = "kGXEventPressAndHoldKey";
inline constexpr const char* kGXKeyEventCharactersKey = "kGXKeyEventCharactersKey";
// YES on a key event whose characters a secure field hides at once instead of showing the last
// one for a moment (characters that did not come from the on-screen keys).
inline constexpr const char* kGXKeyEventImmediatelyObscureCharactersKey = "kGXKeyEventImmediatelyObscureCharactersKey";
inline constexpr const char* kGXHIDKeyCodeKey = "kGXHIDKeyCodeKey";
inline constexpr const char* kGXHIDKeyModifiersKey = "kGXHIDKeyModifiersKey";
