/*
 * Fills a VideoData from consecutive fields of 1+2+1+2+2+2+2+8+2 bytes, the 22 of kSize. The first
 * failed read stops the later ones, and the partly filled record is dropped for null.
 */
#include "vaz/vurozu-core/src/MediaControl/VideoData.h"

#include "vaz/vurozu-core/src/MediaControl/Buffer.h"

namespace duzuraz::mediacontrol {

std::shared_ptr<VideoData> VideoData::create(Buffer& buffer) {
    auto data = std::make_shared<VideoData>();
    bool ok = true;
    data->flags_ = buffer.getByte(ok);
    if (ok) data->pid_ = buffer.getShort(ok);
    if (ok) data->videoType_ = buffer.getByte(ok);
    if (ok) data->width_ = buffer.getShort(ok);
    if (ok) data->height_ = buffer.getShort(ok);
    if (ok) data->parX_ = buffer.getShort(ok);
    if (ok) data->parY_ = buffer.getShort(ok);
    if (ok) data->averageFrameTime_ = buffer.getLong(ok);
    if (ok) data->averageBitRate_ = buffer.getShort(ok);
    if (!ok) return nullptr;
    return data;
}

}  // namespace duzuraz::mediacontrol
