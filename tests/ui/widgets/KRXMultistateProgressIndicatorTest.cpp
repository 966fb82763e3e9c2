#include "ui/widgets/KRXMultistateProgressIndicator.h"

#include "platform/graphics/Image.h"
#include "platform/services/KRXImage.h"
#include "tests/support/ui/UIHarnessTest.h"

#include <gtest/gtest.h>

#include <map>

namespace {

pf::Ref<KRXImage> piece(int width, int height) {
    std::vector<uint32_t> pixels(size_t(width) * height, 0xff80a0c0);
    return KRXImage::imageWithCGImageRefPreserveAlpha(
        pf::Image::imageWithPixels(width, height, pixels.data()), true);
}

// Caps 10 wide, middles 1 wide, the end piece 4 wide, all 12 high at 720 lines.
std::vector<pf::Ref<KRXImage>> batch() {
    return {piece(10, 12), piece(1, 12), piece(10, 12), piece(10, 12),
            piece(1, 12),  piece(10, 12), piece(4, 12)};
}

using Piece = KRXMultistateProgressIndicator::Piece;

std::map<Piece, pf::Rect> framesOf(const KRXMultistateProgressIndicator& bar) {
    std::map<Piece, pf::Rect> frames;
    for (const auto& [p, frame] : bar.pieceFrames()) frames[p] = frame;
    return frames;
}

class KRXMultistateProgressTest : public vtest::UIHarnessTest,
                                  public testing::WithParamInterface<int> {};

}  // namespace

TEST_P(KRXMultistateProgressTest, FilledAndEmptyMiddlesMeetAtTheEndPiece) {
    const int lines = GetParam();
    if (lines == 1080) useSize(1920, 1080);
    ui();
    const double cap = lines == 1080 ? 15 : 10, end = lines == 1080 ? 6 : 4;
    const double half = lines == 1080 ? 132 : 138;
    auto bar = pf::make<KRXMultistateProgressIndicator>();
    bar->setFrame({0, 0, 300, 20});
    bar->setProgressIndicatorImageBatchForState(batch(), "Normal");
    bar->setState("Normal");

    bar->setValue(0.5f);
    auto frames = framesOf(*bar);
    ASSERT_EQ(frames.size(), 5u);
    EXPECT_EQ(frames[Piece::kFilledLeftCap], pf::Rect(0, 0, cap, lines == 1080 ? 18 : 12));
    EXPECT_EQ(frames[Piece::kFilledMiddle].origin.x, cap);
    EXPECT_EQ(frames[Piece::kFilledMiddle].size.width, half);
    EXPECT_EQ(frames[Piece::kEndPiece].origin.x, cap + half);
    EXPECT_EQ(frames[Piece::kEndPiece].size.width, end);
    EXPECT_EQ(frames[Piece::kEmptyMiddle].origin.x, cap + half + end);
    EXPECT_EQ(frames[Piece::kEmptyMiddle].size.width, half);
    EXPECT_EQ(frames[Piece::kEmptyRightCap].origin.x, 300 - cap);

    bar->setValue(0);
    frames = framesOf(*bar);
    EXPECT_EQ(frames.count(Piece::kEndPiece), 0u);
    EXPECT_EQ(frames.count(Piece::kFilledMiddle), 0u);
    EXPECT_EQ(frames.count(Piece::kEmptyLeftCap), 1u);
    EXPECT_EQ(frames[Piece::kEmptyMiddle], pf::Rect(cap, 0, 300 - 2 * cap, frames[Piece::kEmptyMiddle].size.height));

    bar->setValue(1.5f);
    EXPECT_EQ(bar->value(), 1.0f);
    frames = framesOf(*bar);
    EXPECT_EQ(frames.count(Piece::kFilledRightCap), 1u);
    EXPECT_EQ(frames.count(Piece::kEmptyMiddle), 0u);
}

TEST_P(KRXMultistateProgressTest, DrawsNothingWithoutABatchOfSeven) {
    if (GetParam() == 1080) GTEST_SKIP() << "resolution plays no part";
    ui();
    auto bar = pf::make<KRXMultistateProgressIndicator>();
    bar->setFrame({0, 0, 300, 20});
    bar->setValue(0.5f);
    bar->setState("Normal");
    EXPECT_TRUE(bar->pieceFrames().empty());
    auto six = batch();
    six.pop_back();
    bar->setProgressIndicatorImageBatchForState(six, "Normal");
    EXPECT_TRUE(bar->pieceFrames().empty());
    bar->setProgressIndicatorImageBatchForState(batch(), "Normal");
    EXPECT_FALSE(bar->pieceFrames().empty());
    // Too narrow for its caps.
    bar->setFrame({0, 0, 15, 20});
    EXPECT_TRUE(bar->pieceFrames().empty());
}

INSTANTIATE_TEST_SUITE_P(Lines, KRXMultistateProgressTest, testing::Values(720, 1080));
