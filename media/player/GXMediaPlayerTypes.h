#pragma once

#include <cstdint>

// The player states every media player reports (GXMediaPlayer's playerState).
inline constexpr int32_t kGXMediaPlayerStateStopped = 0;
inline constexpr int32_t kGXMediaPlayerStatePaused = 1;
inline constexpr int32_t kGXMediaPlayerStateLoading = 2;
inline constexpr int32_t kGXMediaPlayerStatePlaying = 3;
inline constexpr int32_t kGXMediaPlayerStateFastForwardLevel1 = 4;
inline constexpr int32_t kGXMediaPlayerStateFastForwardLevel2 = 5;
inline constexpr int32_t kGXMediaPlayerStateFastForwardLevel3 = 6;
inline constexpr int32_t kGXMediaPlayerStateRewindLevel1 = 7;
inline constexpr int32_t kGXMediaPlayerStateRewindLevel2 = 8;
inline constexpr int32_t kGXMediaPlayerStateRewindLevel3 = 9;
inline constexpr int32_t kGXMediaPlayerStateSlowForwardLevel1 = 10;
inline constexpr int32_t kGXMediaPlayerStateSlowForwardLevel2 = 11;
inline constexpr int32_t kGXMediaPlayerStateSlowForwardLevel3 = 12;
inline constexpr int32_t kGXMediaPlayerStateSlowRewindLevel1 = 13;
inline constexpr int32_t kGXMediaPlayerStateSlowRewindLevel2 = 14;
inline constexpr int32_t kGXMediaPlayerStateSlowRewindLevel3 = 15;

// Notifications of a player; object: the player.
inline constexpr const char* GXMediaPlayerMediaCued = "GXMediaPlayerMediaCued";
inline constexpr const char* GXMediaPlayerTransportActivity = "GXMediaPlayerTransportActivity";
inline constexpr const char* GXMPCurrentPlaylistChanged = "GXMPCurrentPlaylistChanged";
inline constexpr const char* kGXMediaPlayerShuffleModeChanged = "kGXMediaPlayerShuffleModeChanged";
inline constexpr const char* kGXMediaPlayerRepeatModeChanged = "kGXMediaPlayerRepeatModeChanged";
