// ID3 tags and stream headers from any bytes: the carrier's header range lies inside the bytes,
// the stream header and transport packet readers never read outside their range, and a header
// that reads has chunks that fit its index.
#include "platform/base/Check.h"
#include "vaz/vurozu-core/src/MediaControl/Buffer.h"
#include "vaz/vurozu-core/src/MediaControl/DuzurazTopHeader.h"
#include "vaz/vurozu-core/src/MediaControl/ID3Header.h"
#include "vaz/vurozu-core/src/MediaControl/IndexData.h"
#include "vaz/vurozu-core/src/MediaControl/StreamHeader.h"
#include "vaz/vurozu-core/src/MediaControl/TransportPacket.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace duzuraz::mediacontrol;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    const int length = static_cast<int>(size);
    // A copy of exactly the input's length, so that the sanitizer sees any read past it.
    const std::vector<uint8_t> bytes(data, data + size);
    const uint8_t* start = bytes.data();

    if (auto id3 = ID3Header::create(start, length)) {
        PF_CHECK(id3->dataOffset() >= 0 && id3->headerSize() >= 0);
        PF_CHECK(int64_t(id3->dataOffset()) + id3->headerSize() <= length);
        Buffer carried(start, id3->dataOffset(), id3->headerSize());
        (void)StreamHeader::create(carried);
    }

    Buffer buffer(start, length);
    if (auto header = StreamHeader::create(buffer)) {
        PF_CHECK(buffer.getIndex() <= length);
        if (auto index = header->getIndexData())
            PF_CHECK(index->getChunks().size() * 21 <= size);
    }

    if (auto packet = TransportPacket::create(start, length))
        PF_CHECK(packet->getPayload() >= start && packet->getPayload() <= start + size);
    (void)DuzurazTopHeader::create(start, length);

    Buffer bits(start, length);
    bool ok = true;
    for (size_t i = 0; ok && i < 64; ++i) (void)bits.getBits(static_cast<int>(i % 34), ok);
    return 0;
}
