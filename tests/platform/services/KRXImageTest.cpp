/*
 * Checks the picture class against bitmaps whose contents are known exactly, so size, colour and
 * alpha can be compared as numbers. Pictures reach it as file paths, URLs, encoded bytes or ready
 * bitmaps; input that can't be read must give null, not an empty picture. Later tests crop and
 * trim pictures painted from a function of the pixel position, which makes it possible to say
 * which source pixel should land where. Files are written under a test root that each test makes
 * for itself.
 */
#include "platform/services/KRXImage.h"

#include "platform/foundation/URL.h"
#include "platform/graphics/Image.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

namespace {

// A 4 x 2 picture whose left half is half-transparent red and right half opaque blue.
pf::Ref<pf::Image> halfTransparentPicture() {
    // Pixels are premultiplied ARGB: 0x80800000 is full red at alpha 0x80, its red already scaled
    // down to 0x80. Index i runs row by row, so i % 4 is the column: i = 5 is column 1 of row 1,
    // in the red half.
    std::vector<uint32_t> pixels(8);
    for (int i = 0; i < 8; ++i) pixels[i] = (i % 4 < 2) ? 0x80800000u : 0xFF0000FFu;
    return pf::Image::imageWithPixels(4, 2, pixels.data());
}

// The check here is EXPECT, since gtest's ASSERT macros can't be used in a function that returns a
// value. If writing fails, the path is still returned and the caller's own checks fail as well.
std::string writePicture(const vtest::TestRoot& root, const std::string& name) {
    std::string path = root.pathFor(name);
    EXPECT_TRUE(halfTransparentPicture()->writePNGToFile(path));
    return path;
}

}  // namespace

TEST(KRXImage, ReadsAPictureFromAPathOrAFileURL) {
    vtest::TestRoot root;
    std::string path = writePicture(root, "picture.png");

    pf::Ref<KRXImage> byPath = KRXImage::imageWithPath(path);
    ASSERT_TRUE(byPath);
    EXPECT_EQ(byPath->pixelBounds(), pf::Rect(0, 0, 4, 2));
    // Width over height: 4 / 2.
    EXPECT_DOUBLE_EQ(byPath->aspectRatio(), 2.0);
    EXPECT_EQ(byPath->image()->pixelAt(0, 0), 0x80800000u);

    pf::Ref<KRXImage> byURL = KRXImage::imageWithURL(pf::URL::fileURLWithPath(path));
    ASSERT_TRUE(byURL);
    EXPECT_EQ(byURL->pixelBounds(), pf::Rect(0, 0, 4, 2));
}

TEST(KRXImage, MissingDamagedOrRemotePicturesGiveNull) {
    vtest::TestRoot root;
    std::string path = writePicture(root, "whole.png");
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string truncated = root.pathFor("truncated.png");
    // The temporary stream is closed at the end of this statement, so the half file is on disk
    // before it is read below. It keeps the start of a real PNG, which makes it a damaged picture
    // and not an unknown format.
    std::ofstream(truncated, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size() / 2));

    EXPECT_FALSE(KRXImage::imageWithPath(root.pathFor("absent.png")));
    EXPECT_FALSE(KRXImage::imageWithPath(truncated));
    EXPECT_FALSE(KRXImage::imageWithPath(""));
    EXPECT_FALSE(KRXImage::imageWithURL(pf::URL()));
    // The file exists, but only file URLs are read: a web address is never fetched from here.
    EXPECT_FALSE(KRXImage::imageWithURL(pf::URL::URLWithString("http://127.0.0.1" + path)));
    EXPECT_FALSE(KRXImage::imageWithCGImageRefPreserveAlpha(nullptr, true));
}

