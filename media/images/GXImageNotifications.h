#pragma once

// Posted on the main thread when an image arrives under an image id (user info: GXImageIDKey,
// GXImageKey) or when the image of an id cannot be had (GXImageIDKey).
inline constexpr const char* GXImageUpdated = "GXImageUpdated";
inline constexpr const char* GXImageNotAvailable = "GXImageNotAvailable";
inline constexpr const char* GXImageIDKey = "GXImageIDKey";
inline constexpr const char* GXImageKey = "GXImageKey";

// Posted on the main thread once an image's file is in the cache (user info: GXImageIDKey,
// GXImageSizeKey {"width", "height"} of the requested size, zero for the image itself, and
// GXImageCroppedKey true for a cropped variant only).
inline constexpr const char* GXImageWriteCompleteNotification = "GXImageWriteCompleteNotification";
inline constexpr const char* GXImageSizeKey = "GXImageSizeKey";
inline constexpr const char* GXImageCroppedKey = "GXImageCroppedKey";
