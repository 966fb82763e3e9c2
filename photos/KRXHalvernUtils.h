#pragma once

#include <cstdint>
#include <optional>
#include <string>

class KRXDataObject;

// Texts the cloud photo screens share (the line under an album's title, the like button's
// title) and the counter that limits how often the full-screen browser shows how to reach the
// comments. Main thread.
struct KRXHalvernUtils {
    static std::string likeButtonTitleForItem(const KRXDataObject* item);
    // Null when a stream's latest photo has no date.
    static std::optional<std::string> detailedTextForStream(const KRXDataObject* collection);
    static void setCommentsScreenTransitionInstructionsDisplayCount(uint32_t count);
    // No when the hint is used up; otherwise counts one showing.
    static bool decrementCommentsScreenTransitionInstructionsDisplayCount();
};
