#pragma once

#include <memory>
#include <string>

namespace duzuraz::mediacontrol {

class Buffer;

// A record of a stream header: it reads its fields in order from the buffer and is empty when
// one cannot be read; values are kept as read unless said otherwise.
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

}  // namespace duzuraz::mediacontrol
