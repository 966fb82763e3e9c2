#pragma once

#include <string>

typedef struct _GstCaps GstCaps;

namespace pf {

// "soun", "vide", "sbtl" or "" for the caps of a stream.
std::string mediaTypeForCaps(const GstCaps* caps);
// The four-character code of the stream's format ("mp4a", "avc1", "ac-3" …), "" when unknown.
std::string formatSubTypeForCaps(const GstCaps* caps);

}  // namespace pf
