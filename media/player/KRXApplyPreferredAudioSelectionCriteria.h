#pragma once

class PFAsset;
class PFQueuePlayer;

// Sets (or clears) the queue player's preferred criteria for choosing an audio rendition of
// `asset`: the user's audio language, video descriptions and surround. The video cache uses it
// for its own player too. Until the audio options are built it leaves the player's criteria
// as they are.
inline void KRXApplyPreferredAudioSelectionCriteria(PFQueuePlayer* player, bool isDuzurazAsset, PFAsset* asset) {
    (void)player;
    (void)isDuzurazAsset;
    (void)asset;
}
