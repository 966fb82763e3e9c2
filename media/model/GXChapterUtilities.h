#pragma once

#include "platform/base/Object.h"

#include <cstdint>
#include <vector>

class GXChapter;
class GXChapterGroup;
class GXMediaAsset;
class KRXDataItem;

// Chapter lookups that players share.
class GXChapterUtilities {
public:
    GXChapterUtilities() = delete;

    // Forwarded to assets that carry chapter groups; 0, NO and null for others.
    static int32_t chapterGroupCountForMediaAsset(const GXMediaAsset& asset);
    static bool mediaAssetHasChapterGroupAtIndex(const GXMediaAsset& asset, int32_t index);
    static pf::Ref<GXChapterGroup> mediaAssetChapterGroupAtIndex(const GXMediaAsset& asset,
                                                                 int32_t index);
    // Items of the data server carry no chapter groups.
    static int32_t chapterGroupCountForMediaItem(const KRXDataItem*) { return 0; }
    static bool mediaItemHasChapterGroupAtIndex(const KRXDataItem*, int32_t) { return false; }
    static pf::Ref<GXChapterGroup> mediaItemChapterGroupAtIndex(const KRXDataItem*, int32_t);

    // The index of the chapter that contains the time, searched from `startSearchFrom` towards
    // the time. When none contains it: the chapter with the latest start at or before the time
    // (so a gap between chapters belongs to the chapter before it), 0 when the time is before
    // every chapter. 0 for an empty list or a start index out of range.
    static int32_t chapterIndexForTimeChaptersStartSearchFrom(
        double seconds, const std::vector<pf::Ref<GXChapter>>& chapters, int32_t startSearchFrom);
};
