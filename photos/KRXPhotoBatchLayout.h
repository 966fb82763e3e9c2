#pragma once

#include "platform/base/Geometry.h"

#include <cstdint>
#include <vector>

// The mosaic of a photo batch: square blocks of up to six photos side by side, each block laid
// out by a fixed pattern chosen by its photo count and which photos are portrait. Pure
// functions, so the patterns and the choice of the blocks to show are checked without a screen.
namespace KRXPhotoBatchLayout {

// The gap between slots and between blocks, in block units (7 of a 550-unit block).
inline constexpr double kBlockGap = 7.0 / 550.0;
inline constexpr uint32_t kPhotosPerBlock = 6;
// The location of an empty block range.
inline constexpr uint32_t kNotFound = 0x7fffffff;

struct BlockRange {
    uint32_t location = 0;
    uint32_t length = 0;
    bool operator==(const BlockRange&) const = default;
};

struct Mosaic {
    // The batch's width in block units (its height is 1).
    double width = 0;
    // One frame per photo as fractions of the batch's width and height, y up from the bottom.
    std::vector<pf::Rect> frames;
};

// One block of 1 to 6 photos (`portrait` per photo, in order): frames in block units, shifted
// right by `offset`, and the block's width. The pattern of six alternates with the block index.
std::vector<pf::Rect> blockFrames(const std::vector<bool>& portrait, uint32_t blockIndex, double offset,
                                  double* width);
// The whole batch.
Mosaic mosaic(const std::vector<bool>& portrait);
// The blocks that have a photo inside the horizontal fraction range (a, b) of the batch: the
// first whose photo reaches past a, then each next one with a photo starting before b.
BlockRange presentedBlocks(const std::vector<pf::Rect>& fractionFrames, double a, double b);
// The size of a batch `width` blocks wide in the proposed size, with a caption band of
// `captionHeight` below the photos, whose height is at most `maxPhotoHeight`.
pf::Size sizeThatFits(double width, pf::Size proposed, double captionHeight, double maxPhotoHeight);
// A fraction frame in a photo area of `area` above a band of `captionHeight`, on whole units.
pf::Rect frameInArea(const pf::Rect& fraction, pf::Size area, double captionHeight);

}  // namespace KRXPhotoBatchLayout
