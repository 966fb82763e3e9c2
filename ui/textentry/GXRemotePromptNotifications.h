#pragma once

// A paired remote app sent a prompt entry, posted on the main thread. The user info carries the
// prompt dictionary, keyed by four-character codes written in decimal ('cmcc' the session, 'cmte'
// the text, 'cmbe' the event), and under GXRemotePromptPeerKey the sending remote's pairing GUID
// (a secret: compared, never shown or logged). The object carries the prompt dictionary alone.
inline constexpr const char* GXRemotePromptReceivedNotification = "GXRemotePromptReceivedNotification";
inline constexpr const char* GXRemotePromptPeerKey = "GXRemotePromptPeerKey";
// The box's text-entry prompt for remote apps changed; the user info carries the keyboard
// message's dictionary.
inline constexpr const char* GXRemotePromptUpdateNotification = "GXRemotePromptUpdateNotification";
