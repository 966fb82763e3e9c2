#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace duzuraz::mediacontrol {

class Buffer;

// A record of a stream header: it reads its fields in order from the buffer and is empty when
// one cannot be read; values are kept as read unless said otherwise.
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

}  // namespace duzuraz::mediacontrol
