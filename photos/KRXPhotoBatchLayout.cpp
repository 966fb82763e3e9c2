/*
 * Computes where each photo of a batch goes and which blocks need showing. mosaic() cuts the
 * photos into runs of six, has blockFrames() place each run to the right of the last, and then
 * scales all x values to fractions of the total width. presentedBlocks() and frameInArea() take
 * those fractions back, the first to choose blocks and the second to make view frames. Frames stay
 * in photo order throughout, so a frame's index is also its photo's index, and dividing it by six
 * gives its block.
 */
#include "photos/KRXPhotoBatchLayout.h"

#include <algorithm>
#include <cmath>

namespace KRXPhotoBatchLayout {

namespace {

constexpr double g = kBlockGap;
constexpr double half = (1 - g) / 2;         // half a block less half a gap
constexpr double secondHalf = (1 + g) / 2;   // where the second half starts

using Slots = std::vector<pf::Rect>;

// Half is about 0.4936 and the second half starts at about 0.5064, which leaves the gap between
// them. The order is top left, top right, bottom left, bottom right, as y runs upwards.
const Slots& quarters() {
    static const Slots slots{{0, secondHalf, half, half}, {secondHalf, secondHalf, half, half},
                             {0, 0, half, half}, {secondHalf, 0, half, half}};
    return slots;
}

// The 3 x 3 grids with one double cell: at the bottom left in odd blocks, the top left in even.
const Slots& sixOdd() {
    static const Slots slots{{0, 0.6751515, 0.3255152, 0.3248485},      {0.3382424, 0.6751515, 0.3248485, 0.3248485},
                             {0, 0, 0.6624242, 0.6624242},              {0.6758182, 0.6744848, 0.3241818, 0.3255152},
                             {0.6751515, 0.3369091, 0.3248485, 0.3248485}, {0.6751515, 0, 0.3248485, 0.3241818}};
    return slots;
}

// Here the double cell belongs to the first photo, while in sixOdd() it belongs to the third.
const Slots& sixEven() {
    static const Slots slots{{0, 0.3375758, 0.6624242, 0.6624242},      {0.6751515, 0.6744848, 0.3248485, 0.3255152},
                             {0.6751515, 0.3369091, 0.3248485, 0.3248485}, {0, 0, 0.3255152, 0.3248485},
                             {0.3382424, 0, 0.3248485, 0.3248485},      {0.6758182, 0, 0.3241818, 0.3241818}};
    return slots;
}

// Returns one slot per photo, in photo order, and sets the block's width. The width is 1 except
// where portraits or a fifth photo change the shape.
Slots slotsFor(const std::vector<bool>& p, uint32_t blockIndex, double* width) {
    *width = 1;
    switch (p.size()) {
    case 1: return {{0, 0, 1, 1}};
    case 2:
        if (p[0] && p[1]) return {{0, 0, half, 1}, {secondHalf, 0, half, 1}};
        // One portrait beside one landscape: a half slot, a gap and a full square make about
        // 1.506. The next case is its mirror image, with the same width.
        if (p[0]) {
            *width = secondHalf + 1;
            return {{0, 0, half, 1}, {secondHalf, 0, 1, 1}};
        }
        if (p[1]) {
            *width = 1 + g + half;
            return {{0, 0, 1, 1}, {1 + g, 0, half, 1}};
        }
        // Two landscapes are stacked, the first on top, in a block of width 1.
        return {{0, secondHalf, 1, half}, {0, 0, 1, half}};
    case 3:
        // Only the first photo's shape matters here: a portrait takes the full height at the left,
        // a landscape the full width at the top.
        if (p[0]) return {{0, 0, half, 1}, {secondHalf, secondHalf, half, half}, {secondHalf, 0, half, half}};
        return {{0, secondHalf, 1, half}, {0, 0, half, half}, {secondHalf, 0, half, half}};
    case 4: return quarters();
    case 5: {
        Slots slots = quarters();
        // The fifth photo gets a full square to the right of the four quarters, so the block is
        // about 2.013 wide.
        slots.push_back({1 + g, 0, 1, 1});
        *width = 2 + g;
        return slots;
    }
    case 6: return blockIndex % 2 ? sixOdd() : sixEven();
    // An empty list or more than six photos gives no slots and no width.
    default: *width = 0; return {};
    }
}

}  // namespace

std::vector<pf::Rect> blockFrames(const std::vector<bool>& portrait, uint32_t blockIndex, double offset,
                                  double* width) {
    Slots slots = slotsFor(portrait, blockIndex, width);
    for (auto& slot : slots) slot.origin.x += offset;
    return slots;
}

// Eight landscape photos make a block of six and a block of two, each 1 wide. The total is 2 plus
// one gap, about 2.013, and the second block starts at about 0.503 of it.
Mosaic mosaic(const std::vector<bool>& portrait) {
    Mosaic result;
    double s = 0;
    uint32_t block = 0;
    for (size_t location = 0; location < portrait.size(); location += kPhotosPerBlock, ++block) {
        const size_t end = std::min(portrait.size(), location + kPhotosPerBlock);
        double w = 0;
        auto frames = blockFrames({portrait.begin() + long(location), portrait.begin() + long(end)}, block, s, &w);
        result.frames.insert(result.frames.end(), frames.begin(), frames.end());
        s += w + g;
    }
    // The loop adds a gap after every block, so the last one is taken off. With no photos this
    // would be negative, hence the lower bound of 0; the division below then has no frames to run
    // on.
    result.width = std::max(s - g, 0.0);
    for (auto& f : result.frames) {
        // Only x values are scaled, because the batch's height is already 1.
        f.origin.x /= result.width;
        f.size.width /= result.width;
    }
    return result;
}

BlockRange presentedBlocks(const std::vector<pf::Rect>& frames, double a, double b) {
    // Rounds up so that a short last block counts: 8 frames give 2 blocks.
    const size_t blocks = (frames.size() + kPhotosPerBlock - 1) / kPhotosPerBlock;
    auto blockFrames = [&](size_t k) {
        return std::pair(frames.begin() + long(k * kPhotosPerBlock),
                         frames.begin() + long(std::min(frames.size(), (k + 1) * kPhotosPerBlock)));
    };
    for (size_t k = 0; k < blocks; ++k) {
        auto [first, last] = blockFrames(k);
        // The comparison is strict, so a block that ends exactly at a is skipped. The first block
        // found is not tested against b, so an empty range at 0 still presents the first block.
        if (!std::any_of(first, last, [&](const pf::Rect& f) { return f.origin.x + f.size.width > a; })) continue;
        size_t count = 1;
        while (k + count < blocks) {
            auto [next, end] = blockFrames(k + count);
            if (!std::any_of(next, end, [&](const pf::Rect& f) { return f.origin.x < b; })) break;
            ++count;
        }
        return {uint32_t(k), uint32_t(count)};
    }
    return {kNotFound, 0};
}

// The photo height is first capped by the room left over the caption and by the maximum. For a
// batch 2 wide in 1000 by 500, with a caption of 30 and a maximum of 400, the photos are 400 high
// and the result is 800 by 430.
pf::Size sizeThatFits(double width, pf::Size proposed, double captionHeight, double maxPhotoHeight) {
    const double avail = proposed.height - captionHeight;
    if (avail <= 0) return {};
    double hp = std::min(avail, maxPhotoHeight);
    double w = proposed.width;
    if (hp < w)
        w = std::round(width * hp);
    else if (width > 0)
        hp = std::round(w / width);
    return {w, hp + captionHeight};
}

pf::Rect frameInArea(const pf::Rect& f, pf::Size area, double captionHeight) {
    pf::Rect r = pf::Rect{area.width * f.origin.x, area.height * f.origin.y, area.width * f.size.width,
                          area.height * f.size.height}
                     .integral();
    // Added after rounding, so the caption's height doesn't affect how the photo's edges are
    // rounded.
    r.origin.y += captionHeight;
    return r;
}

}  // namespace KRXPhotoBatchLayout
