/*
 * Exercises Image by decoding bytes and comparing sizes, error codes and 32-bit premultiplied ARGB
 * pixels. Input comes either from Image's own PNG and JPEG encoders or from small files assembled
 * byte by byte, whose pixels are known without trusting an encoder. Good input is decoded and read
 * back pixel by pixel, while cut or altered input may still give an image, but a null result has
 * to come with an error. The helpers share no mutable state, so the tests can run in any order.
 */
#include "platform/base/Error.h"
#include "platform/graphics/Image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using pf::Bytes;
using pf::Image;
using pf::Ref;

namespace {

// Red, green / blue, half-transparent white (premultiplied).
Ref<Image> quad() {
    // Rows run from the top left, with alpha in the highest byte. In the last pixel no colour
    // channel exceeds its alpha of 0x80, which premultiplied form requires.
    const uint32_t pixels[] = {0xffff0000, 0xff00ff00, 0xff0000ff, 0x80808080};
    return Image::imageWithPixels(2, 2, pixels);
}

uint32_t channel(uint32_t pixel, int shift) { return (pixel >> shift) & 0xff; }

// A 24-bit bottom-up BMP of one row: blue then white.
Bytes twoPixelBMP() {
    Bytes b = {'B', 'M'};
    auto put32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i))); };
    auto put16 = [&](uint16_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); };
    // File size, reserved field, then the offset of the pixels: 14 bytes of file header plus 40 of
    // info header, so 54 of 62 bytes.
    put32(14 + 40 + 8); put32(0); put32(14 + 40);
    put32(40); put32(2); put32(1); put16(1); put16(24); put32(0); put32(8);
    put32(2835); put32(2835); put32(0); put32(0);
    // BMP rows are padded to a multiple of four bytes, so two pixels of three bytes take 8 bytes,
    // not 6. The 8 also appears in both size fields above.
    for (uint8_t v : {255, 0, 0, 255, 255, 255, 0, 0}) b.push_back(v);  // BGR BGR + padding
    return b;
}

// A one-pixel green TIFF, uncompressed RGB, little-endian.
Bytes greenTIFF() {
    Bytes b = {'I', 'I', 42, 0, 8, 0, 0, 0};
    auto put16 = [&](uint16_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); };
    auto put32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i))); };
    // A directory entry is 12 bytes. A single 16-bit value can be written with put32 because
    // little-endian order puts its low bytes first, where a reader looks for them.
    auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        put16(tag), put16(type), put32(count), put32(value);
    };
    // The directory starts at 8 and takes 2 bytes of count, nine entries and a 4-byte link, so
    // bitsAt is 122 and pixelsAt 128. Adding an entry means changing the 9 here and in put16, and
    // entries must stay in ascending tag order.
    const uint32_t bitsAt = 8 + 2 + 9 * 12 + 4, pixelsAt = bitsAt + 6;
    put16(9);
    entry(256, 3, 1, 1);         // width
    entry(257, 3, 1, 1);         // height
    // Three 16-bit values need 6 bytes and don't fit the 4-byte value field, so the entry holds
    // their offset instead.
    entry(258, 3, 3, bitsAt);    // 8 bits per sample, three samples
    entry(259, 3, 1, 1);         // no compression
    entry(262, 3, 1, 2);         // RGB
    entry(273, 4, 1, pixelsAt);  // strip offset
    entry(277, 3, 1, 3);         // samples per pixel
    entry(278, 3, 1, 1);         // rows per strip
    entry(279, 4, 1, 3);         // strip byte count
    put32(0);
    put16(8), put16(8), put16(8);
    b.insert(b.end(), {0, 255, 0});
    return b;
}

// A one-pixel red GIF.
const uint8_t kRedGIF[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xff, 0, 0, 0, 0, 0,
                           ',', 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 'D', 1, 0, ';'};

uint32_t crc32(const uint8_t* data, size_t length) {
    uint32_t crc = 0xffffffff;
    for (size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        // The subtraction gives all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

// A PNG signature, a valid header chunk claiming a huge picture and the start of its data.
Bytes hugePNGHeader() {
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13};
    // 0x9c40 is 40000, so the header claims 40000 x 40000 pixels, or 6.4 GB at four bytes each.
    Bytes chunk = {'I', 'H', 'D', 'R', 0, 0, 0x9c, 0x40, 0, 0, 0x9c, 0x40, 8, 6, 0, 0, 0};
    // PNG checksums cover the chunk's type and data but not its length. The checksum has to match,
    // or the file would count as corrupt before its size mattered.
    uint32_t crc = crc32(chunk.data(), chunk.size());
    b.insert(b.end(), chunk.begin(), chunk.end());
    for (int i = 3; i >= 0; --i) b.push_back(uint8_t(crc >> (8 * i)));
    b.insert(b.end(), {0, 0, 0, 16, 'I', 'D', 'A', 'T', 0x78, 0x9c});
    return b;
}

}  // namespace

TEST(Image, PNGRoundTripKeepsPremultipliedPixelsExactly) {
    auto image = quad();
    auto png = image->pngData();
    ASSERT_TRUE(png);
    auto decoded = Image::imageWithData(*png);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width(), 2);
    EXPECT_EQ(decoded->aspectRatio(), 1.0);
    // PNG stores colours without premultiplication, so the half-transparent pixel goes 0x80 to
    // 0xff and back to 0x80 without rounding loss.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) EXPECT_EQ(decoded->pixelAt(x, y), image->pixelAt(x, y)) << x << "," << y;
}

