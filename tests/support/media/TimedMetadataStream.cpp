/*
 * Builds HLS presentations whose sine audio carries ID3 tags, either in front of raw AAC segments
 * or as timed metadata in an MPEG transport stream. ffmpeg makes one ADTS file, adtsFrames() cuts
 * it into frames, and writeSineHLS() deals these out to one-second segments, which a callback
 * turns into bytes. TransportStreamWriter gathers 188-byte packets in a buffer that take()
 * empties, with a continuity counter for each PID. The tables should go first, since they tell a
 * demuxer which PIDs carry audio and metadata.
 */
#include "tests/support/media/TimedMetadataStream.h"

#include "tests/support/media/TestMedia.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

namespace vtest {

namespace {

// Most significant byte first, as both ID3 sizes and section CRCs need it.
void put32(std::string& s, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) s += char((v >> shift) & 0xFF);
}

// MPEG-2 sections' CRC: polynomial 0x04C11DB7, not reflected, no final xor.
uint32_t sectionCRC(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFF;
    for (unsigned char byte : bytes) {
        // The byte enters at the top because the CRC runs from the highest bit down.
        crc ^= uint32_t(byte) << 24;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000) ? (crc << 1) ^ 0x04C11DB7 : crc << 1;
    }
    return crc;
}

// Spreads a 33-bit time over five bytes as 3, 15 and 15 bits, each group followed by a marker bit
// of 1. A time of 126000 (1.4 s) becomes 21 00 07 D8 61.
std::string timestamp(uint64_t pts) {
    std::string out;
    out += char(0x21 | ((pts >> 29) & 0x0E));
    out += char((pts >> 22) & 0xFF);
    out += char(((pts >> 14) & 0xFE) | 1);
    out += char((pts >> 7) & 0xFF);
    out += char(((pts << 1) & 0xFE) | 1);
    return out;
}

// `withRoomForTheTime` false flags a presentation time but gives the header no room for it.
std::string pesPacket(uint8_t streamID, const std::string& body, uint64_t pts, bool aligned,
                      bool withRoomForTheTime = true) {
    // The explicit count keeps the zero bytes, at which a plain C string would end.
    std::string out("\0\0\1", 3);
    out += char(streamID);
    const size_t headerData = withRoomForTheTime ? 5 : 0;
    // Counts all that follows the length field: two flag bytes, the header length byte, the time
    // and the body. A body of 100 bytes with a time gives 108. The field has 16 bits, so with a
    // time the body may have at most 65527 bytes.
    size_t length = 3 + headerData + body.size();
    out += char(length >> 8);
    out += char(length & 0xFF);
    out += char(aligned ? 0x84 : 0x80);
    out += char(0x80);  // a presentation time only
    out += char(headerData);
    if (withRoomForTheTime) out += timestamp(pts);
    return out + body;
}

}  // namespace

// A nonzero `claimed` is written in place of the real size, for frames that lie about their
// length; 0 means the real size.
std::string id3Frame(const std::string& id, const std::string& body, uint32_t claimed) {
    std::string out = id;
    put32(out, claimed ? claimed : uint32_t(body.size()));
    out += std::string(2, '\0');
    return out + body;
}

std::string id3Tag(const std::string& frames, uint32_t claimed) {
    std::string out = "ID3";
    out += char(3);
    out += char(0);
    out += char(0);
    uint32_t size = claimed ? claimed : uint32_t(frames.size());
    // The tag's size has seven bits to a byte, unlike the plain 32-bit size in id3Frame(), and
    // leaves out the ten header bytes: 300 is written as 00 00 02 2C.
    for (int shift = 21; shift >= 0; shift -= 7) out += char((size >> shift) & 0x7F);
    return out + frames;
}

