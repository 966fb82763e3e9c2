/*
 * Answers chapter group queries for any asset by asking it at run time whether it provides groups,
 * and finds the chapter for a playback time. The time search tries the caller's starting chapter,
 * then scans in one direction, and falls back to comparing start times over the whole list.
 */
#include "media/model/GXChapterUtilities.h"

#include "media/model/GXChapter.h"
#include "media/model/GXChapterGroup.h"
#include "media/model/GXChapterGroupProvider.h"
#include "media/model/GXMediaAsset.h"

namespace {

// A cross-cast: the two interfaces are unrelated, so it succeeds only if the asset's concrete
// class implements both, and gives null otherwise. The pointer refers to the asset itself and must
// not outlive it.
const GXChapterGroupProvider* groupProvider(const GXMediaAsset& asset) {
    return dynamic_cast<const GXChapterGroupProvider*>(&asset);
}

}  // namespace

int32_t GXChapterUtilities::chapterGroupCountForMediaAsset(const GXMediaAsset& asset) {
    const GXChapterGroupProvider* provider = groupProvider(asset);
    return provider ? provider->chapterGroupCount() : 0;
}

bool GXChapterUtilities::mediaAssetHasChapterGroupAtIndex(const GXMediaAsset& asset, int32_t index) {
    const GXChapterGroupProvider* provider = groupProvider(asset);
    return provider && provider->hasChapterGroupAtIndex(index);
}

pf::Ref<GXChapterGroup> GXChapterUtilities::mediaAssetChapterGroupAtIndex(const GXMediaAsset& asset,
                                                                          int32_t index) {
    const GXChapterGroupProvider* provider = groupProvider(asset);
    return provider ? provider->chapterGroupAtIndex(index) : nullptr;
}

pf::Ref<GXChapterGroup> GXChapterUtilities::mediaItemChapterGroupAtIndex(const KRXDataItem*,
                                                                         int32_t) {
    return nullptr;
}

int32_t GXChapterUtilities::chapterIndexForTimeChaptersStartSearchFrom(
    double seconds, const std::vector<pf::Ref<GXChapter>>& chapters, int32_t startSearchFrom) {
    const int32_t count = int32_t(chapters.size());
    // Also covers an empty list, where every start index is out of range, so the access below is
    // valid.
    if (startSearchFrom < 0 || startSearchFrom >= count) return 0;
    const GXChapter& first = *chapters[size_t(startSearchFrom)];
    if (first.containsTime(seconds)) return startSearchFrom;

    // Scanning one way only assumes that the chapters are ordered by time.
    if (first.startTime() < seconds) {
        for (int32_t i = startSearchFrom + 1; i < count; ++i) {
            if (chapters[size_t(i)]->containsTime(seconds)) return i;
        }
    } else {
        for (int32_t i = startSearchFrom - 1; i >= 0; --i) {
            if (chapters[size_t(i)]->containsTime(seconds)) return i;
        }
    }

    // Reached when the scan finds no match, as in a gap: with chapters 0–10 and 20–30, a time of
    // 15 gives index 0. This pass does not depend on order, and of equal starts the first wins.
    int32_t latest = 0;
    bool found = false;
    for (int32_t i = 0; i < count; ++i) {
        double start = chapters[size_t(i)]->startTime();
        if (start <= seconds && (!found || start > chapters[size_t(latest)]->startTime())) {
            latest = i;
            found = true;
        }
    }
    return latest;
}
