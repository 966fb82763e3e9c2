#pragma once

#include <string>

class KRXDataCollection;
class KRXDataItem;

// Texts and counters the cloud photo screens share.
struct KRXHalvernUtils {
    // The line under a stream's title; empty until the streams carry their details.
    static std::string detailedTextForStream(const KRXDataCollection*) { return ""; }
    // The like button's title for a photo; empty until the photo actions exist.
    static std::string likeButtonTitleForItem(const KRXDataItem*) { return ""; }
    // Whether the hint on reaching the comments is still to be shown (and counts one showing).
    static bool decrementCommentsScreenTransitionInstructionsDisplayCount() { return false; }
};