void TransportStreamWriter::writePackets(int pid, const std::string& payload, bool withPCR, uint64_t pcr) {
    size_t pos = 0;
    bool first = true;
    // Testing `first` gives even an empty payload one packet.
    while (first || pos < payload.size()) {
        bool pcrHere = first && withPCR;
        size_t remaining = payload.size() - pos;
        // A clock reference takes eight bytes of the 184: the length byte, the flags and six bytes
        // of clock.
        size_t space = 184 - (pcrHere ? 8 : 0);
        size_t take = std::min(remaining, space);
        // A short payload is filled up in front, by the adaptation field. With 100 bytes left it
        // takes 84: the length byte (83), the flags and 82 bytes of 0xFF.
        size_t adaptation = (pcrHere || take < 184) ? 184 - take : 0;  // with its length byte
        std::string packet;
        packet += char(0x47);
        packet += char((first ? 0x40 : 0) | ((pid >> 8) & 0x1F));
        packet += char(pid & 0xFF);
        // The counter goes up with each packet of its PID and wraps at 16; a gap would look like
        // lost packets to a demuxer.
        packet += char((adaptation ? 0x30 : 0x10) | (_counters[pid]++ & 0x0F));
        if (adaptation) {
            packet += char(adaptation - 1);
            // With 183 bytes of payload the field is its length byte alone, holding 0, and there
            // is no room for flags.
            if (adaptation >= 2) {
                packet += char(pcrHere ? 0x10 : 0x00);
                if (pcrHere) {
                    packet += char(pcr >> 25);
                    packet += char(pcr >> 17);
                    packet += char(pcr >> 9);
                    packet += char(pcr >> 1);
                    // The lowest bit of the 33-bit clock, six reserved ones, and the top bit of an
                    // extension that stays 0.
                    packet += char(((pcr & 1) << 7) | 0x7E);
                    packet += char(0);
                }
                packet.append(4 + adaptation - packet.size(), char(0xFF));
            }
        }
        packet += payload.substr(pos, take);
        _out += packet;
        pos += take;
        first = false;
    }
}

void TransportStreamWriter::writeSection(int pid, std::string section) {
    // The CRC covers the section from its table id on. The pointer byte put in front afterwards is
    // not part of it, and the section's length field must already count the four CRC bytes.
    uint32_t crc = sectionCRC(section);
    put32(section, crc);
    writePackets(pid, std::string(1, '\0') + section, false, 0);
}

void TransportStreamWriter::writeTables() {
    const int pmt = 0x1000;
    std::string pat("\x00\xB0\x0D\x00\x01\xC1\x00\x00\x00\x01", 10);
    pat += char(0xE0 | (pmt >> 8));
    pat += char(pmt & 0xFF);
    writeSection(0, pat);

    std::string descriptor("\x26\x0D\xFF\xFF" "ID3 " "\xFF" "ID3 " "\x00\x0F", 15);
    std::string streams;
    streams += std::string("\x0F", 1);
    streams += char(0xE0 | (kAudioPID >> 8));
    streams += char(kAudioPID & 0xFF);
    streams += std::string("\xF0\x00", 2);
    streams += std::string("\x15", 1);
    streams += char(0xE0 | (kMetadataPID >> 8));
    streams += char(kMetadataPID & 0xFF);
    streams += char(0xF0);
    streams += char(descriptor.size());
    streams += descriptor;
    std::string body("\x00\x01\xC1\x00\x00", 5);
    body += char(0xE0 | (kAudioPID >> 8));
    // The audio PID is also named as the clock's, so writeAudioFrame() has to supply the clock
    // reference.
    body += char(kAudioPID & 0xFF);
    body += std::string("\xF0\x00", 2);
    body += streams;
    // Counts what follows the length field, CRC included: 34 bytes of body and 4 of CRC give 38.
    size_t length = body.size() + 4;
    std::string section;
    section += char(0x02);
    section += char(0xB0 | ((length >> 8) & 0x0F));
    section += char(length & 0xFF);
    writeSection(pmt, section + body);
}

void TransportStreamWriter::writeAudioFrame(const std::string& adts, uint64_t pts) {
    // The clock reference equals the frame's own presentation time.
    writePackets(kAudioPID, pesPacket(0xC0, adts, pts, false), true, pts);
}

void TransportStreamWriter::writeMetadata(const std::string& tag, uint64_t pts) {
    // Marked as aligned, since the tag starts right at the beginning of the packet's body.
    writePackets(kMetadataPID, pesPacket(0xBD, tag, pts, true), false, 0);
}

void TransportStreamWriter::writeMetadataWithoutRoomForItsTime(const std::string& tag) {
    // The time is flagged but the header length is 0, so a parser that goes by the flag alone
    // would read the tag's first five bytes as a time.
    writePackets(kMetadataPID, pesPacket(0xBD, tag, 0, true, false), false, 0);
}

std::string TransportStreamWriter::take() {
    std::string out;
    // The counters stay, so packets written later continue the sequence.
    out.swap(_out);
    return out;
}

// Stops at the first frame that lacks the sync bits or is cut off, and returns those before it.
// `sampleRate` may be null, and keeps its value when no frame has a listed rate.
std::vector<std::string> adtsFrames(const std::string& aac, int* sampleRate) {
    static const int rates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000};
    std::vector<std::string> frames;
    size_t pos = 0;
    while (pos + 7 <= aac.size()) {
        auto b = [&](size_t i) { return uint8_t(aac[pos + i]); };
        if (b(0) != 0xFF || (b(1) & 0xF0) != 0xF0) break;
        // A 13-bit length that includes the header, hence the minimum of 7: bytes 80 2E 7F give 0
        // + 368 + 3 = 371.
        size_t length = size_t(b(3) & 0x03) << 11 | size_t(b(4)) << 3 | size_t(b(5)) >> 5;
        if (length < 7 || pos + length > aac.size()) break;
        int index = (b(2) >> 2) & 0x0F;
        if (sampleRate && index < 12) *sampleRate = rates[index];
        frames.push_back(aac.substr(pos, length));
        pos += length;
    }
    return frames;
}

