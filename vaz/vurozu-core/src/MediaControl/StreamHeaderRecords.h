#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace duzuraz::mediacontrol {

class Buffer;

// The entry records of a stream header. Each reads its fields in order from the buffer and is
// empty when one cannot be read; values are kept as read unless said otherwise.

// File and timing facts; the header's 100-ns times are kept in milliseconds.
class StreamData {
public:
    static constexpr int kSize = 61;
    static std::shared_ptr<StreamData> create(Buffer& buffer);

    int64_t getFileSize() const { return fileSize_; }
    const std::string& getFileID() const { return fileId_; }
    int64_t getCreationTime() const { return creationTime_; }
    int64_t getPreroll() const { return preroll_; }
    // Without the preroll.
    int64_t getDuration() const { return duration_; }
    int64_t getWrapInterval() const { return wrapInterval_; }
    int getAlignmentOffset() const { return alignmentOffset_; }
    int64_t getToolsVersion() const { return toolsVersion_; }

private:
    int64_t fileSize_ = 0;
    std::string fileId_;
    int64_t creationTime_ = 0;
    int64_t preroll_ = 0;
    int64_t duration_ = 0;
    int64_t wrapInterval_ = 0;
    int alignmentOffset_ = 0;
    int64_t toolsVersion_ = 0;
};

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

class AudioData {
public:
    static constexpr int kSize = 12;
    static std::shared_ptr<AudioData> create(Buffer& buffer);

    int getFlags() const { return flags_; }
    int getPID() const { return pid_; }
    int getAudioFormat() const { return audioFormat_; }
    int getChannelCount() const { return channelCount_; }
    int getSampleCount() const { return sampleCount_; }
    const std::string& getAudioLanguageCode() const { return languageCode_; }

private:
    int flags_ = 0;
    int pid_ = 0;
    int audioFormat_ = 0;
    int channelCount_ = 0;
    int sampleCount_ = 0;
    std::string languageCode_;
};

// One chunk of the stream index: where it starts in the stream, its size and its time.
class ChunkData {
public:
    static constexpr int kFixedSize = 21;
    // `blockSize` opaque bytes follow the fixed fields.
    static std::shared_ptr<ChunkData> create(Buffer& buffer, int blockSize);

    int getReserved() const { return reserved_; }
    // In milliseconds.
    int64_t getPTS() const { return pts_ / 10000; }
    // In the header's 100-ns units (the name is the format's).
    int64_t getPTSInNS() const { return pts_; }
    int64_t getStartOffset() const { return startOffset_; }
    int getChunkSize() const { return chunkSize_; }
    const std::vector<uint8_t>& getBlock() const { return block_; }

private:
    int reserved_ = 0;
    int64_t pts_ = 0;
    int64_t startOffset_ = 0;
    int chunkSize_ = 0;
    std::vector<uint8_t> block_;
};

// The stream's index of chunks.
class IndexData {
public:
    // `size` is the entry's: chunks are read while one fits whole in it.
    static std::shared_ptr<IndexData> create(Buffer& buffer, int size);

    int getFlags() const { return flags_; }
    const std::vector<std::shared_ptr<const ChunkData>>& getChunks() const { return chunks_; }

private:
    int flags_ = 0;
    std::vector<std::shared_ptr<const ChunkData>> chunks_;
};

}  // namespace duzuraz::mediacontrol
