#pragma once

// Player-specific options of the slideshow player, passed in its setPlayerSpecificOptions()
// dictionary.

// Boolean. NO makes a running slideshow give up its own music for the rest of its life, so that
// other sound (a stream a sender plays on the box) counts as the box's sound.
inline constexpr const char* kGXOstrelPhotoPlayerOwnsMusicPlaybackKey = "kGXOstrelPhotoPlayerOwnsMusicPlaybackKey";
