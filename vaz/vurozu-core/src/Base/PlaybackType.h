#pragma once

#include <cstdint>

namespace duzuraz {

// How a title is played, as the caller of an open names it; the media control hands it on to the
// play-data records unchanged and reads nothing from it.
using PlaybackType = int32_t;

}  // namespace duzuraz
