/*
 * Numbers the marks a menu row can carry, so that the code that builds a row can name them as
 * plain int32_t values. The numbers run from 1 to 32 without gaps or repeats. 0 is left free, and
 * playlistAccessory in the collection populator relies on that by returning 0 for no accessory.
 */
#pragma once

#include <cstdint>

// The accessories of a menu row, by type number. Where each is drawn is fixed by its type.
inline constexpr int32_t kGXMenuItemAccessoryMenuArrow = 1;
// These are not the menuItemType numbers of GXSimpleMenuItem: a datum of type 5 gets this
// accessory, number 2, and not number 5, the lock.
inline constexpr int32_t kGXMenuItemAccessoryShuffle = 2;
inline constexpr int32_t kGXMenuItemAccessoryRefresh = 3;
inline constexpr int32_t kGXMenuItemAccessorySyncLink = 4;
inline constexpr int32_t kGXMenuItemAccessoryLock = 5;
inline constexpr int32_t kGXMenuItemAccessorySpinner = 6;
inline constexpr int32_t kGXMenuItemAccessoryProgress = 7;
inline constexpr int32_t kGXMenuItemAccessoryProgressBar = 8;
inline constexpr int32_t kGXMenuItemAccessoryDownload = 9;
inline constexpr int32_t kGXMenuItemAccessoryVideo = 10;
inline constexpr int32_t kGXMenuItemAccessoryReserved = 11;
inline constexpr int32_t kGXMenuItemAccessoryMerrow = 12;
inline constexpr int32_t kGXMenuItemAccessoryDragBar = 13;
inline constexpr int32_t kGXMenuItemAccessoryHD = 14;
inline constexpr int32_t kGXMenuItemAccessoryDigitalExtras = 15;
inline constexpr int32_t kGXMenuItemAccessoryNowPlaying = 16;
inline constexpr int32_t kGXMenuItemAccessoryDigitalBooklet = 17;
inline constexpr int32_t kGXMenuItemAccessoryCloud = 18;
inline constexpr int32_t kGXMenuItemAccessoryUnplayedDot = 19;
inline constexpr int32_t kGXMenuItemAccessoryPartiallyPlayedDot = 20;
inline constexpr int32_t kGXMenuItemAccessoryCheckMark = 21;
inline constexpr int32_t kGXMenuItemAccessoryRightCheckMark = 22;
inline constexpr int32_t kGXMenuItemAccessoryStar = 23;
// For playlist rows, playlistAccessory picks one of 24 to 28, or none, by the collection's type.
inline constexpr int32_t kGXMenuItemAccessoryPurchasedPlaylist = 24;
inline constexpr int32_t kGXMenuItemAccessorySmartPlaylist = 25;
inline constexpr int32_t kGXMenuItemAccessoryPlaylist = 26;
inline constexpr int32_t kGXMenuItemAccessoryMerrowPlaylist = 27;
inline constexpr int32_t kGXMenuItemAccessoryFolder = 28;
inline constexpr int32_t kGXMenuItemAccessoryPhotos = 29;
inline constexpr int32_t kGXMenuItemAccessoryEvents = 30;
inline constexpr int32_t kGXMenuItemAccessoryFaces = 31;
inline constexpr int32_t kGXMenuItemAccessoryRadio = 32;
