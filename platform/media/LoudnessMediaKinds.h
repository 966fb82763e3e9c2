#pragma once

#include <cstdint>

// The media kinds the audio framework takes with an item's loudness information, so that its
// volume levelling treats speech, film sound and music apart.
using MediaKindValue = uint32_t;
inline constexpr MediaKindValue kMediaKind_MusicValue = 1;
inline constexpr MediaKindValue kMediaKind_MovieValue = 2;
inline constexpr MediaKindValue kMediaKind_PodcastValue = 3;
inline constexpr MediaKindValue kMediaKind_AudiobookValue = 4;
inline constexpr MediaKindValue kMediaKind_MusicVideoValue = 5;
inline constexpr MediaKindValue kMediaKind_TVShowValue = 6;
inline constexpr MediaKindValue kMediaKind_LumoraUValue = 7;
