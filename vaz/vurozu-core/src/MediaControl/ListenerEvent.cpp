#include "vaz/vurozu-core/src/MediaControl/ListenerEvent.h"

#include "vaz/vurozu-core/src/Streaming/ManifestStream.h"

#include <algorithm>
#include <limits>

namespace duzuraz::mediacontrol {

namespace {

// Manifest values are signed and come from the service: a negative one reads as 0 and a rate too
// large for the record is capped rather than wrapped.
uint32_t nonNegative(int32_t value) { return value < 0 ? 0u : static_cast<uint32_t>(value); }

uint32_t bitsPerSecondOf(int32_t kbps) {
    const uint64_t bits = static_cast<uint64_t>(nonNegative(kbps)) * 1024u;
    return static_cast<uint32_t>(std::min<uint64_t>(bits, std::numeric_limits<uint32_t>::max()));
}

}  // namespace

StreamSelectedEvent::StreamSelectedEvent(IMediaControl::StreamType type, uint32_t bitsPerSecond, uint32_t startMs,
                                         uint32_t rebuffer, bool isHighDefinition, uint32_t frameWidth,
                                         uint32_t frameHeight, uint32_t aspectX, uint32_t aspectY)
    : info_{type, bitsPerSecond, isHighDefinition, frameWidth, frameHeight, aspectX, aspectY},
      startMs_(startMs),
      rebuffer_(rebuffer) {}

std::shared_ptr<StreamSelectedEvent> StreamSelectedEvent::forStream(IMediaControl::StreamType type,
                                                                    const ase::ManifestStream& stream,
                                                                    uint32_t startMs, uint32_t rebuffer) {
    const uint32_t width = nonNegative(stream.getWidth());
    return std::make_shared<StreamSelectedEvent>(type, bitsPerSecondOf(stream.getNominalBitrate()), startMs, rebuffer,
                                                 width >= 720, width, nonNegative(stream.getHeight()),
                                                 nonNegative(stream.getPixelAspectX()),
                                                 nonNegative(stream.getPixelAspectY()));
}

void StreamSelectedEvent::deliver(IMediaControl::Listener& listener) const {
    listener.streamSelected(info_, Ticks(true, startMs_, Ticks::kUnitMilliseconds), rebuffer_);
}

bool ErrorEvent::isMediaControlError(DZErrors error) {
    return (static_cast<uint32_t>(error) & 0xFFFF0000u) == static_cast<uint32_t>(DZErr_Category_McError);
}

std::shared_ptr<ErrorEvent> ErrorEvent::create(DZErrors error) {
    if (!isMediaControlError(error) && error != DZErr_Aborted) return nullptr;
    return std::shared_ptr<ErrorEvent>(new ErrorEvent(error));
}

}  // namespace duzuraz::mediacontrol
