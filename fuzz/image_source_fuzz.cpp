// Picture headers from any bytes: describing them never crashes, a described picture is upright
// in the size it claims, and its thumbnails never exceed the size asked.
#include "platform/base/Check.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageSource.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pf::Ref<pf::ImageSource> source = pf::ImageSource::imageSourceWithData(pf::Bytes(data, data + size));
    if (!source) return 0;
    PF_CHECK(source->orientation() >= 1 && source->orientation() <= 8);
    PF_CHECK(source->width() > 0 && source->height() > 0);
    if (pf::Ref<pf::Image> thumbnail = source->createThumbnail(64))
        PF_CHECK(std::max(thumbnail->width(), thumbnail->height()) <= 64);
    return 0;
}
