/*
 * An abstract, read-only view: every operation is const, so a caller can poll state, times,
 * buffering, chapters and interstitials without holding a mutable player. Chapters, chapter groups
 * and interstitials are addressed by signed 64-bit index.
 */
#pragma once

#include "platform/base/Object.h"

#include <cstdint>
#include <optional>
#include <vector>

class GXChapter;
class GXChapterGroup;
class GXMediaAsset;
namespace pf {
// Declared only by name: playbackDate() merely mentions std::optional of it here, but code that
// calls or overrides that method needs the full definition.
class Date;
}

// A span of media time in seconds.
struct GXTimeRange {
    double start = 0;
    double duration = 0;
};

// What the transport bar reads from whatever it shows. Every GXMediaPlayer is one.
class GXTransportDataProvider {
public:
    virtual int32_t playerState() const = 0;
    virtual double duration() const = 0;
    virtual double elapsedTime() const = 0;
    virtual bool supportsBufferedRange() const = 0;
    virtual GXTimeRange bufferedRange() const = 0;
    virtual bool bufferedRangeIsSubset() const = 0;
    virtual float bufferingProgress() const = 0;
    virtual bool isAssetReadyToPlay(const pf::IRef<GXMediaAsset>& asset) const = 0;
    virtual std::vector<pf::Ref<GXChapter>> chapters() const = 0;
    virtual pf::Ref<GXChapter> chapterAtIndex(int64_t index) const = 0;
    virtual int64_t currentChapterIndex() const = 0;
    virtual double virtualChapterMark() const = 0;
    virtual std::optional<pf::Date> playbackDate() const = 0;
    virtual int64_t chapterGroupCount() const = 0;
    virtual int64_t chapterGroupIndex() const = 0;
    virtual pf::Ref<GXChapterGroup> chapterGroupAtIndex(int64_t index) const = 0;
    virtual std::vector<double> interstitialTimes() const = 0;
    virtual int64_t currentInterstitialIndex() const = 0;

protected:
    // Protected and non-virtual, so nothing can be deleted through this interface; lifetime stays
    // with the implementing object.
    ~GXTransportDataProvider() = default;
};
