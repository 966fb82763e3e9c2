#pragma once

#include <cstdint>
#include <memory>

namespace duzuraz::mediacontrol {

class Buffer;

// A record of a stream header: it reads its fields in order from the buffer and is empty when
// one cannot be read; values are kept as read unless said otherwise.
class VideoData {
public:
    static constexpr int kSize = 22;
    static std::shared_ptr<VideoData> create(Buffer& buffer);

    int getFlags() const { return flags_; }
    int getPID() const { return pid_; }
    int getVideoType() const { return videoType_; }
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    int getParX() const { return parX_; }
    int getParY() const { return parY_; }
    int64_t getAverageFrameTime() const { return averageFrameTime_; }
    int getAverageBitRate() const { return averageBitRate_; }

private:
    int flags_ = 0;
    int pid_ = 0;
    int videoType_ = 0;
    int width_ = 0;
    int height_ = 0;
    int parX_ = 0;
    int parY_ = 0;
    int64_t averageFrameTime_ = 0;
    int averageBitRate_ = 0;
};

}  // namespace duzuraz::mediacontrol
