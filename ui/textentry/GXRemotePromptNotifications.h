#pragma once

// A paired remote app sent a prompt entry; the object carries the prompt dictionary, keyed by
// four-character codes ('cmbe' command text, 'cmte' argument text); the user info is the same
// dictionary, its keys the codes' numbers in decimal. Posted on the main thread.
inline constexpr const char* GXRemotePromptReceivedNotification = "GXRemotePromptReceivedNotification";
// The box's text-entry prompt for remote apps changed; the user info is the keyboard message's
// dictionary (the object the control that sent it).
inline constexpr const char* GXRemotePromptUpdateNotification = "GXRemotePromptUpdateNotification";
