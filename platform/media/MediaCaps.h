#pragma once

#include <string>

#include <cstdint>
#include <vector>

typedef struct _GstCaps GstCaps;
typedef struct _GstSample GstSample;

namespace pf {

// "soun", "vide", "sbtl" or "" for the caps of a stream.
std::string mediaTypeForCaps(const GstCaps* caps);
// The four-character code of the stream's format ("mp4a", "avc1", "ac-3" …), "" when unknown.
std::string formatSubTypeForCaps(const GstCaps* caps);

// Video frames are taken as 32-bit words of premultiplied ARGB, the layout of pf::Image.
GstCaps* newFrameCaps();
// The frame's pixels, row after row without padding; false when the sample is no such frame.
bool copyFramePixels(GstSample* sample, int* width, int* height, std::vector<uint32_t>* pixels);

}  // namespace pf