namespace {

// `seconds` of AAC sine as ADTS frames, made by ffmpeg in `folder`; none when it failed.
std::vector<std::string> sineFrames(const std::string& folder, int seconds, int* rate) {
    std::string aacPath = TestMedia::adts(folder, "audio.aac", seconds);
    if (aacPath.empty()) return {};
    std::ifstream in(aacPath, std::ios::binary);
    std::stringstream aac;
    aac << in.rdbuf();
    return adtsFrames(aac.str(), rate);
}

const char* const kPlaylistHead = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n#EXT-X-PLAYLIST-TYPE:VOD\n";

}  // namespace

namespace {

struct TimedFrame {
    double time;  // seconds into the presentation
    // Points into the frame list of writeSineHLS(), so it must not outlive that call.
    const std::string* bytes;
};

// Writes `seconds` of sine as 1 s segments "seg<N>.<extension>", each made by `segment` from
// its frames, and "media.m3u8" listing them; answers the playlist's path.
std::string writeSineHLS(const std::string& folder, int seconds, const std::string& extension,
                         const std::function<std::string(int, const std::vector<TimedFrame>&)>& segment) {
    int rate = 44100;
    std::vector<std::string> frames = sineFrames(folder, seconds, &rate);
    if (frames.empty()) return "";
    std::string playlist = kPlaylistHead;
    size_t next = 0;
    for (int index = 0; index < seconds; ++index) {
        std::vector<TimedFrame> here;
        for (; next < frames.size(); ++next) {
            double t = double(next) * 1024 / rate;
            // An AAC frame holds 1024 samples. At 44100 Hz frame 43 starts at 0.998 s and stays in
            // segment 0, while frame 44 at 1.022 s opens segment 1. The last segment takes
            // whatever is left, such as the encoder's padding.
            if (t >= index + 1 && index + 1 < seconds) break;
            here.push_back({t, &frames[next]});
        }
        std::string name = "seg" + std::to_string(index) + "." + extension;
        std::ofstream(folder + "/" + name, std::ios::binary) << segment(index, here);
        playlist += "#EXTINF:1.000000,\n" + name + "\n";
    }
    playlist += "#EXT-X-ENDLIST\n";
    std::ofstream(folder + "/media.m3u8") << playlist;
    return folder + "/media.m3u8";
}

}  // namespace

std::string hlsPackedAudioWithID3(const std::string& folder, const std::vector<std::string>& segmentTags) {
    // There is one segment, and so one second of sound, for each tag.
    return writeSineHLS(folder, int(segmentTags.size()), "aac", [&](int index, const std::vector<TimedFrame>& frames) {
        std::string body = segmentTags[size_t(index)];
        for (const auto& frame : frames) body += *frame.bytes;
        return body;
    });
}

std::string hlsWithTimedID3(const std::string& folder, int seconds,
                            const std::vector<std::pair<double, std::string>>& tags, double clockStart) {
    return writeSineHLS(folder, seconds, "ts", [&](int index, const std::vector<TimedFrame>& frames) {
        // A new writer for each segment, so that each begins with its own tables and can be read
        // alone; the continuity counters start again with it.
        TransportStreamWriter writer;
        writer.writeTables();
        // A tag at exactly 1.0 s belongs to segment 1, and the last segment also takes tags past
        // the end.
        std::vector<std::pair<double, std::string>> here;
        for (const auto& tag : tags)
            if (tag.first >= index && (tag.first < index + 1 || index + 1 == seconds)) here.push_back(tag);
        size_t written = 0;
        auto writeTag = [&] {
            // Seconds to 90 kHz ticks: with a clock start of 10 a tag at 0.5 s gets 945000.
            writer.writeMetadata(here[written].second, uint64_t((clockStart + here[written].first) * 90000));
            ++written;
        };
        // Each tag goes out ahead of the first frame that starts at or after its time. Tags are
        // taken in the order given, so they should be sorted by time; a late one in front would
        // hold back those behind it.
        for (const auto& frame : frames) {
            while (written < here.size() && here[written].first <= frame.time) writeTag();
            writer.writeAudioFrame(*frame.bytes, uint64_t((clockStart + frame.time) * 90000));
        }
        while (written < here.size()) writeTag();
        return writer.take();
    });
}

}  // namespace vtest
