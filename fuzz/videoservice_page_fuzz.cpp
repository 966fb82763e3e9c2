// A video page of the video service from any bytes: reading never crashes, every video read has
// an identifier, and each rendition asked for is one of the video's own with a URL.
#include "platform/base/Check.h"
#include "platform/foundation/JSON.h"
#include "platform/videoservice/YTVideo.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto page = pf::JSONObjectWithData(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!page) return 0;
    for (const auto& video : YTVideo::videosWithServiceEntries((*page)["videos"])) {
        PF_CHECK(!video->shortID().empty());
        for (int32_t profile : {3, 8, 0, -1})
            if (auto reference = video->videoReferenceForProfile(profile)) {
                PF_CHECK(reference->profile() == profile);
                PF_CHECK(!reference->contentURL().isNull());
            }
        (void)video->dateAdded();
    }
    return 0;
}
