#pragma once

#include "platform/base/Value.h"

#include <cstdint>
#include <string>

namespace vtest {

// Pixels of the test pictures: the body colour, and a mark in the stored top-left corner that
// shows where a turned picture's corner went.
inline constexpr uint32_t kTestImageBody = 0xFF2040A0u;
inline constexpr uint32_t kTestImageMark = 0xFFFF0000u;
inline constexpr int kTestImageMarkSide = 20;

// A JPEG (or PNG) of that size with the mark, in the test's files.
pf::Bytes markedJPEG(int width, int height);
pf::Bytes markedPNG(int width, int height, bool translucent = false);
// The JPEG with an EXIF orientation tag written by exiftool; empty when exiftool is missing.
pf::Bytes taggedJPEG(int width, int height, int orientation, const std::string& scratchFolder);
// A one-pixel red GIF.
pf::Bytes redGIF();

// Whether a pixel is near a colour (JPEG is lossy).
bool pixelNear(uint32_t pixel, uint32_t colour, int tolerance = 40);

}  // namespace vtest
