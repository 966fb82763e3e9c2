/*
 * Finds ID3 tags in media bytes that arrive in chunks of any size. The first byte decides the
 * path: a sync byte means a transport stream, an 'I' a tag in front of packed audio, and anything
 * else ends the scan. In a transport stream the program association leads to the program maps,
 * these to the metadata PIDs, and the payloads of those are gathered into whole packets that are
 * cut into tags. A gathered packet is read when the next one starts or at finish(), so finish()
 * has to come before the last takeTags().
 */
#include "platform/media/TimedMetadataScanner.h"

#include <algorithm>
#include <cstring>

namespace pf {

namespace {

constexpr size_t kPacketSize = 188;
constexpr uint8_t kSyncByte = 0x47;
constexpr int kNullPID = 0x1FFF;
// Stream types that carry metadata: PES metadata, and private data marked as ID3.
constexpr uint8_t kStreamTypeMetadata = 0x15;
constexpr uint8_t kStreamTypePrivate = 0x06;

// Looks for the four characters, trailing space included, anywhere in the descriptors instead of
// parsing them one by one.
bool containsID3Identifier(const uint8_t* data, size_t size) {
    static const uint8_t identifier[] = {'I', 'D', '3', ' '};
    return size >= 4 && std::search(data, data + size, identifier, identifier + 4) != data + size;
}

}  // namespace

// The whole length with header and footer, or 0 if no tag starts here. It may exceed `size`, so
// callers compare the two.
size_t id3TagLength(const uint8_t* data, size_t size) {
    if (size < 10 || std::memcmp(data, "ID3", 3) != 0 || data[3] < 2 || data[3] > 4) return 0;
    size_t length = 0;
    for (int i = 6; i < 10; ++i) {
        if (data[i] & 0x80) return 0;
        // Each size byte carries seven bits: 00 00 02 01 is 2 * 128 + 1 = 257, which with the
        // header makes 267.
        length = (length << 7) | data[i];
    }
    bool footer = data[3] == 4 && (data[5] & 0x10);
    return 10 + length + (footer ? 10 : 0);
}

void TimedMetadataScanner::append(const uint8_t* data, size_t size) {
    while (size > 0 && _kind != Kind::Nothing) {
        if (_kind == Kind::Unknown) {
            if (data[0] == kSyncByte) {
                _kind = Kind::TransportStream;
            } else if (data[0] == 'I') {
                _kind = Kind::PackedAudio;
            } else {
                _kind = Kind::Nothing;
                return;
            }
        }
        if (_kind == Kind::PackedAudio) {
            // The ten header bytes come first, since they tell how long the tag is.
            if (_pending.size() < 10) {
                size_t n = std::min(size, 10 - _pending.size());
                _pending.insert(_pending.end(), data, data + n);
                data += n;
                size -= n;
                if (_pending.size() < 10) return;
            }
            // Worked out again on each call while the tag is incomplete. It is at least 10 when
            // not 0, and _pending does not grow past it, so the subtraction below cannot wrap.
            size_t want = id3TagLength(_pending.data(), _pending.size());
            if (want == 0 || want > kMaximumTagSize) {
                _kind = Kind::Nothing;
                _pending.clear();
                return;
            }
            size_t n = std::min(size, want - _pending.size());
            _pending.insert(_pending.end(), data, data + n);
            data += n;
            size -= n;
            if (_pending.size() < want) return;
            addTag(_pending.data(), _pending.size(), std::nullopt);
            _pending.clear();
            _kind = Kind::Nothing;  // one tag opens a segment; the rest is audio
            return;
        }
        // Transport stream: whole packets straight from the input, a split one through _pending.
        if (!_pending.empty()) {
            // _pending begins with a sync byte, as it is filled only from a packet boundary. A
            // chunk of 200 bytes leaves 12 here, and the next 176 complete the packet.
            size_t n = std::min(size, kPacketSize - _pending.size());
            _pending.insert(_pending.end(), data, data + n);
            data += n;
            size -= n;
            if (_pending.size() < kPacketSize) return;
            readPacket(_pending.data());
            _pending.clear();
            continue;
        }
        if (data[0] != kSyncByte) {
            // Lost the packet boundary: pick it up again at the next sync byte.
            const uint8_t* next = static_cast<const uint8_t*>(std::memchr(data + 1, kSyncByte, size - 1));
            if (!next) return;
            size -= size_t(next - data);
            data = next;
            continue;
        }
        if (size < kPacketSize) {
            _pending.assign(data, data + size);
            return;
        }
        readPacket(data);
        data += kPacketSize;
        size -= kPacketSize;
    }
}

// Reads the metadata packet still being gathered, drops a partial transport packet, and makes
// later append() calls do nothing.
void TimedMetadataScanner::finish() {
    if (_kind == Kind::TransportStream) finishMetadataPacket();
    _pending.clear();
    _kind = Kind::Nothing;
}

std::vector<TimedMetadataScanner::Tag> TimedMetadataScanner::takeTags() {
    std::vector<Tag> out;
    out.swap(_tags);
    return out;
}

void TimedMetadataScanner::readPacket(const uint8_t* packet) {
    // The PID has 13 bits across two bytes: 0x41 0x00 is PID 0x100 with the unit start flag set.
    int pid = ((packet[1] & 0x1F) << 8) | packet[2];
    bool unitStart = packet[1] & 0x40;
    int adaptation = (packet[3] >> 4) & 0x3;
    if (pid == kNullPID || !(adaptation & 0x1)) return;
    size_t offset = 4;
    // The adaptation field's length byte does not count itself: a length of 7 puts the payload at
    // 12 and leaves 176 bytes.
    if (adaptation & 0x2) offset += 1 + size_t(packet[4]);
    if (offset >= kPacketSize) return;
    const uint8_t* payload = packet + offset;
    size_t size = kPacketSize - offset;

    auto section = [&](void (TimedMetadataScanner::*read)(const uint8_t*, size_t)) {
        if (!unitStart) return;  // tables here fit in their first packet
        // The first payload byte says how many bytes to skip before the section begins.
        size_t pointer = payload[0];
        if (1 + pointer >= size) return;
        (this->*read)(payload + 1 + pointer, size - 1 - pointer);
    };
    if (pid == 0) {
        section(&TimedMetadataScanner::readProgramAssociation);
        return;
    }
    if (std::find(_programMapPIDs.begin(), _programMapPIDs.end(), pid) != _programMapPIDs.end()) {
        section(&TimedMetadataScanner::readProgramMap);
        return;
    }
    bool metadata = std::find(_metadataPIDs.begin(), _metadataPIDs.end(), pid) != _metadataPIDs.end();
    if (unitStart) {
        // Done for every stream, before the metadata filter. The minimum is kept because packets
        // need not arrive in presentation order.
        if (auto time = presentationTimeOfPacketHeader(payload, size, nullptr))
            _firstTime = _firstTime ? std::min(*_firstTime, *time) : *time;
    }
    if (!metadata) return;
    if (unitStart) {
        // There is one gathering buffer, so a start on any metadata PID closes the packet before
        // it.
        finishMetadataPacket();
        _metadataPacketPID = pid;
        _metadataPacketTooLong = false;
    } else if (_metadataPacketPID != pid) {
        return;  // the packet's start was not seen
    }
    if (_metadataPacketTooLong) return;
    // The 64 bytes leave room for the packet header around a tag of the largest size. Past that
    // the whole packet is dropped, and its remaining payloads are skipped until the next start.
    if (_metadataPacket.size() + size > kMaximumTagSize + 64) {
        _metadataPacketTooLong = true;
        _metadataPacket.clear();
        return;
    }
    _metadataPacket.insert(_metadataPacket.end(), payload, payload + size);
}

void TimedMetadataScanner::readProgramAssociation(const uint8_t* s, size_t size) {
    if (size < 8 || s[0] != 0x00) return;
    size_t length = size_t((s[1] & 0x0F) << 8 | s[2]);
    // The section length counts from after its third byte. For one program it is 13, so the end is
    // 16, or 12 without the CRC, which leaves one entry at offset 8.
    size_t end = std::min(size, 3 + length);
    if (end < 12) return;
    end -= 4;  // the CRC
    _programMapPIDs.clear();
    for (size_t i = 8; i + 4 <= end; i += 4) {
        int program = s[i] << 8 | s[i + 1];
        int pid = (s[i + 2] & 0x1F) << 8 | s[i + 3];
        // Program 0 points to the network table, not to a program map.
        if (program != 0) _programMapPIDs.push_back(pid);
    }
}

void TimedMetadataScanner::readProgramMap(const uint8_t* s, size_t size) {
    if (size < 12 || s[0] != 0x02) return;
    size_t length = size_t((s[1] & 0x0F) << 8 | s[2]);
    size_t end = std::min(size, 3 + length);
    if (end < 16) return;
    end -= 4;
    // The streams follow the program's own descriptors, whose length is in bytes 10 and 11.
    size_t i = 12 + size_t((s[10] & 0x0F) << 8 | s[11]);
    _metadataPIDs.clear();
    while (i + 5 <= end) {
        uint8_t type = s[i];
        int pid = (s[i + 1] & 0x1F) << 8 | s[i + 2];
        size_t infoLength = size_t((s[i + 3] & 0x0F) << 8 | s[i + 4]);
        size_t info = i + 5;
        if (info + infoLength > end) break;
        // Neither type proves ID3 by itself, so the descriptors have to name it.
        if ((type == kStreamTypeMetadata || type == kStreamTypePrivate) && containsID3Identifier(s + info, infoLength))
            _metadataPIDs.push_back(pid);
        i = info + infoLength;
    }
}

std::optional<double> TimedMetadataScanner::presentationTimeOfPacketHeader(const uint8_t* p, size_t size,
                                                                           size_t* payloadStart) {
    if (size < 9 || p[0] != 0 || p[1] != 0 || p[2] != 1) return std::nullopt;
    uint8_t streamID = p[3];
    // Streams without the optional header: program map, padding, private 2 and the like.
    if (streamID == 0xBC || streamID == 0xBE || streamID == 0xBF || streamID >= 0xF0) return std::nullopt;
    size_t start = 9 + size_t(p[8]);
    if (start > size) return std::nullopt;
    // Set even when no time follows, so a caller can tell a header without a time from data that
    // is no such packet.
    if (payloadStart) *payloadStart = start;
    // The time is read only from a header whose length says it holds one: with a shorter one the
    // five bytes would be the payload's.
    if (!(p[7] & 0x80) || p[8] < 5) return std::nullopt;
    // The 33 bits are spread as 3, 8, 7, 8 and 7 around marker bits, which the shifts drop. They
    // count at 90 kHz: 900000 is 10 s.
    uint64_t pts = (uint64_t(p[9] >> 1) & 0x7) << 30 | uint64_t(p[10]) << 22 | uint64_t(p[11] >> 1) << 15 |
                   uint64_t(p[12]) << 7 | uint64_t(p[13] >> 1);
    return double(pts) / 90000.0;
}

void TimedMetadataScanner::finishMetadataPacket() {
    Bytes packet;
    // The state is reset before the early returns, so the next packet starts clean whatever this
    // one held.
    packet.swap(_metadataPacket);
    bool tooLong = _metadataPacketTooLong;
    _metadataPacketPID = -1;
    _metadataPacketTooLong = false;
    if (tooLong || packet.empty()) return;
    size_t start = 0;
    std::optional<double> time = presentationTimeOfPacketHeader(packet.data(), packet.size(), &start);
    if (start == 0) return;  // not a packet with a header
    // A packet may carry several tags back to back; one cut short ends the reading.
    while (start < packet.size()) {
        size_t length = id3TagLength(packet.data() + start, packet.size() - start);
        if (length == 0 || length > packet.size() - start) return;
        addTag(packet.data() + start, length, time);
        start += length;
    }
}

void TimedMetadataScanner::addTag(const uint8_t* data, size_t size, std::optional<double> time) {
    // A gathered packet may be slightly longer than the tag limit, so the tag itself is checked
    // here.
    if (size > kMaximumTagSize) return;
    _tags.push_back(Tag{Bytes(data, data + size), time});
}

}  // namespace pf
