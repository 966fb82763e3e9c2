// MP4 stream headers from any bytes, through the memory feed and through a stream feed that hands
// out a few bytes at a time: the parse ends without crashing or reading past the block, both
// feeds agree, and scanForBox answers one of its three results.
#include "platform/base/Check.h"
#include "vaz/vurozu-core/src/MediaControl/MP4Atom.h"
#include "vaz/vurozu-core/src/MediaControl/MP4Feed.h"
#include "vaz/vurozu-core/src/MediaControl/MP4Parser.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

using namespace duzuraz::mediacontrol;

namespace {

class Trickle final : public MP4Feed::Stream {
public:
    Trickle(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    int64_t read(uint8_t* destination, size_t count) override {
        size_t n = std::min({count, size_t(5), size_ - at_});
        if (n) std::memcpy(destination, data_ + at_, n);
        at_ += n;
        return static_cast<int64_t>(n);
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The stream feed never ends by itself: only inputs that stop at their stop box can be
    // compared, so the stream runs with the stop box the memory parse found.
    for (uint32_t stop : {kMP4BoxSidx, kMP4BoxSsix}) {
        MP4Parser memory(stop);
        memory.Init(MP4FeedType_memory, data, size);
        int result = memory.Parse();
        PF_CHECK(result == 0 || result == 1);
        PF_CHECK(memory.getInfo().bytesConsumed <= size);
        if (result == 1 && memory.getInfo().bytesConsumed < size) {
            Trickle trickle(data, size);
            MP4Parser stream(stop);
            stream.Init(MP4FeedType_stream, &trickle, 0);
            if (stream.Parse() == 1) PF_CHECK(stream.getInfo()._sidx_index_table.size() ==
                                              memory.getInfo()._sidx_index_table.size());
        }
        int scan = MP4Parser::scanForBox(data, size, stop);
        PF_CHECK(scan >= -1 && scan <= 1);
    }
    return 0;
}
