#pragma once

// The keys of a photo player's options dictionary (GXMediaPlayer::setPlayerSpecificOptions).
// Framework constants: the slideshow player reads them, and the screens that drive a slideshow
// (the settings preview, the screen saver, the receiver) write them.

// String: a theme key of the settings' theme list, or "Random".
inline constexpr const char* GXPhotoPlayerSlideshowStyle = "GXPhotoPlayerSlideshowStyle";
// String: a transition identifier, or "Random". Only the Classic and KenBurns themes keep it.
inline constexpr const char* kGXPhotoPlayerSlideTransitionStyleKey = "kGXPhotoPlayerSlideTransitionStyleKey";
// Number of seconds (double). Only the Classic and KenBurns themes keep it.
inline constexpr const char* kGXPhotoPlayerSecondsPerSlideKey = "kGXPhotoPlayerSecondsPerSlideKey";
// Number (float): the slideshow layer's time scale; the player sets it itself.
inline constexpr const char* kGXPhotoPlayerSlideTimeScaleKey = "kGXPhotoPlayerSlideTimeScaleKey";
// Dictionary of the next three keys: the music played behind the slideshow.
inline constexpr const char* kGXPhotoPlayerMusicServerAndPlaylistKey = "kGXPhotoPlayerMusicServerAndPlaylistKey";
inline constexpr const char* kGXPhotoPlayerMusicServerIDKey = "kGXPhotoPlayerMusicServerIDKey";
// Number; absent means all songs.
inline constexpr const char* kGXPhotoPlayerMusicPlaylistIDKey = "kGXPhotoPlayerMusicPlaylistIDKey";
inline constexpr const char* kGXPhotoPlayerMusicCollectionRefKey = "kGXPhotoPlayerMusicCollectionRefKey";
// Boolean: a screen saver or preview, which owns no music and does not hold the screen saver off.
inline constexpr const char* GXPhotoPlayerUseForScreenSaver = "GXPhotoPlayerUseForScreenSaver";
// GXImageManager: the image cache to load the photos through.
inline constexpr const char* GXPhotoPlayerPreferredImageManager = "GXPhotoPlayerPreferredImageManager";
// Boolean: never put up the loading prompt.
inline constexpr const char* GXPhotoPlayerDisableLoadingSpinnerKey = "GXPhotoPlayerDisableLoadingSpinnerKey";
// Boolean. NO makes a running slideshow give up its own music for the rest of its life, so that
// other sound (a stream a sender plays on the box) counts as the box's sound.
inline constexpr const char* kGXOstrelPhotoPlayerOwnsMusicPlaybackKey = "kGXOstrelPhotoPlayerOwnsMusicPlaybackKey";
// Boolean: no face rectangles and no face detection.
inline constexpr const char* kGXOstrelPhotoPlayerDisableAutoFacesKey = "kGXOstrelPhotoPlayerDisableAutoFacesKey";
// Boolean: no spoken feedback for the screen reader.
inline constexpr const char* GXOstrelPhotoPlayerSuppressSaylineContent = "GXOstrelPhotoPlayerSuppressSaylineContent";
