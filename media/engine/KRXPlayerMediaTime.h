#pragma once

#include "media/model/GXTransportDataProvider.h"
#include "platform/media/MediaTime.h"

#include <string>
#include <vector>

class PFPlayerItem;

// Media-time helpers shared by the system player, its engine and the video cache.

// The asset keys loaded before an item is built, in the order they are asked for.
const std::vector<std::string>& KRXPlayerAssetKeysToLoad();
// Whether the item is ready and one of its tracks carries video.
bool KRXPlayerItemHasVideoTrack(const PFPlayerItem* item);
// The usable range (valid, numeric start and duration) that starts latest; of equal starts the
// first. The zero range when none is usable.
pf::MediaTimeRange KRXLatestTimeRange(const std::vector<pf::MediaTimeRange>& ranges);
// Seconds of a valid range with numeric times, else {0, 0}.
GXTimeRange KRXTimeRangeToGXTimeRange(const pf::MediaTimeRange& range);
