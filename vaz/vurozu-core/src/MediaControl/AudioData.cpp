/*
 * Reads one fixed-size audio record from the buffer's current position, stopping at the first
 * field that fails.
 */
#include "vaz/vurozu-core/src/MediaControl/AudioData.h"

#include "vaz/vurozu-core/src/MediaControl/Buffer.h"

namespace duzuraz::mediacontrol {

std::shared_ptr<AudioData> AudioData::create(Buffer& buffer) {
    auto data = std::make_shared<AudioData>();
    bool ok = true;
    // The order and widths are the layout: 1 + 2 + 1 + 1 + 4 + 3 bytes make `kSize`, 12.
    data->flags_ = buffer.getByte(ok);
    if (ok) data->pid_ = buffer.getShort(ok);
    if (ok) data->audioFormat_ = buffer.getByte(ok);
    if (ok) data->channelCount_ = buffer.getByte(ok);
    if (ok) data->sampleCount_ = buffer.getInt(ok);
    if (ok) data->languageCode_ = buffer.getString(3, ok);
    if (!ok) return nullptr;
    return data;
}

}  // namespace duzuraz::mediacontrol
