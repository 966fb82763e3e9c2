#include "mediacore/library/LMMediaInfo.h"

#include "mediacore/library/LMBitSet256.h"
#include "mediacore/library/LMTrack.h"
#include "mediacore/runtime/LMMemory.h"

LMMediaInfo* LMMediaInfoBlockCreate() { return static_cast<LMMediaInfo*>(LMMemAllocClear(sizeof(LMMediaInfo))); }

void LMMediaInfoBlockDispose(LMMediaInfo* info) { LMMemFree(info); }

OSStatus LMTrackApplyMediaInfo(LMTrack* track, const LMMediaInfo* info) {
    if (!LMTrackIsValid(track) || !info) return kLMParamErr;
    LMBitSet256 changes{};
    auto apply = [&](uint32_t bit, auto& field, auto value, uint32_t property) {
        if (!(info->statistics & bit) || field == value) return;
        field = value;
        LMBitSet256Add(&changes, property);
    };
    apply(kLMMediaInfoPlayCount, track->playCount, info->playCount, 22);
    apply(kLMMediaInfoDatePlayed, track->datePlayed, info->datePlayed, 23);
    apply(kLMMediaInfoSkipCount, track->skipCount, info->skipCount, 68);
    apply(kLMMediaInfoLastSkipDate, track->lastSkipDate, info->lastSkipDate, 69);
    apply(kLMMediaInfoRating, track->rating, info->rating, 25);
    if (LMBitSet256IsNonEmpty(&changes)) LMTrackNoteChanged(track, &changes);
    return kLMNoErr;
}
