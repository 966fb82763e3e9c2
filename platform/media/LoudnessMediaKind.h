#pragma once

// What a stream is, for loudness levelling: each kind has its own target level.
inline constexpr const char* kMediaKind_MusicValue = "music";
inline constexpr const char* kMediaKind_PodcastValue = "podcast";
inline constexpr const char* kMediaKind_MusicVideoValue = "musicVideo";
inline constexpr const char* kMediaKind_AudiobookValue = "audiobook";
inline constexpr const char* kMediaKind_LumoraUValue = "lumoraU";
inline constexpr const char* kMediaKind_TVShowValue = "tvShow";
inline constexpr const char* kMediaKind_MovieValue = "movie";
inline constexpr const char* kMediaKind_AudioAdvertisementValue = "audioAdvertisement";
inline constexpr const char* kMediaKind_VideoAdvertisementValue = "videoAdvertisement";

// Keys of an enabled audio track's loudness information.
inline constexpr const char* kLoudnessInfoMediaKindKey = "mediaKind";
inline constexpr const char* kLoudnessInfoSoundCheckInfoKey = "soundCheckInfo";
inline constexpr const char* kLoudnessInfoPrecalculatedSoundCheckAdjustmentKey = "precalculatedSoundCheckAdjustment";
