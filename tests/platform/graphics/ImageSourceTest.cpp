/*
 * Checks that an image source reports size, orientation, alpha and type correctly, that the
 * pictures and thumbnails made from it come out upright, and that unusable data is refused with an
 * error. Sample pictures are built in memory with a coloured mark in one corner, so a wrong
 * rotation shows up in a single pixel. The tagged JPEGs also need a scratch folder and an external
 * tool, and come back empty when that fails.
 */
#include "platform/graphics/ImageSource.h"

#include "platform/base/Error.h"
#include "platform/graphics/Image.h"

#include "tests/support/TestImages.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

namespace {

using pf::ImageSource;

TEST(ImageSource, DescribesPicturesWithoutDecodingThem) {
    vtest::TestRoot root;
    pf::Bytes tagged = vtest::taggedJPEG(400, 300, 6, root.path());
    ASSERT_FALSE(tagged.empty()) << "exiftool is needed (scripts/install-deps)";
    struct Case {
        const char* label;
        pf::Bytes data;
        // Sizes are those of the upright picture: 400x300 stored with orientation 6 is described
        // as 300x400, while orientation 3, a half turn, keeps 400x300.
        int width, height, orientation;
        bool alpha;
        const char* type;
    } cases[] = {
        {"plain JPEG", vtest::markedJPEG(400, 300), 400, 300, 1, false, "public.jpeg"},
        {"JPEG tagged 6", tagged, 300, 400, 6, false, "public.jpeg"},
        {"JPEG tagged 3", vtest::taggedJPEG(400, 300, 3, root.path()), 400, 300, 3, false, "public.jpeg"},
        {"translucent PNG", vtest::markedPNG(64, 32, true), 64, 32, 1, true, "public.png"},
        // The GIF decoder always gives an alpha channel: any GIF may have a transparent colour.
        {"GIF", vtest::redGIF(), 1, 1, 1, true, "com.compuserve.gif"},
    };
    for (const auto& c : cases) {
        pf::Ref<ImageSource> source = ImageSource::imageSourceWithData(c.data);
        ASSERT_TRUE(source) << c.label;
        EXPECT_EQ(source->width(), c.width) << c.label;
        EXPECT_EQ(source->height(), c.height) << c.label;
        EXPECT_EQ(source->orientation(), c.orientation) << c.label;
        EXPECT_EQ(source->hasAlpha(), c.alpha) << c.label;
        EXPECT_EQ(source->type(), c.type) << c.label;
        // The decoded picture must agree with the size described beforehand, so callers can lay
        // out from the description alone.
        pf::Ref<pf::Image> image = source->createImage();
        ASSERT_TRUE(image) << c.label;
        EXPECT_EQ(image->width(), c.width) << c.label;
        EXPECT_EQ(image->height(), c.height) << c.label;
    }
}

TEST(ImageSource, PicturesComeOutUprightAndThumbnailsAreNeverEnlarged) {
    vtest::TestRoot root;
    pf::Bytes tagged = vtest::taggedJPEG(400, 300, 6, root.path());
    ASSERT_FALSE(tagged.empty());
    pf::Ref<ImageSource> source = ImageSource::imageSourceWithData(tagged);
    ASSERT_TRUE(source);
    // Orientation 6 shows the stored picture turned a quarter clockwise: its top-left corner
    // ends at the top right.
    pf::Ref<pf::Image> upright = source->createImage();
    ASSERT_TRUE(upright);
    // Sampled 5 pixels in from the edges and compared with a tolerance, since JPEG does not keep
    // colours exact.
    EXPECT_TRUE(vtest::pixelNear(upright->pixelAt(upright->width() - 5, 5), vtest::kTestImageMark));
    EXPECT_TRUE(vtest::pixelNear(upright->pixelAt(5, 5), vtest::kTestImageBody));

    // The limit applies to the longer side of the upright 300x400 picture: 200 gives 200 / 400 =
    // 0.5, so 150x200. With 1920 the scale would exceed 1, and the original size is kept.
    struct Case { int maxPixelSize, width, height; } cases[] = {
        {200, 150, 200}, {100, 75, 100}, {400, 300, 400}, {1920, 300, 400}};
    for (const auto& c : cases) {
        pf::Ref<pf::Image> thumbnail = source->createThumbnail(c.maxPixelSize);
        ASSERT_TRUE(thumbnail) << c.maxPixelSize;
        EXPECT_EQ(thumbnail->width(), c.width) << c.maxPixelSize;
        EXPECT_EQ(thumbnail->height(), c.height) << c.maxPixelSize;
        // Thumbnails must be turned as well, so the mark is again at the top right, even in the
        // one just 75 pixels wide.
        EXPECT_TRUE(vtest::pixelNear(thumbnail->pixelAt(thumbnail->width() - 2, 2), vtest::kTestImageMark))
            << c.maxPixelSize;
    }
    pf::Ref<ImageSource> wide = ImageSource::imageSourceWithData(vtest::markedJPEG(1000, 500));
    ASSERT_TRUE(wide);
    // Here the width is the longer side: 400 / 1000 = 0.4 gives 400x200.
    pf::Ref<pf::Image> thumbnail = wide->createThumbnail(400);
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->width(), 400);
    EXPECT_EQ(thumbnail->height(), 200);
}

TEST(ImageSource, RefusesWhatIsNotAWholePicture) {
    pf::Bytes jpeg = vtest::markedJPEG(64, 64);
    // Starts like a real JPEG but ends after 20 bytes, so a check of the first bytes alone would
    // not refuse it.
    pf::Bytes header(jpeg.begin(), jpeg.begin() + 20);
    // 20000 x 20000 claimed by a PNG header: refused before anything that size is allocated.
    pf::Bytes huge = vtest::markedPNG(4, 4);
    // In a PNG the width is at byte 16 and the height at byte 20, each four bytes with the highest
    // first: 0x4E20 is 20000.
    for (int i : {16, 20}) {
        huge[i] = 0; huge[i + 1] = 0; huge[i + 2] = 0x4E; huge[i + 3] = 0x20;
    }
    const pf::Bytes cases[] = {{}, pf::Bytes{'n', 'o', 't'}, header, huge};
    for (const auto& data : cases) {
        // Declared inside the loop so that an error left by one case cannot satisfy the check for
        // the next.
        pf::Ref<pf::Error> error;
        EXPECT_FALSE(ImageSource::imageSourceWithData(data, &error)) << data.size();
        EXPECT_TRUE(error) << data.size();
    }
    // A file that cannot be read gives null as well, and the error argument may be left out.
    EXPECT_FALSE(ImageSource::imageSourceWithContentsOfFile("/nonexistent/file.png"));
}

}  // namespace
