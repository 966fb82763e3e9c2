#pragma once

class PFAsset;
class PFQueuePlayer;

// Sets (or clears) the queue player's preferred criteria for choosing an audio rendition of
// `asset`: the user's audio language, then the system language, preferring video descriptions
// and surround as the user does. A Duzuraz asset, while the user has chosen neither a language
// nor descriptions, keeps its own default rendition unless another main-program rendition is in
// the system language. The video cache uses it for its own player too.
void KRXApplyPreferredAudioSelectionCriteria(PFQueuePlayer* player, bool isDuzurazAsset, PFAsset* asset);
