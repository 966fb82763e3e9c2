#include "mediacore/library/LMSortText.h"

#include "mediacore/library/LMTrack.h"

void LMTrackDeriveSortText(LMTrack* track, int slot) {
    if (!LMTrackIsValid(track) || slot < 0 || slot >= kLMTrackSortSlotCount) return;
    track->sortResolved[slot] = 1;
}
