#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vtest {

// An ID3v2.3 frame; `claimed` lets a frame say it is longer than it is.
std::string id3Frame(const std::string& id, const std::string& body, uint32_t claimed = 0);
// An ID3v2.3 tag around `frames`; `claimed` lets the tag say it is longer than it is.
std::string id3Tag(const std::string& frames, uint32_t claimed = 0);

// Writes an MPEG transport stream of AAC audio with an ID3 metadata stream beside it, the
// way segmenters of timed metadata do: a program map naming the metadata stream, ID3 tags in
// PES packets stamped with their presentation time, on the audio's 90 kHz clock.
class TransportStreamWriter {
public:
    static constexpr int kAudioPID = 0x100;
    static constexpr int kMetadataPID = 0x102;

    void writeTables();
    void writeAudioFrame(const std::string& adts, uint64_t pts);
    void writeMetadata(const std::string& tag, uint64_t pts);
    // A metadata packet whose header flags a presentation time but holds no room for one.
    void writeMetadataWithoutRoomForItsTime(const std::string& tag);
    std::string take();

private:
    void writePackets(int pid, const std::string& payload, bool withPCR, uint64_t pcr);
    void writeSection(int pid, std::string section);
    std::string _out;
    uint8_t _counters[0x2000] = {};
};

// The ADTS frames of an AAC stream, with its sample rate.
std::vector<std::string> adtsFrames(const std::string& aac, int* sampleRate);

// An HLS presentation of `seconds` of AAC audio in 1 s transport-stream segments carrying the
// given ID3 tags at their times (seconds into the presentation), written in `folder` as
// "media.m3u8" and "seg0.ts" …; the stream clock starts at `clockStart` seconds. Answers the
// playlist's path, or "" when ffmpeg failed.
std::string hlsWithTimedID3(const std::string& folder, int seconds,
                            const std::vector<std::pair<double, std::string>>& tags, double clockStart = 10);

// The same as packed audio: 1 s segments "seg0.aac" … of ADTS frames, each opened by its tag
// of `segmentTags` (none where it is empty).
std::string hlsPackedAudioWithID3(const std::string& folder, const std::vector<std::string>& segmentTags);

}  // namespace vtest