TEST(KRXImage, ABitmapKeepsItsAlphaOrBecomesOpaqueOverBlack) {
    pf::Ref<pf::Image> picture = halfTransparentPicture();

    pf::Ref<KRXImage> kept = KRXImage::imageWithCGImageRefPreserveAlpha(picture, true);
    ASSERT_TRUE(kept);
    // With alpha kept there is nothing to redraw, so the result must compare equal to the bitmap
    // passed in.
    EXPECT_EQ(kept->image(), picture);

    pf::Ref<KRXImage> opaque = KRXImage::imageWithCGImageRefPreserveAlpha(picture, false);
    ASSERT_TRUE(opaque);
    EXPECT_EQ(opaque->pixelBounds(), pf::Rect(0, 0, 4, 2));
    // Premultiplied red 0x80 over black stays 0x80 and the alpha becomes 0xFF. Had the source been
    // read as unmultiplied, the red would have been halved again to about 0x40.
    EXPECT_EQ(opaque->image()->pixelAt(1, 1), 0xFF800000u);  // half red over black
    EXPECT_EQ(opaque->image()->pixelAt(3, 0), 0xFF0000FFu);
    EXPECT_EQ(picture->pixelAt(1, 1), 0x80800000u) << "the source bitmap is left as it was";
}

TEST(KRXImage, CarriesAnAccessibilityLabel) {
    pf::Ref<KRXImage> image = KRXImage::imageWithCGImageRefPreserveAlpha(halfTransparentPicture(), true);
    EXPECT_EQ(image->accessibilityLabel(), "");
    image->setAccessibilityLabel("unplayed");
    EXPECT_EQ(image->accessibilityLabel(), "unplayed");
}

TEST(KRXImage, RemembersWhatItsSourceWasAndCutsRectangles) {
    vtest::TestRoot root;
    // Stored as 400 x 300 with orientation 8, a quarter turn. The upright picture is therefore 300
    // wide, which is the width the table expects.
    pf::Bytes tagged = vtest::taggedJPEG(400, 300, 8, root.path());
    ASSERT_FALSE(tagged.empty()) << "exiftool is needed (scripts/install-deps)";
    struct Case { const char* label; pf::Bytes data; int orientation; bool alpha; const char* type; double width; } cases[] = {
        {"tagged JPEG", tagged, 8, false, "public.jpeg", 300},
        {"PNG", vtest::markedPNG(40, 20, true), 1, true, "public.png", 40},
    };
    for (const auto& c : cases) {
        pf::Ref<KRXImage> image = KRXImage::initWithData(c.data);
        ASSERT_TRUE(image) << c.label;
        EXPECT_EQ(image->orientation(), c.orientation) << c.label;
        // Orientation 1 is upright, so any other value counts as needing rotation.
        EXPECT_EQ(image->sourceRequiresRotation(), c.orientation != 1) << c.label;
        EXPECT_EQ(image->hasAlpha(), c.alpha) << c.label;
        EXPECT_EQ(image->imageType(), c.type) << c.label;
        EXPECT_EQ(image->pixelBounds().size.width, c.width) << c.label;
        EXPECT_FALSE(image->rawData()) << c.label;
    }
    // Three bytes that are no picture format give null, as a damaged file does.
    EXPECT_FALSE(KRXImage::initWithData(pf::Bytes{1, 2, 3}));

    pf::Ref<KRXImage> drawn = KRXImage::imageWithCGImageRefPreserveAlpha(
        pf::Image::imageWithData(vtest::markedPNG(40, 40)), false);
    // A picture made from a bitmap has no encoded source, so there is no type to report, even
    // though the bitmap was itself decoded from a PNG.
    EXPECT_FALSE(drawn->imageType());
    EXPECT_FALSE(drawn->hasAlpha());
    // The mark is the top-left 20 x 20: a cut of it drawn at 5 x 5 is all mark.
    pf::Ref<KRXImage> corner = drawn->mapImageWithSourceRectToSize(pf::Rect(0, 0, 20, 20), pf::Size{5, 5});
    ASSERT_TRUE(corner);
    EXPECT_EQ(corner->pixelBounds().size, (pf::Size{5, 5}));
    // The scale is 4 to 1, so the last pixel (4, 4) stands for source pixels 16 to 19, still
    // inside the mark. A cut taken too large would let the surroundings in here first.
    EXPECT_TRUE(vtest::pixelNear(corner->image()->pixelAt(4, 4), vtest::kTestImageMark));
    // The rectangle starts at 100, beyond the 40 x 40 picture, so there is nothing to cut; the
    // next case has a target without width. Both give null.
    EXPECT_FALSE(drawn->mapImageWithSourceRectToSize(pf::Rect(100, 100, 10, 10), pf::Size{5, 5}));
    EXPECT_FALSE(drawn->mapImageWithSourceRectToSize(pf::Rect(0, 0, 10, 10), pf::Size{0, 5}));
}

