#pragma once

// A paired remote app sent a prompt entry; the object carries the prompt dictionary, keyed by
// four-character codes ('cmbe' command text, 'cmte' argument text). Posted on the main thread.
inline constexpr const char* GXRemotePromptReceivedNotification = "GXRemotePromptReceivedNotification";
// The box's text-entry prompt for remote apps changed; the object carries the keyboard message's
// dictionary, none to clear it.
inline constexpr const char* GXRemotePromptUpdateNotification = "GXRemotePromptUpdateNotification";
