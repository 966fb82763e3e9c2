/*
 * Paints a flat picture with a marked corner, encodes it as JPEG or PNG, and can have exiftool tag
 * the JPEG. Tagging leaves the stored pixels as they are, so where the mark lands after decoding
 * tells whether the tag was applied. A failed encoding, write or command gives empty bytes.
 */
#include "tests/support/TestImages.h"

#include "platform/foundation/FileSystem.h"
#include "platform/graphics/Image.h"

#include <cstdlib>
#include <vector>

namespace vtest {

namespace {

pf::Ref<pf::Image> markedImage(int width, int height, uint32_t body) {
    std::vector<uint32_t> pixels(size_t(width) * height, body);
    // A picture smaller than the mark is filled only to its own edges: 10 by 50 gets a mark 10
    // wide and 20 high.
    for (int y = 0; y < kTestImageMarkSide && y < height; ++y)
        for (int x = 0; x < kTestImageMarkSide && x < width; ++x) pixels[size_t(y) * width + x] = kTestImageMark;
    return pf::Image::imageWithPixels(width, height, pixels.data());
}

}  // namespace

pf::Bytes markedJPEG(int width, int height) {
    return markedImage(width, height, kTestImageBody)->jpegData(0.95).value_or(pf::Bytes());
}

// The translucent body halves 0x20, 0x40 and 0xA0 to 0x10, 0x20 and 0x50 under alpha 0x80; the
// mark stays opaque.
pf::Bytes markedPNG(int width, int height, bool translucent) {
    // Premultiplied half-transparent body.
    uint32_t body = translucent ? 0x80102050u : kTestImageBody;
    return markedImage(width, height, body)->pngData().value_or(pf::Bytes());
}

pf::Bytes taggedJPEG(int width, int height, int orientation, const std::string& scratchFolder) {
    std::string path = scratchFolder + "/tagged-" + std::to_string(orientation) + ".jpg";
    pf::Bytes jpeg = markedJPEG(width, height);
    if (!pf::writeFileAtomically(path, jpeg)) return {};
    // With -n exiftool takes the orientation as a number, not as words.
    std::string command = "exiftool -q -overwrite_original -n -Orientation=" +
                          std::to_string(orientation) + " '" + path + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return {};
    return pf::readFile(path).value_or(pf::Bytes());
}

pf::Bytes redGIF() {
    const uint8_t gif[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xff, 0, 0, 0, 0, 0,
                           ',', 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 'D', 1, 0, ';'};
    return pf::Bytes(gif, gif + sizeof gif);
}

// Alpha counts like the other channels. At tolerance 40, 0xD7 still matches 0xFF and 0xD6 does
// not.
bool pixelNear(uint32_t pixel, uint32_t colour, int tolerance) {
    for (int shift : {0, 8, 16, 24}) {
        int a = int((pixel >> shift) & 0xff), b = int((colour >> shift) & 0xff);
        if (std::abs(a - b) > tolerance) return false;
    }
    return true;
}

}  // namespace vtest
