// Stream segments from any bytes: the timed-metadata scanner never crashes, never hands out a
// tag longer than its limit or one whose ID3 header claims more than it holds, finds the same
// tags however the bytes are split, and every tag it finds reads without crashing.
#include "platform/base/Check.h"
#include "platform/media/PFMetadataItem.h"
#include "platform/media/TimedMetadataScanner.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pf::TimedMetadataScanner whole;
    whole.append(data, size);
    whole.finish();
    auto tags = whole.takeTags();

    // The first byte picks how the rest arrives in pieces.
    pf::TimedMetadataScanner pieces;
    size_t step = size ? size_t(data[0] % 200) + 1 : 1;
    for (size_t at = 0; at < size; at += step) pieces.append(data + at, std::min(step, size - at));
    pieces.finish();
    auto again = pieces.takeTags();
    PF_CHECK(again.size() == tags.size());

    for (size_t i = 0; i < tags.size(); ++i) {
        const auto& tag = tags[i];
        PF_CHECK(tag.bytes.size() <= pf::TimedMetadataScanner::kMaximumTagSize);
        PF_CHECK(pf::id3TagLength(tag.bytes.data(), tag.bytes.size()) == tag.bytes.size());
        PF_CHECK(again[i].bytes == tag.bytes);
        (void)pf::readID3Tag(tag.bytes);
    }
    (void)pf::readID3Tag(pf::Bytes(data, data + size));
    return 0;
}
