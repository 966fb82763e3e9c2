/*
 * Makes a WebP file from known pixels with an external encoder, decodes it and compares size and
 * colours, then cuts the same file short and expects a corrupt-image error. The encoder is
 * optional: without it the helper returns no bytes and the test is skipped, not failed.
 */
#include "platform/base/Error.h"
#include "platform/graphics/Image.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using pf::Bytes;
using pf::Image;
using pf::Ref;

namespace {

// Encodes `image` losslessly with the WebP command-line encoder; empty when it is not installed.
Bytes webpOf(const Image& image, const vtest::TestRoot& root) {
    std::string png = root.pathFor("in.png"), webp = root.pathFor("out.webp");
    if (!image.writePNGToFile(png)) return {};
    // Lossless mode is what allows the exact colour comparisons later. The quotes keep a path with
    // blanks in one piece.
    std::string command = "cwebp -quiet -lossless -exact '" + png + "' -o '" + webp + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) return {};
    std::ifstream in(webp, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(WebPImage, DecodesSizeAndColoursAndRefusesATruncatedFile) {
    vtest::TestRoot root;
    // Three by two: an opaque orange row over a blue one, so size, orientation and colour all show.
    const uint32_t pixels[] = {0xffff8000, 0xffff8000, 0xffff8000, 0xff0000ff, 0xff0000ff, 0xff0000ff};
    Bytes webp = webpOf(*Image::imageWithPixels(3, 2, pixels), root);
    if (webp.empty()) GTEST_SKIP() << "cwebp (Debian package webp) is not installed";
    ASSERT_EQ(std::string(webp.begin(), webp.begin() + 4), "RIFF");

    Ref<pf::Error> error;
    auto image = Image::imageWithData(webp, &error);
    ASSERT_TRUE(image) << (error ? error->description() : std::string("no error"));
    EXPECT_EQ(image->width(), 3);
    EXPECT_EQ(image->height(), 2);
    EXPECT_EQ(image->pixelAt(0, 0), 0xffff8000u);
    EXPECT_EQ(image->pixelAt(2, 0), 0xffff8000u);
    EXPECT_EQ(image->pixelAt(1, 1), 0xff0000ffu);

    // 12 bytes end right after the RIFF header and 20 after the first chunk's header, so the
    // decoder meets a missing chunk, a missing body and a body cut in half.
    for (size_t keep : {webp.size() / 2, size_t(12), size_t(20)}) {
        Bytes truncated(webp.begin(), webp.begin() + long(keep));
        // A fresh error in each round, so that one left from an earlier length cannot satisfy the
        // check.
        Ref<pf::Error> truncatedError;
        EXPECT_FALSE(Image::imageWithData(truncated, &truncatedError)) << keep << " bytes";
        ASSERT_TRUE(truncatedError) << keep << " bytes";
        EXPECT_EQ(truncatedError->domain(), pf::kImageErrorDomain);
        EXPECT_EQ(truncatedError->code(), pf::kImageErrorCorrupt);
    }
}
