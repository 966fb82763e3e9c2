#pragma once

// Posted on the main thread when an image arrives under an image id (user info: GXImageIDKey,
// GXImageKey) or when the image of an id cannot be had (GXImageIDKey).
inline constexpr const char* GXImageUpdated = "GXImageUpdated";
inline constexpr const char* GXImageNotAvailable = "GXImageNotAvailable";
inline constexpr const char* GXImageIDKey = "GXImageIDKey";
inline constexpr const char* GXImageKey = "GXImageKey";