TEST(Image, DecodesJPEGGIFTIFFAndBMPAndHonoursJPEGQuality) {
    std::vector<uint32_t> gradient(64 * 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) gradient[size_t(y) * 64 + x] = 0xff000000 | uint32_t(x * 4) << 16 | uint32_t(y * 8);
    auto source = Image::imageWithPixels(64, 32, gradient.data());
    auto best = source->jpegData(1.0);
    auto worst = source->jpegData(0.05);
    ASSERT_TRUE(best && worst);
    EXPECT_LT(worst->size(), best->size());
    auto jpeg = Image::imageWithData(*best);
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(jpeg->size(), (pf::Size{64, 32}));
    // Red at x = 40 was written as 40 * 4 = 160. JPEG is lossy even at full quality, hence the
    // tolerance.
    EXPECT_NEAR(double(channel(jpeg->pixelAt(40, 10), 16)), 160, 6);

    auto gif = Image::imageWithData(kRedGIF, sizeof kRedGIF);
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->pixelAt(0, 0), 0xffff0000u);

    auto tiff = Image::imageWithData(greenTIFF());
    ASSERT_TRUE(tiff);
    EXPECT_EQ(tiff->pixelAt(0, 0), 0xff00ff00u);

    auto bmp = Image::imageWithData(twoPixelBMP());
    ASSERT_TRUE(bmp);
    EXPECT_EQ(bmp->pixelAt(0, 0), 0xff0000ffu);
    EXPECT_EQ(bmp->pixelAt(1, 0), 0xffffffffu);
}

TEST(Image, BadDataGivesNullAndAnErrorNeverACrash) {
    auto png = *quad()->pngData();
    Bytes truncated(png.begin(), png.begin() + long(png.size() / 2));
    Bytes flipped = png;
    // The signature and header chunk fill the first 33 bytes and stay intact, so the damage falls
    // on later chunks.
    for (size_t i = 40; i < flipped.size(); i += 3) flipped[i] ^= 0x5a;
    const struct {
        const char* name;
        Bytes data;
        int64_t code;
    } cases[] = {
        {"empty", {}, pf::kImageErrorCorrupt},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o'}, pf::kImageErrorCorrupt},
        {"truncated PNG", truncated, pf::kImageErrorCorrupt},
        {"damaged PNG", flipped, pf::kImageErrorCorrupt},
        {"truncated GIF", Bytes(kRedGIF, kRedGIF + 20), pf::kImageErrorCorrupt},
        {"huge PNG", hugePNGHeader(), pf::kImageErrorTooLarge},
    };
    for (const auto& c : cases) {
        // Declared anew for each case, so an error left by an earlier one can't satisfy the check.
        Ref<pf::Error> error;
        EXPECT_FALSE(Image::imageWithData(c.data, &error)) << c.name;
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->domain(), pf::kImageErrorDomain) << c.name;
        EXPECT_EQ(error->code(), c.code) << c.name;
    }
    Ref<pf::Error> error;
    EXPECT_FALSE(Image::imageWithContentsOfFile("/nonexistent/picture.png", &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), pf::kImageErrorUnreadable);
}

TEST(Image, ScalesAndCropsInPixelBounds) {
    auto image = quad();
    auto big = image->scaledToSize(40, 20);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->size(), (pf::Size{40, 20}));
    EXPECT_EQ(big->aspectRatio(), 2.0);
    EXPECT_EQ(big->pixelAt(0, 0), 0xffff0000u);   // corners keep their colours
    EXPECT_EQ(big->pixelAt(39, 0), 0xff00ff00u);
    EXPECT_EQ(big->pixelAt(0, 19), 0xff0000ffu);

    // The rectangle reaches to (6, 6) but the image ends at (2, 2), leaving one pixel. A rectangle
    // wholly outside gives null rather than an empty image.
    auto corner = image->croppedToRect({1, 1, 5, 5});  // clipped to the image
    ASSERT_TRUE(corner);
    EXPECT_EQ(corner->size(), (pf::Size{1, 1}));
    EXPECT_EQ(corner->pixelAt(0, 0), 0x80808080u);
    EXPECT_FALSE(image->croppedToRect({5, 5, 2, 2}));
    EXPECT_FALSE(image->scaledToSize(0, 10));
}

TEST(Image, EveryTruncationAndDamageOfEachFormatIsAnsweredSafely) {
    std::vector<uint32_t> pixels(16 * 8);
    // Multiplying the index by a large odd constant scatters the colours, so the encoders get
    // noisy data instead of long runs. Alpha stays opaque.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xff000000 | uint32_t(i * 2654435761u & 0xffffff);
    auto source = Image::imageWithPixels(16, 8, pixels.data());
    const std::vector<Bytes> files = {*source->pngData(), *source->jpegData(0.9), twoPixelBMP(), greenTIFF(),
                                      Bytes(kRedGIF, kRedGIF + sizeof kRedGIF)};
    for (const Bytes& file : files) {
        // Starts with no bytes at all and stops one short of the whole file.
        for (size_t length = 0; length < file.size(); ++length) {
            Ref<pf::Error> error;
            auto image = Image::imageWithData(Bytes(file.begin(), file.begin() + long(length)), &error);
            // Some cuts still leave a whole picture (trailing chunks); otherwise an error says why.
            if (!image) {
                EXPECT_TRUE(error) << "cut at " << length << " of " << file.size();
            }
        }
        Bytes damaged = file;
        // Damage accumulates: each round alters one more byte and keeps the earlier changes.
        // Starting at 8 spares the leading bytes by which a format is recognised.
        for (size_t i = 8; i < damaged.size(); i += 7) {
            damaged[i] = uint8_t(damaged[i] ^ 0xA5);
            Ref<pf::Error> error;
            auto image = Image::imageWithData(damaged, &error);
            if (!image) {
                EXPECT_TRUE(error);
            } else {
                EXPECT_GT(image->width(), 0);
            }
        }
    }
}
