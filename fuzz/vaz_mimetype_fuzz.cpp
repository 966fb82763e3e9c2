// Stream MIME types from any text, and the codec list drawn from them: parsing ends, never
// crashes, and every codec parameter belongs to an entry of its list.
#include "platform/base/Check.h"
#include "vaz/vurozu-core/src/Streaming/MimeCodec.h"
#include "vaz/vurozu-core/src/Streaming/MimeType.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    duzuraz::ase::MimeType mime;
    if (mime.parse(text)) PF_CHECK(mime.isValid() && mime.getMediaType() >= 0);
    duzuraz::ase::MimeCodec codec(mime);
    duzuraz::ase::MimeCodec list;
    (void)list.parse(text, size % 2 == 1);
    for (const duzuraz::ase::MimeCodec* c : {&codec, &list}) {
        for (const auto& entry : c->getMpeg4AudioParameters()) PF_CHECK(entry.first < c->getAudioTypes().size());
        for (const auto& entry : c->getMpeg4VideoParameters()) PF_CHECK(entry.first < c->getVideoTypes().size());
        for (const auto& entry : c->getAvcParameters()) PF_CHECK(entry.first < c->getVideoTypes().size());
    }
    return 0;
}
