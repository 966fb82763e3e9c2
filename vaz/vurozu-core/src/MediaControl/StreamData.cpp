/*
 * Reads the stream data record field by field in stored order; the first failed read stops the
 * rest and makes the result null, so no half-filled record gets out.
 */
#include "vaz/vurozu-core/src/MediaControl/StreamData.h"

#include "vaz/vurozu-core/src/MediaControl/Buffer.h"

namespace duzuraz::mediacontrol {

namespace {

// 100-ns units to milliseconds.
constexpr int64_t kTicksPerMillisecond = 10000;

}  // namespace

std::shared_ptr<StreamData> StreamData::create(Buffer& buffer) {
    auto data = std::make_shared<StreamData>();
    bool ok = true;
    data->fileSize_ = buffer.getInt(ok);
    if (ok) data->fileId_ = buffer.getString(16, ok);
    if (ok) data->creationTime_ = buffer.getLong(ok) / kTicksPerMillisecond;
    if (ok) data->preroll_ = buffer.getLong(ok) / kTicksPerMillisecond;
    // The preroll must be known by now: a stored 600000000 with a preroll of 5000 ms gives 60000 -
    // 5000 = 55000.
    if (ok) data->duration_ = buffer.getLong(ok) / kTicksPerMillisecond - data->preroll_;
    if (ok) data->wrapInterval_ = buffer.getLong(ok);
    if (ok) data->alignmentOffset_ = buffer.getByte(ok);
    if (ok) data->toolsVersion_ = buffer.getLong(ok);
    if (!ok) return nullptr;
    return data;
}

}  // namespace duzuraz::mediacontrol
