#pragma once

#include "platform/base/Value.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace pf {

// Finds the ID3 tags a stream segment carries as it passes: the metadata stream of an MPEG
// transport stream (ID3 in PES packets, each stamped with its presentation time), or the one
// tag that opens a segment of packed audio. Bytes are fed in the pieces they arrive in; nothing
// the segment claims is trusted beyond the bytes it has.
class TimedMetadataScanner {
public:
    // A tag is at most this long; a longer one is dropped.
    static constexpr size_t kMaximumTagSize = 1024 * 1024;

    struct Tag {
        Bytes bytes;  // one whole ID3v2 tag, header included
        std::optional<double> presentationTime;  // seconds on the stream's 90 kHz clock
    };

    void append(const uint8_t* data, size_t size);
    // The segment ended: a metadata packet still open is complete now.
    void finish();

    // Tags found since the last call.
    std::vector<Tag> takeTags();
    // The earliest presentation time of any stream in the segment, where one was seen.
    std::optional<double> firstPresentationTime() const { return _firstTime; }

private:
    enum class Kind { Unknown, TransportStream, PackedAudio, Nothing };
    void readPacket(const uint8_t* packet);
    void readProgramAssociation(const uint8_t* section, size_t size);
    void readProgramMap(const uint8_t* section, size_t size);
    void finishMetadataPacket();
    void addTag(const uint8_t* data, size_t size, std::optional<double> time);
    static std::optional<double> presentationTimeOfPacketHeader(const uint8_t* data, size_t size, size_t* payloadStart);

    Kind _kind = Kind::Unknown;
    Bytes _pending;  // a partial transport packet, or the opening of a packed-audio segment
    std::vector<int> _programMapPIDs;
    std::vector<int> _metadataPIDs;
    Bytes _metadataPacket;  // the PES packet being gathered
    int _metadataPacketPID = -1;
    bool _metadataPacketTooLong = false;
    std::optional<double> _firstTime;
    std::vector<Tag> _tags;
};

// The length of the ID3v2 tag that opens `data` (header, frames and footer), 0 when it does
// not open with one.
size_t id3TagLength(const uint8_t* data, size_t size);

}  // namespace pf
