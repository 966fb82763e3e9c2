#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace duzuraz::mediacontrol {

class AudioData;
class Buffer;
class IFrameData;
class IFrameIndexOffsetObject;
class IndexData;
class StreamData;
class VideoData;

// The header that describes a stream: format version 0, then entries of a type and a size,
// each of which must lie whole in the bytes that remain. A later entry of a type replaces an
// earlier one.
class StreamHeader {
public:
    enum EntryType {
        ENTRY_STREAM_DATA = 1,
        ENTRY_VIDEO_DATA = 100,
        ENTRY_AUDIO_DATA = 101,
        ENTRY_IFRAME_INDEX_OFFSET = 104,
        ENTRY_INDEX = 120,
        ENTRY_IFRAME_DATA = 121,
    };

    // Empty when any field or entry cannot be read; the buffer is left where reading stopped.
    static std::shared_ptr<StreamHeader> create(Buffer& buffer);

    std::shared_ptr<const StreamData> getStreamData() const { return streamData_; }
    std::shared_ptr<const VideoData> getVideoData() const { return videoData_; }
    std::shared_ptr<const AudioData> getAudioData() const { return audioData_; }
    std::shared_ptr<const IndexData> getIndexData() const { return indexData_; }
    std::shared_ptr<const IFrameIndexOffsetObject> getIFrameIndexOffset() const { return iframeIndexOffset_; }
    std::shared_ptr<const IFrameData> getIFrameData() const { return iframeData_; }

private:
    [[nodiscard]] bool readEntry(Buffer& buffer, int type, int size);

    std::shared_ptr<const StreamData> streamData_;
    std::shared_ptr<const VideoData> videoData_;
    std::shared_ptr<const AudioData> audioData_;
    std::shared_ptr<const IndexData> indexData_;
    std::shared_ptr<const IFrameIndexOffsetObject> iframeIndexOffset_;
    std::shared_ptr<const IFrameData> iframeData_;
};

}  // namespace duzuraz::mediacontrol