namespace {

// A picture painted by a function of its pixel (x, y from the top-left).
pf::Ref<KRXImage> paintedImage(int width, int height, uint32_t (*paint)(int x, int y)) {
    // Widening before the multiplication keeps the product from being worked out in int.
    std::vector<uint32_t> pixels(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels[size_t(y) * width + x] = paint(x, y);
    return KRXImage::imageWithCGImageRefPreserveAlpha(pf::Image::imageWithPixels(width, height, pixels.data()), true);
}

constexpr uint32_t kBlack = 0xff000000, kRed = 0xffff0000, kBlue = 0xff0000ff, kGreen = 0xff00ff00;

}  // namespace

TEST(KRXImage, ACroppedImageCoversTheSizeAndKeepsTheCentre) {
    // Green margins outside the centre square, red and blue halves inside it.
    auto wide = paintedImage(400, 200, [](int x, int) {
        return x < 100 || x >= 300 ? kGreen : x < 200 ? kRed : kBlue;
    });
    // The scale is the larger of 100/400 and 100/200, so the picture becomes 200 x 100 and loses
    // 50 columns at either side. What remains is source columns 100 to 299: pixel 2 comes from
    // about column 104, red, and pixel 97 from about 294, blue. Green at either place would mean
    // an off-centre cut.
    auto square = wide->croppedImageForSize({100, 100});
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(square->pixelBounds(), pf::Rect(0, 0, 100, 100));
    EXPECT_EQ(square->image()->pixelAt(2, 50), kRed);
    EXPECT_EQ(square->image()->pixelAt(97, 50), kBlue);
    // A tall target of a wide picture keeps its full height.
    auto tall = wide->croppedImageForSize({50, 200});
    ASSERT_NE(tall, nullptr);
    EXPECT_EQ(tall->pixelBounds(), pf::Rect(0, 0, 50, 200));
    EXPECT_EQ(wide->croppedImageForSize({0, 10}), nullptr);
}

TEST(KRXImage, DeletterboxingCutsUniformBarsOnly) {
    auto letterboxed = paintedImage(400, 300, [](int x, int y) {
        return y < 50 || y >= 250 ? kBlack : x < 200 ? kRed : kBlue;
    });
    auto cut = letterboxed->deletterboxedImage();
    // Rows 50 to 249 remain, 200 in all, and the new top-left pixel is the old (0, 50).
    EXPECT_EQ(cut->pixelBounds(), pf::Rect(0, 0, 400, 200));
    EXPECT_EQ(cut->image()->pixelAt(0, 0), kRed);

    // Pillar bars at the sides, with a little noise in the black.
    auto pillarboxed = paintedImage(300, 100, [](int x, int y) {
        // The bars alternate between 0 and 5 in every channel, so a test for exactly equal pixels
        // would miss them. Columns 40 to 259 remain, 220 wide.
        if (x < 40 || x >= 260) return (x + y) % 2 ? kBlack : 0xff050505u;
        return y < 50 ? kRed : kBlue;
    });
    EXPECT_EQ(pillarboxed->deletterboxedImage()->pixelBounds(), pf::Rect(0, 0, 220, 100));

    // A picture of one colour is uniform from edge to edge. Cutting all of it would leave nothing,
    // so the picture itself comes back.
    auto plain = paintedImage(20, 10, [](int, int) { return kGreen; });
    EXPECT_EQ(plain->deletterboxedImage(), plain);
    // Here no edge row or column is uniform, so there is no bar to cut.
    auto content = paintedImage(20, 10, [](int x, int y) { return (x + y) % 2 ? kRed : kBlue; });
    EXPECT_EQ(content->deletterboxedImage(), content);
}
